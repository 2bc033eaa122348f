#pragma once
// The input event of the main-loop pass: one code and two values, read by every screen and
// by the crossfade. GUI thread only.
#include <cstdint>

#include "deskora/model/hardware_port.h"

struct InputEvent {
  int32_t code = 0;
  int32_t value1 = 255;  // a surface fader or strip number; 255 none
  int32_t value2 = 255;  // the typed character or a second number; 255 none
};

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
