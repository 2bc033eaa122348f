/*
 * Appends entries to the reset log and compares the file they leave on disk, read back line by
 * line. Because each line carries a timestamp, the fixture pins both the time zone and the clock,
 * which a test then moves by hand. That makes whole lines, day padding included, comparable as
 * fixed text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

#include "deskora/model/reset_log.h"
#include "platform/sys/clock.h"
#include "tests/model/mixing/console_fixture.h"

namespace {

class ResetLog : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    const char* tz = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer; had_tz_ tells an unset TZ from an
    // empty one.
    saved_tz_ = tz != nullptr ? tz : "";
    had_tz_ = tz != nullptr;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (had_tz_) setenv("TZ", saved_tz_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    ConsoleTest::TearDown();
  }

  std::vector<std::string> Lines() const {
    std::ifstream in(root_ / "FILES12J" / "RESET.CFG");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // 5 March 2003, 14:02:11 UTC.
  plat::sys::VirtualClock clock_{plat::sys::WallTime(std::chrono::seconds(1046872931))};
  // Built from clock_, so it must stay declared after it.
  plat::sys::ScopedTime time_{clock_};
  std::string saved_tz_;
  bool had_tz_ = false;
};

TEST_F(ResetLog, LineFormatNewestFirst) {
  ResetLog_Append(2, "RK8");
  clock_.Advance(std::chrono::hours(24 * 10));
  ResetLog_Append(0, "DSP");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"15 Mar 2003 14:02:11 -> Reset DSP SLOT A",
                                               " 5 Mar 2003 14:02:11 -> Reset RK8 SLOT C"}));
}

TEST_F(ResetLog, KeepsTheNewest101WholeLines) {
  const std::string long_text(120, 'X');
  for (int i = 0; i < 150; ++i) {
    ResetLog_Append(1, (i % 7 == 0 ? long_text : "B") + std::to_string(i) + (i == 3 ? "\nbroken" : ""));
  }
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 101u);
  for (int k = 0; k < 101; ++k) {
    // k = 0 is entry 149 and k = 100 is entry 49; entries 0 to 48 have dropped out.
    const int i = 149 - k;
    const std::string text = (i % 7 == 0 ? long_text : "B") + std::to_string(i);
    EXPECT_EQ(lines[k], " 5 Mar 2003 14:02:11 -> Reset " + text + " SLOT B") << k;
  }
}

}  // namespace
