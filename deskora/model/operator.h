#pragma once

// The model's way to the operator: its messages and questions go through this port, which
// the user interface installs at start-up (the message boxes) and tests replace with a
// scripted operator; the model never includes a screen. Answers and icons are numbered as
// the message boxes number them (deskora/toolkit/message_boxes.h). Without an installed
// port a message goes to standard error and a question gets its cautious answer (Cancel).

#include <string>
#include <vector>

// Icons of the message boxes: 0 warning, 1 question, 2 information, 3 error, 255 none.
inline constexpr int kMsgIconWarning = 0;
inline constexpr int kMsgIconQuestion = 1;
inline constexpr int kMsgIconInformation = 2;
inline constexpr int kMsgIconError = 3;
inline constexpr int kMsgIconNone = 255;

struct OperatorBoxes {
  int (*ok)(const std::string& text, int icon);
  int (*ok_cancel)(const std::string& text, int icon);
  int (*save_all)(const std::string& text, int icon);
  int (*wait)(const std::string& text, int icon, int state);
  int (*flash)(const std::string& text, int icon, int lamp);
  int (*progress)(const std::string& text, int icon, int value);
  int (*list_ok_cancel)(const std::vector<std::string>& lines, int icon);
  int (*list)(const std::vector<std::string>& lines, int icon);
  int (*reset)(const std::string& text, int colour);
  int (*plain_error)(const std::string& text);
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
// The lines without buttons; an empty list closes them.
int Operator_List(const std::vector<std::string>& lines, int icon);
// The board-reset notice in `colour` (0x00BBGGRR).
int Operator_Reset(const std::string& text, int colour);
// A file error in the platform's plain box titled "Error" rather than the console's own
// boxes, as the summed files report their read errors; answered with OK.
int Operator_PlainError(const std::string& text);

// A line of text asked of the operator (the text-entry popup): 1 when confirmed with OK,
// `text` then holds the answer; 0 and `text` unchanged otherwise.
using OperatorTextEntry = int (*)(const std::string& caption, std::string& text, int max_length, int enabled);
struct OperatorTextEntries {
  OperatorTextEntry text;
  // A name for a file, page or group: refused when it holds a character a file name may not.
  OperatorTextEntry file_name;
  // Shown hidden.
  OperatorTextEntry password;
};
// Installs (or, with null, removes) the entries; the caller keeps `entries` alive.
void Operator_SetTextEntries(const OperatorTextEntries* entries);
const OperatorTextEntries* Operator_TextEntries();
int Operator_EnterText(const std::string& caption, std::string& text, int max_length, int enabled);
int Operator_EnterFileName(const std::string& caption, std::string& text, int max_length, int enabled);
int Operator_EnterPassword(const std::string& caption, std::string& text, int max_length, int enabled);

// The box that asks which parts of a unit's stored defaults to load: Labels, Gain and
// Patch (the flags of deskora/model/unit_defaults.h; Patch counts only while enabled). A
// loader sets the box up, asks, and reads the ticked parts; Reset enables Patch and Gain
// again. Without an installed box nothing is ticked and every question is cancelled.
class OperatorPartsBox {
 public:
  virtual ~OperatorPartsBox() = default;
  virtual void SetTitle(const std::string&) {}
  virtual void SetGainCaption(const std::string&) {}
  virtual void EnablePatch(bool) {}
  virtual void EnableGain(bool) {}
  // True when answered with OK.
  virtual bool Ask() { return false; }
  virtual int Chosen() { return 0; }
  virtual void Reset() {}
};
// Installs (or, with null, removes) the box; the caller keeps it alive.
void Operator_SetPartsBox(OperatorPartsBox* box);
OperatorPartsBox& Operator_PartsBox();

// A message with an OK button.
inline void Operator_Tell(const std::string& text, int icon) { Operator_Ok(text, icon); }

// The notices of a start (a show recovered, a lock or settings lost, a data folder that
// cannot be written) wait for the console to run: between Operator_HoldNotices and
// Operator_ShowHeldNotices an Operator_Notice is kept, then shown in order with the show
// loaded and the surface, MIDI and racks running under its box. Held nowhere, it is shown
// at once.
void Operator_HoldNotices();
void Operator_Notice(const std::string& text, int icon);
void Operator_ShowHeldNotices();
bool Operator_NoticesHeld();
// What the settings store found since the last call (a damaged key file set right, no
// settings kept), in one notice.
void Operator_NoticeSettingsProblems();
