#pragma once
// One page of a small console for the monitoring tests (current page 0 of 1):
//   0, 1  INPUT, owning buses 0 and 1        2  input follower: bus 2 of strip 0
//   10    AUX, owning mix 0 with its left follower 11 as side strip        20 VCA
//   83    MASTER: mixes 6, 7, 8 with the master followers 77 (left), 78 (right), 79 (centre)
//   80    MONITOR: mixes 48, 49; 81 monitor follower: mix 9 of strip 80
// Every other strip has no kind. Keys 30..33 select 0, 10, 83 and 80; monitor circuit 0,
// PFL, no priority, no SOLO, no "Master if no cue"; no object has a monitor circuit.
#include <string>
#include <vector>

#include "deskora/engine/desk_input.h"
#include "deskora/engine/desk_output.h"
#include "deskora/model/console_state.h"
#include "deskora/model/monitor.h"
#include "deskora/model/page_access.h"
#include "deskora/model/topology.h"
#include "deskora/toolkit/message_box_seam.h"
#include "tests/model/model_fixture.h"
#include "tests/support/call_record.h"

class MonitorTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    call_record::Reset();
    msgbox_seam::Reset();
    Monitor_ResetState();
    State_Set(StateKey::PageCount, 1);
    State_Set(StateKey::CurrentPage, 0);
    for (int s = 0; s < 84; ++s) SetKind(s, 255);
    for (int b = 0; b < 105; ++b) SetBus(b, 255, 255);
    for (int m = 0; m < 50; ++m) SetMix(m, 255, 255);
    SetKind(0, stripkind::kInput);
    SetKind(1, stripkind::kInput);
    SetBus(0, 0, 255);
    SetBus(1, 1, 255);
    SetKind(2, stripkind::kInputFollower);
    SetBus(2, 0, 2);
    SetKind(10, stripkind::kAux);
    SetKind(11, stripkind::kAuxGroupFollower);
    SetMix(0, 10, 11);
    SetKind(83, stripkind::kMaster);
    for (int i = 0; i < 3; ++i) {
      SetKind(77 + i, stripkind::kMasterFollower);
      SetMember(77 + i, i);
      SetMix(6 + i, 83, 77 + i);
    }
    SetKind(80, stripkind::kMonitor);
    SetKind(81, stripkind::kMonitorFollower);
    SetMix(48, 80, 255);
    SetMix(49, 80, 255);
    SetMix(9, 80, 81);
    SetKind(20, stripkind::kVca);
    State_Set(StateKey::LastInputStrip, 0);
    State_Set(StateKey::LastAuxGroupStrip, 10);
    State_Set(StateKey::LastMasterStrip, 83);
    State_Set(StateKey::LastMonitorStrip, 80);
    State_Set(StateKey::MonitorSelection, 0);
    State_Set(StateKey::MonitorPriority, 2);
    for (int cls : {0, 1, 2})
      for (int i = 0; i < 105; ++i) State_Access(AccessMode::Init, StateKey::MonitorCircuit, 0, cls, i, 255);
    call_record::calls.clear();
    Desk_ResetInputState();
    Desk_ResetOutputState();
  }
  void TearDown() override {
    Desk_ResetInputState();
    Desk_ResetOutputState();
    Monitor_ResetState();
    call_record::Reset();
    ModelTest::TearDown();
  }

  static void SetBus(int bus, int owner, int side) {
    Page_Set(0, PageSection::Buses, bus, PageField::Owner, 0, 0, owner);
    Page_Set(0, PageSection::Buses, bus, PageField::SubIndex, 0, 0, side);
  }
  static void SetMix(int mix, int owner, int side) {
    Page_Set(0, PageSection::Mixes, mix, PageField::Owner, 0, 0, owner);
    Page_Set(0, PageSection::Mixes, mix, PageField::SubIndex, 0, 0, side);
  }
  static int Cue(int cls, int index) { return State_GetAt(StateKey::CueFlags, 0, cls, index); }
  static int Solo(int cls, int index) { return State_GetAt(StateKey::SoloInPlace, 0, cls, index); }
  static void PutCue(int cls, int index, int v) { State_Access(AccessMode::Init, StateKey::CueFlags, 0, cls, index, v); }
  static int Key(StateKey k) { return State_Get(k); }
  // A cue key pressed, then the validation of the pass.
  static void Press(int strip) {
    Monitor_ToggleCue(strip);
    Monitor_ValidateCues();
  }
  // The LED flashing now; the flash is then ended, so that the next one shows.
  static int Flashed() {
    const int led = Desk_OutputState().flashing_led;
    Desk_ResetOutputState();
    return led;
  }
  // The recorded calls named in `names`, in order.
  static std::vector<std::string> Calls(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const auto& c : call_record::calls)
      for (const auto& n : names)
        if (c == n || c.rfind(n + " ", 0) == 0) out.push_back(c);
    return out;
  }
};
