#pragma once
// The three base forms of the console's own windows: the message box, the modal OK/Cancel
// popup and the child window that covers the main window's screen area below its top bar.

#include <string>

#include "deskora/model/operator.h"
#include "platform/ui/components.h"
#include "platform/ui/form.h"


// The suffix a box appends to its text for an icon (" !", " ?" or ".").
std::string MsgBox_IconSuffix(int icon);

// Gives a control of the console's forms its name, by which test scripts find it.
void Form_NameControl(plat::ui::WinControl* c, const char* name);

// The form never becomes the active window: shown or clicked, it leaves the activation and
// the keyboard with the window the operator is using (notices the program raises by itself,
// windows that never keep the keyboard). A disabled one lets the mouse through as well.
void Form_NeverActive(plat::ui::Form& f);

// The base of every message box: a picture, a word-wrapped text and Cancel/OK buttons.
// A box is shown again and again; its result is valid from the end of a modal show until
// the next show.
class TFModeleMESSAGE : public plat::ui::Form {
 public:
  TFModeleMESSAGE();
  ~TFModeleMESSAGE() override;

  // Shows `text` with the icon's picture and suffix. Modal: runs the form's modal loop
  // (the main loop keeps running behind it) and answers the result; a box that is already
  // showing only takes the new text and answers 0 at once. Not modal: shows and answers 0.
  int ShowBox(const std::string& text, int icon, int modal);

  int result() const { return result_; }
  void set_result(int r) { result_ = r; }
  int design_width() const { return design_width_; }

  void BtnOKClick();
  void FormShow();

  plat::ui::Image* Image1;
  plat::ui::Label* Label1;
  plat::ui::PushButton* BtnCancel;
  plat::ui::PushButton* BtnOK;
  plat::ui::ImageList ImageList1{50, 50};

 protected:
  // Derived forms call this at the end of their constructor, once their size is final.
  void StoreDesignWidth();
  // Moves a button out of the form and hides it.
  static void HideButton(plat::ui::PushButton* b);

 private:
  int design_width_ = 0;
  int result_ = 0;
};

// The base of the modal OK/Cancel popups: the answer is the modal result.
class TFModelePOPUP : public plat::ui::Form {
 public:
  TFModelePOPUP();
  ~TFModelePOPUP() override;
  plat::ui::PushButton* BtnCancel;
  plat::ui::PushButton* BtnOK;
};

// The base of the full-screen child windows (PATCH, LINK IO, link monitor): a child of the
// main window at (0, 45), shown over the screens; the main window's blit copies the back
// buffer under it into it. Its mouse reaches the main window's handlers in main-window
// coordinates, and any key it takes closes it. Needs the main window.
class TFModeleWINDOW : public plat::ui::Form {
 public:
  TFModeleWINDOW();
  ~TFModeleWINDOW() override;

  // Becomes the main window's current child window and shows; 1.
  virtual int OpenWindow();
  // Stops being the current child window and closes; 1.
  virtual int CloseWindow();

  // A press on the window's own surface is the main window's (its screen shows through):
  // the focus stays where it was, so the main window's keys (Escape, the shortcuts) still
  // reach it. The window's edit fields take the focus as before.
  bool CanFocus() const override { return false; }

  void FormKeyDown(int& key, unsigned shift);
  void FormMouseDown(plat::ui::Button button, unsigned shift, int x, int y);
  void FormMouseMove(unsigned shift, int x, int y);
  void FormMouseUp(plat::ui::Button button, unsigned shift, int x, int y);
};
