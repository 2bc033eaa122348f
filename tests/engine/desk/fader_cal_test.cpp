// The fader calibration: the two maps between raw and calibrated positions, and the
// calibration file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "deskora/engine/fader_link.h"
#include "deskora/model/file_io.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/sum_file.h"
#include "tests/support/scripted_operator.h"
#include "tests/model/files/show_fixture.h"

namespace {

class FaderCal : public ShowModelTest {
 protected:
  void TearDown() override {
    for (int f = 0; f < kCalFaders; ++f) FaderCal_SetPoints(f, kCalDefaultMinus15, kCalDefaultZeroDb);
    ShowModelTest::TearDown();
  }
  static std::vector<std::uint8_t> Payload(int minus15, int zero_db) {
    std::vector<std::uint8_t> p(kCalFileSize);
    for (int f = 0; f < kCalFaders; ++f) {
      dk::StoreI32(p.data() + kCalFileZeroDb + 4 * f, zero_db + (f == 7 ? 1 : 0));
      dk::StoreI32(p.data() + kCalFileMinus15 + 4 * f, minus15);
    }
    return p;
  }
};

TEST_F(FaderCal, TheDefaultsAreTheIdentity) {
  for (int v = 0; v <= 255; ++v) {
    ASSERT_EQ(FaderCal_RawToPosition(3, v), v);
    ASSERT_EQ(FaderCal_PositionToRaw(3, v), v);
  }
}

TEST_F(FaderCal, MapsThroughTheTwoPoints) {
  struct Case {
    int r15, r0, raw, position;
    bool back;  // the position maps back to the raw value
  };
  const Case cases[] = {
      {100, 200, 150, 166, true}, {100, 200, 100, 128, true}, {100, 200, 200, 204, true},
      {100, 200, 255, 255, true}, {100, 200, 50, 64, true},   {0, 200, 0, 128, true},
      {150, 240, 255, 255, true}, {100, 250, 254, 244, false}, {110, 200, 82, 95, false},
      {110, 200, 83, 96, true},
  };
  for (const Case& c : cases) {
    FaderCal_SetPoints(0, c.r15, c.r0);
    EXPECT_EQ(FaderCal_RawToPosition(0, c.raw), c.position) << c.r15 << "/" << c.r0 << " raw " << c.raw;
    if (c.back) { EXPECT_EQ(FaderCal_PositionToRaw(0, c.position), c.raw) << c.r15 << "/" << c.r0; }
  }
  for (int v = 0; v <= 255; ++v) {
    ASSERT_LE(FaderCal_RawToPosition(0, v), 255);
    ASSERT_LE(FaderCal_PositionToRaw(0, v), 255);
  }
}

// A fader standing at its motor target reads back the target's step: otherwise every motor
// arrival would be taken as a move and written to the stored level.
TEST_F(FaderCal, EveryStepReadsBackFromItsOwnTarget) {
  struct Points {
    int r15, r0;
  };
  // Calibrations that give at least one raw value per step: R15 >= 64, R0 - R15 >= 38,
  // R0 <= 229; at the limits, skewed either way, and the defaults.
  const Points table[] = {{128, 204}, {110, 200}, {64, 102}, {64, 229}, {191, 229}, {100, 138},
                          {150, 229}, {70, 180}, {127, 203}, {129, 205}, {99, 160}, {117, 211}};
  for (const Points& c : table) {
    FaderCal_SetPoints(0, c.r15, c.r0);
    for (int step = 0; step < 128; ++step) {
      const int raw = FaderCal_PositionToRaw(0, 2 * step);
      ASSERT_EQ(FaderCal_RawToPosition(0, raw) / 2, step) << c.r15 << "/" << c.r0 << " raw " << raw;
    }
    for (int raw = 1; raw <= 255; ++raw) {
      ASSERT_LE(FaderCal_RawToPosition(0, raw - 1), FaderCal_RawToPosition(0, raw)) << "rising, raw " << raw;
    }
  }
}

TEST_F(FaderCal, TheFileRoundTripsAndBadFilesKeepTheDefaults) {
  // The files are written as the calibration's save writes them.
  const fileio::Operation op(fileio::Op::FaderCalibration);
  const std::string path = FaderCal_FilePath();
  ASSERT_FALSE(path.empty());
  auto payload = Payload(100, 200);
  ASSERT_EQ(SumFile_Write(path, payload.data(), payload.size()), 1);
  EXPECT_EQ(std::filesystem::file_size(path), 644u);
  FaderCal_Load();
  EXPECT_EQ(FaderCal_GetMinus15(5), 100);
  EXPECT_EQ(FaderCal_GetZeroDb(7), 201);
  EXPECT_EQ(FaderCal_RawToPosition(5, 150), 166);

  // Bytes past 644 are ignored.
  { std::ofstream(path, std::ios::app | std::ios::binary) << "extra"; }
  FaderCal_SetPoints(5, 1, 2);
  FaderCal_Load();
  EXPECT_EQ(FaderCal_GetMinus15(5), 100);

  // A bad sum or a short file: defaults and the read error.
  std::vector<char> bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  msgbox_seam::Reset();
  for (std::size_t size : {std::size_t{644}, std::size_t{300}}) {
    auto damaged = bytes;
    damaged.resize(size);
    damaged[10] = static_cast<char>(damaged[10] ^ 1);
    { std::ofstream(path, std::ios::binary | std::ios::trunc).write(damaged.data(), static_cast<long>(damaged.size())); }
    FaderCal_Load();
    EXPECT_EQ(FaderCal_GetMinus15(5), kCalDefaultMinus15) << size;
    EXPECT_EQ(FaderCal_GetZeroDb(5), kCalDefaultZeroDb) << size;
  }

  // Points out of range or not rising leave that fader at its defaults.
  payload = Payload(100, 200);
  dk::StoreI32(payload.data() + kCalFileMinus15 + 4 * 2, 200);   // -15 dB at the 0 dB point
  dk::StoreI32(payload.data() + kCalFileZeroDb + 4 * 3, 300);    // beyond 255
  dk::StoreI32(payload.data() + kCalFileMinus15 + 4 * 4, -5);    // below 0
  ASSERT_EQ(SumFile_Write(path, payload.data(), payload.size()), 1);
  FaderCal_Load();
  for (int f : {2, 3, 4}) {
    EXPECT_EQ(FaderCal_GetMinus15(f), kCalDefaultMinus15) << f;
    EXPECT_EQ(FaderCal_GetZeroDb(f), kCalDefaultZeroDb) << f;
  }
  EXPECT_EQ(FaderCal_GetMinus15(5), 100);
}

}  // namespace
