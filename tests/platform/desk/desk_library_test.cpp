// desk.so from the run tree against the simulated surface on a pseudo-terminal named COM1.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "platform/desk/desk.h"
#include "platform/sys/dynlib.h"
#include "platform/sys/settings.h"
#include "sim/surface.h"
#include "tests/platform/sys/test_support.h"

namespace {

using namespace std::chrono_literals;

// The tests load the library from this path at run time and do not link it, so their calls go
// through the symbols it exports.
const std::string kLibrary = std::string(DK_DIST) + "/desk/desk.so";

// Filled by name lookup in SetUp. Until then the fixture's table holds null pointers, which
// TearDown tests for.
struct Api {
  desk_nbfad_fn nbfad;
  desk_open_fn open;
  desk_close_fn close;
  desk_fader_position_fn fader_position;
  desk_last_error_fn last_error;
};

// What the callback saw, written on the library's thread.
std::atomic<int> g_calls{0};
std::atomic<int> g_bad_type{0};
std::atomic<bool> g_on_test_thread{false};
// Set by a test once desk_close has returned. Callback reads it on another thread, so both this
// and the flag below are atomic.
std::atomic<bool> g_closed{false};
std::atomic<bool> g_called_after_close{false};
std::array<std::atomic<int>, 80> g_last{};
// Not atomic: SetUp writes it before the test opens the port, and the callback only reads it.
std::thread::id g_test_thread;

void Callback(int32_t type, int32_t, int32_t fader, int32_t value) {
  if (g_closed) g_called_after_close = true;
  if (type != DESK_EVENT_FADER) ++g_bad_type;
  if (std::this_thread::get_id() == g_test_thread) g_on_test_thread = true;
  if (fader >= 0 && fader < 80) g_last[static_cast<std::size_t>(fader)] = value;
  // Counted last, so a test that has seen g_calls reach a number can also read the g_last values
  // those calls stored.
  ++g_calls;
}

// Polls about once a millisecond. The condition may do work of its own, such as pumping the
// surface, and it is tried at least once whatever the limit.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 2000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class DeskLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    auto lib = plat::sys::Library::Open(kLibrary);
    ASSERT_TRUE(lib.ok()) << lib.error();
    lib_ = std::move(*lib);
    api_ = {lib_.FindFunction<desk_nbfad_fn>("desk_nbfad"), lib_.FindFunction<desk_open_fn>("desk_open"),
            lib_.FindFunction<desk_close_fn>("desk_close"),
            lib_.FindFunction<desk_fader_position_fn>("desk_fader_position"),
            lib_.FindFunction<desk_last_error_fn>("desk_last_error")};
    std::string error;
    surface_ = sim::Surface::Create(&error);
    ASSERT_TRUE(surface_) << error;
    // Maps COM1 to the pseudo-terminal just created, so it has to come after Create and before a
    // test opens port 1.
    ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM1", surface_->device()).ok());
    g_calls = 0;
    g_bad_type = 0;
    g_on_test_thread = false;
    g_closed = false;
    g_called_after_close = false;
    // -1 is outside the positions 0 to 255, so an entry still holding it means that no callback
    // named that fader.
    for (auto& v : g_last) v = -1;
    g_test_thread = std::this_thread::get_id();
  }
  // Runs after a failed test too, and before surface_ and lib_ are destroyed, so the port is
  // closed while the device and the library's code still exist.
  void TearDown() override {
    if (api_.close) api_.close();
  }

  // Opens COM1 and pumps the surface until its configuration has arrived.
  void OpenConnected() {
    ASSERT_EQ(api_.open(1, Callback), 0) << api_.last_error();
    ASSERT_TRUE(WaitFor([&] {
      surface_->Pump();
      return api_.nbfad() > 0;
    }));
    EXPECT_EQ(surface_->ConnectRequests(), 1);
  }

  systest::ScopedSettings settings_;
  plat::sys::Library lib_;
  Api api_{};
  std::unique_ptr<sim::Surface> surface_;
};

TEST(DeskExports, TheTenEntryPointsAreExported) {
  FILE* nm = ::popen(("nm -D --defined-only " + kLibrary).c_str(), "r");
  ASSERT_NE(nm, nullptr);
  std::set<std::string> names;
  char line[512];
  while (std::fgets(line, sizeof line, nm) != nullptr) {
    std::string s(line);
    s.erase(s.find_last_not_of("\r\n") + 1);
    // The symbol name is what follows the last space: a line ending in "T desk_open" gives
    // desk_open.
    names.insert(s.substr(s.rfind(' ') + 1));
  }
  ::pclose(nm);
  // Only a missing name fails here; further exports are accepted.
  for (const char* name : {"desk_nbfad", "desk_open", "desk_close", "desk_toggle", "desk_light_on", "desk_select",
                           "desk_clignote_voyants", "desk_refresh", "desk_label", "desk_fader_position"}) {
    EXPECT_TRUE(names.count(name)) << name;
  }
}

TEST_F(DeskLibrary, OpenSendsTheConnectRequestAndCountsPresentFaders) {
  EXPECT_EQ(api_.nbfad(), 0);
  OpenConnected();
  EXPECT_EQ(api_.nbfad(), 80);
  EXPECT_EQ(surface_->Received().front(), 0xF7);

  // A surface of 12 modules, opened again (the second open closes the first).
  std::array<int, 20> modules{};
  // Twelve modules of four faders give the 48 expected below.
  for (std::size_t s = 0; s < 12; ++s) modules[s] = 1;
  surface_->SetModules(modules);
  ASSERT_EQ(api_.open(1, Callback), 0);
  // The count starts again from 0, otherwise the 80 of the first connection would end the wait
  // below at once.
  EXPECT_EQ(api_.nbfad(), 0);
  ASSERT_TRUE(WaitFor([&] {
    surface_->Pump();
    return api_.nbfad() > 0;
  }));
  EXPECT_EQ(api_.nbfad(), 48);
}

TEST_F(DeskLibrary, FaderPositionIsOneMotorFrame) {
  OpenConnected();
  surface_->ClearReceived();
  EXPECT_EQ(api_.fader_position(3, 200), 0);
  // Each pair is one step outside the ranges, faders 0 to 79 and positions 0 to 255. The exact
  // byte comparison below also shows that the refused calls sent nothing.
  for (auto [fader, position] : {std::pair{80, 10}, {-1, 10}, {3, 256}, {3, -1}}) {
    EXPECT_EQ(api_.fader_position(fader, position), -1) << fader << " " << position;
  }
  surface_->Pump();
  EXPECT_EQ(surface_->Received(), (std::vector<std::uint8_t>{0xF8, 3, 200}));
  EXPECT_EQ(surface_->Fader(3).motor, 200);
  EXPECT_EQ(surface_->Fader(3).raw, 200);
  EXPECT_EQ(surface_->ProtocolErrors(), 0);
}

TEST_F(DeskLibrary, FaderFramesCallBackForPresentFadersOnTheLibraryThread) {
  std::array<int, 20> modules{};
  modules.fill(1);
  modules[2] = 0;  // faders 8..11 absent
  surface_->SetModules(modules);
  OpenConnected();
  surface_->SetFader(5, 77);
  surface_->Pump();
  // Every frame since the connection, the first one included, reports the 76 present faders.
  const int frames = surface_->FaderFramesSent();
  ASSERT_GE(frames, 2);
  // Nineteen modules of four faders make 76 callbacks a frame.
  ASSERT_TRUE(WaitFor([&] { return g_calls >= 76 * frames; }));
  // The wait ends as soon as the expected count is reached. The pause lets surplus callbacks
  // arrive, so the equality below catches too many as well as too few.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(g_calls, 76 * frames);
  EXPECT_EQ(g_last[5], 77);
  EXPECT_EQ(g_last[9], -1);
  EXPECT_EQ(g_bad_type, 0);
  EXPECT_FALSE(g_on_test_thread);
}

TEST_F(DeskLibrary, NoCallbackAfterCloseReturns) {
  OpenConnected();
  EXPECT_EQ(api_.close(), 0);
  // Raised only after close has returned, because a callback while close is still running is
  // allowed.
  g_closed = true;
  // These frames are sent after the close; a reader still at work would turn them into callbacks
  // during the pause below.
  for (int i = 0; i < 5; ++i) {
    surface_->SetFader(1, 10 * i);
    surface_->Pump();
  }
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(g_called_after_close);
  EXPECT_EQ(api_.close(), 0);  // twice is harmless
  EXPECT_EQ(api_.fader_position(1, 1), -1);
  EXPECT_EQ(api_.nbfad(), 0);
}

TEST_F(DeskLibrary, PortThatCannotBeOpenedGivesAReason) {
  ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM4", "/dev/no-such-surface").ok());
  EXPECT_NE(api_.open(4, Callback), 0);
  EXPECT_NE(std::string(api_.last_error()).find("COM4"), std::string::npos) << api_.last_error();
  EXPECT_NE(api_.open(12, Callback), 0);
  EXPECT_STRNE(api_.last_error(), "");
  EXPECT_EQ(api_.nbfad(), 0);
}

}  // namespace
