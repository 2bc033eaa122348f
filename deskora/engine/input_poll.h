#pragma once
// The input poll: once per main-loop pass it leaves at most one event (input_event.h) from
// the PC keyboard, the control surface or the mouse, in that order of priority; a source
// that was not asked keeps its input for a later pass. Also the translation of PC keys and
// mouse actions into event codes. GUI thread only.

#include <cstdint>

// Modifier bits of the keyboard state.
inline constexpr int kModShift = 1;
inline constexpr int kModAlt = 2;
inline constexpr int kModCtrl = 4;

// Key codes the main window gives in place of Tab and Shift+Tab; 138..141 are the arrow
// diagonals the key handling makes.
inline constexpr int kKeyTab = 136;
inline constexpr int kKeyShiftTab = 137;
inline constexpr int kKeyDownRight = 138;
inline constexpr int kKeyUpLeft = 139;
inline constexpr int kKeyDownLeft = 140;
inline constexpr int kKeyUpRight = 141;

// Mouse button states as the window reports them.
inline constexpr int kMouseNone = 0;
inline constexpr int kMouseLeft = 1;
inline constexpr int kMouseRight = 2;
inline constexpr int kMouseNoChange = 3;
inline constexpr int kMouseMiddle = 4;

// Cursor modes: 0 size-all, 1 size-NS, 2 size-WE, 3 default, 4 captured (relative moves).
inline constexpr int kCursorDefault = 3;
inline constexpr int kCursorCaptured = 4;

// Fills the pass's event.
void InputEvent_Poll();
// The event's code is `code` and the mouse lies strictly inside the rectangle.
bool InputEvent_IsInRect(int code, int left, int top, int right, int bottom);

// ---- Keyboard (from the main window's key handlers) ----
void Keyboard_OnKeyDown(int key, int modifiers);
void Keyboard_CopyModifiers(int modifiers);
void Keyboard_OnKeyPress(unsigned char character);
// The first press waiting as an event (code 0 when none waits); takes it.
struct KeyEvent {
  int code = 0;
  int value1 = 255;
  int value2 = 255;
};
KeyEvent Keyboard_Translate();

// ---- Mouse (from the window's mouse handlers) ----
void Mouse_SetPosition(int x, int y);
void Mouse_SetButtonState(int state);
int Mouse_GetX();
int Mouse_GetY();
int Mouse_GetCursorMode();
void Mouse_SetCursorMode(int mode);
// Sets the current position (and the reported one, as the window reports a cursor move);
// Mouse_SetCursorPos (shell/cursor.h) also moves the platform's cursor.
void Mouse_StoreCursorPos(int x, int y);
// On event 149 (middle button) the captured mode is switched on or off.
void Mouse_ToggleCaptureOnEvent();
// The mouse as an event (code 0 when nothing happened).
KeyEvent Mouse_Poll();

// Back to the start-up state (tests, and a new main window).
void Input_ResetState();
