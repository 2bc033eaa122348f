#include "deskora/engine/input_poll.h"

#include <deque>
#include <string_view>

#include "deskora/engine/cursor.h"
#include "deskora/engine/desk_input.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/midi.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/timecode.h"
#include "platform/ui/ui_types.h"
#include "platform/ui/window.h"

namespace {

namespace key = plat::ui::key;

// A key press as the screens see it: its key, the character it typed and the modifiers held.
struct KeyPress {
  std::uint16_t key = 0;  // 0: a character without a key
  unsigned char character = 0;
  int modifiers = 0;
};

// The presses not yet taken, one a pass: keys typed faster than the passes run wait their turn
// instead of replacing one another. A held key's repeats wait for no pass: a repeat of the
// press still waiting is that press.
struct KeyboardState {
  std::deque<KeyPress> waiting;
  int modifiers = 0;
  bool skip_character = false;  // the character of a repeat that was not queued
};
constexpr std::size_t kKeysWaitingMax = 32;

struct MouseState {
  int reported_x = 800, reported_y = 600;
  int current_x = 800, current_y = 600;
  int reported_buttons = kMouseNone;
  int pressed = kMouseNone;  // a press the poll has not seen yet, even if released since
  int last_buttons = kMouseNone;
  int mode = kCursorDefault;
  int saved_x = -1, saved_y = -1;  // (-1, -1): none
  int captured_steps = 0;
};

KeyboardState g_keys;
MouseState g_mouse;

bool IsArrow(int k) { return k == key::kLeft || k == key::kUp || k == key::kRight || k == key::kDown; }

// The diagonal two arrows give, or 0.
int Diagonal(int a, int b) {
  auto pair = [&](int p, int q) { return (a == p && b == q) || (a == q && b == p); };
  if (pair(key::kDown, key::kRight)) return kKeyDownRight;
  if (pair(key::kDown, key::kLeft)) return kKeyDownLeft;
  if (pair(key::kUp, key::kRight)) return kKeyUpRight;
  if (pair(key::kUp, key::kLeft)) return kKeyUpLeft;
  return 0;
}

int AltCode(int k) {
  if (k == key::kPageUp) return 103;
  if (k == key::kPageDown) return 104;
  if (k >= '0' && k <= '9') return 78 + (k - '0');
  if (k >= 'A' && k <= 'Z') return 52 + (k - 'A');
  if (k >= key::kF1 && k <= key::kF12) return 91 + (k - key::kF1);
  return 0;
}

int CtrlCode(int k) {
  if (k == 'C') return 130;
  if (k == 'X') return 131;
  if (k == 'V') return 132;
  if (k >= key::kF1 && k <= key::kF12) return 133 + (k - key::kF1);
  return 0;
}

int PlainCode(int k) {
  switch (k) {
    case key::kBack: return 120;
    case key::kReturn: return 125;
    case key::kEscape: return 124;
    case key::kEnd: return 117;
    case key::kHome: return 116;
    case key::kLeft: return 121;
    case key::kUp: return 105;
    case key::kRight: return 122;
    case key::kDown: return 109;
    case key::kInsert: return 119;
    case key::kDelete: return 118;
    case key::kAdd: return 128;
    case key::kSubtract: return 129;
    case kKeyTab: return 126;
    case kKeyShiftTab: return 115;
    case kKeyDownRight: return 110;
    case 254: return 110;
    case kKeyUpLeft: return 106;
    default: break;
  }
  if (k >= key::kF1 && k <= key::kF12) return 40 + (k - key::kF1);
  return 0;
}

bool IsPunctuation(char c) {
  for (char p : std::string_view("!\"#$%'()*,./:;<=>?"))
    if (c == p) return true;
  return false;
}

bool ButtonHeld(int state) {
  const auto held = plat::ui::MouseButtonsDown();
  return (held & (state == kMouseLeft ? plat::ui::mouse_flags::kLeft : plat::ui::mouse_flags::kRight)) != 0;
}

}  // namespace

// ---- Keyboard ----

void Keyboard_OnKeyDown(int k, int modifiers) {
  const bool plain = (modifiers & (kModShift | kModAlt | kModCtrl)) == 0;
  if (k == key::kPageUp && plain) {
    Desk_CountPageUp();
    return;
  }
  if (k == key::kPageDown && plain) {
    Desk_CountPageDown();
    return;
  }
  Keyboard_CopyModifiers(modifiers);
  g_keys.skip_character = false;
  auto& waiting = g_keys.waiting;
  KeyPress* last = waiting.empty() ? nullptr : &waiting.back();
  if (last != nullptr && last->character == 0) {
    // Two arrows before a pass make a diagonal.
    if (IsArrow(k) && IsArrow(last->key)) {
      if (const int d = Diagonal(last->key, k)) {
        last->key = static_cast<std::uint16_t>(d);
        last->modifiers = g_keys.modifiers;
        return;
      }
    }
    // A modifier alone gives no event: the key it modifies takes its place.
    if (last->key == key::kShift || last->key == key::kControl || last->key == key::kAlt) {
      *last = KeyPress{static_cast<std::uint16_t>(k), 0, g_keys.modifiers};
      return;
    }
  }
  if (last != nullptr && last->key == k && plat::ui::KeyIsRepeat()) {
    g_keys.skip_character = true;
    return;
  }
  if (waiting.size() >= kKeysWaitingMax) {
    g_keys.skip_character = true;
    return;
  }
  waiting.push_back(KeyPress{static_cast<std::uint16_t>(k), 0, g_keys.modifiers});
}

void Keyboard_CopyModifiers(int modifiers) { g_keys.modifiers = modifiers & 0xFF; }

void Keyboard_OnKeyPress(unsigned char character) {
  auto& waiting = g_keys.waiting;
  if (g_keys.skip_character) {
    g_keys.skip_character = false;
    return;
  }
  if (!waiting.empty() && waiting.back().character == 0) {
    waiting.back().character = character;
  } else if (waiting.size() < kKeysWaitingMax) {
    waiting.push_back(KeyPress{0, character, g_keys.modifiers});
  }
}

KeyEvent Keyboard_Translate() {
  KeyEvent e;
  if (g_keys.waiting.empty()) return e;
  const KeyPress press = g_keys.waiting.front();
  g_keys.waiting.pop_front();
  const int k = press.key;
  if (press.modifiers & kModAlt) {
    e.code = AltCode(k);
  } else if (press.modifiers & kModCtrl) {
    e.code = CtrlCode(k);
  } else {
    e.code = PlainCode(k);
  }
  // The typed character may replace the code. Characters above 127 count as negative, so
  // they keep the key's code.
  const auto c = static_cast<signed char>(press.character);
  int typed = 0;
  if (c == ' ') {
    typed = 127;
  } else if (c == '+') {
    typed = 128;
  } else if (c == '-') {
    typed = 129;
  } else if (c >= '0' && c <= '9') {
    typed = 27 + (c - '0');
  } else if (c >= 'A' && c <= 'Z') {
    typed = 1 + (c - 'A');
  } else if (c >= 'a' && c <= 'z') {
    typed = 1 + (c - 'a');
  } else if (c > 0 && IsPunctuation(c)) {
    typed = 255;
  }
  if (typed != 0) {
    e.code = typed;
    e.value2 = static_cast<unsigned char>(c);
  }
  return e;
}

// ---- Mouse ----

void Mouse_SetPosition(int x, int y) {
  g_mouse.reported_x = x;
  g_mouse.reported_y = y;
}

void Mouse_SetButtonState(int state) {
  g_mouse.reported_buttons = state;
  if (state == kMouseLeft || state == kMouseRight || state == kMouseMiddle) g_mouse.pressed = state;
}

int Mouse_GetX() { return g_mouse.current_x; }
int Mouse_GetY() { return g_mouse.current_y; }
int Mouse_GetCursorMode() { return g_mouse.mode; }

void Mouse_SetCursorMode(int mode) {
  if (mode < 0 || mode > 4) return;
  static constexpr plat::ui::Cursor kShapes[] = {plat::ui::Cursor::SizeAll, plat::ui::Cursor::SizeNS,
                                                 plat::ui::Cursor::SizeWE, plat::ui::Cursor::Arrow,
                                                 plat::ui::Cursor::None};
  plat::ui::SetCursor(kShapes[mode]);
  g_mouse.mode = mode;
  if (mode == kCursorCaptured) {
    g_mouse.saved_x = g_mouse.current_x;
    g_mouse.saved_y = g_mouse.current_y;
    Mouse_SetCursorPos(400, 300);
  } else if (g_mouse.saved_x != -1 || g_mouse.saved_y != -1) {
    Mouse_SetCursorPos(g_mouse.saved_x, g_mouse.saved_y);
    g_mouse.saved_x = g_mouse.saved_y = -1;
  }
}

void Mouse_ToggleCaptureOnEvent() {
  if (InputEvent_GetCode() != 149) return;
  Mouse_SetCursorMode(g_mouse.mode == kCursorCaptured ? kCursorDefault : kCursorCaptured);
}

KeyEvent Mouse_Poll() {
  KeyEvent e;
  if (g_mouse.reported_x != g_mouse.current_x || g_mouse.reported_y != g_mouse.current_y) {
    if (g_mouse.mode == kCursorCaptured) {
      const int d = 300 - g_mouse.reported_y;
      if (d > 0) ++g_mouse.captured_steps;
      if (d < 0) --g_mouse.captured_steps;
      if (g_mouse.captured_steps >= 2 || g_mouse.captured_steps <= -2) {
        e.code = g_mouse.captured_steps > 0 ? 105 : 109;
        g_mouse.captured_steps = 0;
      }
      Mouse_SetCursorPos(400, 300);
    } else {
      g_mouse.current_x = g_mouse.reported_x;
      g_mouse.current_y = g_mouse.reported_y;
      e.code = 145;
    }
  }
  // A click quicker than a pass still gives its press; the release shows on the next pass.
  // A press the poll has not seen is a new one even when the release before it fell
  // between two polls (a second click soon after the first).
  const bool fresh = g_mouse.pressed != kMouseNone;
  const int state = fresh ? g_mouse.pressed : g_mouse.reported_buttons;
  g_mouse.pressed = kMouseNone;
  switch (state) {
    case kMouseLeft:
    case kMouseRight: {
      const int s = state;
      if (g_mouse.last_buttons != s || fresh) {
        e.code = s == kMouseLeft ? 146 : 147;
      } else if (ButtonHeld(s)) {
        e.code = s == kMouseLeft ? 151 : 152;
      } else {
        g_mouse.reported_buttons = kMouseNone;
      }
      g_mouse.last_buttons = s;
      break;
    }
    case kMouseMiddle:
      if (g_mouse.last_buttons != kMouseMiddle || fresh) e.code = 149;
      g_mouse.last_buttons = kMouseMiddle;
      break;
    case kMouseNone:
      if (g_mouse.last_buttons != kMouseNone) e.code = 150;
      g_mouse.last_buttons = kMouseNone;
      break;
    default:
      break;
  }
  e.value1 = e.value2 = 255;
  return e;
}

void Mouse_StoreCursorPos(int x, int y) {
  g_mouse.current_x = x;
  g_mouse.current_y = y;
  // Moving the cursor reports the new place, as the window's move message would, so the
  // move itself gives no event.
  g_mouse.reported_x = x;
  g_mouse.reported_y = y;
}

void Input_ResetState() {
  g_keys = KeyboardState{};
  g_mouse = MouseState{};
}

// ---- The poll ----

bool InputEvent_IsInRect(int code, int left, int top, int right, int bottom) {
  if (InputEvent_GetCode() != code) return false;
  const int x = Mouse_GetX(), y = Mouse_GetY();
  return left < x && x < right && top < y && y < bottom;
}

void InputEvent_Poll() {
  InputEvent_Clear();
  Midi_ReadPort();
  Midi_TellPortGone();
  Timecode_Follow();
  InputEvent_Clear();
  KeyEvent e = Keyboard_Translate();
  if (e.code == 0) {
    Desk_ReadPort();
    int code = 0, v1 = 255, v2 = 255;
    Desk_ProcessEvents(code, v1, v2);
    e = KeyEvent{code, v1, v2};
  }
  if (e.code == 0) e = Mouse_Poll();
  if (e.code != 0) InputEvent_Set(e.code, e.value1, e.value2);
  if (Xfade_IsRunning()) {
    if (e.code != 179 && e.code != 124) InputEvent_Clear();
    // One pending page press a pass, so that none is taken without its event.
    if (Desk_GetPageUpCount() > 0) {
      InputEvent_Set(182);
      Desk_TakePageUp(255);
    } else if (Desk_GetPageDownCount() > 0) {
      InputEvent_Set(181);
      Desk_TakePageDown(255);
    }
  }
}
