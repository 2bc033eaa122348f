#pragma once
// The input event of the main-loop pass: one code and two values, read by every screen and
// by the crossfade. GUI thread only.
#include <cstdint>

struct InputEvent {
  int32_t code = 0;
  int32_t value1 = 255;  // a surface fader or strip number; 255 none
  int32_t value2 = 255;  // the typed character or a second number; 255 none
};

// Codes the crossfade acts on.
namespace inputcode {
constexpr int kNone = 0;
constexpr int kEscape = 124;
constexpr int kSurfaceStop = 179;  // the surface key that ends a crossfade
constexpr int kPageDown = 181;  // surface Page Down during a crossfade: jump to the target
constexpr int kPageUp = 182;    // surface Page Up during a crossfade: cancel the page change
}  // namespace inputcode

// Called once at start-up; there is nothing to prepare.
void InputEvent_Init();
// The empty event {0, 255, 255}.
void InputEvent_Clear();
// Makes the event of this pass (the input poll, and tests).
void InputEvent_Set(int code, int value1 = 255, int value2 = 255);
int InputEvent_GetCode();
int InputEvent_GetCodeRaw();
int InputEvent_GetValue1();
int InputEvent_GetValue2();
