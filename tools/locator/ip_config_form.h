#pragma once

#include <string>

#include "platform/ui/components.h"
#include "tools/locator/device_info.h"

// "IP Address Properties": reads a board's IP configuration when shown and writes it back
// on Apply.
class TIPConfigForm : public plat::ui::Form {
 public:
  TIPConfigForm();
  ~TIPConfigForm() override;

  std::string device_id;  // the board being configured (its ID text), set before showing

  plat::ui::Label* Label1;
  plat::ui::RadioButton* RadioButton1;  // "Obtain an IP address automatically"
  plat::ui::RadioButton* RadioButton2;  // "Use the following IP address"
  plat::ui::Panel* Panel1;
  plat::ui::Label* Label2;
  plat::ui::Label* Label3;
  plat::ui::Label* Label4;
  plat::ui::MaskEdit* IPAddress;
  plat::ui::MaskEdit* SubnetMask;
  plat::ui::MaskEdit* Gateway;
  plat::ui::PushButton* CancelButton;
  plat::ui::PushButton* ApplyButton;

  void ApplyClick();

 private:
  void FormShow();
  void ReplyHandler(const TDeviceInfo& device);
  void AckHandler(const TDeviceInfo& device);
  void RadioChanged();
};

extern TIPConfigForm* IPConfigForm;
