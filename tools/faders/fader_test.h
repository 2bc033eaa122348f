#pragma once
// The test's records and rules, apart from the form: what a position's result is, which
// position comes next, what a fader's cells and percentage show.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/gfx/color.h"

inline constexpr int kFaders = 80;
inline constexpr int kPositions = 256;
inline constexpr int kRecordValues = 769;
inline constexpr int kUntested = -1, kFailed = 0, kPassed = 1;

// One fader's record: results of positions 0..255, then target and measure of each, then
// the position under test. The surface library's thread writes measures while the GUI
// thread reads them, so every value is an atomic.
struct Fader_Test_Record {
  std::array<std::atomic<std::int32_t>, kRecordValues> v;

  static constexpr int kTargetBase = 256;
  static constexpr int kMeasuredBase = 257;
  static constexpr int kUnderTest = 768;

  void Reset() {
    for (auto& x : v) x.store(-1, std::memory_order_relaxed);
  }
  int Result(int p) const { return v[static_cast<std::size_t>(p)].load(); }
  void SetResult(int p, int r) { v[static_cast<std::size_t>(p)].store(r); }
  int Target(int p) const { return v[static_cast<std::size_t>(kTargetBase + 2 * p)].load(); }
  void SetTarget(int p, int t) { v[static_cast<std::size_t>(kTargetBase + 2 * p)].store(t); }
  int Measured(int p) const { return v[static_cast<std::size_t>(kMeasuredBase + 2 * p)].load(); }
  void SetMeasured(int p, int m) { v[static_cast<std::size_t>(kMeasuredBase + 2 * p)].store(m); }
  int UnderTest() const { return v[kUnderTest].load(); }
  void SetUnderTest(int p) { v[kUnderTest].store(p); }
};

// The 80 records, allocated once for the program's life: a late report can never write
// freed memory.
std::array<Fader_Test_Record, kFaders>& FaderRecords();

// The next position for a record: from `start` (0..254) down to the first untested one,
// wrapping from 0 to 255; -1 when every position is tested.
int PickPosition(const Fader_Test_Record& r, int start);

// Evaluates the position under test against the margin when its measure arrived; whether
// it did.
bool Evaluate(Fader_Test_Record& r, int margin);

// A report of the surface for the position under test (the measured 0 for a target of 1 is
// taken as 1: the bottom end's tolerance).
void TakeMeasure(Fader_Test_Record& r, int value);

// How many positions of the fader were measured and judged.
int EvaluatedCount(const Fader_Test_Record& r);

// Failed positions as a percentage of the positions measured, rounded up; "0" without
// failures; "-" for a fader never measured, which is no perfect fader. A position not
// measured in a test of N counts neither way, and the figure is marked ("25*"): a fader
// whose reports stopped is neither failed nor passed there.
std::string FailurePercentage(const Fader_Test_Record& r, int n);
inline constexpr char kPartlyMeasuredMark = '*';

inline constexpr plat::gfx::Rgb kUntestedColour{0, 0, 0};
inline constexpr plat::gfx::Rgb kFailedColour{255, 0, 0};
inline constexpr plat::gfx::Rgb kPassedColour{71, 255, 92};
inline constexpr plat::gfx::Rgb kButtonFace{212, 208, 200};

// The colour of a range of positions: failed if any failed, untested if all are, else passed.
plat::gfx::Rgb RangeColour(const Fader_Test_Record& r, int first, int count);
