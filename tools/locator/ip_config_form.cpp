/*
 * Reads a board's addresses through the main window's QLPInterface1 and sends back what the user
 * chose. Both directions work alike: set OnIPReply, send the request, then show DeviceCommForm
 * modally until the handler closes it with OK or the wait is cancelled. The requests and the
 * handlers all rely on device_id, so it must not change while the dialog is open.
 */
#include "tools/locator/ip_config_form.h"

#include "tools/locator/device_comm_form.h"
#include "tools/locator/device_form.h"
#include "tools/locator/form_parts.h"
#include "tools/locator/locator_log.h"

TIPConfigForm* IPConfigForm = nullptr;

namespace {

using plat::ui::Rect;

plat::ui::MaskEdit* IpField(plat::ui::WinControl* parent, const char* name, Rect r) {
  auto* f = new plat::ui::MaskEdit(parent);
  locator::Name(f, name);
  f->SetBounds(r);
  locator::SetIpMask(f);
  return f;
}

}  // namespace

TIPConfigForm::TIPConfigForm() {
  SetCaption("IP Address Properties");
  SetBorderStyle(plat::ui::BorderStyle::Single);
  position = plat::ui::Position::MainFormCenter;
  SetClientSize(plat::ui::Size{372, 268});
  Label1 = locator::MakeLabel(this,
                              "IP addresses can be obtained automatically using DHCP or specified explicitly. Using "
                              "DHCP is preferred if it is available.\n\nIf the IP address in the device list is "
                              "0.0.0.0 then a DHCP server is not available.",
                              Rect{12, 10, 360, 84});
  Label1->word_wrap = true;

  RadioButton1 = new plat::ui::RadioButton(this);
  locator::Name(RadioButton1, "RadioButton1");
  RadioButton1->SetCaption("Obtain an IP address automatically");
  RadioButton1->SetBounds(Rect{12, 92, 300, 110});
  RadioButton2 = new plat::ui::RadioButton(this);
  locator::Name(RadioButton2, "RadioButton2");
  RadioButton2->SetCaption("Use the following IP address");
  RadioButton2->SetBounds(Rect{12, 114, 300, 132});
  RadioButton1->on_click = [this] { RadioChanged(); };
  RadioButton2->on_click = [this] { RadioChanged(); };

  Panel1 = new plat::ui::Panel(this);
  Panel1->bevel_outer = plat::ui::Bevel::Lowered;
  Panel1->SetBounds(Rect{28, 138, 360, 226});
  Label2 = locator::MakeLabel(Panel1, "IP address:", Rect{10, 10, 130, 26});
  Label3 = locator::MakeLabel(Panel1, "Subnet mask:", Rect{10, 36, 130, 52});
  Label4 = locator::MakeLabel(Panel1, "Default gateway:", Rect{10, 62, 130, 78});
  IPAddress = IpField(Panel1, "IPAddress", Rect{140, 6, 280, 28});
  SubnetMask = IpField(Panel1, "SubnetMask", Rect{140, 32, 280, 54});
  Gateway = IpField(Panel1, "Gateway", Rect{140, 58, 280, 80});

  CancelButton = locator::MakeButton(this, plat::ui::ButtonKind::Cancel, "CancelButton", "Cancel",
                                     Rect{196, 236, 272, 261});
  ApplyButton = locator::MakeButton(this, plat::ui::ButtonKind::Custom, "ApplyButton", "Apply", Rect{284, 236, 360, 261});
  ApplyButton->on_click = [this] { ApplyClick(); };
  // Starts on the fixed address; the board's reply then sets whichever button fits its
  // configuration.
  RadioButton2->SetChecked(true);
  on_show = [this] { FormShow(); };
}

TIPConfigForm::~TIPConfigForm() {
  delete ApplyButton;
  delete CancelButton;
  // The fields and labels inside Panel1 are deleted before the panel that is their parent.
  delete Gateway;
  delete SubnetMask;
  delete IPAddress;
  delete Label4;
  delete Label3;
  delete Label2;
  delete Panel1;
  delete RadioButton2;
  delete RadioButton1;
  delete Label1;
}

void TIPConfigForm::RadioChanged() {
  // Only RadioButton1 is read, so the same method serves a click on either button and the call
  // from ReplyHandler.
  const bool fixed = !RadioButton1->checked();
  Panel1->SetEnabled(fixed);
  for (plat::ui::Control* c : {static_cast<plat::ui::Control*>(IPAddress), static_cast<plat::ui::Control*>(SubnetMask),
                               static_cast<plat::ui::Control*>(Gateway)})
    c->SetEnabled(fixed);
}

void TIPConfigForm::FormShow() {
  TQLPInterface& qlp = *DeviceForm->QLPInterface1;
  unsigned char id[8];
  qlp.MacToID(device_id, id);
  // Set before GetIP, so that the reply cannot reach a handler left by an earlier request.
  qlp.OnIPReply = [this](TQLPInterface*, const TDeviceInfo& d) { ReplyHandler(d); };
  qlp.GetIP(id);
  // The result is not used: after a cancel or time-out this dialog stays open, and an address can
  // still be typed in and applied.
  DeviceCommForm->ShowModal();
}

// Answers are taken only for the board this dialog asked.
void TIPConfigForm::ReplyHandler(const TDeviceInfo& d) {
  if (d.ID != device_id) return;
  locator::SetIpText(IPAddress, d.IP);
  locator::SetIpText(SubnetMask, d.Subnet);
  locator::SetIpText(Gateway, d.Gateway);
  if (d.dhcp) RadioButton1->SetChecked(true);
  else RadioButton2->SetChecked(true);
  // Called directly, so that the fields match the button just set without relying on a click
  // event.
  RadioChanged();
  DeviceCommForm->SetModalResult(plat::ui::modal_result::kOk);
  Locator_Log("Got IP");
}

// The acknowledgement comes through the same event as a read, but only ends the wait and leaves
// the fields as the user typed them.
void TIPConfigForm::AckHandler(const TDeviceInfo& d) {
  if (d.ID != device_id) return;
  DeviceCommForm->SetModalResult(plat::ui::modal_result::kOk);
}

void TIPConfigForm::ApplyClick() {
  const std::string ip = locator::WithoutBlanks(IPAddress->Text());
  // The mask's dots remain when the blanks are gone, so an untouched field reads "...". The check
  // applies whichever radio button is chosen.
  if (ip == "...") {
    plat::ui::ShowException("IP address must be entered.");
    return;
  }
  TQLPInterface& qlp = *DeviceForm->QLPInterface1;
  unsigned char id[8];
  qlp.MacToID(device_id, id);
  qlp.OnIPReply = [this](TQLPInterface*, const TDeviceInfo& d) { AckHandler(d); };
  qlp.SetIP(id, ip, locator::WithoutBlanks(SubnetMask->Text()), locator::WithoutBlanks(Gateway->Text()),
            RadioButton1->checked() ? 1 : 0);
  // Only an acknowledged change closes this dialog, and its OK makes the main window scan again.
  // After a cancel or time-out it stays open with the entries kept, so Apply can be pressed again.
  if (DeviceCommForm->ShowModal() == plat::ui::modal_result::kOk) SetModalResult(plat::ui::modal_result::kOk);
}
