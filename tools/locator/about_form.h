#pragma once

#include <optional>
#include <string>

#include "platform/sys/version.h"
#include "platform/ui/components.h"

// The about box: the program's name and version, a picture and the maker's lines.
class TAboutForm : public plat::ui::Form {
 public:
  TAboutForm();
  ~TAboutForm() override;

  plat::ui::Image* ProgramIcon;
  plat::ui::Label* ProductName;
  plat::ui::Label* Version;
  plat::ui::Label* Copyright;
  plat::ui::Label* Comments;
  plat::ui::PushButton* OKButton;
};

extern TAboutForm* AboutForm;

// "Version: 1.2.0 build 7", or "Version: " when the program carries no version data.
std::string About_VersionText(const std::optional<plat::sys::VersionInfo>& version);
