// The monitoring rules: cue keys with their exclusions and priorities, the validation that
// runs every pass, the monitor selection and level, solo in place and the hooks.
#include "deskora/model/monitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "deskora/engine/boards.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/input_event.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "platform/sys/clock.h"
#include "tests/engine/kavi_link/recording_kavi.h"
#include "tests/engine/desk/surface_rig.h"
#include "tests/model/monitoring/monitor_fixture.h"
#include "tests/support/call_record.h"

namespace {

using Monitoring = MonitorTest;

// An object's expected cue flag.
struct CueIs {
  // Class 0 addresses strips, 1 buses and 2 mixes, as in the CueFlags state, so {2, 6, 1} expects
  // mix 6 to be cued.
  int cls, index, value;
};

// One row: `arrange` runs on a fresh fixture, `strip` is then pressed once, and afterwards the
// listed cues are compared. The last three numbers are the expected InputCued, MixCued and
// MonitorSelection.
struct CueCase {
  const char* name;
  std::function<void()> arrange;
  int strip;  // the cue key pressed
  std::vector<CueIs> cues;
  int key44, key45, key0;
};

TEST_F(Monitoring, CueKeysFollowPriorityExclusionAndMasterIfNoCue) {
  const CueCase cases[] = {
      {"priority Output refuses an INPUT cue while an AUX mix is cued",
       [] {
         // Priority 1 favours the outputs. Strip 10 is cued first, so the later press of strip 0
         // finds mix 0 cued and must leave both strip 0 and bus 0 at 0.
         State_Set(StateKey::MonitorPriority, 1);
         Press(10);
       },
       0, {{0, 0, 0}, {1, 0, 0}, {0, 10, 1}, {2, 0, 1}}, 0, 1, 0},
      {"only MASTER mixes cued with Master if no cue: the INPUT cue is taken and the master's goes",
       [] {
         State_Set(StateKey::MonitorPriority, 1);
         State_Set(StateKey::MasterIfNoCue, 1);
         Press(83);
       },
       0, {{0, 0, 1}, {1, 0, 1}, {0, 83, 0}, {2, 6, 0}, {2, 7, 0}}, 1, 0, 0},
      {"the MASTER strip cues its left and right mixes, not the centre",
       [] {}, 83, {{0, 83, 1}, {2, 6, 1}, {2, 7, 1}, {2, 8, 0}}, 0, 1, 0},
      {"the last cue going off cues the first MASTER strip and selection returns to key 48",
       [] {
         // Press(0) here sets the cue, so the row's own press of strip 0 is the second one and
         // takes the last cue away. Key 48 holds 2 beforehand, hence the expected selection of 2
         // instead of the fixture's 0.
         State_Set(StateKey::MasterIfNoCue, 1);
         State_Set(StateKey{48}, 2);
         Press(0);
       },
       0, {{0, 0, 0}, {1, 0, 0}, {0, 83, 1}, {2, 6, 1}, {2, 7, 1}, {2, 8, 0}}, 0, 1, 2},
      {"SOLO clears the cues of the same class only",
       [] {
         // With priority 0 the AUX cue survives the change from strip 0 to strip 1, but key 45
         // still reads 0: the key follows the priority, while the cue flags of strip 10 and mix 0
         // stay at 1.
         State_Set(StateKey::MonitorPriority, 0);
         State_Set(StateKey::Solo, 1);
         Press(10);
         Press(0);
       },
       1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {1, 1, 1}, {0, 10, 1}, {2, 0, 1}}, 1, 0, 0},
      {"SOLO without priority clears every cue",
       [] {
         // The fixture's priority 2 means none, so inputs and outputs form one exclusive set here:
         // strip 1 replaces strip 10, and the row's strip 0 then replaces strip 1.
         State_Set(StateKey::Solo, 1);
         Press(10);
         Press(1);
       },
       0, {{0, 0, 1}, {1, 0, 1}, {0, 1, 0}, {0, 10, 0}, {2, 0, 0}}, 1, 0, 0},
      {"a MONITOR strip is refused", [] {}, 80, {{0, 80, 0}, {2, 48, 0}}, 0, 0, 0},
      {"a monitor follower is refused", [] {}, 81, {{2, 9, 0}}, 0, 0, 0},
      {"a VCA strip is refused", [] {}, 20, {{0, 20, 0}}, 0, 0, 0},
  };
  for (const CueCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is rebuilt for each row, because cues, keys and selection left by one row would
    // change how the next press is decided.
    SetUp();
    c.arrange();
    Press(c.strip);
    for (const CueIs& e : c.cues) EXPECT_EQ(Cue(e.cls, e.index), e.value) << "class " << e.cls << " index " << e.index;
    EXPECT_EQ(Key(StateKey::InputCued), c.key44);
    EXPECT_EQ(Key(StateKey::MixCued), c.key45);
    EXPECT_EQ(Key(StateKey::MonitorSelection), c.key0);
    TearDown();
  }
  // The loop's last TearDown has already taken the fixture down, and the framework calls TearDown
  // once more after the body, so it needs a fixture that is set up.
  SetUp();
}

// The first press sets the only cue and the second removes it, which sends the selection back to
// the value of key 48. The bytes looked at are those of the second press alone, so earlier output
// is drained before it.
TEST_F(Monitoring, ReturningToKey48RefreshesTheSurface) {
  // The virtual clock has to be in place before the rig connects, so that connection, refresh and
  // presses all run on the same time.
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time(clock);
  desk_test::SurfaceRig rig;
  ASSERT_TRUE(rig.Connect());
  Desk_Refresh();
  Desk_ClearFaderInputHold();
  rig.HostBytes();
  State_Set(StateKey::MasterIfNoCue, 1);
  State_Set(StateKey{48}, 2);
  Press(0);
  call_record::calls.clear();
  recording_kavi::Install(kKaviLocal);
  HwSync_ResetForTest();
  Boards_GetIoCount();  // the fixture's rack has no boards: its one surface reset goes first
  // Drained again, since the first press and the surface reset may have sent bytes of their own;
  // the comparison below allows nothing but the one frame.
  rig.HostBytes();
  Press(0);
  ASSERT_FALSE(recording_kavi::dsp_bytes.empty()) << "the bus outputs are sent";
  EXPECT_EQ(recording_kavi::dsp_bytes[0], 0xF7);
  // The expected frame is built from the LED state after the press has returned. An LED updated
  // only after the frame went out would therefore make the two differ.
  std::vector<std::uint8_t> frame = {0xFD};
  for (auto b : Desk_LedBytes()) frame.push_back(b);
  EXPECT_EQ(rig.HostBytes(), frame) << "the LED frame at once, the page LEDs updated before it";
  EXPECT_EQ(Desk_InputState().input_hold, 1) << "a full refresh asked";
}

// Bus 0 and the follower bus 2 both belong to strip 0. The flags are set with State_SetAt, because
// the subject is how a set of a bus flag carries on to the owner: the strip's cue goes on with a
// bus and goes off only when neither bus is cued.
TEST_F(Monitoring, ABusCueReachesItsOwnerWhenItIsTheLastOneGoingOff) {
  State_SetAt(StateKey::CueFlags, 0, 1, 0, 1);
  State_SetAt(StateKey::CueFlags, 0, 1, 2, 1);
  EXPECT_EQ(Cue(0, 0), 1);
  State_SetAt(StateKey::CueFlags, 0, 1, 2, 0);
  EXPECT_EQ(Cue(0, 0), 1) << "bus 0 is still cued";
  State_SetAt(StateKey::CueFlags, 0, 1, 0, 0);
  EXPECT_EQ(Cue(0, 0), 0);
  // Mixes without a side strip keep cue 0 when their strip is cued.
  State_SetAt(StateKey::CueFlags, 0, 0, 80, 1);
  EXPECT_EQ(Cue(2, 48), 0);
  EXPECT_EQ(Cue(2, 49), 0);
}

// The mode runs 0 (PFL), 1 (AFL), 2 (APL) and back to 0. Only the step from AFL to APL asks, and
// Cancel there goes to 0 instead of staying at 1.
TEST_F(Monitoring, AplFromAflAsksThenClearsAndEndsMono) {
  State_Set(StateKey::MonitorMode, 1);
  State_Set(StateKey::MonoMonitoring, 1);
  Press(0);
  // Two answers are queued because two boxes follow each other: the one for the mode change and,
  // as mono monitoring is on, the one that ends it.
  msgbox_seam::QueueAnswers({1, 1});
  Monitor_CycleMode();
  EXPECT_EQ(Key(StateKey::MonitorMode), 2);
  EXPECT_EQ(Cue(0, 0), 0);
  EXPECT_EQ(Cue(1, 0), 0);
  EXPECT_EQ(Key(StateKey::MonoMonitoring), 0);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), (std::vector<std::string>{"Switch APL mode and clear all cue",
                                                                     "Mono monitoring for outputs impossible in this mode"}));
  EXPECT_EQ(Flashed(), 32);

  // Cancel from AFL still leaves AFL, for PFL.
  State_Set(StateKey::MonitorMode, 1);
  // The confirmed change above cleared strip 0, so this press sets its cue again and gives Cancel
  // something to preserve.
  Press(0);
  msgbox_seam::QueueAnswers({0});
  Monitor_CycleMode();
  EXPECT_EQ(Key(StateKey::MonitorMode), 0);
  EXPECT_EQ(Cue(0, 0), 1) << "Cancel clears nothing";
  Monitor_CycleMode();
  EXPECT_EQ(Key(StateKey::MonitorMode), 1);
  State_Set(StateKey::MonitorMode, 2);
  Monitor_CycleMode();
  EXPECT_EQ(Key(StateKey::MonitorMode), 0);
}

// In APL a new output cue replaces the one before it. The exception is the master's left and
// right: mixes 6 and 7 may be cued together, whereas mix 8, the centre, displaces both.
TEST_F(Monitoring, AplKeepsOneOutputCueExceptTheMastersTwoSides) {
  State_Set(StateKey::MonitorMode, 2);
  Press(10);
  ASSERT_EQ(Cue(0, 10), 1);
  Press(77);  // the master's left side: the AUX goes
  EXPECT_EQ(Cue(0, 10), 0);
  EXPECT_EQ(Cue(2, 6), 1);
  Press(78);  // the right side joins the left
  EXPECT_EQ(Cue(2, 6), 1);
  EXPECT_EQ(Cue(2, 7), 1);
  Press(79);  // the centre replaces both
  EXPECT_EQ(Cue(2, 6), 0);
  EXPECT_EQ(Cue(2, 7), 0);
  EXPECT_EQ(Cue(2, 8), 1);
  // A stale key 45 with no mix cued: no last mix, the outputs are cleared.
  PutCue(2, 8, 0);
  // Key 45 claims a cued mix although the last one was just removed. Monitor_ToggleCue is called
  // without the validation of Press, so the cue expected on mix 6 is the toggle's own result and
  // not a later repair.
  State_Set(StateKey::MixCued, 1);
  Monitor_ToggleCue(77);
  EXPECT_EQ(Cue(2, 6), 1);
}

// While a circuit is selected, the cue key toggles the strip's circuit assignment: the first press
// stores 1, the second puts back 255, which means none. No cue flag is touched.
TEST_F(Monitoring, ACircuitSelectedOnTheSurfaceAssignsInsteadOfCueing) {
  Monitor_SetSelectedCircuit(1);
  Press(10);
  EXPECT_EQ(State_GetAt(StateKey::MonitorCircuit, 0, 0, 10), 1);
  EXPECT_EQ(Cue(0, 10), 0);
  Press(10);
  EXPECT_EQ(State_GetAt(StateKey::MonitorCircuit, 0, 0, 10), 255);
  // Cueing an object with a circuit switches the monitoring to that circuit.
  State_SetAt(StateKey::MonitorCircuit, 0, 0, 10, 2);
  // 255 deselects the circuit, which makes the key a cue key again. Strip 10 now carries circuit
  // 2, so its cue moves the selection from 0 to 2.
  Monitor_SetSelectedCircuit(255);
  Press(10);
  EXPECT_EQ(Key(StateKey::MonitorSelection), 2);
}

TEST_F(Monitoring, SoloInPlaceIgnoresOutputsAndSolosThroughTheHook) {
  Monitor_SetSoloInPlaceForTests(true);
  Press(83);
  EXPECT_EQ(Cue(0, 83), 0) << "a MASTER cue key does nothing";
  EXPECT_EQ(Cue(2, 6), 0);

  Press(0);
  ASSERT_EQ(Cue(0, 0), 1);
  ASSERT_EQ(Cue(1, 0), 1);
  // Strip 0 and its bus enter with their cues on. The toggle must exchange cue for solo on both,
  // and the following press must undo the solo instead of cueing again.
  Monitor_ToggleSoloInPlace(0);
  EXPECT_EQ(Solo(0, 0), 1);
  EXPECT_EQ(Solo(1, 0), 1) << "the strip's bus through the hook";
  EXPECT_EQ(Cue(0, 0), 0) << "the solo clears the target's cue";
  EXPECT_EQ(Cue(1, 0), 0);
  Press(0);  // a soloed target's cue key ends the solo
  EXPECT_EQ(Solo(0, 0), 0);
  EXPECT_EQ(Solo(1, 0), 0);

  // The two refusals have different causes. Strip 10 is tried with the mode on, so its AUX kind
  // refuses it; strip 1 is an INPUT but is tried with the mode off.
  Monitor_ToggleSoloInPlace(10);  // not an INPUT-type strip
  EXPECT_EQ(Solo(0, 10), 0);
  Monitor_SetSoloInPlaceForTests(false);
  Monitor_ToggleSoloInPlace(1);  // only in solo-in-place mode
  EXPECT_EQ(Solo(0, 1), 0);
}

// ---- Validation ----

TEST_F(Monitoring, ObjectsWithoutAnOwnerAndFollowersLoseCueAndSoloInOneCall) {
  // The flags are put directly while the owners still have a kind, and the kinds of strips 1 and
  // 10 are removed afterwards. That leaves bus 1 and mix 0 with flags but without a valid owner,
  // and the follower strip 2 with a cue it may not hold.
  PutCue(1, 1, 1);
  State_Access(AccessMode::Init, StateKey::SoloInPlace, 0, 1, 1, 1);
  PutCue(0, 1, 1);
  PutCue(2, 0, 1);
  State_Access(AccessMode::Init, StateKey::ObjectSource, 0, 2, 0, 7);
  PutCue(0, 2, 1);  // the input follower
  State_Access(AccessMode::Init, StateKey::ObjectSource, 0, 0, 2, 7);
  SetKind(1, 255);
  SetKind(10, 255);
  Monitor_ValidateCues();
  EXPECT_EQ(Cue(1, 1), 0);
  EXPECT_EQ(Solo(1, 1), 0);
  EXPECT_EQ(Cue(0, 1), 0);
  EXPECT_EQ(Cue(2, 0), 0);
  EXPECT_EQ(State_GetAt(StateKey::ObjectSource, 0, 2, 0), 255);
  EXPECT_EQ(Cue(0, 2), 0);
  EXPECT_EQ(State_GetAt(StateKey::ObjectSource, 0, 0, 2), 255);
  EXPECT_EQ(Key(StateKey::InputCued), 0);
  EXPECT_EQ(Key(StateKey::MixCued), 0);
}

// Strips 0 and 1 are both INPUT and both cued; only strip 0 has FADER FREE. The validation
// compares the page group with the one it remembered, so a change between two calls clears strip 0
// and its bus once, and a third call without a change leaves a new cue alone.
TEST_F(Monitoring, APageGroupChangeWithFaderFreeClearsThoseStripsCues) {
  ShowCfg_Set(ShowCfgKey::FaderFreeGroups, 1);
  State_SetAt(StateKey::FaderFree, 0, 0, 0, 1);
  for (int entry : {0, 5}) ShowCfg_Set(ShowCfgKey::PageGroups, entry, pgitem::kStripKind, 0, stripkind::kInput);
  PutCue(0, 0, 1);
  PutCue(1, 0, 1);
  PutCue(0, 1, 1);
  Monitor_ValidateCues();
  ASSERT_EQ(Cue(0, 0), 1) << "the first call only remembers the page group";
  PageObj_Init(0, objgroup::kPageGroupNumber, 5, 0);
  Monitor_ValidateCues();
  EXPECT_EQ(Cue(0, 0), 0);
  EXPECT_EQ(Cue(1, 0), 0);
  EXPECT_EQ(Cue(0, 1), 1) << "not FADER FREE";
  PutCue(0, 0, 1);
  Monitor_ValidateCues();
  EXPECT_EQ(Cue(0, 0), 1) << "the same page group again";
}

// The two cues are put once and must survive all five rows: priority only hides a key and does not
// delete a flag. Priority 1 drops key 44, priority 0 drops key 45, and 2 shows both. With solo in
// place on, the priority is ignored and both keys read 1.
TEST_F(Monitoring, Keys44And45FollowTheCuesAndThePriority) {
  PutCue(0, 0, 1);
  PutCue(0, 10, 1);
  const struct {
    int priority;
    bool solo_in_place;
    int key44, key45;
  } cases[] = {{2, false, 1, 1}, {1, false, 0, 1}, {0, false, 1, 0}, {1, true, 1, 1}, {0, true, 1, 1}};
  for (const auto& c : cases) {
    State_Set(StateKey::MonitorPriority, c.priority);
    Monitor_SetSoloInPlaceForTests(c.solo_in_place);
    Monitor_ValidateCues();
    EXPECT_EQ(Key(StateKey::InputCued), c.key44) << c.priority << c.solo_in_place;
    EXPECT_EQ(Key(StateKey::MixCued), c.key45) << c.priority << c.solo_in_place;
  }
}

// The selected source stays only with no cue set, key 64 on and solo in place off. With the
// current strip monitored from its own source, key 64 clears the cues and picks that source.
TEST_F(Monitoring, TheSelectedSourceResetRule) {
  // Strip 1 is the source selected before each validation. If that selection survived, the DSP
  // would get 77 + 68 = 145; the test accepts only 146, from strip 10, or 255.
  State_Access(AccessMode::Init, StateKey::ObjectSource, 0, 0, 1, 77);
  State_Access(AccessMode::Init, StateKey::ObjectSource, 0, 0, 10, 78);
  // Of the sixteen combinations, two pick a source: strip 10 current, key 64 on and solo in place
  // off, with or without a cue. The cue makes no difference there, because key 64 clears it first.
  for (int own = 0; own < 2; ++own)
    for (int any_cue = 0; any_cue < 2; ++any_cue)
      for (int key64 = 0; key64 < 2; ++key64)
        for (int sip = 0; sip < 2; ++sip) {
          // Strip 0 (an input) leaves the source to the reset rule; strip 10 (the AUX) has one.
          State_Set(StateKey::CurrentStrip, own != 0 ? 10 : 0);
          // The cue is put again in each round, since the validation of the round before may have
          // cleared it.
          PutCue(1, 1, any_cue);
          State_Set(StateKey::SendInputToMonitoring, key64);
          Monitor_SetSoloInPlaceForTests(sip != 0);
          Monitor_SetSelectedSource(0, 1, 1);
          Monitor_ValidateCues();
          // The input strip has no source of its own: the selection stores none.
          const bool picked = own != 0 && key64 == 1 && sip == 0;
          SCOPED_TRACE(testing::Message() << own << any_cue << key64 << sip);
          // Sources reach the DSP as source + 68.
          const int dsp = picked ? 78 + 68 : 255;
          EXPECT_EQ(Monitor_State().selected_source[0], picked ? 0 : 255);
          EXPECT_EQ(Dsp_GetSourceA(), dsp);
          EXPECT_EQ(Dsp_GetSourceB(), dsp);
          if (picked) { EXPECT_EQ(Monitor_State().selected_source[1], 10); }
        }
}

// ---- Selection and level ----

class MonitorSelection : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    // Outputs 70 and 72 carry monitor mix 48 for circuits 0 and 2, 71 mix 49 for circuit
    // 1; output 5 carries the AUX's mix.
    const int outputs[][3] = {{70, 48, 0}, {71, 49, 1}, {72, 48, 2}, {5, 0, 255}};
    // The columns are output, mix and circuit. The rows share one PatchKind, so output 5 differs
    // from the monitor outputs only by its mix and by circuit 255, none, and it must never be
    // muted by a switch.
    for (const auto& o : outputs) {
      Page_Init(0, PageSection::ProcChannels, o[0], PageField::PatchKind, 0, 0, 14);
      Page_Init(0, PageSection::ProcChannels, o[0], PageField::Patch, 0, 0, o[1]);
      Page_Init(0, PageSection::ProcChannels, o[0], PageField::Engine, 0, 0, o[2]);
    }
    // Circuit 0 is a real circuit, so an output left with 0 in this field would count as belonging
    // to it. 255 keeps the others out.
    for (int c = 0; c < 144; ++c)
      if (c != 70 && c != 71 && c != 72) Page_Init(0, PageSection::ProcChannels, c, PageField::Engine, 0, 0, 255);
    // MonitorLevel is stored for the circuit selected at that moment, so the selection has to be
    // set first. The levels become 50, 70 and 90 for circuits 0, 1 and 2.
    for (int circuit = 0; circuit < 3; ++circuit) {
      State_Set(StateKey::MonitorSelection, circuit);
      State_Set(StateKey::MonitorLevel, 50 + 20 * circuit);
    }
    State_Set(StateKey::MonitorLevelNone, 20);
    State_Set(StateKey::MonitorSelection, 0);
    call_record::calls.clear();
  }
  static int Muted(int c) { return Page_Get(0, PageSection::ProcChannels, c, PageField::Mute); }
  static double MsSince(plat::sys::SteadyTime t0, plat::sys::SteadyTime t) {
    return std::chrono::duration<double, std::milli>(t - t0).count();
  }
  plat::sys::VirtualClock clock_;
};

// Choosing the active circuit again selects none, stored as 3. The order of wait and bus outputs
// depends on the levels: going up, the outputs come after the 100 ms; going down, they come before
// it.
TEST_F(MonitorSelection, TheSameSelectionTwiceMutesEveryMonitorOutput) {
  plat::sys::ScopedTime time(clock_);
  recording_kavi::Install(kKaviLocal);
  HwSync_ResetForTest();
  Boards_GetIoCount();  // the fixture's rack has no boards: its one surface reset goes first
  const auto t0 = clock_.Now();
  SysCfg_Set(12, 1);  // the layout whose page LEDs show the monitor circuit
  Monitor_SwitchSource(1);  // level 50 -> 70: up, the bus outputs after the wait
  EXPECT_EQ(Key(StateKey::MonitorSelection), 1);
  EXPECT_EQ(Muted(70), 1);
  EXPECT_EQ(Muted(71), 0);
  EXPECT_EQ(Muted(72), 1);
  EXPECT_EQ(Desk_OutputState().leds[29], 1) << "the page LED of circuit 1";
  SysCfg_Set(12, 0);
  EXPECT_EQ(Desk_InputState().input_hold, 1) << "a full refresh asked";
  ASSERT_FALSE(recording_kavi::dsp_times.empty());
  // The first DSP byte and the end of the switch both lie at 100 ms, so there is exactly one wait
  // and the bytes follow it.
  EXPECT_EQ(MsSince(t0, recording_kavi::dsp_times.front()), 100.0);
  EXPECT_EQ(MsSince(t0, clock_.Now()), 100.0);

  call_record::calls.clear();
  HwSync_ResetForTest();
  recording_kavi::Clear();
  const auto t1 = clock_.Now();
  Monitor_SwitchSource(1);  // none: 70 -> 20, down, the bus outputs before the wait
  EXPECT_EQ(Key(StateKey::MonitorSelection), 3);
  for (int c : {70, 71, 72}) EXPECT_EQ(Muted(c), 1) << c;
  EXPECT_EQ(Muted(5), 0) << "not a monitor output";
  ASSERT_FALSE(recording_kavi::dsp_times.empty());
  EXPECT_EQ(MsSince(t1, recording_kavi::dsp_times.front()), 0.0);
  EXPECT_EQ(MsSince(t1, clock_.Now()), 100.0);

  // Same level: no wait.
  State_Set(StateKey::MonitorLevelNone, 70);
  const auto t2 = clock_.Now();
  Monitor_SwitchSource(1);
  EXPECT_EQ(MsSince(t2, clock_.Now()), 0.0);
}

// The event's third value is the encoder's movement. It is added to the level of the current
// selection and held within 0..127: 70 + 5 = 75, then 175 becomes 127, then 127 - 300 becomes 0.
TEST_F(MonitorSelection, TheLevelEncoderClampsAndYieldsToAMonitorFader) {
  State_Set(StateKey::MonitorSelection, 1);
  InputEvent_Set(228, 255, 5);
  Monitor_AdjustLevelFromEvent();
  EXPECT_EQ(Key(StateKey::MonitorLevel), 70) << "MONITOR strip 80 sets the level";
  SetKind(80, 255);
  SetKind(82, stripkind::kMonitor);  // strip 82's MONITOR fader does not count
  Monitor_AdjustLevelFromEvent();
  EXPECT_EQ(Key(StateKey::MonitorLevel), 75);
  InputEvent_Set(228, 255, 100);
  Monitor_AdjustLevelFromEvent();
  EXPECT_EQ(Key(StateKey::MonitorLevel), 127);
  InputEvent_Set(228, 255, -300);
  Monitor_AdjustLevelFromEvent();
  EXPECT_EQ(Key(StateKey::MonitorLevel), 0);
  // Selection 3, none, has a level of its own: 20 + 7 = 27, while the circuits' levels stay as
  // they are.
  State_Set(StateKey::MonitorSelection, 3);
  InputEvent_Set(228, 255, 7);
  Monitor_AdjustLevelFromEvent();
  EXPECT_EQ(Key(StateKey::MonitorLevelNone), 27);
  InputEvent_Clear();
}

TEST_F(Monitoring, ClearCueKeyAndPflAfl) {
  Press(0);
  Press(10);
  // Both classes are cleared, and key 44 drops at once: no validation runs between the key and the
  // checks.
  Monitor_ClearCueKey();
  EXPECT_EQ(Cue(0, 0), 0);
  EXPECT_EQ(Cue(0, 10), 0);
  EXPECT_EQ(Key(StateKey::InputCued), 0);
  EXPECT_EQ(Flashed(), 35);
  Monitor_TogglePflAfl();
  EXPECT_EQ(Key(StateKey::PflAfl), 1);
  EXPECT_EQ(Flashed(), 31);
  Monitor_TogglePflAfl();
  EXPECT_EQ(Key(StateKey::PflAfl), 0);
  EXPECT_EQ(Flashed(), 31);
}

}  // namespace
