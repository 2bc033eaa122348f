#include "tools/locator/upgrade_form.h"

#include <chrono>

#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "tools/locator/device_form.h"
#include "tools/locator/form_parts.h"
#include "tools/locator/locator_log.h"
#include "tools/locator/qlp_binding.h"
#include "tools/locator/warning_form.h"

TUpgradeForm* UpgradeForm = nullptr;

namespace {

using plat::ui::Rect;

constexpr plat::gfx::Rgb kNormal = plat::gfx::kBlack;
constexpr plat::gfx::Rgb kRed{255, 0, 0};
constexpr plat::gfx::Rgb kDarkRed{85, 0, 0};  // colour value 85

constexpr const char* kUpgrading = "FPGA is Upgrading";
constexpr const char* kDone = "FPGA Upgrade Done";
constexpr const char* kError = "FPGA upgrade Error";

void Info(const std::string& text) {
  plat::ui::MessageBox(text, "Information", plat::ui::MsgButtons::Ok, plat::ui::MsgIcon::Information);
}

int Upgrade(const std::string& file, const std::string& ip) { return Qlp().UpgradeDevice(file.c_str(), ip.c_str()); }

// A field nobody types into.
void ReadOnly(plat::ui::Edit* e) {
  e->on_key_press = [](char& c) { c = 0; };
  e->on_key_down = [](int& k, unsigned) {
    if (k == plat::ui::key::kDelete) k = 0;
  };
  plat::ui::SetWindowStyle(e->Handle(), plat::ui::GetWindowStyle(e->Handle()) | plat::ui::control_style::kEditReadOnly);
}

}  // namespace

plat::ui::LResult TStatusFrame::WndProc(unsigned m, plat::ui::WParam wp, plat::ui::LParam lp) {
  if (m == plat::ui::msg::kCtlColorEdit && static_cast<plat::ui::WindowId>(lp) == status_field) {
    reinterpret_cast<plat::ui::ControlColors*>(wp)->text = status_color;
    return 1;
  }
  return plat::ui::GroupBox::WndProc(m, wp, lp);
}

TUpgradeForm::TUpgradeForm() {
  SetCaption("Flash Upgrade");
  SetBorderStyle(plat::ui::BorderStyle::Single);
  position = plat::ui::Position::ScreenCenter;
  SetClientSize(plat::ui::Size{420, 236});

  GroupBox1 = new plat::ui::GroupBox(this);
  GroupBox1->SetCaption("Upgade Parameters");
  GroupBox1->SetBounds(Rect{8, 6, 412, 114});
  Label1 = locator::MakeLabel(GroupBox1, "Upgrade Filename", Rect{12, 20, 200, 36});
  FileName = new plat::ui::Edit(GroupBox1);
  locator::Name(FileName, "FileName");
  FileName->SetBounds(Rect{12, 38, 300, 60});
  ChooseButton = locator::MakeButton(GroupBox1, plat::ui::ButtonKind::Custom, "ChooseButton", "Choose...",
                                     Rect{310, 36, 392, 61});
  ChooseButton->on_click = [this] { ChooseClick(); };
  Label2 = locator::MakeLabel(GroupBox1, "IP Address", Rect{12, 66, 200, 82});
  IPAddress = new plat::ui::MaskEdit(GroupBox1);
  locator::Name(IPAddress, "IPAddress");
  IPAddress->SetBounds(Rect{12, 82, 150, 104});
  locator::SetIpMask(IPAddress);
  ReadOnly(IPAddress);

  UpgradeButton = locator::MakeButton(this, plat::ui::ButtonKind::Custom, "UpgradeButton", "Upgrade",
                                      Rect{236, 122, 318, 147});
  UpgradeButton->SetDefault(true);
  UpgradeButton->hint = "Start the upgrade process";
  UpgradeButton->on_click = [this] { UpgradeClick(); };
  CancelButton = locator::MakeButton(this, plat::ui::ButtonKind::Cancel, "CancelButton", "Cancel",
                                     Rect{330, 122, 412, 147});

  Frame = new TStatusFrame(this);
  Frame->SetBounds(Rect{8, 154, 412, 228});
  ProgressBar1 = new plat::ui::ProgressBar(Frame);
  ProgressBar1->SetBounds(Rect{12, 16, 392, 34});
  ProgressBar1->min = 0;
  ProgressBar1->max = 100;
  ProgressBar1->SetVisible(false);
  Status = new plat::ui::Edit(Frame);
  locator::Name(Status, "Status");
  Status->SetBounds(Rect{12, 40, 392, 62});
  Status->SetText("-");
  ReadOnly(Status);
  Status->SetVisible(false);
  Frame->status_field = Status->Handle();
  Frame->SetVisible(false);

  ProgressTimer.SetEnabled(false);
  ProgressTimer.SetInterval(500);
  ProgressTimer.on_timer = [this] { ProgressTick(); };

  OpenDialog.title = "Choose the Upgrade File";
  OpenDialog.filter = "Total Upgrade Files (*.zbin)|*.zbin|Upgrade Files (*.bin)|*.bin|All Files (*.*)|*.*";
  OpenDialog.default_ext = "bin";
}

TUpgradeForm::~TUpgradeForm() {
  delete Status;
  delete ProgressBar1;
  delete Frame;
  delete CancelButton;
  delete UpgradeButton;
  delete IPAddress;
  delete Label2;
  delete ChooseButton;
  delete FileName;
  delete Label1;
  delete GroupBox1;
}

void TUpgradeForm::SetStatus(const std::string& text) {
  Status->SetText(text);
  Status->Repaint();
}

void TUpgradeForm::SetStatusColor(plat::gfx::Rgb c) {
  Frame->status_color = c;
  Status->Invalidate();
}

std::string TUpgradeForm::StatusText() const { return Status->Text(); }

std::string TUpgradeForm::CleanIp() const {
  std::string out;
  for (char c : IPAddress->Text()) {
    if (c == ' ') continue;
    if (c == '.' && (out.empty() || out.back() == '.')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

void TUpgradeForm::OpenFor(const std::string& ip) {
  FileName->SetText("");
  CancelButton->SetEnabled(true);
  ChooseButton->SetEnabled(true);
  UpgradeButton->SetEnabled(false);
  SetStatus("");
  SetStatusColor(kNormal);
  locator::SetIpText(IPAddress, ip);
  target_ip = ip;
  ShowModal();
}

void TUpgradeForm::ChooseClick() {
  const plat::ui::FileDialogResult r = plat::ui::OpenFileDialog(OpenDialog, Handle());
  if (r.ok && !r.files.empty()) FileName->SetText(r.files.front());
  CancelButton->SetEnabled(true);
  UpgradeButton->SetEnabled(!FileName->Text().empty() && !CleanIp().empty());
}

void TUpgradeForm::UpgradeClick() { Form3->ShowModal(); }

void TUpgradeForm::RunUpgrade() {
  Repaint();
  SetStatusColor(kNormal);
  const std::string file = FileName->Text();
  const std::string ip = CleanIp();
  CancelButton->SetEnabled(!(!file.empty() && !ip.empty()));
  ChooseButton->SetEnabled(false);
  UpgradeButton->SetEnabled(false);
  state = kIdle;
  if (file.find(".zbin") != std::string::npos) {
    TotalUpgrade(file, ip);
  } else if (file.find(".bin") != std::string::npos) {
    PlainUpgrade(file, ip);
  } else {
    // Nothing to run: another file can be chosen.
    ChooseButton->SetEnabled(true);
    CancelButton->SetEnabled(true);
  }
}

void TUpgradeForm::Wait(int total_ms, int step_ms) {
  for (int waited = 0; waited < total_ms; waited += step_ms) {
    plat::sys::Sleep(std::chrono::milliseconds(step_ms));
    ProgressBar1->SetPosition(ProgressBar1->position() + 1);
    locator::PresentNow(ProgressBar1);
  }
}

int TUpgradeForm::PlainUpgrade(const std::string& file, const std::string& ip) {
  int ok = 0;
  const int r = Upgrade(file, ip);
  if (r == 0) {
    Locator_Log("Upgrade succeeded");
    Info("Upgrade succeeded");
    ok = 1;
  } else if (r == 1) {
    Locator_Log("First Upgrade Failed");
    Locator_Log("Delay 10 seconds");
    ProgressBar1->min = 0;
    ProgressBar1->max = 100;
    ProgressBar1->SetPosition(0);
    Wait(10000, 100);
    Locator_Log("Attempting second upgrade");
    if (Upgrade(file, ip) == 0) {
      Locator_Log("Second upgrade succeeded");
      Info("Upgrade succeeded");
      ok = 1;
    } else {
      Locator_Log("Second Upgrade Failed");
      Info("Upgrade KO Try Again ");
    }
  } else {
    Info("Upgrade KO Try Again ");
    Locator_Log("Upgrade Failed");
  }
  Close();
  ProgressBar1->SetVisible(false);
  return ok;
}

int TUpgradeForm::TotalUpgrade(const std::string& file, const std::string& ip) {
  // The .zbin names its two parts: the same name up to its last '.', then "fpga" and "bin".
  const std::string stem = file.substr(0, file.rfind('.') + 1);
  fpga_file = stem + "fpga";
  board_file = stem + "bin";
  SetStatusColor(kNormal);
  SetStatus("Opening archive file");
  Frame->SetVisible(true);
  Status->SetVisible(true);
  SetStatus("Downloading FPGA Upgrade");
  locator::PresentNow(this);

  bool sent = false;
  const int r = Upgrade(fpga_file, ip);
  if (r == 1) {
    SetStatus("FPGA Upgrade Download Failed. Retry...");
    ProgressBar1->SetPosition(0);
    Wait(10000, 1000);
    Locator_Log("Attempting second upgrade");
    if (Upgrade(fpga_file, ip) != 0) {
      Locator_Log("Second FPGA Upgrade Failed");
      SetStatus("Second try Failed. Upgrade aborted !");
    } else {
      Locator_Log("FPGA Upgrade downloading succeeded");
      sent = true;
    }
  } else if (r == 0) {
    Locator_Log("FPGA Upgrade downloading succeeded");
    sent = true;
  } else {
    Locator_Log("FPGA Upgrade downloading Failed");
  }
  if (!sent) {
    SetStatusColor(kDarkRed);
    SetStatus("Error. Please retry without shutting down");
    return 0;
  }
  ProgressBar1->min = 0;
  ProgressBar1->max = 75;
  ProgressBar1->SetPosition(0);
  SetStatus("Start of FPGA Upgrade");
  ProgressTimer.SetEnabled(true);
  state = kFpgaSent;
  DeviceForm->QLPInterface1->OnDeviceFound = [this](TQLPInterface*, const TDeviceInfo& d) { UpgradeWatcher(d); };
  return 1;
}

// The board keeps announcing itself while the timer runs.
void TUpgradeForm::ProgressTick() {
  ProgressBar1->SetPosition(ProgressBar1->position() + 1);
  DeviceForm->QLPInterface1->StartScan();
}

void TUpgradeForm::UpgradeWatcher(const TDeviceInfo& d) {
  SetStatusColor(kNormal);
  CancelButton->SetEnabled(false);
  UpgradeButton->SetEnabled(false);
  if (d.IP != target_ip) return;
  switch (state) {
    case kFpgaSent:
      if (d.Type == kUpgrading) {
        SetStatus(d.Type);
        ProgressBar1->min = 0;
        ProgressBar1->max = 700;
        ProgressBar1->SetPosition(0);
        state = kFpgaUpgrading;
      } else if (d.Type == kDone) {
        // Its "Upgrading" report was missed: the board stage goes on as from state 2.
        state = kFpgaDone;
        BoardStage();
      } else if (d.Type == kError) {
        state = kFailed;
      }
      break;
    case kFpgaUpgrading:
      if (d.Type == kError) {
        state = kFailed;
      } else if (d.Type == kDone) {
        state = kFpgaDone;
        BoardStage();
      }
      break;
    case kFailed:
      Finish("Upgrade KO Try Again WITHOUT SHUTTING DOWN!");
      break;
    case kBoardSent:
      ProgressTimer.SetEnabled(false);
      SetStatus("Upgrade succeeded (" + d.Type + ")");
      Finish("Upgrade succeeded");
      break;
    default:
      break;
  }
}

void TUpgradeForm::BoardStage() {
  SetStatus("FPGA OK. Downloading Board Firmware");
  ProgressBar1->min = 0;
  ProgressBar1->max = 100;
  ProgressBar1->SetPosition(0);
  ProgressTimer.SetEnabled(false);
  bool sent = false;
  if (Upgrade(board_file, target_ip) != 0) {
    SetStatus("Board Firmware Download Failed. Retry...");
    ProgressBar1->SetPosition(0);
    Wait(10000, 1000);
    Locator_Log("Attempting second upgrade");
    if (Upgrade(board_file, target_ip) != 0) {
      Locator_Log("Second FPGA Upgrade Failed");
      SetStatus("Second try Failed. Upgrade aborted !");
    } else {
      Locator_Log("Second FPGA upgrade succeeded");
      sent = true;
    }
  } else {
    Locator_Log("FPGA Upgrade downloading succeeded");
    sent = true;
  }
  if (sent) {
    ProgressBar1->min = 0;
    ProgressBar1->max = 50;
    ProgressBar1->SetPosition(0);
    SetStatus("Start of Board Upgrade");
    state = kBoardSent;
  } else {
    SetStatusColor(kRed);
    SetStatus("Error. Please retry without shutting down");
    state = kFailed;
  }
}

// The end of a total upgrade, either way: the watcher and the discoveries stop before the
// message, so that no later announcement brings the message again.
void TUpgradeForm::Finish(const char* message) {
  ProgressTimer.SetEnabled(false);
  DeviceForm->QLPInterface1->OnDeviceFound = nullptr;
  Info(message);
  Close();
}

void TUpgradeForm::UpgradeStarted(int steps) {
  ProgressBar1->SetVisible(true);
  ProgressBar1->min = 0;
  ProgressBar1->max = steps;
  ProgressBar1->SetPosition(0);
  locator::PresentNow(ProgressBar1);
}

void TUpgradeForm::UpgradeProgress(int step) {
  ProgressBar1->SetPosition(step);
  locator::PresentNow(ProgressBar1);
}
