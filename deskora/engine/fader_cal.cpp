#include <array>
#include <cstdint>

#include "deskora/engine/fader_link.h"
#include "deskora/model/files.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/sum_file.h"

namespace {
struct CalTables {
  std::array<std::int32_t, kCalFaders> zero_db;
  std::array<std::int32_t, kCalFaders> minus15;
};

CalTables Defaults() {
  CalTables t;
  t.zero_db.fill(kCalDefaultZeroDb);
  t.minus15.fill(kCalDefaultMinus15);
  return t;
}

CalTables g_cal = Defaults();

int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Quotients rounded down and up, exact in integers: a motor target is the first raw value of
// its position's span and a raw value reads as the position whose span holds it, so a fader
// standing at its target reads back that target's step whenever a step spans a raw value.
int FloorDiv(int n, int d) { return n / d - ((n % d != 0 && (n < 0) != (d < 0)) ? 1 : 0); }
int CeilDiv(int n, int d) { return -FloorDiv(-n, d); }

bool ValidPoints(int minus15, int zero_db) {
  return minus15 >= 0 && zero_db <= 255 && minus15 < zero_db;
}

void Points(int fader, int& r15, int& r0) {
  if (!dk::InRange(fader, kCalFaders)) {
    r15 = kCalDefaultMinus15;
    r0 = kCalDefaultZeroDb;
    return;
  }
  r15 = g_cal.minus15[static_cast<std::size_t>(fader)];
  r0 = g_cal.zero_db[static_cast<std::size_t>(fader)];
}

}  // namespace

std::string FaderCal_FilePath() { return Files_BuildPath(kRootProgram, kDataFolderArg, "OFFSET", "CFG"); }

void FaderCal_Load() {
  g_cal = Defaults();
  std::array<std::uint8_t, kCalFileSize> bytes{};
  if (SumFile_Read(FaderCal_FilePath(), bytes.data(), bytes.size()) == 0) return;
  for (int n = 0; n < kCalFaders; ++n) {
    const int r0 = dk::LoadI32(bytes.data() + kCalFileZeroDb + 4 * n);
    const int r15 = dk::LoadI32(bytes.data() + kCalFileMinus15 + 4 * n);
    if (ValidPoints(r15, r0)) FaderCal_SetPoints(n, r15, r0);
  }
}

void FaderCal_SetPoints(int fader, int minus15, int zero_db) {
  if (!dk::InRange(fader, kCalFaders)) return;
  g_cal.minus15[static_cast<std::size_t>(fader)] = minus15;
  g_cal.zero_db[static_cast<std::size_t>(fader)] = zero_db;
}

int FaderCal_GetMinus15(int fader) {
  int r15, r0;
  Points(fader, r15, r0);
  return r15;
}

int FaderCal_GetZeroDb(int fader) {
  int r15, r0;
  Points(fader, r15, r0);
  return r0;
}

// Each segment runs from a point (raw, position) over a span of raw values and positions:
// raw 0..R15 over positions 0..128, R15..R0 over 128..204, R0..255 over 204..255.
int FaderCal_RawToPosition(int fader, int raw) {
  int r15, r0;
  Points(fader, r15, r0);
  const int a = Clamp255(raw);
  if (a < r15) return FloorDiv(a * 128, r15);
  if (a == r15) return 128;
  if (a < r0) return 128 + FloorDiv((a - r15) * 76, r0 - r15);
  if (a == r0 || r0 >= 255) return 204;
  return Clamp255(204 + FloorDiv((a - r0) * 51, 255 - r0));
}

int FaderCal_PositionToRaw(int fader, int position) {
  int r15, r0;
  Points(fader, r15, r0);
  const int p = Clamp255(position);
  if (p < 128) return Clamp255(CeilDiv(p * r15, 128));
  if (p < 204) return Clamp255(r15 + CeilDiv((p - 128) * (r0 - r15), 76));
  return Clamp255(r0 + CeilDiv((p - 204) * (255 - r0), 51));
}

namespace {
// The model loads the fader calibration through its hardware port.
const bool g_model_port_here = [] {
  HardwarePort& port = Hardware_Port();
  port.load_fader_calibration = FaderCal_Load;
  return true;
}();
}  // namespace
