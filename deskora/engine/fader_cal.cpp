#include <array>
#include <cmath>
#include <cstdint>

#include "deskora/engine/fader_link.h"
#include "deskora/model/files.h"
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

// Nearest integer, halves to even, in single precision as the map is defined.
int Round(float x) { return static_cast<int>(std::nearbyint(x)); }
int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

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

// p, moved by one where the inverse map misses `raw`.
int Correct(int p, float f, int base_position, int base_raw, int raw) {
  const int back = Round(f * static_cast<float>(p - base_position) + static_cast<float>(base_raw));
  if (back < raw) return p + 1;
  if (back > raw) return p - 1;
  return p;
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

int FaderCal_RawToPosition(int fader, int raw) {
  int r15, r0;
  Points(fader, r15, r0);
  const int a = Clamp255(raw);
  if (a < r15) {
    const float f = static_cast<float>(r15) / 128.0f;
    const int p = Round(static_cast<float>(a) / f);
    return Clamp255(Correct(p, f, 0, 0, a));
  }
  if (a == r15) return 128;
  if (a < r0) {
    const float f = static_cast<float>(r0 - r15) / 76.0f;
    const int p = Round(static_cast<float>(a - r15) / f + 128.0f);
    if (p >= 256) return 255;
    return Clamp255(Correct(p, f, 128, r15, a));
  }
  if (a == r0) return 204;
  const float f = static_cast<float>(255 - r0) / 51.0f;
  const int p = Round(static_cast<float>(a - r0) / f + 204.0f);
  if (p >= 256) return 255;
  return Clamp255(Correct(p, f, 204, r0, a));
}

int FaderCal_PositionToRaw(int fader, int position) {
  int r15, r0;
  Points(fader, r15, r0);
  const int p = Clamp255(position);
  int raw;
  if (p < 128) {
    raw = Round(static_cast<float>(p) * (static_cast<float>(r15) / 128.0f));
  } else if (p == 128) {
    raw = r15;
  } else if (p == 204) {
    raw = r0;
  } else if (p > 204) {
    raw = Round(static_cast<float>(p - 204) * (static_cast<float>(255 - r0) / 51.0f) + static_cast<float>(r0));
  } else {
    raw = Round(static_cast<float>(p - 128) * (static_cast<float>(r0 - r15) / 76.0f) + static_cast<float>(r15));
  }
  return Clamp255(raw);
}
