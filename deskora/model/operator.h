#pragma once

// The model's way to the operator: it tells what the operator must know through this port,
// which the user interface installs; the model never includes a screen. Without one the
// text goes to standard error.

#include <string>

using OperatorTell = void (*)(const std::string& text, int icon);

// Installs (or, with null, removes) the user interface's message.
void Operator_SetTell(OperatorTell tell);
// A message with an OK button; `icon` as the message boxes number them.
void Operator_Tell(const std::string& text, int icon);
