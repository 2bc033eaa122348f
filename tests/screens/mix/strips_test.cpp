// The strip row: selection, the mouse on the faders and buttons, the fader pictures.
#include "tests/screens/mix/mix_screen_fixture.h"

#include <cstring>
#include <functional>
#include <vector>

#include "deskora/model/monitor.h"
#include "deskora/model/page_buffers.h"

namespace {

using StripRow = MixScreenTest;

// Exercises strip selection, mouse presses on faders and buttons, the bar rule and the redraw of
// the monitoring panel. Selection goes straight through Strip_SelectChannel, whose second argument
// is 0 for a click, 121 for a step back and 122 for a step forward. The mouse tests draw the row,
// post an event with At() and draw again, which is when the press takes effect. Positions come
// from Strip_Table() and Strip_GetX(), and results are read back from the page and the state.
TEST_F(StripRow, PreviousAndNextStepOverMissingStripsAndWrap) {
  struct Case {
    int from, code, to;
  };
  // 72..76 and 82 do not exist; the steps stay within 0..79.
  const Case cases[] = {{0, 121, 79}, {79, 122, 0}, {77, 121, 71}, {71, 122, 77}, {5, 122, 6}};
  // Example: 121 from 77 passes over 76 down to 72 and lands on 71; 122 from 71 makes the same
  // jump the other way.
  for (const Case& c : cases) {
    Sel_SetStrip(c.from, 1);
    Strip_SelectChannel(c.from, c.code);
    EXPECT_EQ(Current(), c.to) << c.from << " " << c.code;
  }
  // 79 itself missing: 121 from 0 finds the last existing strip below it.
  SetKindOf(79, 255);
  SetKindOf(78, 255);
  Sel_SetStrip(0, 1);
  Strip_SelectChannel(0, 121);
  EXPECT_EQ(Current(), 77);
  // One strip left: it stays.
  for (int s = 1; s < 84; ++s) SetKindOf(s, 255);
  Sel_SetStrip(0, 1);
  Strip_SelectChannel(0, 122);
  EXPECT_EQ(Current(), 0);
}

TEST_F(StripRow, ASecondClickOnAnInputRelinksIt) {
  SetBus(70, 5, 255);  // strip 5 owns buses 5 and 70
  Strip_SelectChannel(5, 0);
  EXPECT_EQ(BackLink(5), 5) << "the first click only selects";
  // Strip 5 is current by now, so this counts as a second click and moves its back link on to the
  // next bus it owns, 70. One more click wraps to 5.
  Strip_SelectChannel(5, 0);
  EXPECT_EQ(BackLink(5), 70);
  Strip_SelectChannel(5, 0);
  EXPECT_EQ(BackLink(5), 5);
}

TEST_F(StripRow, SoloWithFollowSelectCuesTheNewStrip) {
  State_Set(StateKey::Solo, 1);
  State_Set(StateKey::SoloFollowSelect, 1);
  Strip_SelectChannel(9, 0);
  EXPECT_NE(State_GetAt(StateKey::CueFlags, 0, 0, 9), 0);
  // SOLO itself stays on, so this shows that follow-select alone decides whether a selection cues
  // the strip.
  State_Set(StateKey::SoloFollowSelect, 0);
  Strip_SelectChannel(10, 0);
  EXPECT_EQ(State_GetAt(StateKey::CueFlags, 0, 0, 10), 0);
}

TEST_F(StripRow, ALeftPressInTheLevelColumnSelectsUnlessNoSelect) {
  Strip_DrawAll();
  const StripTable& t = Strip_Table();
  const int x = Strip_GetX(5);
  // Code 146 is a left press, 152 in the tests below a right drag.
  At(146, x + 3, t.bottom - 30);
  Strip_DrawAll();
  EXPECT_EQ(Current(), 5);
  Strip_SetNoSelect(6, 1);
  At(146, Strip_GetX(6) + 3, t.bottom - 30);
  Strip_DrawAll();
  EXPECT_EQ(Current(), 5) << "a no-select strip is not taken";
}

TEST_F(StripRow, RightDragSetsTheLevelClampedAndTheLinkGroupFollows) {
  Strip_DrawAll();
  const StripTable& t = Strip_Table();
  const int x = Strip_GetX(5);
  // Below the fader: minus infinity.
  At(152, x + 3, t.bottom);
  Strip_DrawAll();
  // The level is stored as a dB value. Gain_DbToStep turns it into a fader step, where 0 and 127
  // are the ends at which the drag must hold.
  EXPECT_EQ(Gain_DbToStep(Level(PageSection::Strips, 5)), 0);
  // Above its top: 127.
  At(152, x + 3, t.bottom - t.travel);
  Strip_DrawAll();
  EXPECT_EQ(Gain_DbToStep(Level(PageSection::Strips, 5)), 127);
  // Link strips 5 and 6: a drag on 5 moves 6 by the same amount.
  State_SetAt(StateKey::StripLinkOptions, 4, 20, 2, 1);
  // The option above is set for link group 2, and both strips have to carry that group number for
  // the drag to reach strip 6.
  Page_Set(kPage, PageSection::Strips, 5, PageField::LinkGroup, 0, 0, 2);
  Page_Set(kPage, PageSection::Strips, 6, PageField::LinkGroup, 0, 0, 2);
  const int y = t.bottom - 7 - 40;
  // The usable travel stops 7 pixels short of either end, hence the 14. y lies 40 pixels above the
  // lower stop; with a travel of 141, for example, that is 40 * 127 / 127 = step 40. The division
  // drops the remainder.
  const int want = Gain_StepToDb(40 * 127 / (t.travel - 14));
  // Both levels are read before the drag, because strip 6 moves by the change of strip 5 and does
  // not take its value. If 5 goes from -1000 to 0, a 6 at 200 ends at 1200, held within the signed
  // 16-bit range.
  const int six = Level(PageSection::Strips, 6);
  const int five = Level(PageSection::Strips, 5);
  At(152, x + 3, y);
  Strip_DrawAll();
  EXPECT_EQ(Level(PageSection::Strips, 5), want);
  EXPECT_EQ(Level(PageSection::Strips, 6), std::clamp(six + want - five, -32768, 32767));
}

TEST_F(StripRow, TheSendIsHeldWithinItsRange) {
  Strip_SelectChannel(64, 0);  // an AUX: the inputs send to it
  Strip_DrawAll();
  const StripTable& t = Strip_Table();
  const int x = Strip_GetX(5);
  // In Get mode the crosspoint is read and not set, despite the function's name. This is the send
  // of strip 5 to AUX 64.
  const auto send = [] {
    return Route_SetCrosspoint(AccessMode::Get, kPage, route::kSend, 5, 64, State_Get(StateKey::LastInputStrip),
                               State_Get(StateKey::LastAuxGroupStrip), State_Get(StateKey::LastMasterStrip),
                               State_Get(StateKey::LastMonitorStrip), 0);
  };
  // The top of the 71-pixel column would give about 142.
  At(152, x + 3, t.send_bottom - t.travel);
  Strip_DrawAll();
  EXPECT_EQ(send(), 127);
  At(152, x + 3, t.send_bottom);
  Strip_DrawAll();
  EXPECT_EQ(send(), 0);
}

TEST_F(StripRow, TheButtonsToggleMuteCueAndAssign) {
  Strip_SelectChannel(64, 0);
  Strip_DrawAll();
  const StripTable& t = Strip_Table();
  const int x = Strip_GetX(7);
  // The old value is kept and compared for a difference, so the test does not depend on the state
  // the button starts in.
  const int mute = Page_Get(kPage, PageSection::Strips, 7, PageField::Mute);
  At(146, x + 2, t.on_y + 2);
  Strip_DrawAll();
  EXPECT_NE(Page_Get(kPage, PageSection::Strips, 7, PageField::Mute), mute);
  const int cue = State_GetAt(StateKey::CueFlags, 0, 0, 7);
  At(146, x + 2, t.cue_y + 2);
  Strip_DrawAll();
  EXPECT_NE(State_GetAt(StateKey::CueFlags, 0, 0, 7), cue);
  // Assign belongs to a pair of strips, here 7 and the selected 64. That is why an AUX is selected
  // before the buttons are pressed.
  const auto assigned = [] {
    return Route_SetCrosspoint(AccessMode::Get, kPage, route::kOn, 7, 64, State_Get(StateKey::LastInputStrip),
                               State_Get(StateKey::LastAuxGroupStrip), State_Get(StateKey::LastMasterStrip),
                               State_Get(StateKey::LastMonitorStrip), 0);
  };
  const int on = assigned();
  At(146, x + 2, t.assign_y + 2);
  Strip_DrawAll();
  EXPECT_NE(assigned(), on);
}

TEST_F(StripRow, TheBarRuleAsOneTable) {
  // Rows: current kind; columns: fader kinds 0..15; each cell: send bar, level bar (1/0).
  const int kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15};
  // States the rule a second time, apart from the code under test. A cell of send means that just
  // the send bar shows, !send just the level bar, and true both. Fader kind 10 has no bar in any
  // row.
  auto expect = [](int cur, int k, bool send, bool matrix) {
    if (cur == 0 || cur == 1) return k == 3 || k == 6 ? send : k == 5 ? !send : k != 10;
    if (cur == 2 || cur == 4 || cur == 7 || cur == 8 || cur == 15) return k == 5 ? !send : k != 10;
    if (cur == 3 || cur == 6) return k == 0 || k == 1 ? send : k == 5 ? !send : k != 10;
    // Here matrix swaps the two bars: with it set the send bar shows and the level bar does not,
    // without it the reverse. Kinds 8 and 15 keep both bars either way.
    if (cur == 5) return k == 8 || k == 15 ? true : k == 10 ? false : (matrix ? send : !send);
    return false;
  };
  // Spot checks written out from the rule, then the whole grid against it.
  EXPECT_TRUE(Strip_BarRule(0, 3, true, false));
  EXPECT_FALSE(Strip_BarRule(0, 3, false, false));
  EXPECT_TRUE(Strip_BarRule(5, 0, true, true));
  EXPECT_FALSE(Strip_BarRule(5, 0, true, false));
  EXPECT_FALSE(Strip_BarRule(11, 0, false, false));
  // Current kinds run through the whole of 0 to 15, so 9 to 14, which have no row in the rule, are
  // also checked to show no bar.
  for (int cur : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})
    for (int k : kinds)
      for (bool send : {false, true})
        for (bool matrix : {false, true})
          EXPECT_EQ(Strip_BarRule(cur, k, send, matrix), expect(cur, k, send, matrix)) << cur << " " << k;
}

TEST_F(StripRow, MeterModeFlagToggles) {
  EXPECT_EQ(Strip_GetMeterModeFlag(), 0);
  EXPECT_EQ(Strip_ToggleMeterMode(), 1);
  EXPECT_EQ(Strip_GetMeterModeFlag(), 1);
  EXPECT_EQ(Strip_ToggleMeterMode(), 0);
}

// The second click by kind: each does to the page what its topology step does from the same
// start, and the mix-engine checks stand still on the overram screen.
TEST_F(StripRow, ASecondClickActsByKind) {
  // setup prepares the page, and act performs the topology step that the click should equal. A
  // null act means that the click must leave the page as it was.
  struct Case {
    const char* what;
    int strip;
    std::function<void()> setup, act;
    bool overram;
  };
  // A click selects strips below 80 only: the MONITOR fader moves from 80 to 76.
  const auto monitor_on_76 = [](int object) {
    // Moving the fader takes more than the kinds: the mixes must name 76 as their owner and
    // LastMonitorStrip must follow. The back link, object, then picks the case: 9 for the mix with
    // a side strip, 48 for the one without.
    SetKindOf(80, 255);
    SetKindOf(76, 9);
    for (int m : {48, 49, 9}) Page_Set(kPage, PageSection::Mixes, m, PageField::Owner, 0, 0, 76);
    State_Set(StateKey::LastMonitorStrip, 76);
    SetBackLink(76, object);
  };
  const Case cases[] = {
      {"MONITOR on a mix with a side strip steps its channel", 76, [&] { monitor_on_76(9); },
       [] { Topology_NextMixChannel(kPage, 76); }, false},
      {"AUX on a mix with a side strip re-links", 64, [] { SetBackLink(64, 8); },
       [] { Topology_RelinkStrip(kPage, 64); }, false},
      {"MONITOR without one checks its mix engine", 76,
       [&] {
         monitor_on_76(48);
         State_Set(StateKey::MonitorSelection, 1);
       },
       [] { Topology_CheckMixEngine(kPage, 48); }, false},
      {"a follower checks its mix's engine", 70, [] { PatchProc(40, 14, 8); },
       [] { Topology_CheckMixEngine(kPage, 8); }, false},
      {"not on the overram screen: MONITOR", 76,
       [&] {
         monitor_on_76(48);
         State_Set(StateKey::MonitorSelection, 1);
       },
       nullptr, true},
      {"not on the overram screen: follower", 70, [] { PatchProc(40, 14, 8); }, nullptr, true},
  };
  using Bytes = std::vector<std::uint8_t>;
  // The whole page record is compared byte by byte, so a change to a field nobody expected fails
  // the test too.
  const auto snap = [] {
    const auto* p = reinterpret_cast<const std::uint8_t*>(PageBuf_Get(kPage));
    return Bytes(p, p + sizeof(PageRecord));
  };
  const auto put = [](const Bytes& b) { std::memcpy(PageBuf_Get(kPage), b.data(), b.size()); };
  const Bytes start = snap();
  const int selection = State_Get(StateKey::MonitorSelection);
  for (const Case& c : cases) {
    put(start);
    // These two keys are restored apart from the page bytes; otherwise a case that moved the
    // MONITOR fader to 76 would leak into the next.
    State_Set(StateKey::MonitorSelection, selection);
    State_Set(StateKey::LastMonitorStrip, 80);
    c.setup();
    Screen_SetStateForTests({c.overram ? kScreenOverram : kScreenMix, 0, kScreenMix});
    // Selecting strip 0 first makes the next click on c.strip a first one, which just selects. The
    // click after the snapshot is then the second.
    Strip_SelectChannel(0, 0);
    Strip_SelectChannel(c.strip, 0);
    ASSERT_EQ(Current(), c.strip) << c.what;
    const Bytes before = snap();
    Bytes want = before;
    if (c.act) {
      c.act();
      want = snap();
      // The step ran on the very page the click will meet, so the page is put back before
      // clicking. The check below rules out a step without effect, with which a click that does
      // nothing would pass.
      put(before);
      ASSERT_NE(want, before) << c.what << ": the step changes nothing here";
    }
    Strip_SelectChannel(c.strip, 0);
    EXPECT_TRUE(snap() == want) << c.what;
  }
}

// Selecting a strip that changes what is sent to monitoring redraws the monitoring panel,
// but not under the MONITORING popup.
TEST_F(StripRow, TheMonitoringPanelFollowsTheMonitoredSource) {
  State_Set(StateKey::SendInputToMonitoring, 1);
  State_SetAt(StateKey::ObjectSource, 0, 0, 64, 7);  // AUX 64 has a DSP source
  const plat::gfx::Rgb paint{1, 2, 3};
  const auto pass_after = [&](int strip) {
    // A known colour covers part of the panel; if the pixel differs after the pass, the panel was
    // drawn again. Monitor_ValidateCues() comes between the selection and the pass, so that the
    // pass sees the new source.
    Draw_FillRectRgb(628, 46, 690, 60, paint);
    Strip_SelectChannel(strip, 0);
    Monitor_ValidateCues();
    MixScreen_Run();
    return Draw_GetPixel(629, 47) != paint;
  };
  // One settled pass first, so that the panel's initial drawing is not mistaken for a reaction to
  // the first selection measured.
  Strip_SelectChannel(5, 0);
  Monitor_ValidateCues();
  MixScreen_Enter();
  MixScreen_Run();
  EXPECT_FALSE(pass_after(6)) << "input to input: the same source (none)";
  EXPECT_TRUE(pass_after(64));
  EXPECT_EQ(Monitor_State().selected_source, (std::array<std::uint8_t, 3>{0, 64, 64}));
  EXPECT_FALSE(pass_after(64)) << "nothing changed";
  EXPECT_TRUE(pass_after(5));

  Draw_FillRectRgb(628, 46, 690, 60, paint);
  Popup_PushForTests(kPopupMonitoring);
  Strip_SelectChannel(64, 0);
  Monitor_ValidateCues();
  Strip_DrawAll();
  Popup_ResetForTests();
  PopupDraw_Create();
  // The source changed while the popup was open. The paint must survive this pass too: the redraw
  // is not made up for once the popup is gone.
  MixScreen_Run();
  EXPECT_EQ(Draw_GetPixel(629, 47), paint);
}

}  // namespace
