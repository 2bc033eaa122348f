#pragma once
// The fader calibration wizard's window: a picture, the help of the current step and the
// buttons that drive the wizard's steps (deskora/engine/fader_cal_wizard.h). GUI thread only.
#include "platform/ui/buttons.h"
#include "platform/ui/form.h"
#include "platform/ui/pictures.h"
#include "platform/ui/text.h"
#include "platform/ui/timer.h"

class TFCalibration : public plat::ui::Form {
 public:
  TFCalibration();
  ~TFCalibration() override;

  // Takes the surface port over and shows step 0.
  void FormShow();
  // Every way out (Ok, Cancel, the close box, a quit signal) hands the port back; a wizard
  // left without Ok keeps the points it had when it opened.
  void FormHide();
  // Shows the wizard's current step: help text, captions and enabled buttons.
  void ShowStep();
  void NextClick();
  void PrevClick();
  void RazClick();

  plat::ui::Image* Image1;
  plat::ui::RichText* Help;
  plat::ui::PushButton* Raz;
  plat::ui::PushButton* Prev;
  plat::ui::PushButton* Next;
  plat::ui::PushButton* Button7;

 private:
  // A quit signal would wait behind the open wizard for ever: the main loop is detached.
  plat::ui::Timer quit_watch_;
};

void FaderCal_CreateForm();
void FaderCal_DestroyForm();
TFCalibration& FCalibration();

// Shows the wizard modally, only while the surface is connected (the setup screen's "Fader's
// Calibration"). Answers the modal result: OK when a calibration was saved, 0 when the
// surface is absent.
int FaderCal_RunWizard();
