#pragma once

// The model's way to the operator: its messages and questions go through this port, which
// the user interface installs at start-up (the message boxes) and tests replace with a
// scripted operator; the model never includes a screen. Answers and icons are numbered as
// the message boxes number them (deskora/shell/message_boxes.h). Without an installed
// port a message goes to standard error and a question gets its cautious answer (Cancel).

#include <string>
#include <vector>

struct OperatorBoxes {
  int (*ok)(const std::string& text, int icon);
  int (*ok_cancel)(const std::string& text, int icon);
  int (*save_all)(const std::string& text, int icon);
  int (*wait)(const std::string& text, int icon, int state);
  int (*flash)(const std::string& text, int icon, int lamp);
  int (*progress)(const std::string& text, int icon, int value);
  int (*list_ok_cancel)(const std::vector<std::string>& lines, int icon);
};

// Installs (or, with null, removes) the boxes; the caller keeps `boxes` alive.
void Operator_SetBoxes(const OperatorBoxes* boxes);
const OperatorBoxes* Operator_Boxes();

int Operator_Ok(const std::string& text, int icon);
int Operator_OkCancel(const std::string& text, int icon);
int Operator_SaveAll(const std::string& text, int icon);
int Operator_Wait(const std::string& text, int icon, int state);
int Operator_Flash(const std::string& text, int icon, int lamp);
int Operator_Progress(const std::string& text, int icon, int value);
int Operator_ListOkCancel(const std::vector<std::string>& lines, int icon);

// A message with an OK button.
inline void Operator_Tell(const std::string& text, int icon) { Operator_Ok(text, icon); }
