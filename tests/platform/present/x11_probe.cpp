/*
 * Asks the X server directly about a window and sends it synthetic input, so tests can compare
 * what is really on the display with what the program believes. An SDL window is first turned into
 * its X id, which the other window functions take. They open a connection for the one call and
 * close it on return, so no state is kept between calls. The search for the server's process uses
 * /proc instead of X.
 */
#include "tests/platform/present/x11_probe.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace x11probe {
namespace {

// The probe's own connection, for the length of one question.
struct Connection {
  // Null when the display cannot be opened; callers test it before any other Xlib call.
  Display* d = XOpenDisplay(nullptr);
  ~Connection() {
    if (d) XCloseDisplay(d);
  }
};

// Fills what a pointer or key event to `window` shares, sends it and waits until the
// display has taken it.
template <typename Event>
bool Send(Connection& c, unsigned long window, XEvent& e, Event& part, long mask) {
  // `part` is a member of the union `e`, so filling it fills the event sent below.
  part.display = c.d;
  part.window = window;
  part.root = DefaultRootWindow(c.d);
  part.subwindow = None;
  part.time = CurrentTime;
  part.same_screen = True;
  if (!XSendEvent(c.d, window, True, mask, &e)) return false;
  // XSendEvent only queues the request; the round trip makes sure the server has processed it
  // before true is returned.
  XSync(c.d, False);
  return true;
}

}  // namespace

unsigned long XWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version to know which structure layout the caller was built with, so it must be
  // set before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    std::fprintf(stderr, "no X11 window: %s\n", SDL_GetError());
    return 0;
  }
  return info.info.x11.window;
}

bool WindowSize(unsigned long window, int& width, int& height) {
  Connection c;
  XWindowAttributes a{};
  // On failure width and height keep the caller's values.
  if (!c.d || !XGetWindowAttributes(c.d, window, &a)) return false;
  width = a.width;
  height = a.height;
  return true;
}

std::vector<std::uint32_t> ReadWindow(unsigned long window, int width, int height) {
  std::vector<std::uint32_t> out;
  Connection c;
  if (!c.d) return out;
  // The rectangle must lie within the window and on the screen; otherwise the server raises an X
  // error, which by default ends the process.
  XImage* x = XGetImage(c.d, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                        ZPixmap);
  if (!x) return out;
  out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // Pixel (i, y) lands at y * width + i: with width 4, pixel (1, 2) is element 9.
  for (int y = 0; y < height; ++y)
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint32_t>(XGetPixel(x, i, y) & 0xFFFFFFu));
  XDestroyImage(x);
  return out;
}

bool PointerInWindow(unsigned long window, int& x, int& y) {
  Connection c;
  if (!c.d) return false;
  Window root, child;
  int rx, ry;
  unsigned mask;
  // When false, Xlib sets x and y to zero, so they mean nothing then.
  const bool same_screen = XQueryPointer(c.d, window, &root, &child, &rx, &ry, &x, &y, &mask);
  if (!same_screen) std::fprintf(stderr, "pointer on another screen\n");
  return same_screen;
}

bool SendButton(unsigned long window, int x, int y, bool press) {
  Connection c;
  if (!c.d) return false;
  XEvent e{};
  e.xbutton.type = press ? ButtonPress : ButtonRelease;
  e.xbutton.x = x;
  e.xbutton.y = y;
  e.xbutton.button = Button1;
  // X reports the state just before the event: no button held at a press, button 1 held at its
  // release.
  e.xbutton.state = press ? 0 : Button1Mask;
  return Send(c, window, e, e.xbutton, press ? ButtonPressMask : ButtonReleaseMask);
}

bool SendKey(unsigned long window, const std::string& name, bool press) {
  Connection c;
  if (!c.d) return false;
  const KeySym sym = XStringToKeysym(name.c_str());
  // Key codes start at 8, so 0 can stand for an unknown name or a key the keyboard lacks. The
  // modifier state stays empty: "B" is sent as the same unshifted key as "b".
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(c.d, sym);
  if (code == 0) return false;
  XEvent e{};
  e.xkey.type = press ? KeyPress : KeyRelease;
  e.xkey.keycode = code;
  return Send(c, window, e, e.xkey, press ? KeyPressMask : KeyReleaseMask);
}

int ServerPid() {
  const char* display = std::getenv("DISPLAY");
  if (!display || display[0] != ':') return 0;
  // Drops the screen number: ":99.0" becomes ":99"; without a dot the whole name is kept.
  const std::string want = std::string(display).substr(0, std::string(display).find('.'));
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    // Processes are the entries of /proc with purely numeric names.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(e.path() / "cmdline", std::ios::binary);
    std::vector<std::string> args;
    // Arguments are separated by zero bytes. The list stays empty for kernel threads and for
    // processes that have ended meanwhile.
    for (std::string a; std::getline(in, a, '\0');) args.push_back(a);
    if (args.empty() || args[0].find("Xvfb") == std::string::npos) continue;
    // Whole arguments are compared, so ":9" does not match a server on ":99".
    for (const auto& a : args)
      if (a == want) return std::stoi(name);
  }
  return 0;
}

}  // namespace x11probe
