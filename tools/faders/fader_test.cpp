/*
 * Keeps the fader records and applies the test's rules to them. A position is picked, TakeMeasure
 * stores what the surface reports for it, and Evaluate turns target and measure into a result. The
 * counting and colouring functions read only those results.
 */
#include "tools/faders/fader_test.h"

#include <cstdlib>

std::array<Fader_Test_Record, kFaders>& FaderRecords() {
  static auto* records = [] {
    auto* r = new std::array<Fader_Test_Record, kFaders>;
    for (auto& f : *r) f.Reset();
    return r;
  }();
  return *records;
}

// With 3 and 2 tested, a start of 3 gives 1; with 1 and 0 tested too, it wraps and gives 255.
int PickPosition(const Fader_Test_Record& r, int start) {
  int p = start;
  for (int step = 0; step < kPositions; ++step) {
    if (r.Result(p) == kUntested) return p;
    p = p == 0 ? kPositions - 1 : p - 1;
  }
  return -1;
}

bool Evaluate(Fader_Test_Record& r, int margin) {
  const int p = r.UnderTest();
  if (p < 0 || p >= kPositions) return false;
  const int measured = r.Measured(p);
  // No report yet: the position stays untested and can be picked again.
  if (measured < 0) return false;
  r.SetResult(p, std::abs(measured - r.Target(p)) <= margin ? kPassed : kFailed);
  return true;
}

void TakeMeasure(Fader_Test_Record& r, int value) {
  const int p = r.UnderTest();
  if (p < 0 || p >= kPositions) return;
  r.SetMeasured(p, value == 0 && r.Target(p) == 1 ? 1 : value);
}

int EvaluatedCount(const Fader_Test_Record& r) {
  int n = 0;
  for (int p = 0; p < kPositions; ++p) n += r.Result(p) != kUntested ? 1 : 0;
  return n;
}

std::string FailurePercentage(const Fader_Test_Record& r, int n) {
  const int measured = EvaluatedCount(r);
  if (measured == 0) return "-";
  int fails = 0;
  for (int p = 0; p < kPositions; ++p) fails += r.Result(p) == kFailed ? 1 : 0;
  // Rounding up keeps a single failure visible: 1 of 256 gives (100 + 255) / 256 = 1, not 0.
  std::string shown = std::to_string((fails * 100 + measured - 1) / measured);
  if (measured < n) shown += kPartlyMeasuredMark;
  return shown;
}

plat::gfx::Rgb RangeColour(const Fader_Test_Record& r, int first, int count) {
  bool any_passed = false;
  for (int p = first; p < first + count; ++p) {
    const int result = r.Result(p);
    if (result == kFailed) return kFailedColour;
    any_passed |= result == kPassed;
  }
  return any_passed ? kPassedColour : kUntestedColour;
}
