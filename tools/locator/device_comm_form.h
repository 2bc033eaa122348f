#pragma once

#include "platform/ui/components.h"

// "Communicating": the wait for a board's answer, given up after 3 s.
class TDeviceCommForm : public plat::ui::Form {
 public:
  TDeviceCommForm();
  ~TDeviceCommForm() override;

  plat::ui::Label* Label1;
  plat::ui::ProgressBar* ProgressBar1;
  plat::ui::PushButton* CancelButton;
  plat::ui::Timer Timer1;  // 100 ms

 private:
  void FormShow();
  void TimerTick();
};

extern TDeviceCommForm* DeviceCommForm;
