#include "platform/present/x11_keys.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <utility>

namespace plat::ui::present {

namespace {
std::atomic<bool> g_display_lost{false};
Display* g_display = nullptr;  // the watched window's connection
std::atomic<int> g_display_fd{-1};

// Xlib's own handler would exit(1) here, inside whatever loop runs, without the quit's saves
// (and its exit would tear down a presenter whose connection is dead): the loss is a hang-up,
// which the program quits on its own way.
int DisplayGone(Display*) {
  if (!g_display_lost.exchange(true)) ::kill(::getpid(), SIGHUP);
  return 0;
}
std::function<void()> g_held;

// Called once the handler above returns; Xlib's own one exits. A return would take the
// failed call back into the library, which goes on with the dead connection (SDL's keymap
// code then reads past a request buffer, and the call unlocks a display lock that the
// library's loss has already let go): the thread stays here until the process ends.
[[noreturn]] void DisplayGoneExit(Display*, void*) {
  if (g_held) g_held();
  for (;;) ::pause();
}
}  // namespace

int X11SurviveDisplayLoss(SDL_Window* window, std::function<void()> held) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  g_held = std::move(held);
  XSetIOErrorHandler(DisplayGone);
  XSetIOErrorExitHandler(info.info.x11.display, DisplayGoneExit, nullptr);
  g_display = info.info.x11.display;
  g_display_fd = ConnectionNumber(info.info.x11.display);
  return g_display_fd;
}

bool X11DisplayLost() { return g_display_lost.load(); }

void X11GiveUpDisplay() {
  // Marked first: the loss that the shut connection raises in the blocked call is then no
  // second one.
  g_display_lost = true;
  // The descriptor stays open (the blocked call still holds it): only its traffic ends.
  if (const int fd = g_display_fd.load(); fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

bool X11DisplayAnswers() {
  if (g_display_lost.load()) return false;
  if (g_display) XSync(g_display, False);
  return !g_display_lost.load();
}

bool X11WarpPointer(SDL_Window* window, int x, int y) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  XWarpPointer(info.info.x11.display, None, info.info.x11.window, 0, 0, 0, 0, x, y);
  XFlush(info.info.x11.display);
  return true;
}

std::string X11DisplayName(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  const char* name = DisplayString(info.info.x11.display);
  return name ? name : "";
}

std::vector<int> X11HeldKeys(SDL_Window* window) {
  std::vector<int> held;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return held;
  Display* d = info.info.x11.display;
  char keys[32] = {};
  XQueryKeymap(d, keys);
  struct Key {
    KeySym sym;
    int vk;
  };
  // F1..F12 are 0x70..0x7B; Shift, Control and Alt 0x10..0x12.
  static const Key kKeys[] = {
      {XK_F1, 0x70},      {XK_F2, 0x71},        {XK_F3, 0x72},        {XK_F4, 0x73},     {XK_F5, 0x74},
      {XK_F6, 0x75},      {XK_F7, 0x76},        {XK_F8, 0x77},        {XK_F9, 0x78},     {XK_F10, 0x79},
      {XK_F11, 0x7A},     {XK_F12, 0x7B},       {XK_Shift_L, 0x10},   {XK_Shift_R, 0x10}, {XK_Control_L, 0x11},
      {XK_Control_R, 0x11}, {XK_Alt_L, 0x12},   {XK_Alt_R, 0x12},
  };
  for (const Key& k : kKeys) {
    const KeyCode code = XKeysymToKeycode(d, k.sym);
    if (code != 0 && (keys[code / 8] & (1 << (code % 8)))) held.push_back(k.vk);
  }
  return held;
}

}  // namespace plat::ui::present
