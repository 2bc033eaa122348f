#include "deskora/model/system_config_file.h"

#include <cstdio>
#include <cstring>

#include "deskora/model/file_io.h"
#include "deskora/model/files.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/operator.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/sum_file.h"
#include "deskora/model/system_config.h"

namespace {

constexpr int kCopyOptionFlags = 19;
constexpr int kCoreNameOffset = 6;
constexpr int kCoreNameSize = 17;

std::string SystemCfgPath(int root) { return Files_BuildPath(root, kDataFolderArg, "SYSTEM", "CFG"); }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Settings that index tables or set timings come into their ranges; the others are read
// as they were stored.
void ClampLoadedSettings() {
  struct Range {
    int index, lo, hi;
  };
  static constexpr Range kRanges[] = {
      {3, 0, 191},  // oscillator frequency step
      {4, 0, 2},    // fader mode
      {14, 0, 15},  // label brightness
      {15, 0, 15},
      {29, 0, 2},   // console type
      {33, 0, 28},  // input gain offset step
      {34, 0, 2},   // aux sends at 0 dB
      {45, 0, 200}, // main-loop pause in ms
      {46, 0, 10},  // fader hold time
  };
  for (const auto& r : kRanges) {
    int v = SysCfg_Get(r.index);
    int c = Clamp(v, r.lo, r.hi);
    if (c != v) SysCfg_Set(r.index, c);
  }
  int signal = SysCfg_Get(2);
  if (signal != 192 && signal != 193 && signal != 195) SysCfg_Set(2, 195);
  int port = SysCfg_Get(40);
  if (port != 0 && port != 1 && port != 255) SysCfg_Set(40, 255);
  // Core configuration names always end inside their slot.
  auto& bytes = SysCfg_Block().bytes;
  for (int i = 0; i < 20; ++i) {
    bytes[syscfg::kCoreConfigs + i * syscfg::kCoreConfigSize + kCoreNameOffset + kCoreNameSize - 1] = 0;
  }
}

// A SYSTEM.CFG that is there but cannot be read goes to a free aside name.
void KeepDamagedSettings(int root) {
  const std::string path = SystemCfgPath(root);
  if (path.empty() || !fileio::Exists(path)) return;
  const std::string kept = Files_KeepAside(root, "SYSTEM", "CFG");
  Operator_Notice("SYSTEM.CFG cannot be read: the system settings are reset to their defaults. " +
                      (kept.empty() ? std::string("The file is left as it is") : "The old file is kept as " + kept),
                  kMsgIconWarning);
}

}  // namespace

void SysCfg_Clear() {
  auto& bytes = SysCfg_Block().bytes;
  std::memset(bytes.data() + syscfg::kCoreConfigs, 0, 20 * syscfg::kCoreConfigSize);
}

void SysCfg_Defaults() {
  SysCfg_Block().bytes.fill(0);
  struct Default {
    int index, value;
  };
  static constexpr Default kDefaults[] = {
      {14, 5}, {15, 15}, {4, 0},    {5, 0},   {20, 1}, {28, 1}, {29, 0}, {12, 1},
      {2, 195}, {3, 111}, {33, 14}, {37, 0},  {38, 1}, {39, 1}, {1, 1},  {46, 1},
  };
  for (const auto& d : kDefaults) SysCfg_Set(d.index, d.value);
  const bool console_pc = Screen_Port().is_console_pc();
  SysCfg_Set(10, console_pc ? 1 : 255);
  SysCfg_Set(40, console_pc ? 0 : 255);
  SysCfg_Set(41, 1);
  SysCfg_Set(42, 0);
  SysCfg_Set(44, 1);
  SysCfg_Set(21, 0);
  SysCfg_Clear();
}

int SysCfg_Save(int root) {
  fileio::Operation op(fileio::Op::SystemConfig);
  const auto& bytes = SysCfg_Block().bytes;
  const std::string path = SystemCfgPath(root);
  if (SumFile_Write(path, bytes.data(), bytes.size()) == 1) return 1;
  Files_ReportWriteError(path);
  return 0;
}

int SysCfg_Load(int root) {
  fileio::Operation op(fileio::Op::SystemConfig);
  const std::string path = SystemCfgPath(root);
  SystemConfig staged;
  int result = SumFile_Read(path, staged.bytes.data(), staged.bytes.size());
  if (result == 1) {
    SysCfg_Block() = staged;
    ClampLoadedSettings();
  } else {
    // A damaged file is kept aside, never over one kept before, and the operator learns
    // that the settings are reset and where the old ones are.
    KeepDamagedSettings(root);
    SysCfg_Defaults();
    // A first start has no data folder yet; unwritten, the next start would be a first
    // start again.
    Files_CreateDataFolder();
    SysCfg_Save(kRootProgram);
  }
  Hardware_Port().load_fader_calibration();
  return result;
}

std::uint8_t* SysCfg_GetRecord(int n) {
  auto& bytes = SysCfg_Block().bytes;
  if (n == 0) return bytes.data() + syscfg::kCopyOptionsA;
  if (n == 1) return bytes.data() + syscfg::kCopyOptionsB;
  return nullptr;
}

void CopyOptions_Fill(std::uint8_t* record, int value) {
  if (record == nullptr) return;
  for (int i = 0; i < kCopyOptionFlags; ++i) record[i] = static_cast<std::uint8_t>(value);
}
