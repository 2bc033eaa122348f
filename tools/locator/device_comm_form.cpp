/*
 * Shows a modal wait with a bar that fills while a board's answer is awaited. Showing the form
 * empties the bar and starts the timer; the tick that fills the bar reports a failure and cancels,
 * unless one of the IP dialog's reply handlers has set the modal result first.
 */
#include "tools/locator/device_comm_form.h"

#include "platform/ui/message_box.h"
#include "tools/locator/form_parts.h"
#include "tools/locator/locator_log.h"

TDeviceCommForm* DeviceCommForm = nullptr;

namespace {
constexpr int kTicks = 30;  // 3 s of 100 ms
}

TDeviceCommForm::TDeviceCommForm() {
  SetCaption("Communicating");
  SetBorderStyle(plat::ui::BorderStyle::Single);
  position = plat::ui::Position::MainFormCenter;
  SetClientSize(plat::ui::Size{300, 104});
  Label1 = locator::MakeLabel(this, "Communicating with the device...", plat::ui::Rect{16, 12, 284, 28});
  ProgressBar1 = new plat::ui::ProgressBar(this);
  ProgressBar1->SetBounds(plat::ui::Rect{16, 36, 284, 54});
  ProgressBar1->min = 0;
  ProgressBar1->max = kTicks;
  CancelButton = locator::MakeButton(this, plat::ui::ButtonKind::Cancel, "CancelButton", "Cancel",
                                     plat::ui::Rect{112, 66, 188, 91});
  Timer1.SetEnabled(false);
  Timer1.SetInterval(100);
  Timer1.on_timer = [this] { TimerTick(); };
  on_show = [this] { FormShow(); };
  // Stops the ticks however the form closes; a hidden form would otherwise count on and report a
  // failure after the answer.
  on_hide = [this] { Timer1.SetEnabled(false); };
}

TDeviceCommForm::~TDeviceCommForm() {
  delete CancelButton;
  delete ProgressBar1;
  delete Label1;
}

void TDeviceCommForm::FormShow() {
  ProgressBar1->SetPosition(0);
  Timer1.SetEnabled(true);
  Locator_Log("Device Comm opened");
}

void TDeviceCommForm::TimerTick() {
  ProgressBar1->SetPosition(ProgressBar1->position() + 1);
  if (ProgressBar1->position() < kTicks) return;
  // Stopped before the message box, as ticks arriving while it is open would bring up more boxes.
  Timer1.SetEnabled(false);
  plat::ui::MessageBox("Communication Failed", "Failure");
  SetModalResult(plat::ui::modal_result::kCancel);
}
