/*
 * Builds the modal-style warning window that stands between the operator and a firmware upgrade.
 * The constructor creates the picture, the texts and two buttons, and the destructor deletes them.
 * Only "CONTINUE" is given a handler here; it hands control to the global UpgradeForm, which must
 * exist by then.
 */
#include "tools/locator/warning_form.h"

#include "tools/locator/form_parts.h"
#include "tools/locator/pictures.h"
#include "tools/locator/upgrade_form.h"

TForm3* Form3 = nullptr;

TForm3::TForm3() {
  using plat::ui::Rect;
  SetCaption("WARNING");
  SetBorderStyle(plat::ui::BorderStyle::Single);
  SetBorderIcons(false);
  position = plat::ui::Position::ScreenCenter;
  color_ = plat::gfx::kWhite;
  SetClientSize(plat::ui::Size{560, 230});

  Image1 = new plat::ui::Image(this);
  Image1->SetBounds(Rect{16, 16, 80, 80});
  Image1->SetPicture(locator::WarningPicture());
  plat::gfx::Font red;
  red.face = "Tahoma";
  red.height = -19;
  Label1 = locator::MakeLabel(this, "                                 WARNING ", Rect{16, 18, 548, 42});
  Label2 = locator::MakeLabel(this, "Are you sure to want upgrading NEX firmware ?", Rect{96, 56, 548, 80});
  // Label1's box (x 16 to 548) overlaps the picture's (16 to 80), so it must be transparent; the
  // leading blanks in its caption push the word clear of the picture.
  for (plat::ui::Label* l : {Label1, Label2}) {
    l->SetFont(red);
    l->text_color = plat::gfx::Rgb{255, 0, 0};
    l->transparent = true;
  }
  Label3 = locator::MakeLabel(this, "Avoid diconnecting Power Supply during Upgrade !", Rect{96, 104, 548, 120});
  Label4 = locator::MakeLabel(this, "Avoid noise disconnecting diffusion system of audio outputs board",
                              Rect{96, 126, 548, 142});
  for (plat::ui::Label* l : {Label3, Label4}) l->transparent = true;
  ExitButton = locator::MakeButton(this, plat::ui::ButtonKind::Cancel, "ExitButton", "EXIT", Rect{170, 184, 270, 212});
  ContinueButton = locator::MakeButton(this, plat::ui::ButtonKind::Custom, "ContinueButton", "CONTINUE",
                                       Rect{290, 184, 390, 212});
  ContinueButton->on_click = [this] { ContinueClick(); };
}

TForm3::~TForm3() {
  delete ContinueButton;
  delete ExitButton;
  delete Label4;
  delete Label3;
  delete Label2;
  delete Label1;
  delete Image1;
}

// Hides first so the warning is gone while RunUpgrade works, and closes only after that call
// returns.
void TForm3::ContinueClick() {
  Hide();
  UpgradeForm->RunUpgrade();
  Close();
}
