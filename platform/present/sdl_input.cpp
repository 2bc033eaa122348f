/*
 * Turns SDL events into records on the desktop's input queue, along with the key, text and cursor
 * conversions this needs. Translate is the way in: mouse positions pass through Pointer, which
 * maps window pixels to screen pixels by the current layout and remembers the result for later
 * clicks and wheel turns. Keys pass through VirtualKey and typed text through Utf8ToCodePage. A
 * key event leaves its modifiers in mods_, and a later text event is judged by them, so events
 * must be translated in the order they came.
 */
#include "platform/present/sdl_input.h"

#include <SDL2/SDL_timer.h>

#include "platform/gfx/font.h"
#include "platform/ui/desktop_state.h"

namespace plat::ui::present {
namespace {

using detail::InputRec;

void Queue(InputRec in) { detail::S().input.push_back(in); }

// The classic numbers of the keys that have no character of their own.
int NamedKey(SDL_Keycode k, bool numlock) {
  switch (k) {
    case SDLK_BACKSPACE: return key::kBack;
    case SDLK_TAB: return key::kTab;
    case SDLK_RETURN: case SDLK_KP_ENTER: case SDLK_RETURN2: return key::kReturn;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return key::kShift;
    case SDLK_LCTRL: case SDLK_RCTRL: return key::kControl;
    case SDLK_LALT: case SDLK_RALT: case SDLK_MODE: return key::kAlt;
    case SDLK_PAUSE: return 0x13;
    case SDLK_CAPSLOCK: return 0x14;
    case SDLK_ESCAPE: return key::kEscape;
    case SDLK_SPACE: return key::kSpace;
    case SDLK_PAGEUP: return key::kPageUp;
    case SDLK_PAGEDOWN: return key::kPageDown;
    case SDLK_END: return key::kEnd;
    case SDLK_HOME: return key::kHome;
    case SDLK_LEFT: return key::kLeft;
    case SDLK_UP: return key::kUp;
    case SDLK_RIGHT: return key::kRight;
    case SDLK_DOWN: return key::kDown;
    case SDLK_PRINTSCREEN: return 0x2C;
    case SDLK_INSERT: return key::kInsert;
    case SDLK_DELETE: return key::kDelete;
    case SDLK_LGUI: return 0x5B;
    case SDLK_RGUI: return 0x5C;
    case SDLK_APPLICATION: return 0x5D;
    case SDLK_KP_MULTIPLY: return 0x6A;
    case SDLK_KP_PLUS: return key::kAdd;
    case SDLK_KP_MINUS: return key::kSubtract;
    case SDLK_KP_DIVIDE: return 0x6F;
    case SDLK_NUMLOCKCLEAR: return 0x90;
    case SDLK_SCROLLLOCK: return 0x91;
    // Punctuation keys of a US keyboard.
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_BACKQUOTE: return 0xC0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
    default: break;
  }
  // The keypad: digits with Num Lock, else the keys printed under them.
  static constexpr int kUnderDigit[10] = {key::kInsert, key::kEnd, key::kDown, key::kPageDown, key::kLeft,
                                          0x0C,         key::kRight, key::kHome, key::kUp, key::kPageUp};
  // SDL numbers the keypad 1 to 9 and then 0, so 0 is tested apart from the range below. There,
  // keypad 7 gives d = 7: 0x67 with Num Lock, Home without.
  if (k == SDLK_KP_0) return numlock ? 0x60 : kUnderDigit[0];
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) {
    const int d = static_cast<int>(k - SDLK_KP_1) + 1;
    return numlock ? 0x60 + d : kUnderDigit[d];
  }
  if (k == SDLK_KP_PERIOD) return numlock ? 0x6E : key::kDelete;
  if (k >= SDLK_F1 && k <= SDLK_F12) return key::kF1 + static_cast<int>(k - SDLK_F1);
  // F13 does not follow F12 in SDL's numbering, hence a second range; F13 itself becomes kF1 + 12.
  if (k >= SDLK_F13 && k <= SDLK_F24) return key::kF1 + 12 + static_cast<int>(k - SDLK_F13);
  return 0;
}

}  // namespace

// SDL names a letter key by its lower-case character whatever Shift does, so 'a' (0x61) becomes
// 'A' (0x41); digits keep their value.
int VirtualKey(SDL_Keycode k, bool numlock) {
  if (k >= 'a' && k <= 'z') return static_cast<int>(k - 'a' + 'A');
  if (k >= '0' && k <= '9') return static_cast<int>(k);
  return NamedKey(k, numlock);
}

std::optional<unsigned char> UnicodeToCodePage(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  // Only bytes 0x80 to 0x9F differ from Unicode, so they are searched through the font's table:
  // U+20AC finds 0x80. The test for 0x100 keeps the control characters U+0080 to U+009F from
  // matching a byte.
  for (int b = 0x80; b < 0xA0; ++b)
    if (gfx::CodePageToUnicode(static_cast<unsigned char>(b)) == c && c >= 0x100) return static_cast<unsigned char>(b);
  return std::nullopt;
}

std::string Utf8ToCodePage(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many continuation bytes follow. A stray continuation byte, or 0xF8
    // and above, gives -1 and is skipped alone.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) {
      ++i;
      continue;
    }
    // Keeps the lead byte's payload bits; each continuation byte adds six more. C3 A9 gives 3,
    // then 3 * 64 + 0x29 = 0xE9.
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    std::size_t j = 1;
    for (; j <= static_cast<std::size_t>(extra); ++j) {
      if (i + j >= s.size() || (static_cast<unsigned char>(s[i + j]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(s[i + j]) & 0x3F);
    }
    if (!ok) {
      // The byte that broke it is read again as a possible start: C3 41 drops C3 and keeps 'A'. As
      // j is at least 1, the loop always moves on.
      i += j;  // the broken sequence, up to where it broke
      continue;
    }
    i += static_cast<std::size_t>(extra) + 1;
    static constexpr char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[extra]) continue;  // overlong
    if (auto byte = UnicodeToCodePage(c)) out.push_back(static_cast<char>(*byte));
  }
  return out;
}

std::optional<SDL_SystemCursor> SystemCursor(Cursor c) {
  switch (c) {
    case Cursor::Arrow: return SDL_SYSTEM_CURSOR_ARROW;
    case Cursor::Hourglass: return SDL_SYSTEM_CURSOR_WAIT;
    case Cursor::HandPoint: return SDL_SYSTEM_CURSOR_HAND;
    case Cursor::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case Cursor::SizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case Cursor::SizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case Cursor::None: return std::nullopt;
  }
  return SDL_SYSTEM_CURSOR_ARROW;
}

void InputTranslator::SetRelative(bool relative) {
  // Starts from the last known position, so the pointer does not jump. Asking again while already
  // relative keeps the position gathered so far.
  if (relative && !relative_) virtual_window_ = ScreenToWindow(layout_, last_);
  relative_ = relative;
}

void InputTranslator::Warp(Point screen) {
  last_ = screen;
  // Both positions are set, or the next relative movement would start from the old place.
  virtual_window_ = ScreenToWindow(layout_, screen);
}

Point InputTranslator::Pointer(int x, int y, int xrel, int yrel) {
  if (relative_) {
    // Movements add up in window pixels, so that in an enlarged layout steps smaller than a screen
    // pixel are not lost.
    virtual_window_.x += xrel;
    virtual_window_.y += yrel;
    return last_ = WindowToScreen(layout_, virtual_window_);
  }
  return last_ = WindowToScreen(layout_, Point{x, y});
}

bool InputTranslator::Translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      Queue(InputRec{InputRec::Move, Pointer(e.motion.x, e.motion.y, e.motion.xrel, e.motion.yrel)});
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      Button b;
      switch (e.button.button) {
        case SDL_BUTTON_LEFT: b = Button::Left; break;
        case SDL_BUTTON_RIGHT: b = Button::Right; break;
        case SDL_BUTTON_MIDDLE: b = Button::Middle; break;
        default: return false;
      }
      const Point p = relative_ ? last_ : Pointer(e.button.x, e.button.y, 0, 0);
      InputRec in{e.type == SDL_MOUSEBUTTONDOWN ? InputRec::Down : InputRec::Up, p, b};
      // The display's thread stamped it as it came; a slow pass since adds nothing to its time.
      if (e.button.timestamp != 0) {
        // A stamp of 0xFFFFFFF0 read at 0x10 gives an age of 32 ms, which is then taken off the
        // desktop's own clock.
        const Uint32 age = SDL_GetTicks() - e.button.timestamp;  // unsigned: across the wrap too
        in.at = detail::Now() - static_cast<std::int64_t>(age);
      }
      Queue(in);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      int notches = e.wheel.y;
      // A flipped wheel reports the opposite sign; this restores the usual one. Purely sideways
      // turns have y = 0 and queue nothing.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches == 0) return false;
      Queue(InputRec{InputRec::Wheel, last_, Button::Left, notches * kWheelDelta});
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Stored even for a key without a code, since text events carry no modifiers.
      mods_ = e.key.keysym.mod;
      const int vk = VirtualKey(e.key.keysym.sym, (e.key.keysym.mod & KMOD_NUM) != 0);
      if (vk == 0) return false;
      const bool down = e.type == SDL_KEYDOWN;
      InputRec in{down ? InputRec::KeyDown : InputRec::KeyUp, {}, Button::Left, vk};
      // Characters travel as records of their own, from the switch below or from a text event.
      in.no_char = true;
      Queue(in);
      // The keys that type a control character; the display sends text for the others.
      if (down && !(mods_ & (KMOD_CTRL | KMOD_ALT))) {
        int c = 0;
        switch (vk) {
          case key::kReturn: c = '\r'; break;
          case key::kBack: c = '\b'; break;
          case key::kTab: c = '\t'; break;
          case key::kEscape: c = 27; break;
          default: break;
        }
        if (c) Queue(InputRec{InputRec::Char, {}, Button::Left, c});
      }
      return true;
    }
    case SDL_TEXTINPUT: {
      // Left Alt, or Ctrl without AltGr, makes a shortcut, not text.
      if ((mods_ & KMOD_LALT) || ((mods_ & KMOD_CTRL) && !(mods_ & (KMOD_RALT | KMOD_MODE)))) return false;
      const std::string text = Utf8ToCodePage(e.text.text);
      // The cast keeps bytes from 0x80 up positive: 0xE9 is queued as 233, not as a negative
      // number.
      for (char c : text) Queue(InputRec{InputRec::Char, {}, Button::Left, static_cast<unsigned char>(c)});
      return !text.empty();
    }
    default:
      return false;
  }
}

}  // namespace plat::ui::present
