#pragma once
// The application's message hook, and the in-process entry for board events.
#include "platform/ui/application.h"

// Sees every queued message first: a close request asks to quit, Page Up/Down reach the
// keyboard translation whatever has the focus, Tab becomes 136 (Shift+Tab 137), and Alt
// released never opens a menu. True when handled.
bool AppMessage(plat::ui::Message& message);

// A board reported an event: 0 reset, 1 data error, 2 transmission error; slot below 64
// is a KX8 board, else the DSP. Only kavi and the engine call it.
void Board_NotifyEvent(int kind, int slot);

