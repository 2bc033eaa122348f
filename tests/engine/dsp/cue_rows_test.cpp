// The gain rows follow the cue lamps: after every cue, mute and fader step the DSP holds the
// rows a fresh resend gives in the same state, whatever order the steps came in.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/midi_mutes.h"
#include "deskora/model/monitor.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/topology.h"
#include "deskora/screens/screens.h"
#include "dsp_fixture.h"
#include "platform/sys/clock.h"
#include "sim/dsp_recorder.h"

namespace {

// The monitoring console of the model tests, on a DSP:
//   0     INPUT, owning bus 0            1  INPUT, a stereo pair: buses 3 and 4 with the
//                                           input followers 3 (left) and 4 (right)
//   10    AUX, owning mix 0 with its left follower 11 as side strip
//   83    MASTER: mix 6
//   82    MONITOR: mixes 48 and 49, with the monitor followers 80 (left) and 81 (right)
class CueRowsTest : public DspTest {
 protected:
  void SetUp() override {
    DspTest::SetUp();
    GoodBoards();
    Monitor_ResetState();
    Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
    for (int i = 0; i < 64; ++i) State_Block().bytes[cs::kInsertResources + i] = 255;
    for (int slot = 0; slot < 8; ++slot) State_SetAt(StateKey::BoardTable, slot, 0, 0, BOARD_PW8D);
    for (int s = 0; s < 84; ++s) Kind(s, 255);
    for (int b = 0; b < 105; ++b) Bus(b, 255, 255);
    for (int m = 0; m < 50; ++m) Mix(m, 255, 255);
    Kind(0, stripkind::kInput);
    Bus(0, 0, 255);
    Kind(1, stripkind::kInput);
    Kind(3, stripkind::kInputFollower, 0);
    Kind(4, stripkind::kInputFollower, 1);
    Bus(3, 1, 3);
    Bus(4, 1, 4);
    Kind(10, stripkind::kAux);
    Kind(11, stripkind::kAuxGroupFollower, 0);
    Mix(0, 10, 11);
    Kind(83, stripkind::kMaster);
    Mix(6, 83, 255);
    Kind(82, stripkind::kMonitor);
    Kind(80, stripkind::kMonitorFollower, 0);
    Kind(81, stripkind::kMonitorFollower, 1);
    Mix(48, 82, 80);
    Mix(49, 82, 81);
    State_Set(StateKey::LastInputStrip, 0);
    State_Set(StateKey::LastAuxGroupStrip, 10);
    State_Set(StateKey::LastMasterStrip, 83);
    State_Set(StateKey::LastMonitorStrip, 82);
    State_Set(StateKey::MonitorSelection, 0);
    State_Set(StateKey::MonitorPriority, 2);
    State_Set(StateKey::CueLevelByState, Gain_DbToStep(0));
    State_Set(StateKey::CueLevelByMode, Gain_DbToStep(0));
    for (int cls : {0, 1, 2})
      for (int i = 0; i < 105; ++i) State_Access(AccessMode::Init, StateKey::MonitorCircuit, 0, cls, i, 255);
    for (int s : {0, 1, 10, 83, 82}) Page_Set(0, PageSection::Strips, s, PageField::Level, 0, 0, 0);
    Page_Set(0, PageSection::Strips, 0, PageField::Route, 83, route::kOn, 1);
    Page_Set(0, PageSection::Strips, 1, PageField::Route, 10, route::kOn, 1);
    Page_Set(0, PageSection::Strips, 1, PageField::Route, 10, route::kSend, 102);
    for (int bus : {3, 4}) {
      Page_Set(0, PageSection::Buses, bus, PageField::Route, 10, route::kOn, 1);
      Page_Set(0, PageSection::Buses, bus, PageField::Route, 10, route::kSend, 102);
    }
  }
  void TearDown() override {
    Monitor_ResetState();
    DspTest::TearDown();
  }

  static void Kind(int strip, int kind, int member = 255) {
    PageObj_Set(0, objgroup::kStrips, strip, objfield::kStripKind, kind);
    PageObj_Set(0, objgroup::kStrips, strip, objfield::kStereoMember, member);
  }
  static void Bus(int bus, int owner, int side) {
    Page_Set(0, PageSection::Buses, bus, PageField::Owner, 0, 0, owner);
    Page_Set(0, PageSection::Buses, bus, PageField::SubIndex, 0, 0, side);
  }
  static void Mix(int mix, int owner, int side) {
    Page_Set(0, PageSection::Mixes, mix, PageField::Owner, 0, 0, owner);
    Page_Set(0, PageSection::Mixes, mix, PageField::SubIndex, 0, 0, side);
  }

  // The stream sent since the last call, into the board's recorder.
  void Feed(sim::DspRecorder& board) {
    for (std::uint8_t b : recording_kavi::dsp_bytes) board.StreamByte(b);
    recording_kavi::Clear();
  }
  // A step as the main loop takes it: the act, the sync pass, the validation, the next pass.
  void Step(const std::function<void()>& act) {
    act();
    HwSync_Pass();
    Monitor_ValidateCues();
    HwSync_Pass();
    Feed(board_);
  }
  // The gain blocks the board holds, and those a resend gives now (which the board then holds).
  struct Gains {
    std::map<int, sim::DspState::GainBlock> rows, columns;
    std::map<int, sim::DspState::Route> sources;
    bool operator==(const Gains&) const = default;
  };
  static Gains Of(const sim::DspRecorder& board) {
    const sim::DspState s = board.Settled();
    return {s.rows, s.columns, s.column_sources};
  }
  Gains Resent() {
    sim::DspRecorder fresh;
    HwSync_RequestResendAll();
    HwSync_Pass();
    for (std::uint8_t b : recording_kavi::dsp_bytes) fresh.StreamByte(b);
    Feed(board_);
    return Of(fresh);
  }
  // The rows that differ, for the failure message.
  static std::string Differences(const Gains& held, const Gains& resent) {
    std::string out;
    for (const auto& [a, block] : resent.rows)
      if (held.rows.count(a) == 0 || held.rows.at(a) != block) out += " row " + std::to_string(a);
    for (const auto& [a, block] : resent.columns)
      if (held.columns.count(a) == 0 || held.columns.at(a) != block) out += " column " + std::to_string(a);
    if (held.sources != resent.sources) out += " sources";
    return out;
  }

  plat::sys::VirtualClock clock_;
  plat::sys::ScopedTime time_{clock_};
  sim::DspRecorder board_;
};

struct Path {
  const char* name;
  bool solo_in_place;
  int strip;                // whose lamp, mute and fader the steps work
  void (*lamp)(int strip);  // the lamp's key
  int cued_first = -1;      // a strip cued before the steps (a solo is heard against a cue)
};

TEST_F(CueRowsTest, TheRowsEqualAFreshResendAfterEveryStep) {
  const Path paths[] = {
      {"an input's cue", false, 0, Monitor_ToggleCue},
      {"a stereo pair's cue", false, 1, Monitor_ToggleCue},
      {"an AUX mix's cue", false, 10, Monitor_ToggleCue},
      {"an input's cue in solo in place", true, 0, Monitor_ToggleCue},
      {"a stereo pair's cue in solo in place", true, 1, Monitor_ToggleCue},
      {"an input's solo", true, 0, Monitor_ToggleSoloInPlace, 1},
      {"a stereo pair's solo", true, 1, Monitor_ToggleSoloInPlace, 0},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    Monitor_SetSoloInPlaceForTests(path.solo_in_place);
    HwSync_RequestResendAll();
    Step([&path] {
      if (path.cued_first >= 0) Monitor_ToggleCue(path.cued_first);
    });
    const Gains before = Of(board_);
    const int s = path.strip;
    const auto lamp = path.lamp;
    const struct {
      const char* name;
      std::function<void()> act;
    } steps[] = {
        {"lamp on", [s, lamp] { lamp(s); }},
        {"AFL", [] { Monitor_TogglePflAfl(); }},
        {"mute", [s] { Mute_ToggleStrip(s); }},
        {"fader moved", [s] { Page_Set(0, PageSection::Strips, s, PageField::Level, 0, 0, -100); }},
        {"unmute", [s] { Mute_ToggleStrip(s); }},
        {"another level recalled",
         [s] {
           PageBuf_Copy(0, 1);
           Page_Set(1, PageSection::Strips, s, PageField::Level, 0, 0, -200);
           PageBuf_Recall(1, 0);
         }},
        {"fader back", [s] { Page_Set(0, PageSection::Strips, s, PageField::Level, 0, 0, 0); }},
        {"PFL", [] { Monitor_TogglePflAfl(); }},
        {"lamp off", [s, lamp] { lamp(s); }},
    };
    for (const auto& step : steps) {
      Step(step.act);
      const Gains held = Of(board_);
      // The lamp reaches the DSP (the checks would pass without any cue or solo at all).
      if (&step == &steps[0]) {
        EXPECT_FALSE(held == before) << "the lamp changes no gain";
      }
      const Gains resent = Resent();
      EXPECT_TRUE(held == resent) << "after " << step.name << ":" << Differences(held, resent);
    }
    EXPECT_TRUE(Of(board_) == before) << "the lamps as at the start:" << Differences(Of(board_), before);
    if (path.cued_first >= 0) Step([&path] { Monitor_ToggleCue(path.cued_first); });
  }
}

}  // namespace
