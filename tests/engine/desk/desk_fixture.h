#pragma once
// A console page with named INPUT strips 0..3 (levels 0, -10, -inf and +5 dB) and a
// surface connected through the in-process simulated surface, on a virtual clock.
#include <memory>
#include <string>
#include <vector>

#include "deskora/engine/desk_input.h"
#include "deskora/engine/desk_output.h"
#include "deskora/engine/fader_link.h"
#include "deskora/engine/tick_timers.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/monitor.h"
#include "deskora/model/page_access.h"
#include "deskora/model/selection.h"
#include "deskora/model/system_config.h"
#include "deskora/toolkit/message_box_seam.h"
#include "platform/sys/clock.h"
#include "tests/engine/desk/surface_rig.h"
#include "tests/model/mixing/console_fixture.h"

class DeskTest : public ConsoleTest {
 protected:
  static constexpr const char* kNames[4] = {"KICK", "SNAR", "HATS", "BASS"};
  static constexpr int kLevels[4] = {0, -100, kLevelMinusInfinity, 50};

  void SetUp() override {
    ConsoleTest::SetUp();
    msgbox_seam::Reset();
    for (int f = 0; f < 80; ++f) FaderCal_SetPoints(f, kCalDefaultMinus15, kCalDefaultZeroDb);
    for (int s = 0; s < 84; ++s) Kind(s, 255);
    for (int s = 0; s < 4; ++s) {
      Kind(s, stripkind::kInput);
      Page_SetText(0, PageSection::Strips, s, PageField::ShortName, 0, 0, kNames[s]);
      Level(0, PageSection::Strips, s, kLevels[s]);
    }
    State_Set(StateKey::CurrentPage, 0);
    State_Set(StateKey::CurrentStrip, 79);
    for (StateKey k : {StateKey::LastInputStrip, StateKey::LastAuxGroupStrip, StateKey::LastMasterStrip,
                       StateKey::LastMonitorStrip})
      State_Set(k, 79);
    SysCfg_Set(46, 1);  // a moved fader shows its value for 9 ticks
    Monitor_SetSelectedCircuit(255);
    Timer_Reset();
    rig_ = std::make_unique<desk_test::SurfaceRig>();
  }
  void TearDown() override {
    rig_.reset();
    for (int f = 0; f < 80; ++f) FaderCal_SetPoints(f, kCalDefaultMinus15, kCalDefaultZeroDb);
    ConsoleTest::TearDown();
  }

  sim::Surface& surface() { return rig_->surface(); }
  // Connected, with the first refresh sent and read.
  void ConnectAndRefresh() {
    ASSERT_TRUE(rig_->Connect());
    Desk_Refresh();
    rig_->HostBytes();
  }
  // One refresh pass; the bytes it sent.
  std::vector<std::uint8_t> Refresh() {
    rig_->HostBytes();
    Desk_Refresh();
    return rig_->HostBytes();
  }
  // A fader frame from the surface (one is due every 200 ms), then the event pass.
  InputEvent NextFrame() {
    clock_.Advance(std::chrono::milliseconds(200));
    return rig_->Events();
  }
  static int Level(int strip) { return Page_Get(0, PageSection::Strips, strip, PageField::Level); }
  using ConsoleTest::Level;
  static void Ticks(int n) {
    for (int i = 0; i < n; ++i) Timer_Tick();
  }

  plat::sys::VirtualClock clock_;
  plat::sys::ScopedTime time_{clock_};
  std::unique_ptr<desk_test::SurfaceRig> rig_;
};
