/*
 * Runs the fader calibration as a small state machine kept in one wizard record: step 0 informs,
 * step 1 measures the lower mark and step 2 the upper one. Showing a step sends the motors to the
 * stored points and notes the frame count; going forward reads the raw positions back into the
 * calibration tables. New points stay in memory until Ok or RAZ saves them, and Cancel puts the
 * backups back. Finishing and cancelling both go through CalWizard_End, which has to run for the
 * main loop to get its port back.
 */
#include "deskora/engine/fader_cal_wizard.h"

#include <array>

#include "deskora/engine/desk_port.h"
#include "deskora/engine/fader_link.h"
#include "deskora/engine/interface_port.h"
#include "deskora/model/file_io.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/operator.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/sum_file.h"
#include "deskora/model/system_config.h"
#include "platform/ui/application.h"

namespace {
constexpr int kNoSurface = 255;
constexpr int kMotorTarget = 0xF8;
constexpr int kMotorEnd = 0xF4;

struct Wizard {
  bool open = false;
  int step = 0;
  int saved_port = kNoSurface;
  std::array<int, kCalFaders> backup_minus15{};
  std::array<int, kCalFaders> backup_zero_db{};
  int frames_at_step = 0;  // fader frames taken when the step was shown
  std::vector<int> kept;
};
Wizard g_wiz;

// Strictly more frames than when the step was shown: otherwise positions left from the previous
// mark would be taken as this one's.
bool FramesSinceStep() { return FaderLink_FramesTaken() > g_wiz.frames_at_step; }

// Every motor to its point; a dead port stops at the first write that times out.
void SendMotors(bool zero_db) {
  // Three bytes per fader and up to a second per write: without the early return a dead port could
  // hold the GUI thread for 240 timeouts.
  for (int f = 0; f < kCalFaders; ++f) {
    const int raw = zero_db ? FaderCal_GetZeroDb(f) : FaderCal_GetMinus15(f);
    if (FaderLink_WriteByte(kMotorTarget) == 0 || FaderLink_WriteByte(f) == 0 || FaderLink_WriteByte(raw) == 0) return;
  }
  FaderLink_WriteByte(kMotorEnd);
}

// The positions the faders report become the points of one mark, only when frames came
// during the step and the new point stays on its side of the other.
void TakePoints(bool zero_db) {
  g_wiz.kept.clear();
  const bool frames = FramesSinceStep();
  for (int f = 0; f < kCalFaders; ++f) {
    const int raw = FaderLink_RawPosition(f);
    const int r15 = FaderCal_GetMinus15(f), r0 = FaderCal_GetZeroDb(f);
    // The test is strict, because the loader refuses a pair whose points are equal. With the 0 dB
    // point at 204, a raw 203 is accepted as the -15 dB point and 204 is not.
    const bool ok = frames && (zero_db ? r15 < raw : raw < r0);
    if (!ok) {
      g_wiz.kept.push_back(f);
      continue;
    }
    if (zero_db) FaderCal_SetPoints(f, r15, raw);
    else FaderCal_SetPoints(f, raw, r0);
  }
}

void ReportKept() {
  if (g_wiz.kept.empty()) return;
  std::string list;
  // Faders are indexed from 0 but shown from 1, so index 0 reads as fader 1.
  for (int f : g_wiz.kept) list += (list.empty() ? "" : " ") + std::to_string(f + 1);
  Operator_Ok("FADERS KEEPING THEIR OLD POSITION : " + list, 0);
}

void Show(int step) {
  g_wiz.step = step;
  g_wiz.frames_at_step = FaderLink_FramesTaken();
  if (step == 1) SendMotors(false);
  if (step == 2) SendMotors(true);
}
}  // namespace

int FaderCal_Save() {
  fileio::Operation op(fileio::Op::FaderCalibration);
  std::array<std::uint8_t, kCalFileSize> bytes{};
  for (int n = 0; n < kCalFaders; ++n) {
    dk::StoreI32(bytes.data() + kCalFileZeroDb + 4 * n, FaderCal_GetZeroDb(n));
    dk::StoreI32(bytes.data() + kCalFileMinus15 + 4 * n, FaderCal_GetMinus15(n));
  }
  return SumFile_Write(FaderCal_FilePath(), bytes.data(), bytes.size());
}

void CalWizard_Begin() {
  FaderLink_ClearPositions();
  for (int f = 0; f < kCalFaders; ++f) {
    g_wiz.backup_minus15[static_cast<std::size_t>(f)] = FaderCal_GetMinus15(f);
    g_wiz.backup_zero_db[static_cast<std::size_t>(f)] = FaderCal_GetZeroDb(f);
  }
  plat::ui::ClearIdleHandler();
  // Read before the next line overwrites it: this copy is the one CalWizard_End puts back and the
  // one the wizard's own port is opened from.
  g_wiz.saved_port = SysCfg_Get(10);
  SysCfg_Set(10, kNoSurface);
  Desk_OpenPort();  // with 255 it only closes
  g_wiz.open = true;
  g_wiz.kept.clear();
  FaderLink_Open(g_wiz.saved_port);
  Show(0);
}

bool CalWizard_IsOpen() { return g_wiz.open; }
int CalWizard_Step() { return g_wiz.step; }

bool CalWizard_Next() {
  if (!g_wiz.open) return false;
  if (g_wiz.step == 0) {
    Show(1);
    return false;
  }
  if (g_wiz.step == 1) {
    TakePoints(false);
    ReportKept();
    Show(2);
    return false;
  }
  TakePoints(true);
  ReportKept();
  FaderCal_Save();
  CalWizard_End();
  return true;
}

void CalWizard_Prev() {
  if (g_wiz.open && g_wiz.step > 0) Show(g_wiz.step - 1);
}

void CalWizard_Raz() {
  if (!g_wiz.open || Operator_OkCancel("RESET ALL FADERS'S OFFSET", 1) != 1) return;
  for (int f = 0; f < kCalFaders; ++f) {
    FaderCal_SetPoints(f, kCalDefaultMinus15, kCalDefaultZeroDb);
    // The backups change too, so a Cancel after the reset keeps the defaults that were just
    // written to the file.
    g_wiz.backup_minus15[static_cast<std::size_t>(f)] = kCalDefaultMinus15;
    g_wiz.backup_zero_db[static_cast<std::size_t>(f)] = kCalDefaultZeroDb;
  }
  FaderCal_Save();
  Show(0);
}

void CalWizard_Cancel() {
  if (!g_wiz.open) return;
  for (int f = 0; f < kCalFaders; ++f)
    FaderCal_SetPoints(f, g_wiz.backup_minus15[static_cast<std::size_t>(f)], g_wiz.backup_zero_db[static_cast<std::size_t>(f)]);
  CalWizard_End();
}

void CalWizard_End() {
  if (!g_wiz.open) return;
  g_wiz.open = false;
  // The order matters: the wizard's port is closed first, then the setting is restored, since
  // Desk_OpenPort with 255 still in place would open nothing.
  FaderLink_Close();
  SysCfg_Set(10, g_wiz.saved_port);
  Desk_OpenPort();
  EngineUi_RestoreMainLoop();
  Screen_Port().refresh_after_page_change();
}

std::vector<std::string> CalWizard_HelpLines() {
  std::vector<std::string> lines{"Faders'calibration wizard", "Clik Next to begin calibration ",
                                 "At any time, click RAZ to init faders's position "};
  if (g_wiz.step >= 1) lines.push_back("Adjust fader's Position at -15dB and clik Next");
  if (g_wiz.step >= 2) lines.push_back("Adjust fader's Position at 0dB and clik Ok");
  return lines;
}

std::string CalWizard_NextCaption() { return g_wiz.step == 2 ? "Ok" : "Next >"; }
bool CalWizard_PrevEnabled() { return g_wiz.step > 0; }
std::vector<int> CalWizard_KeptFaders() { return g_wiz.kept; }
