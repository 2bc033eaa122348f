#pragma once

// The display's input in the window system's terms: SDL events become queued input at
// screen coordinates, virtual key codes and 8-bit characters (Windows-1252). Works on
// plain SDL_Event values, so it is tested without a display.

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_mouse.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/api.h"
#include "platform/present/layout.h"
#include "platform/ui/ui_types.h"

namespace plat::ui::present {

// The virtual key code of an SDL key, 0 for a key the window system does not know.
// `numlock`: the keypad's digits are digits, else the keys printed under them.
PLAT_API int VirtualKey(SDL_Keycode key, bool numlock);
// The byte of a Unicode character in Windows-1252, none outside it.
PLAT_API std::optional<unsigned char> UnicodeToCodePage(char32_t c);
// UTF-8 text to Windows-1252; characters outside it (and broken sequences) are dropped.
PLAT_API std::string Utf8ToCodePage(std::string_view utf8);
// The SDL system cursor for a shape; none for Cursor::None (the pointer is hidden).
PLAT_API std::optional<SDL_SystemCursor> SystemCursor(Cursor c);

// One wheel notch in the window system's units.
inline constexpr int kWheelDelta = 120;

class PLAT_API InputTranslator {
 public:
  void SetLayout(const Layout& l) { layout_ = l; }
  const Layout& layout() const { return layout_; }
  // Relative mode: the display gives movements only (where it refuses to warp the
  // pointer); the pointer is then kept here.
  void SetRelative(bool relative);
  bool relative() const { return relative_; }
  // The pointer was put at a screen pixel (kept here in relative mode).
  void Warp(Point screen);

  // Queues what the event means as window-system input; false when it means nothing to it.
  bool Translate(const SDL_Event& e);

 private:
  Point Pointer(int x, int y, int xrel, int yrel);

  Layout layout_{Size{800, 600}, Size{800, 600}, 1, Point{0, 0}};
  bool relative_ = false;
  Point virtual_window_{400, 300};  // relative mode: the pointer in window pixels
  Point last_{400, 300};            // the last pointer position given, screen pixels
  std::uint16_t mods_ = 0;          // SDL modifiers of the last key event
};

}  // namespace plat::ui::present
