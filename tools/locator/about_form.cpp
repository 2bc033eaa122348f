/*
 * Builds the about box from controls it creates and deletes itself, and fills in the application's
 * title and the running program's version.
 */
#include "tools/locator/about_form.h"

#include <cstdio>

#include "tools/locator/form_parts.h"
#include "tools/locator/pictures.h"

TAboutForm* AboutForm = nullptr;

// Numbers 2, 1, 0 and 7 give "Version: 2.1.0 build 7"; without version information the label stays
// "Version: ". Four ints of full width need 53 characters, so the buffer cannot cut them.
std::string About_VersionText(const std::optional<plat::sys::VersionInfo>& version) {
  std::string text = "Version: ";
  if (!version) return text;
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "%d.%d.%d build %d", version->numbers[0], version->numbers[1],
                version->numbers[2], version->numbers[3]);
  return text + numbers;
}

TAboutForm::TAboutForm() {
  using plat::ui::Rect;
  const std::string title = plat::ui::ApplicationTitle();
  SetCaption(title);
  SetBorderStyle(plat::ui::BorderStyle::Single);
  position = plat::ui::Position::MainFormCenter;
  SetClientSize(plat::ui::Size{330, 170});

  ProgramIcon = new plat::ui::Image(this);
  ProgramIcon->SetBounds(Rect{12, 12, 76, 76});
  ProgramIcon->SetPicture(locator::AboutPicture());
  ProductName = locator::MakeLabel(this, "", Rect{92, 14, 320, 32});
  ProductName->SetCaption(title);
  // Starts from the label's own font, so the face stays and only weight and height change.
  plat::gfx::Font bold = ProductName->font();
  bold.weight = 700;
  bold.height = -14;
  ProductName->SetFont(bold);
  Version = locator::MakeLabel(this, "", Rect{92, 38, 320, 54});
  Version->SetCaption(About_VersionText(plat::sys::ThisProgramVersion()));
  Copyright = locator::MakeLabel(this, "Console service tools", Rect{92, 58, 320, 74});
  Comments = locator::MakeLabel(this, "Finds, configures and upgrades the console's networked boards",
                                Rect{12, 90, 320, 122});
  Comments->word_wrap = true;
  OKButton = locator::MakeButton(this, plat::ui::ButtonKind::Ok, "OKButton", "Close", Rect{128, 134, 204, 159});
}

// Deletes in reverse order of creation, while the form the controls were created on still exists:
// the base class is destroyed only after this body.
TAboutForm::~TAboutForm() {
  delete OKButton;
  delete Comments;
  delete Copyright;
  delete Version;
  delete ProductName;
  delete ProgramIcon;
}
