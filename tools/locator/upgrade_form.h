#pragma once

// "Flash Upgrade": upgrades one board's firmware, in one step (".bin") or in two
// (".zbin": the FPGA image, then the board firmware once the board announces that its FPGA
// upgrade is done).

#include <functional>
#include <string>

#include "platform/ui/components.h"
#include "platform/ui/file_dialog.h"
#include "tools/locator/device_info.h"

// An untitled frame that gives its status field the colour the upgrade asks for.
class TStatusFrame : public plat::ui::GroupBox {
 public:
  explicit TStatusFrame(plat::ui::WinControl* parent) : plat::ui::GroupBox(parent) {}
  plat::gfx::Rgb status_color = plat::gfx::kBlack;
  plat::ui::WindowId status_field = plat::ui::kNoWindow;

 protected:
  plat::ui::LResult WndProc(unsigned m, plat::ui::WParam wp, plat::ui::LParam lp) override;
};

class TUpgradeForm : public plat::ui::Form {
 public:
  TUpgradeForm();
  ~TUpgradeForm() override;

  // Upgrade states.
  enum : unsigned char {
    kIdle = 0,
    kFpgaSent = 1,
    kFpgaUpgrading = 2,
    kFpgaDone = 3,
    kFailed = 4,
    kBoardSent = 5,
  };

  plat::ui::GroupBox* GroupBox1;  // "Upgade Parameters"
  plat::ui::Label* Label1;
  plat::ui::Edit* FileName;
  plat::ui::PushButton* ChooseButton;
  plat::ui::Label* Label2;
  plat::ui::MaskEdit* IPAddress;
  plat::ui::PushButton* UpgradeButton;
  plat::ui::PushButton* CancelButton;
  TStatusFrame* Frame;
  plat::ui::ProgressBar* ProgressBar1;
  plat::ui::Edit* Status;
  plat::ui::Timer ProgressTimer;  // 500 ms
  plat::ui::FileDialogOptions OpenDialog;

  unsigned char state = kIdle;
  std::string target_ip;
  std::string fpga_file, board_file;  // of a total upgrade

  // How long the board may stay quiet during its FPGA stage, or announce only its normal
  // type there (it was switched off and on, and runs its old firmware), and how long it has
  // to announce its normal type once the board firmware went out (it restarts on its new
  // firmware); past it the upgrade is "Upgrade KO". A setting of the key "Locator", read at
  // each total upgrade.
  static constexpr int kAnnounceWaitMs = 60000;
  static constexpr const char* kAnnounceWaitSetting = "Upgrade announcement wait (ms)";
  int announce_wait_ms = kAnnounceWaitMs;
  // The setting, or the default when it is absent or outside 1 s to 10 min.
  static int AnnounceWaitSetting();
  // What the library sent back when the program ended during a sending.
  static constexpr int kSendingGivenUp = -1;

  // Shows the form modally for the board at `ip`.
  void OpenFor(const std::string& ip);
  void ChooseClick();
  void UpgradeClick();
  // What "CONTINUE" runs.
  void RunUpgrade();
  int PlainUpgrade(const std::string& file, const std::string& ip);
  int TotalUpgrade(const std::string& file, const std::string& ip);
  void UpgradeWatcher(const TDeviceInfo& device);
  // The operator leaves a total upgrade before its end (the close box, a Scan): nothing
  // more is sent, the discoveries and the watcher stop, and the board's last seen stage is
  // told. Nothing happens when no total upgrade is being followed.
  void GiveUp();
  void UpgradeStarted(int steps);
  void UpgradeProgress(int step);
  // The library's result of a sending.
  void UpgradeEnded(int result);

  // The file to upgrade with, as the file system names it: the one chosen in the dialog
  // while the field shows it, else what was typed.
  std::string ChosenFile() const;
  // Why the file (or, for a ".zbin", one of its two parts) cannot be sent: "" when it can.
  static std::string FileProblem(const std::string& file);
  bool sending() const { return sending_; }
  // A total upgrade's watcher follows the board: the upgrade has not ended yet.
  bool following() const { return watching_; }
  // The Type text of the board's last announcement ("" before any).
  const std::string& last_seen() const { return last_seen_; }

  // The IP field's text without blanks and surplus dots ("" when it holds nothing).
  std::string CleanIp() const;
  std::string StatusText() const;
  plat::gfx::Rgb StatusColor() const { return Frame->status_color; }

 private:
  void SetStatus(const std::string& text);
  void SetStatusColor(plat::gfx::Rgb c);
  void ProgressTick();
  void BoardStage();
  // The end of a total upgrade: its message in a box, a warning unless it succeeded.
  void Finish(const std::string& message, bool ko);
  // The board reported "FPGA upgrade Error": the status line says so at once.
  void FpgaError();
  void FpgaStageQuiet();
  void FpgaStageOnOldFirmware();
  void BoardNotAnnounced();
  // The wait as the operator reads it ("60 s").
  std::string WaitText() const;
  // The board's last announcement, as told to the operator.
  std::string LastSeen() const;
  // Blocks for `total_ms`, calling `step` every `step_ms`: the bar moves, nothing else runs.
  // A quit asked for meanwhile ends it.
  void Wait(int total_ms, int step_ms);
  // One file to the board, the window live meanwhile: the library's result, or
  // kSendingGivenUp when the program ends first.
  int Upgrade(const std::string& file, const std::string& ip);
  // A refusal told before anything is sent; "Choose..." and "Cancel" are offered again.
  void Refuse(const std::string& problem);

  std::string chosen_file_;  // the dialog's last choice
  bool sending_ = false;
  int send_result_ = 0;
  int board_ticks_ = 0;  // progress ticks since the board firmware went out
  int quiet_ticks_ = 0;  // progress ticks since the board last announced itself
  // Progress ticks since the board began announcing its normal type in its FPGA stage, with
  // no stage report since; -1 when it is not doing so.
  int normal_ticks_ = -1;
  std::string last_seen_;  // the Type text of the board's last announcement
  bool watching_ = false;  // a total upgrade's timer and watcher are on
};

extern TUpgradeForm* UpgradeForm;
