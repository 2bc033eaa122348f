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

  // Shows the form modally for the board at `ip`.
  void OpenFor(const std::string& ip);
  void ChooseClick();
  void UpgradeClick();
  // What "CONTINUE" runs.
  void RunUpgrade();
  int PlainUpgrade(const std::string& file, const std::string& ip);
  int TotalUpgrade(const std::string& file, const std::string& ip);
  void UpgradeWatcher(const TDeviceInfo& device);
  void UpgradeStarted(int steps);
  void UpgradeProgress(int step);

  // The IP field's text without blanks and surplus dots ("" when it holds nothing).
  std::string CleanIp() const;
  std::string StatusText() const;
  plat::gfx::Rgb StatusColor() const { return Frame->status_color; }

 private:
  void SetStatus(const std::string& text);
  void SetStatusColor(plat::gfx::Rgb c);
  void ProgressTick();
  void BoardStage();
  void Finish(const char* message);
  // Blocks for `total_ms`, calling `step` every `step_ms`: the bar moves, nothing else runs.
  void Wait(int total_ms, int step_ms);
};

extern TUpgradeForm* UpgradeForm;
