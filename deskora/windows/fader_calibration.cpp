/*
 * Puts a step-by-step calibration of the surface faders on screen and passes the user's clicks to
 * the wizard engine. Steps, texts and button states come from the CalWizard_ calls, so a click
 * first changes the wizard and ShowStep then reads the result back. FaderCal_RunWizard shows the
 * form modally: showing it begins a wizard session, hiding it cancels one that is still open, and
 * a timer in between turns a pending quit into a cancel.
 */
#include "deskora/windows/fader_calibration.h"

#include <memory>

#include "deskora/engine/desk_port.h"
#include "deskora/engine/fader_cal_wizard.h"
#include "deskora/screens/app_port.h"
#include "deskora/toolkit/base_forms.h"
#include "platform/gfx/pictures.h"
#include "platform/sys/module.h"

namespace {
// The fader and its two marks (art/deskora_art.cpp).
constexpr const char* kPictureCalibration = "CALWIZ";
constexpr int kTitlePoints = 14;
constexpr int kTextPoints = 10;
constexpr int kQuitWatchMs = 100;

std::unique_ptr<TFCalibration> g_form;

plat::ui::PushButton* MakeButton(TFCalibration* form, plat::ui::ButtonKind kind, const char* name, const char* caption,
                                 int left) {
  auto* b = new plat::ui::PushButton(form, kind);
  Form_NameControl(b, name);
  b->SetCaption(caption);
  // Each button is 75 by 25; the rightmost, at 385, ends at 460, level with the right edge of the
  // help text.
  b->SetBounds(plat::ui::Rect{left, 224, left + 75, 249});
  return b;
}
}  // namespace

TFCalibration::TFCalibration() {
  SetCaption("FADERS'S CALIBRATION");
  SetBorderStyle(plat::ui::BorderStyle::Single);
  SetBorderIcons(true);
  SetStayOnTop(true);
  position = plat::ui::Position::MainFormCenter;
  SetClientSize(plat::ui::Size{468, 258});

  Image1 = new plat::ui::Image(this);
  Image1->SetBounds(plat::ui::Rect{8, 8, 8 + 120, 8 + 200});
  if (auto picture = plat::gfx::LoadPicture(plat::sys::ThisModule(), kPictureCalibration); picture.ok())
    Image1->SetPicture(std::move(picture.value()));

  Help = new plat::ui::RichText(this);
  Form_NameControl(Help, "Help");
  Help->SetBounds(plat::ui::Rect{138, 8, 460, 208});
  Help->tab_stop = false;

  Raz = MakeButton(this, plat::ui::ButtonKind::Custom, "Raz", "RAZ", 8);
  Prev = MakeButton(this, plat::ui::ButtonKind::Custom, "Prev", "< Previous", 217);
  Next = MakeButton(this, plat::ui::ButtonKind::Custom, "Next", "Next >", 300);
  Button7 = MakeButton(this, plat::ui::ButtonKind::Cancel, "Button7", "Cancel", 385);
  Raz->on_click = [this] { RazClick(); };
  Prev->on_click = [this] { PrevClick(); };
  Next->on_click = [this] { NextClick(); };

  quit_watch_.SetEnabled(false);
  quit_watch_.SetInterval(kQuitWatchMs);
  // Ticks while the modal loop runs, so a quit signal ends the dialog within about 100 ms.
  quit_watch_.on_timer = [this] {
    if (App_Port().quit_signal_pending()) SetModalResult(plat::ui::modal_result::kCancel);
  };
  on_show = [this] { FormShow(); };
  on_hide = [this] { FormHide(); };
}

TFCalibration::~TFCalibration() {
  quit_watch_.SetEnabled(false);
  // Covers a form destroyed while a session is still open; after FormHide there is nothing left to
  // cancel.
  if (CalWizard_IsOpen()) CalWizard_Cancel();
  delete Button7;
  delete Next;
  delete Prev;
  delete Raz;
  delete Help;
  delete Image1;
}

void TFCalibration::FormShow() {
  // The session must begin before ShowStep, which reads the help lines, the caption and the Prev
  // state from it.
  CalWizard_Begin();
  ShowStep();
  SetActiveControl(Next);
  quit_watch_.SetEnabled(true);
}

void TFCalibration::FormHide() {
  quit_watch_.SetEnabled(false);
  if (CalWizard_IsOpen()) CalWizard_Cancel();
}

void TFCalibration::ShowStep() {
  Help->Clear();
  const auto lines = CalWizard_HelpLines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool title = i == 0;
    Help->Add({lines[i], title ? kTitlePoints : kTextPoints, title});
  }
  Prev->SetEnabled(CalWizard_PrevEnabled());
  Next->SetCaption(CalWizard_NextCaption());
}

void TFCalibration::NextClick() {
  // True means the wizard has finished, so the dialog ends with kOk and no further step is drawn.
  if (CalWizard_Next()) {
    SetModalResult(plat::ui::modal_result::kOk);
    return;
  }
  ShowStep();
}

void TFCalibration::PrevClick() {
  CalWizard_Prev();
  ShowStep();
}

void TFCalibration::RazClick() {
  CalWizard_Raz();
  ShowStep();
}

// ---- Instance ----

void FaderCal_CreateForm() {
  if (!g_form) g_form = std::make_unique<TFCalibration>();
}

void FaderCal_DestroyForm() { g_form.reset(); }

TFCalibration& FCalibration() {
  FaderCal_CreateForm();
  return *g_form;
}

int FaderCal_RunWizard() {
  // Tested before FCalibration(), so that an absent surface does not cause the form to be created.
  if (!Desk_IsConnected()) return 0;
  TFCalibration& f = FCalibration();
  // Keeps ShowModal from being entered again while the dialog is already up.
  if (f.visible()) return 0;
  return f.ShowModal();
}
