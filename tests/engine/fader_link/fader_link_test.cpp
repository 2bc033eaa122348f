// The calibration wizard's port against the simulated surface: its reader thread takes
// fader frames without a connection, and motor targets reach the surface.
#include "deskora/engine/fader_link.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "deskora/engine/desk_input.h"
#include "deskora/model/system_config.h"
#include "platform/sys/settings.h"
#include "sim/surface.h"

namespace {

using namespace std::chrono_literals;

// Hands the bytes over one call at a time, so a frame is recognised only through what the parser
// keeps between calls.
void Feed(const std::vector<int>& bytes) {
  for (int b : bytes) FaderLink_ParseByte(b);
}

// Lays out a frame as positions from index 0, then the type, then the end byte. FaderFrame(10)
// gives fader 3 the value (10 + 3) % 200 = 13. The length must be at least 2, for the type and end
// bytes.
std::vector<int> FaderFrame(int first, int length = deskframe::kFaderLength, int type = deskframe::kFaderType) {
  std::vector<int> frame(static_cast<std::size_t>(length), 0);
  // Stopping at length - 2 keeps the positions of a shortened frame off its last two bytes.
  for (int f = 0; f < kCalFaders && f < length - 2; ++f) frame[static_cast<std::size_t>(f)] = (first + f) % 200;
  frame[static_cast<std::size_t>(length - 2)] = type;
  frame.back() = deskframe::kEnd;
  return frame;
}

TEST(FaderLinkParser, OnlyWholeFaderFramesAreTaken) {
  const struct {
    const char* what;
    std::vector<int> bytes;
    int frames;
    int raw3;
  } cases[] = {
      {"a fader frame", FaderFrame(10), 1, 13},
      {"another type", FaderFrame(10, deskframe::kFaderLength, deskframe::kKeyStatesType), 0, 0},
      {"another length", FaderFrame(10, deskframe::kFaderLength - 1), 0, 0},
      {"a lone end byte, then a frame", [] {
         // The extra end byte closes an empty run; the frame behind it must still start at index
         // 0, so fader 3 reads 20 + 3.
         auto f = FaderFrame(20);
         f.insert(f.begin(), deskframe::kEnd);
         return f;
       }(), 1, 23},
      {"an overlong run is cut and dropped, the next frame taken", [] {
         // Fader 3 must read 33 from the second frame; a 5 would mean that part of the long run
         // was stored.
         std::vector<int> f(300, 5);
         f.push_back(deskframe::kEnd);
         auto g = FaderFrame(30);
         f.insert(f.end(), g.begin(), g.end());
         return f;
       }(), 1, 33},
  };
  for (const auto& c : cases) {
    // Closes whatever run the previous case left open. It comes before the clearing, so anything
    // it completes is not counted for this case.
    Feed({deskframe::kEnd});
    FaderLink_ClearPositions();
    Feed(c.bytes);
    EXPECT_EQ(FaderLink_FramesTaken(), c.frames) << c.what;
    EXPECT_EQ(FaderLink_RawPosition(3), c.raw3) << c.what;
  }
}

TEST(FaderLinkParser, FuzzForAFixedTime) {
  // The fixed seed repeats the same byte sequence on each run; only how far it gets depends on the
  // machine.
  std::mt19937 rng(7);
  const auto end = std::chrono::steady_clock::now() + 1s;
  while (std::chrono::steady_clock::now() < end) {
    for (int i = 0; i < 10000; ++i) FaderLink_ParseByte(static_cast<int>(rng() % 4 == 0 ? 0xFF : rng() % 256));
    for (int f = 0; f < kCalFaders; ++f) ASSERT_LE(FaderLink_RawPosition(f), 255);
  }
}

TEST(FaderLinkPort, ReaderTakesTheSurfacesFramesAndMotorsMove) {
  const auto old_root = plat::sys::SettingsRoot();
  // mkdtemp writes the name it made over the X's, so this has to be a writable array.
  char dir[] = "/tmp/fader_link_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  plat::sys::SetSettingsRoot(dir);
  std::string error;
  auto surface = sim::Surface::Create(&error);
  ASSERT_TRUE(surface) << error;
  // Maps COM1 to the simulated device; Open(0) below depends on it.
  ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM1", surface->device()).ok());
  FaderLink_ClearPositions();
  ASSERT_EQ(FaderLink_Open(0), 1);
  surface->SetFader(7, 77);
  surface->StartPumping();
  // The frames arrive on another thread, so the position is polled for up to three seconds instead
  // of being read once.
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  while (FaderLink_RawPosition(7) != 77 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(FaderLink_RawPosition(7), 77) << "no connection needed";
  EXPECT_GT(FaderLink_FramesTaken(), 0);
  for (int b : {0xF8, 9, 140, 0xF4}) EXPECT_EQ(FaderLink_WriteByte(b), 1);
  // Pumping by hand after the stop handles the bytes already written, so the motor can be checked
  // without waiting.
  surface->StopPumping();
  surface->Pump();
  EXPECT_EQ(surface->Fader(9).motor, 140);
  FaderLink_Close();
  EXPECT_FALSE(FaderLink_IsOpen());
  EXPECT_EQ(FaderLink_WriteByte(0xF4), 0);
  plat::sys::SetSettingsRoot(old_root);
  std::filesystem::remove_all(dir);
}

// The simulated surface's faders may read off their printed marks: the control tool sets
// where, and puts a fader on a mark.
TEST(SimulatedSurfaceSkew, ControlToolSetsTheMarksOfAFader) {
  auto surface = sim::Surface::Create();
  ASSERT_TRUE(surface);
  EXPECT_EQ(surface->Command("mark 3 0"), "ok\n");
  EXPECT_EQ(surface->Fader(3).raw, 204) << "without skew a fader reads its marks as calibrated";
  // The two numbers are the raw readings at marks -15 and 0, as the next checks show.
  EXPECT_EQ(surface->Command("skew 3 110 200"), "ok\n");
  EXPECT_EQ(surface->Command("mark 3 -15"), "ok\n");
  EXPECT_EQ(surface->Fader(3).raw, 110);
  EXPECT_EQ(surface->Command("mark 3 0"), "ok\n");
  EXPECT_EQ(surface->Fader(3).raw, 200);
  EXPECT_NE(surface->Dump().find("fader 3 raw 200 "), std::string::npos);
  EXPECT_NE(surface->Dump().find(" skew 110/200\n"), std::string::npos);
  // In turn: readings in falling order, a fader past 79, a missing reading, a reading of 255, a
  // mark other than the two used above, and a fader past 79 again.
  for (const char* bad : {"skew 3 200 110", "skew 80 1 2", "skew 3 1", "skew 3 1 255", "mark 3 -10", "mark 80 0"})
    EXPECT_EQ(surface->Command(bad).rfind("error:", 0), 0u) << bad;
}

}  // namespace
