#pragma once

#include <string>

// The debug flag ("-d"): the log window is shown, Locator_Log writes, and the network
// library logs what it sends.
void Locator_SetDebug(bool on);
bool Locator_Debug();

// A line in the log window when debugging; nothing otherwise.
void Locator_Log(const std::string& text);
