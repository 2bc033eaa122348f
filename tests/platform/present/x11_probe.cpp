#include "tests/platform/present/x11_probe.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <X11/Xutil.h>

namespace x11probe {
namespace {

bool Info(SDL_Window* window, Display*& d, Window& w) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    std::fprintf(stderr, "no X11 window: %s\n", SDL_GetError());
    return false;
  }
  d = info.info.x11.display;
  w = info.info.x11.window;
  XSync(d, False);
  return true;
}

}  // namespace

std::vector<std::uint32_t> ReadWindow(SDL_Window* window, int width, int height) {
  std::vector<std::uint32_t> out;
  Display* d = nullptr;
  Window w = 0;
  if (!Info(window, d, w)) return out;
  XImage* x = XGetImage(d, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!x) return out;
  out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint32_t>(XGetPixel(x, i, y) & 0xFFFFFFu));
  XDestroyImage(x);
  return out;
}

int ServerPid() {
  const char* display = std::getenv("DISPLAY");
  if (!display || display[0] != ':') return 0;
  const std::string want = std::string(display).substr(0, std::string(display).find('.'));
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(e.path() / "cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string a; std::getline(in, a, '\0');) args.push_back(a);
    if (args.empty() || args[0].find("Xvfb") == std::string::npos) continue;
    for (const auto& a : args)
      if (a == want) return std::stoi(name);
  }
  return 0;
}

bool PointerInWindow(SDL_Window* window, int& x, int& y) {
  Display* d = nullptr;
  Window w = 0;
  if (!Info(window, d, w)) return false;
  Window root, child;
  int rx, ry;
  unsigned mask;
  const bool same_screen = XQueryPointer(d, w, &root, &child, &rx, &ry, &x, &y, &mask);
  if (!same_screen) std::fprintf(stderr, "pointer on another screen\n");
  return same_screen;
}

}  // namespace x11probe
