/*
 * Runs the flash upgrade of one board from a modal window. A .bin file is sent in one go, while a
 * .zbin stands for two files sent in turn: an FPGA image, then the board firmware once the board
 * reports its FPGA stage done. Each sending is started without waiting and followed in a nested
 * modal loop, so the window stays alive while the library's events come in. After the first part
 * the board's announcements advance the state, and a timer asks for more of them and counts the
 * silence. Finish and GiveUp end that watch, and both clear its flag, timer and device handler.
 */
#include "tools/locator/upgrade_form.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/sys/clock.h"
#include "platform/sys/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "tools/locator/device_form.h"
#include "tools/locator/form_parts.h"
#include "tools/locator/locator_app.h"
#include "tools/locator/locator_log.h"
#include "tools/locator/qlp_binding.h"
#include "tools/locator/warning_form.h"

TUpgradeForm* UpgradeForm = nullptr;

namespace {

using plat::ui::Rect;

constexpr plat::gfx::Rgb kNormal = plat::gfx::kBlack;
constexpr plat::gfx::Rgb kRed{255, 0, 0};
constexpr plat::gfx::Rgb kDarkRed{85, 0, 0};  // colour value 85

// These three are compared letter for letter with the type a board announces, so their spelling
// and capitals matter.
constexpr const char* kUpgrading = "FPGA is Upgrading";
constexpr const char* kDone = "FPGA Upgrade Done";
constexpr const char* kError = "FPGA upgrade Error";

constexpr int kProgressTickMs = 500;
constexpr int kBoardBarMax = 50;
// A result no sending gives: the sending still runs.
constexpr int kStillSending = -2;

void Info(const std::string& text) {
  plat::ui::MessageBox(text, "Information", plat::ui::MsgButtons::Ok, plat::ui::MsgIcon::Information);
}

// An upgrade that did not take.
void Ko(const std::string& text) {
  plat::ui::MessageBox(text, "Flash Upgrade", plat::ui::MsgButtons::Ok, plat::ui::MsgIcon::Warning);
}

// Any other type counts as the board's normal one, which means it is not in its FPGA stage.
bool FpgaStageReport(const std::string& type) { return type == kUpgrading || type == kDone || type == kError; }

std::string Megabytes(std::uintmax_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

// Why the board could not take `path`, "" when it can.
std::string PartProblem(const std::string& path, const char* what) {
  namespace fs = std::filesystem;
  const std::string named =
      std::string(what) + " \"" + plat::ui::FileNameForDisplay(fs::path(path).filename().string()) + "\"";
  // The error-code forms of these calls do not throw on a file system failure; a path that cannot
  // be looked up counts as not found.
  std::error_code ec;
  if (!fs::exists(path, ec)) return named + " cannot be found";
  // Opening the file as well catches one that exists but may not be read.
  if (!fs::is_regular_file(path, ec) || !std::ifstream(path, std::ios::binary)) return named + " cannot be read";
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return named + " cannot be read";
  if (size == 0) return named + " is empty";
  // A file of exactly the limit still passes.
  if (size > QLP_MAX_UPGRADE_FILE)
    return named + " holds " + Megabytes(size) + ", more than the " + Megabytes(QLP_MAX_UPGRADE_FILE) +
           " an upgrade may send";
  return {};
}

// A field nobody types into.
void ReadOnly(plat::ui::Edit* e) {
  // A key set to 0 is swallowed: characters here, Delete in the key-down handler below. Other keys
  // pass, and the window style then makes the control itself read-only.
  e->on_key_press = [](char& c) { c = 0; };
  e->on_key_down = [](int& k, unsigned) {
    if (k == plat::ui::key::kDelete) k = 0;
  };
  plat::ui::SetWindowStyle(e->Handle(), plat::ui::GetWindowStyle(e->Handle()) | plat::ui::control_style::kEditReadOnly);
}

}  // namespace

// An edit asks its parent for its colours through this message, so the frame decides the colour of
// the status text. Only the status field is answered here, with 1 for handled; the rest goes to
// the group box.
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
  // The frame recognises the status field by its window id, so this has to follow the field's
  // creation.
  Frame->status_field = Status->Handle();
  Frame->SetVisible(false);

  ProgressTimer.SetEnabled(false);
  // Must stay equal to kProgressTickMs, by which the tick counts are multiplied to get the elapsed
  // time.
  ProgressTimer.SetInterval(500);
  ProgressTimer.on_timer = [this] { ProgressTick(); };

  // While a file is being sent, the form stays: its sending is not given up half-way.
  on_close_query = [this](bool& can) {
    if (sending_) can = false;
  };

  OpenDialog.title = "Choose the Upgrade File";
  OpenDialog.filter = "Total Upgrade Files (*.zbin)|*.zbin|Upgrade Files (*.bin)|*.bin|All Files (*.*)|*.*";
  OpenDialog.default_ext = "bin";
}

// Everything goes in the exact reverse of the order it was made, so children are deleted before
// the boxes that hold them.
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

// Repainted at once, because callers often go on to sleep or send before the message loop runs
// again.
void TUpgradeForm::SetStatus(const std::string& text) {
  Status->SetText(text);
  Status->Repaint();
}

// The colour is read only when the field asks the frame for it; invalidating the field makes it
// ask again.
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
  chosen_file_.clear();
  CancelButton->SetEnabled(true);
  ChooseButton->SetEnabled(true);
  UpgradeButton->SetEnabled(false);
  SetStatus("");
  SetStatusColor(kNormal);
  locator::SetIpText(IPAddress, ip);
  // Kept apart from the field: the watcher compares announcements with this text, and the board
  // firmware is sent to it.
  target_ip = ip;
  ShowModal();
  // Closed (its close box, Escape, the program's end) with a total upgrade still followed.
  GiveUp();
}

void TUpgradeForm::ChooseClick() {
  const plat::ui::FileDialogResult r = plat::ui::OpenFileDialog(OpenDialog, Handle());
  if (r.ok && !r.files.empty()) {
    chosen_file_ = r.files.front();
    FileName->SetText(plat::ui::FileNameForDisplay(chosen_file_));
  }
  CancelButton->SetEnabled(true);
  // A cancelled dialog leaves the earlier choice in place, so the button follows what the fields
  // hold, not the dialog's result.
  UpgradeButton->SetEnabled(!FileName->Text().empty() && !CleanIp().empty());
}

// The path from the dialog is used as long as the field still shows it. Once the text has been
// edited, the text itself is turned back into a path.
std::string TUpgradeForm::ChosenFile() const {
  const std::string text = FileName->Text();
  if (!chosen_file_.empty() && text == plat::ui::FileNameForDisplay(chosen_file_)) return chosen_file_;
  return plat::ui::FileNameFromDisplay(text);
}

std::string TUpgradeForm::FileProblem(const std::string& file) {
  std::string problem;
  if (file.find(".zbin") != std::string::npos) {
    // For "a/board.zbin" the stem is "a/board.", so "a/board.fpga" and "a/board.bin" are checked;
    // the .zbin itself is not opened.
    const std::string stem = file.substr(0, file.rfind('.') + 1);
    problem = PartProblem(stem + "fpga", "the FPGA image");
    if (problem.empty()) problem = PartProblem(stem + "bin", "the board firmware");
  } else if (file.find(".bin") != std::string::npos) {
    problem = PartProblem(file, "the file");
  }
  return problem.empty() ? problem : "Upgrade refused: " + problem + ". Nothing was sent.";
}

// RunUpgrade has already switched the buttons off when it refuses a file, so they are restored
// here and another file can be chosen.
void TUpgradeForm::Refuse(const std::string& problem) {
  Locator_Log(problem);
  plat::ui::MessageBox(problem, "Flash Upgrade", plat::ui::MsgButtons::Ok, plat::ui::MsgIcon::Warning);
  ChooseButton->SetEnabled(true);
  CancelButton->SetEnabled(true);
  UpgradeButton->SetEnabled(!FileName->Text().empty() && !CleanIp().empty());
}

void TUpgradeForm::UpgradeClick() {
  // A file the board cannot take is refused before the warning asks to go on.
  if (const std::string problem = FileProblem(ChosenFile()); !problem.empty()) {
    Refuse(problem);
    return;
  }
  // Modal: this handler does not return until the warning is closed.
  Form3->ShowModal();
}

void TUpgradeForm::RunUpgrade() {
  Repaint();
  SetStatusColor(kNormal);
  const std::string file = ChosenFile();
  const std::string ip = CleanIp();
  // With both a file and an address Cancel goes off for the run; the close query separately keeps
  // the window up during a sending.
  CancelButton->SetEnabled(!(!file.empty() && !ip.empty()));
  ChooseButton->SetEnabled(false);
  UpgradeButton->SetEnabled(false);
  state = kIdle;
  // Checked again: the file may have changed since "Upgrade".
  if (const std::string problem = FileProblem(file); !problem.empty()) {
    Refuse(problem);
    return;
  }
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

// Sleeps on the calling thread and moves the bar one place a step, presenting it directly because
// no messages are handled meanwhile. 10000 ms in steps of 100 moves it 100 places, in steps of
// 1000 only 10. A request to quit is noticed within one step.
void TUpgradeForm::Wait(int total_ms, int step_ms) {
  for (int waited = 0; waited < total_ms && !Locator_QuitAsked(); waited += step_ms) {
    plat::sys::Sleep(std::chrono::milliseconds(step_ms));
    ProgressBar1->SetPosition(ProgressBar1->position() + 1);
    locator::PresentNow(ProgressBar1);
  }
}

// Turns the library's non-waiting send into a call that returns its result. 0 is success, 2 also
// stands for a send that could not be started, and kSendingGivenUp means the program ended first.
// The plain upgrade and the FPGA part retry only on 1.
int TUpgradeForm::Upgrade(const std::string& file, const std::string& ip) {
  // Set before the call, since the end may be reported before the call returns; the test below
  // then skips the modal loop, which would otherwise wait for an event already past.
  send_result_ = kStillSending;
  if (!Qlp().UpgradeDeviceLater(file.c_str(), ip.c_str())) return 2;
  // The sending's progress shows while the window answers; its buttons stay as the upgrade
  // set them. The program's end gives the sending up.
  sending_ = true;
  if (send_result_ == kStillSending && !plat::ui::Terminated())
    ShowModalUntil([this] { return send_result_ != kStillSending; });
  sending_ = false;
  if (send_result_ == kStillSending) {
    Locator_Log("Upgrade given up: the program ends");
    return kSendingGivenUp;
  }
  return send_result_;
}

// Changing this value is what lets the loop in Upgrade finish.
void TUpgradeForm::UpgradeEnded(int result) { send_result_ = result; }

// Returns 1 on success, judged by the sending alone: no announcement of the board is awaited.
// Result 1 earns a second try after ten seconds, while other failures are reported at once.
int TUpgradeForm::PlainUpgrade(const std::string& file, const std::string& ip) {
  int ok = 0;
  const int r = Upgrade(file, ip);
  if (r == kSendingGivenUp) {
    Close();
    return 0;
  }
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
    // A request to quit during the wait counts as a failed second try, and nothing more is sent.
    const int r2 = Locator_QuitAsked() ? kSendingGivenUp : Upgrade(file, ip);
    if (r2 == 0) {
      Locator_Log("Second upgrade succeeded");
      Info("Upgrade succeeded");
      ok = 1;
    } else {
      Locator_Log("Second Upgrade Failed");
      Ko("Upgrade KO Try Again ");
    }
  } else {
    Ko("Upgrade KO Try Again ");
    Locator_Log("Upgrade Failed");
  }
  Close();
  // OpenFor shows this same form again for the next upgrade, so the bar and frame are hidden until
  // a sending starts.
  ProgressBar1->SetVisible(false);
  Frame->SetVisible(false);
  return ok;
}

// A value that is missing or outside 1000 to 600000 ms gives the default and is not clamped: 999
// gives the default, 1000 is taken.
int TUpgradeForm::AnnounceWaitSetting() {
  const auto ms = plat::sys::ReadDwordSetting("Locator", kAnnounceWaitSetting);
  if (!ms || *ms < 1000 || *ms > 600000) return kAnnounceWaitMs;
  return static_cast<int>(*ms);
}

// Returns 1 once the FPGA image is sent and the watch is set up, well before the upgrade is over;
// ProgressTick and UpgradeWatcher carry it on while the window stays open. 0 means the image was
// not sent and no watch began.
int TUpgradeForm::TotalUpgrade(const std::string& file, const std::string& ip) {
  announce_wait_ms = AnnounceWaitSetting();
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
    if ((Locator_QuitAsked() ? kSendingGivenUp : Upgrade(fpga_file, ip)) != 0) {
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
  quiet_ticks_ = 0;
  // -1 means this count is not running: the watcher sets it to 0 at a normal type, and only then
  // do the ticks add to it.
  normal_ticks_ = -1;
  last_seen_.clear();
  watching_ = true;
  ProgressTimer.SetEnabled(true);
  state = kFpgaSent;
  // Announcements now reach the watcher in place of any earlier handler. The end of the watch sets
  // null, not that earlier handler, so a form that wants devices again has to set its own.
  DeviceForm->QLPInterface1->OnDeviceFound = [this](TQLPInterface*, const TDeviceInfo& d) { UpgradeWatcher(d); };
  return 1;
}

// The board keeps announcing itself while the timer runs. During its FPGA stage it answers
// every discovery: quiet for the whole wait, it is gone (switched off, cut from the network).
void TUpgradeForm::ProgressTick() {
  if (state == kBoardSent) {
    if (++board_ticks_ * kProgressTickMs >= announce_wait_ms) {
      BoardNotAnnounced();
      return;
    }
    // With a wait of 60000 ms, tick 60 puts the bar at 25 of 50. Multiplying first keeps the
    // fraction, and the product stays under 30 million even at the longest wait allowed.
    ProgressBar1->SetPosition(board_ticks_ * kProgressTickMs * kBoardBarMax / announce_wait_ms);
  } else {
    // The watcher zeroes this count at each announcement of the target board. The failed state
    // comes this way too, so a board that reports an error and then falls silent still brings an
    // ending message.
    if (++quiet_ticks_ * kProgressTickMs >= announce_wait_ms) {
      FpgaStageQuiet();
      return;
    }
    // A board that keeps answering with its normal type does not reach the silence limit, so that
    // case has a count of its own.
    if (normal_ticks_ >= 0 && ++normal_ticks_ * kProgressTickMs >= announce_wait_ms) {
      FpgaStageOnOldFirmware();
      return;
    }
    ProgressBar1->SetPosition(ProgressBar1->position() + 1);
  }
  // Comes after the limits, so a tick that ends the upgrade sends no further discovery.
  DeviceForm->QLPInterface1->StartScan();
}

void TUpgradeForm::UpgradeWatcher(const TDeviceInfo& d) {
  // An error reported stays red under the message that ends the upgrade.
  if (state != kFailed) SetStatusColor(kNormal);
  CancelButton->SetEnabled(false);
  UpgradeButton->SetEnabled(false);
  // Other boards answer the same discoveries; only the target may move the state or reset the
  // counts.
  if (d.IP != target_ip) return;
  quiet_ticks_ = 0;
  last_seen_ = d.Type;
  // In its FPGA stage the board reports the stage; its normal type there, for the whole
  // wait, is its old firmware running (switched off and on): the stage will not end.
  if (state == kFpgaSent || state == kFpgaUpgrading) {
    // A stage report stops the count, the first normal type starts it, and later normal ones leave
    // it running. The limit is thus reached only by a whole wait without a stage report.
    if (FpgaStageReport(d.Type)) normal_ticks_ = -1;
    else if (normal_ticks_ < 0) normal_ticks_ = 0;
  }
  switch (state) {
    case kFpgaSent:
      if (d.Type == kUpgrading) {
        SetStatus(d.Type);
        ProgressBar1->min = 0;
        // At one place per half-second tick the bar fills in 350 seconds; it shows time passing,
        // not progress told by the board.
        ProgressBar1->max = 700;
        ProgressBar1->SetPosition(0);
        state = kFpgaUpgrading;
      } else if (d.Type == kDone) {
        // Its "Upgrading" report was missed: the board stage goes on as from state 2.
        state = kFpgaDone;
        BoardStage();
      } else if (d.Type == kError) {
        FpgaError();
      }
      break;
    case kFpgaUpgrading:
      if (d.Type == kError) {
        FpgaError();
      } else if (d.Type == kDone) {
        // Moved on before the call, because BoardStage runs a nested loop in which more
        // announcements arrive. In kFpgaDone they fall to the default case, so a repeated report
        // does not start a second sending.
        state = kFpgaDone;
        BoardStage();
      }
      break;
    case kFailed:
      // The error itself only set the status; the message that closes the form waits for this next
      // announcement.
      Finish("Upgrade KO Try Again WITHOUT SHUTTING DOWN!", true);
      break;
    case kBoardSent:
      // The board still announces its FPGA stage while it writes its firmware; only its
      // normal type, once it has restarted on the new firmware, is the upgrade's success.
      if (d.Type == kError) {
        FpgaError();
      } else if (d.Type != kUpgrading && d.Type != kDone) {
        ProgressTimer.SetEnabled(false);
        SetStatus("Upgrade succeeded (" + d.Type + ")");
        Finish("Upgrade succeeded", false);
      }
      break;
    default:
      break;
  }
}

// Called from the watcher with the state at kFpgaDone, and returns only when the sending has
// ended. It leaves kBoardSent with the timer running, or kFailed.
void TUpgradeForm::BoardStage() {
  SetStatus("FPGA OK. Downloading Board Firmware");
  ProgressBar1->min = 0;
  ProgressBar1->max = 100;
  ProgressBar1->SetPosition(0);
  // Stopped for the sending: a tick would move the bar that the sending uses and count silence
  // against a busy board.
  ProgressTimer.SetEnabled(false);
  bool sent = false;
  const int r = Upgrade(board_file, target_ip);
  // The program is ending, so there is no retry and no message. watching_ stays set, which leaves
  // the clearing up to GiveUp once the form has closed.
  if (r == kSendingGivenUp) {
    state = kFailed;
    return;
  }
  // Every other failure is retried here, even a send that could not be started.
  if (r != 0) {
    SetStatus("Board Firmware Download Failed. Retry...");
    ProgressBar1->SetPosition(0);
    Wait(10000, 1000);
    Locator_Log("Attempting second upgrade");
    if ((Locator_QuitAsked() ? kSendingGivenUp : Upgrade(board_file, target_ip)) != 0) {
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
    ProgressBar1->max = kBoardBarMax;
    ProgressBar1->SetPosition(0);
    SetStatus("Start of Board Upgrade");
    state = kBoardSent;
    // The board is asked to announce itself until it does with its new firmware, or the
    // wait is over.
    board_ticks_ = 0;
    ProgressTimer.SetEnabled(true);
  } else {
    SetStatusColor(kRed);
    SetStatus("Error. Please retry without shutting down");
    // The watch stays on: the board's next announcement brings the failure message, or GiveUp does
    // if the form is closed first.
    state = kFailed;
  }
}

// The end of a total upgrade, either way: the watcher and the discoveries stop before the
// message, so that no later announcement brings the message again.
void TUpgradeForm::Finish(const std::string& message, bool ko) {
  // Cleared before the form closes, so that GiveUp, which follows the modal call in OpenFor, finds
  // nothing left to do.
  watching_ = false;
  ProgressTimer.SetEnabled(false);
  // This often runs inside that very handler; Dispatch calls a copy, so dropping the original does
  // not destroy the running one.
  DeviceForm->QLPInterface1->OnDeviceFound = nullptr;
  if (ko) Ko(message);
  else Info(message);
  Close();
}

// Does not end the upgrade: the next announcement does, or the silence limit.
void TUpgradeForm::FpgaError() {
  state = kFailed;
  SetStatusColor(kRed);
  SetStatus(kError);
  Locator_Log(kError);
}

std::string TUpgradeForm::WaitText() const {
  char text[32];
  // %g drops needless zeros: 60000 gives "60 s" and 1500 gives "1.5 s".
  std::snprintf(text, sizeof text, "%g s", announce_wait_ms / 1000.0);
  return text;
}

std::string TUpgradeForm::LastSeen() const {
  // The text is emptied once the FPGA image has gone out, so empty means no announcement of the
  // target since then.
  if (last_seen_.empty()) return "not seen since its FPGA image was sent";
  return "last seen as \"" + last_seen_ + "\"";
}

void TUpgradeForm::FpgaStageQuiet() {
  // State and status are set before Finish, whose message blocks, so the red status is on view
  // beneath it.
  state = kFailed;
  const std::string quiet = "No announcement of the board within " + WaitText();
  Locator_Log(quiet + " (" + LastSeen() + ")");
  SetStatusColor(kRed);
  SetStatus(quiet);
  Finish("Upgrade KO: the board has not announced itself within " + WaitText() + " of its FPGA stage (" +
             LastSeen() + "); its firmware was not sent. Try Again WITHOUT SHUTTING DOWN!",
         true);
}

void TUpgradeForm::FpgaStageOnOldFirmware() {
  state = kFailed;
  // The count that leads here stops at a stage report, so the type last seen is a normal one.
  const std::string told = "The board announced only \"" + last_seen_ + "\" for " + WaitText() + " of its FPGA stage";
  Locator_Log(told);
  SetStatusColor(kRed);
  SetStatus(told);
  // Its firmware was never sent: the one it announces is its old one.
  Finish("Upgrade KO: through " + WaitText() + " of its FPGA stage the board has announced only its normal type (\"" +
             last_seen_ + "\"): it is back on its old firmware and its FPGA upgrade has stopped; its new firmware "
             "was not sent. Try Again WITHOUT SHUTTING DOWN!",
         true);
}

// Announcements do not reset board_ticks_, so this limit covers the whole board stage: a board
// that keeps reporting its FPGA stage ends here as well as a silent one.
void TUpgradeForm::BoardNotAnnounced() {
  state = kFailed;
  const std::string wait = WaitText();
  Locator_Log("No announcement of the board firmware within " + wait);
  SetStatusColor(kRed);
  SetStatus("No announcement of the board firmware within " + wait);
  // Its firmware may still be going in: an upgrade sent over it, or the power cut, would
  // leave it half-written.
  Finish("Upgrade KO: the board has not announced its new firmware within " + wait +
             ". It may still be writing it: do not switch it off, and Scan until it is listed again before "
             "trying again.",
         true);
}

void TUpgradeForm::GiveUp() {
  // Nothing to do when no watch began or Finish has already ended it.
  if (!watching_) return;
  watching_ = false;
  ProgressTimer.SetEnabled(false);
  DeviceForm->QLPInterface1->OnDeviceFound = nullptr;
  // Built before the state returns to idle, since the state tells which of the two parts had been
  // sent.
  const std::string told =
      state == kBoardSent
          ? "Upgrade given up: the board firmware was sent, but the board (" + LastSeen() +
                ") has not announced its new firmware yet."
          : "Upgrade given up: its firmware was not sent to the board (" + LastSeen() +
                "). Upgrade it again WITHOUT SHUTTING DOWN!";
  state = kIdle;
  Locator_Log(told);
  SetStatusColor(kRed);
  SetStatus("Upgrade given up");
  // A program that ends asks nobody.
  if (!Locator_QuitAsked() && !plat::ui::Terminated())
    plat::ui::MessageBox(told, "Flash Upgrade", plat::ui::MsgButtons::Ok, plat::ui::MsgIcon::Warning);
  if (Showing()) Close();
}

void TUpgradeForm::UpgradeStarted(int steps) {
  // The bar lies in the frame, which a plain upgrade shows only for it.
  Frame->SetVisible(true);
  ProgressBar1->SetVisible(true);
  ProgressBar1->min = 0;
  // The number of steps becomes the top of the bar, so UpgradeProgress can use the reported step
  // as the position without scaling.
  ProgressBar1->max = steps;
  ProgressBar1->SetPosition(0);
  locator::PresentNow(ProgressBar1);
}

void TUpgradeForm::UpgradeProgress(int step) {
  ProgressBar1->SetPosition(step);
  locator::PresentNow(ProgressBar1);
}
