/*
 * Holds one event that a set or clear replaces whole, so the code and values read back belong
 * together, and lends the model two of its getters through the hardware port.
 */
#include "deskora/engine/input_event.h"
#include "deskora/model/hardware_port.h"

namespace {
InputEvent g_event;
}  // namespace

void InputEvent_Init() {}

void InputEvent_Clear() { g_event = InputEvent{}; }

void InputEvent_Set(int code, int value1, int value2) { g_event = InputEvent{code, value1, value2}; }

int InputEvent_GetCode() { return g_event.code; }
int InputEvent_GetCodeRaw() { return g_event.code; }
int InputEvent_GetValue1() { return g_event.value1; }
int InputEvent_GetValue2() { return g_event.value2; }

namespace {
// The model reads the event being handled through its hardware port.
const bool g_model_port_here = [] {
  HardwarePort& port = Hardware_Port();
  // Stores the getter, not a value, so each call sees the current event.
  port.input_event_code = InputEvent_GetCode;
  port.input_event_value2 = InputEvent_GetValue2;
  return true;
}();
}  // namespace
