#pragma once

// The console's own message boxes. They run the main loop while they are open, so a
// caller must re-read the model after every answer and hold no pointer into a shared
// buffer across a call.
//
// Texts are passed without final punctuation: a box appends " !", " ?" or "." by its icon
// (base_forms.h). Icons: 0 warning, 1 question, 2 information, 3 error, 255 none. Boxes
// without visible buttons always answer 0.
//
// Each function asks the operator port (deskora/model/operator.h), whose entries are these
// boxes: the model's questions and the screens' come the same way.

#include <string>
#include <vector>

#include "deskora/toolkit/base_forms.h"

// One OK button; 1 when OK was pressed, 0 when the box was closed otherwise (Escape, the
// close box).
int MsgBox_Ok(const std::string& text, int icon);

// Cancel and OK; 1 for OK, 0 for Cancel, Escape or closing. Callers may change the two
// buttons' captions before the call and restore them after (FMessageOkCancel()).
int MsgBox_OkCancel(const std::string& text, int icon);

// Cancel, Yes, Yes all, No, No all: 0, 2, 1, 3, 4 (closing the box: 0). Always shows the
// question picture; the icon argument is not used.
int MsgBox_SaveAll(const std::string& text, int icon);

// Busy notice, not modal: always shows the text; state 0 also sets the hourglass cursor,
// -1 closes the box and sets the default cursor back, anything else is the text alone.
int MsgBox_Wait(const std::string& text, int icon, int state);

// Lights surface lamp `lamp` (43 and above: none) and shows the text without waiting; one
// second after the first of a row of flashes the box closes and the lamp goes off. A flash
// with another lamp while the box shows switches the earlier lamp off.
int MsgBox_Flash(const std::string& text, int icon, int lamp);

// Non-modal progress box 150 pixels from the top: value 0 opens it at 0 %, -1 ends it,
// anything else sets the bar. It stays at least 300 ms, closing on the later of the -1 call
// and its first timer tick.
int MsgBox_Progress(const std::string& text, int icon, int value);

// The board-reset notice: the text in white on a box of `colour` (0x00BBGGRR) 100 pixels
// below the main window's top, closing after one second.
int MsgBox_Reset(const std::string& text, int colour);

// The lines in a box with no buttons; an empty list closes it.
int MsgBox_List(const std::vector<std::string>& lines, int icon);

// The lines with Cancel and OK; 1 for OK, 0 otherwise.
int MsgBox_ListOkCancel(const std::vector<std::string>& lines, int icon);
// The list owned by the OK/Cancel list box: a caller fills it, passes it to
// MsgBox_ListOkCancel and clears it afterwards.
std::vector<std::string>& MsgBox_ListOkCancelLines();

// ---- The box forms (one instance each, created once) ----

class TFMessageOk : public TFModeleMESSAGE {
 public:
  TFMessageOk();
  void BtnOKKeyDown(int& key, unsigned shift);
};

class TFMessageOkCancel : public TFModeleMESSAGE {
 public:
  TFMessageOkCancel();
};

class TFMessageSaveAll : public TFModeleMESSAGE {
 public:
  TFMessageSaveAll();
  ~TFMessageSaveAll() override;
  void BtnYesClick();
  void BtnNoClick();
  void BtnNoAllClick();
  plat::ui::PushButton* BtnYes;
  plat::ui::PushButton* BtnNo;
  plat::ui::PushButton* BtnNoAll;
};

class TFMessageFlash : public TFModeleMESSAGE {
 public:
  TFMessageFlash();
  void Timer1Timer();
  plat::ui::Timer Timer1;
  int lamp = 0;
};

class TFMessageProgress : public TFModeleMESSAGE {
 public:
  TFMessageProgress();
  ~TFMessageProgress() override;
  void Timer1Timer();
  plat::ui::ProgressBar* ProgressBar1;
  plat::ui::Timer Timer1;
  bool timer_done = false;
};

class TFMessageReset : public TFModeleMESSAGE {
 public:
  TFMessageReset();
  void FormCreate();
  void Timer1Timer();
  plat::ui::Timer Timer1;
};

class TFMessageList : public TFModeleMESSAGE {
 public:
  TFMessageList();
  ~TFMessageList() override;
  plat::ui::Memo* Memo1;
};

class TFMessageListOkCancel : public TFModeleMESSAGE {
 public:
  TFMessageListOkCancel();
  ~TFMessageListOkCancel() override;
  plat::ui::Memo* Memo1;
  std::vector<std::string> lines;
};

class TFMessage1 : public TFModeleMESSAGE {
 public:
  TFMessage1();
};

// Creates every box once (after the main window); the functions above create them on
// first use otherwise.
void MsgBox_CreateForms();
// Deletes them (tests, before the window system is reset).
void MsgBox_DestroyForms();

TFMessageOk& FMessageOk();
TFMessageOkCancel& FMessageOkCancel();
TFMessageSaveAll& FMessageSaveAll();
TFMessageFlash& FMessageFlash();
TFMessageProgress& FMessageProgress();
TFMessageReset& FMessageReset();
TFMessageList& FMessageList();
TFMessageListOkCancel& FMessageListOkCancel();
TFMessage1& FMessage1();
