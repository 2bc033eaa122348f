// What the surface shows: the LED bits of both layouts, the flash LED, absent modules,
// labels, fader-EQ mode, and the fader keys' mutes.
#include <gtest/gtest.h>

#include <algorithm>

#include "deskora/engine/graphic_eq_text.h"
#include "deskora/model/io_names.h"
#include "deskora/model/midi_mutes.h"
#include "deskora/model/monitor.h"
#include "deskora/model/show_config.h"
#include "deskora/windows/graphic_eq.h"
#include "platform/ui/test_hooks.h"
#include "tests/engine/desk/desk_fixture.h"

namespace {

using desk_test::Feed;
using desk_test::Pass;

// Drives the desk output code through a simulated surface and checks what comes out, either in the
// surface's decoded display or in the output state kept on this side. Most tests follow one path:
// they write strips, routes or settings into the page and state, connect, refresh, and then read
// labels, motors or LEDs. Input runs the other way, as frames fed to the parser or faders moved on
// the surface, and takes effect in the page at the next event pass. A change to the page must be
// followed by a refresh before the surface is read. The helper below sets up the output used by
// the two tests that put equaliser bands on the faders.
class DeskOutput : public DeskTest {
 protected:
  // The current strip, an AUX, drives processing channel 224: Core2 output 16 on a QB8 (an
  // output of kind 6). Returns that channel.
  int CurrentAuxOnAGraphicEqOutput() {
    const int q = 208 + 16;
    State_SetAt(StateKey::BoardTable, 2, 3, 0, 6);
    Kind(10, stripkind::kAux);
    // The chain to the output is strip 10, then mix 4, then channel 224. The mix owns the strip,
    // the strip's back link names the mix, and the mix names its channel. With strip 10 current,
    // the equaliser target can be found from it.
    OwnMix(4, 10);
    Put(0, PageSection::Strips, 10, PageField::BackLink, 0, 0, 4);
    Page_Set(0, PageSection::Mixes, 4, PageField::MixChannel, 0, 0, q);
    State_Set(StateKey::CurrentStrip, 10);
    return q;
  }
};

TEST_F(DeskOutput, LedBitsOfBothLayouts) {
  struct Case {
    int layout, setting1, setting31, led, byte, bit;
  };
  // LED 3 with setting 1 off and LED 33 with setting 1 on expect the same place, byte 3 bit 1, so
  // the setting decides which of the two owns it. The same LED number can also move between
  // layouts: LED 0 is byte 0 bit 1 in layout 0 and byte 6 bit 0 in layout 1.
  const Case cases[] = {
      {0, 0, 0, 10, 0, 7}, {0, 0, 0, 0, 0, 1},  {0, 0, 0, 18, 1, 0}, {0, 0, 0, 23, 1, 1}, {0, 0, 0, 24, 0, 5},
      {0, 0, 0, 3, 3, 1},  {0, 1, 0, 33, 3, 1}, {0, 0, 0, 30, 5, 3}, {0, 0, 0, 16, 4, 0}, {1, 0, 0, 37, 0, 7},
      {1, 0, 0, 23, 1, 1}, {1, 0, 0, 42, 2, 6}, {1, 0, 0, 0, 6, 0},  {1, 0, 0, 35, 7, 0}, {1, 0, 0, 34, 7, 6},
  };
  for (const Case& c : cases) {
    SysCfg_Set(12, c.layout);
    SysCfg_Set(1, c.setting1);
    SysCfg_Set(31, c.setting31);
    // The reset clears the LED of the previous row. Without it the comparison of all eight bytes
    // would see two bits.
    Desk_ResetOutputState();
    Desk_SetLed(c.led, 1);
    std::array<std::uint8_t, 8> want{};
    // Bits count from the low end: bit 7 gives 0x80 >> 0 = 0x80, and bit 1 gives 0x80 >> 6 = 0x02.
    want[static_cast<std::size_t>(c.byte)] = static_cast<std::uint8_t>(0x80 >> (7 - c.bit));
    EXPECT_EQ(Desk_LedBytes(), want) << "layout " << c.layout << " LED " << c.led;
  }
  // The substitutes: with setting 1, LED 3 has no bit of its own in layout 0; with setting
  // 31, LED 24 also takes B's bit.
  SysCfg_Set(12, 0);
  SysCfg_Set(1, 1);
  Desk_ResetOutputState();
  Desk_SetLed(3, 1);
  EXPECT_EQ(Desk_LedBytes(), (std::array<std::uint8_t, 8>{}));
  SysCfg_Set(31, 1);
  Desk_ResetOutputState();
  Desk_SetLed(24, 1);
  // 0x20 is LED 24's own place, byte 0 bit 5. 0x02 in byte 1 is bit 1, which the table above gives
  // to LED 23.
  EXPECT_EQ(Desk_LedBytes(), (std::array<std::uint8_t, 8>{0x20, 0x02, 0, 0, 0, 0, 0, 0}));
  SysCfg_Set(31, 0);
  // Every LED on: no byte reads 0xFF, and the two last bytes of layout 0 stay 0.
  for (int layout : {0, 1}) {
    SysCfg_Set(12, layout);
    // There is no reset between the layouts, since the LEDs are kept by number and the bytes are
    // worked out from the layout in force.
    for (int led = 0; led < 43; ++led) Desk_SetLed(led, 1);
    const auto bytes = Desk_LedBytes();
    for (auto b : bytes) EXPECT_NE(b, 0xFF);
    if (layout == 0) { EXPECT_EQ(bytes[6] | bytes[7], 0); }
  }
  SysCfg_Set(1, 0);
}

TEST_F(DeskOutput, TheSimulatedSurfaceReadsTheLedsBack) {
  ConnectAndRefresh();
  for (int layout : {0, 1}) {
    SysCfg_Set(12, layout);
    // Both ends must use the same layout, or the surface would decode the bits as other LEDs.
    surface().SetLayout(layout);
    for (int led : {0, 14, 22, 28}) {
      Desk_ResetOutputState();
      Desk_SetLed(led, 1);
      Desk_SendLeds();
      // Called for its pumping: the surface has to take in the sent bytes before its LEDs are
      // read. The returned bytes are not needed.
      rig_->HostBytes();
      std::array<int, 43> want{};
      want[static_cast<std::size_t>(led)] = 1;
      EXPECT_EQ(surface().Leds(), want) << layout << " " << led;
    }
  }
}

TEST_F(DeskOutput, TheFlashLedHoldsThreeTicksAndTheSoloUpdateLeavesItAlone) {
  ConnectAndRefresh();
  State_Set(StateKey::Solo, 0);
  EXPECT_EQ(Desk_FlashLed(35), 35);
  EXPECT_EQ(Desk_OutputState().leds[35], 1);
  Refresh();
  EXPECT_EQ(Desk_OutputState().leds[35], 1) << "the solo LED update leaves it alone";
  Ticks(2);
  // 255 asks which LED is flashing without starting one. LED 7 is refused, not queued: after the
  // third tick the answer is 255, meaning none.
  EXPECT_EQ(Desk_FlashLed(255), 35);
  EXPECT_EQ(Desk_FlashLed(7), 35) << "one flash at a time";
  Ticks(1);
  EXPECT_EQ(Desk_FlashLed(255), 255);
  EXPECT_EQ(Desk_OutputState().leds[35], 0);
}

TEST_F(DeskOutput, AnAbsentModuleGetsNoFramesButTheBlockCarriesItsValues) {
  std::array<int, 20> modules{};
  modules.fill(1);
  modules[0] = 0;  // faders 0..3 absent
  // The modules are set before the link check, and the kinds and numbers are asked for straight
  // after it, before any refresh.
  surface().SetModules(modules);
  ASSERT_TRUE(rig_->Connect());
  EXPECT_EQ(Desk_GetFaderModuleKind(0), 255);
  EXPECT_EQ(Desk_GetFaderNumber(4), 0) << "numbered from the first present module";
  Desk_Refresh();
  rig_->HostBytes();
  EXPECT_EQ(surface().Fader(1).label, "");
  EXPECT_EQ(surface().Fader(1).motor, -1);
  // Calibrated positions run at twice the step, so the step is doubled before it is turned into a
  // raw value. The output state below holds the plain step instead.
  EXPECT_EQ(surface().Block().targets[1], FaderCal_PositionToRaw(1, 2 * Gain_DbToStep(-100)));
  EXPECT_EQ(surface().Block().kinds[1], stripkind::kInput);
  EXPECT_EQ(Desk_OutputState().faders[1].motor, Gain_DbToStep(-100));
}

TEST_F(DeskOutput, ModuleKinds) {
  std::array<int, 20> modules{};
  modules[0] = 1;
  modules[1] = 35;
  modules[2] = 66;
  modules[3] = 7;
  surface().SetModules(modules);
  ASSERT_TRUE(rig_->Connect());
  // Each module byte covers four faders: 1 gives kind 0, 35 gives 3, and 66 gives 8 for its first
  // fader and 2 for the other three. Byte 7 has no kind and reads 255, like an absent module, yet
  // its faders are still numbered.
  const int want[16] = {0, 0, 0, 0, 3, 3, 3, 3, 8, 2, 2, 2, 255, 255, 255, 255};
  for (int f = 0; f < 16; ++f) EXPECT_EQ(Desk_GetFaderModuleKind(f), want[f]) << f;
  // Twenty modules of four make faders 0 to 79, so 80 is the first one past the end.
  EXPECT_EQ(Desk_GetFaderModuleKind(80), 255);
  EXPECT_EQ(Desk_GetFaderNumber(15), 15) << "any module byte but 0 is a module of four";
  EXPECT_EQ(Desk_GetFaderNumber(16), -1);
}

TEST_F(DeskOutput, LabelsByRule) {
  ConnectAndRefresh();
  State_Set(StateKey::LastInputStrip, 5);
  Kind(5, stripkind::kInput);
  Refresh();
  EXPECT_EQ(surface().Fader(5).label, "----") << "a selected strip without a name";
  EXPECT_EQ(surface().Fader(6).label, "    ");
  Page_SetText(0, PageSection::Strips, 0, PageField::ShortName, 0, 0, "LONGNAME");
  // A custom label hides the strip's name without replacing it. "AB" is padded to four characters,
  // and once custom labels are off fader 1 shows the strip's own text again, while the long name
  // on strip 0 is cut to "LONG".
  Desk_SetFaderLabel(1, "AB");
  Desk_SetCustomLabels(1);
  Refresh();
  EXPECT_EQ(surface().Fader(1).label, "AB  ");
  Desk_SetCustomLabels(0);
  Refresh();
  EXPECT_EQ(surface().Fader(0).label, "LONG");
  EXPECT_EQ(surface().Fader(1).label, "SNAR");
}

TEST_F(DeskOutput, FaderEqModeDrivesTheBandsOfAGraphicEqOutput) {
  // With its bands on the faders.
  const int q = CurrentAuxOnAGraphicEqOutput();
  ShowCfg_Set(ShowCfgKey::GeqOnFaders, q, 1);
  for (int band = 0; band < 31; ++band) Page_Set(0, PageSection::ProcChannels, q, PageField::Eq, band, eqcode::kGraphic1, 60);
  ConnectAndRefresh();
  // An assertion, because every check below depends on the faders being handed to this output.
  // Faders 0 to 30 then carry the bands, 31 the range, and 32 stays blank.
  ASSERT_EQ(Desk_GetEqTarget(0, 0), q);
  EXPECT_EQ(surface().Fader(0).label, "20  ");
  EXPECT_EQ(surface().Fader(17).label, "1K  ");
  EXPECT_EQ(surface().Fader(30).label, "20K ");
  EXPECT_EQ(surface().Fader(31).label, "EQ6 ");
  EXPECT_EQ(surface().Fader(32).label, "    ");
  EXPECT_EQ(surface().Fader(5).motor, FaderCal_PositionToRaw(5, 60)) << "band value 60 is step 30";

  // Fader 5 drives band 5; the range fader switches at steps 5 and 122.
  auto move = [&](int fader, int step) {
    // A band is stored as a position, not a step, so step 40 arrives in the page as 80.
    surface().SetFader(fader, FaderCal_PositionToRaw(fader, 2 * step));
    for (int i = 0; i < 3; ++i) NextFrame();  // past the frames ignored after motors
  };
  move(5, 40);
  EXPECT_EQ(Page_Get(0, PageSection::ProcChannels, q, PageField::Eq, 5, eqcode::kGraphic1), 80);
  // Step 123 is past the upper switching point and selects range 1. Step 2, further down, is below
  // the lower one and selects range 0.
  move(31, 123);
  EXPECT_EQ(Page_Get(0, PageSection::ProcChannels, q, PageField::Eq, 0, eqcode::kGraphicRange), 1);
  Ticks(10);
  Refresh();
  EXPECT_EQ(surface().Fader(31).label, "EQ18");
  move(31, 2);
  EXPECT_EQ(Page_Get(0, PageSection::ProcChannels, q, PageField::Eq, 0, eqcode::kGraphicRange), 0);
  // A range change made elsewhere drives the range fader's motor to the matching end.
  Page_Set(0, PageSection::ProcChannels, q, PageField::Eq, 0, eqcode::kGraphicRange, 1);
  Refresh();
  EXPECT_EQ(surface().Fader(31).motor, FaderCal_PositionToRaw(31, 254));

  // Fader keys: one band flat; the range fader's key asks for all of them. (The range
  // change rescaled the bands.)
  const int band4 = Page_Get(0, PageSection::ProcChannels, q, PageField::Eq, 4, eqcode::kGraphic1);
  // If band 4 were already flat, the later checks that it is left alone would prove nothing.
  ASSERT_NE(band4, 127);
  // A key frame is 1 for a press, the fader number, 5 for the key type, and 0xFF as the end. Type
  // 4, used further down, is a touch.
  Feed({1, 3, 5, 0xFF});
  Pass();
  EXPECT_EQ(Page_Get(0, PageSection::ProcChannels, q, PageField::Eq, 3, eqcode::kGraphic1), 127);
  EXPECT_EQ(Page_Get(0, PageSection::ProcChannels, q, PageField::Eq, 4, eqcode::kGraphic1), band4);
  // The answer must be queued before the pass, because the question is asked while the pass
  // handles the key. 0 cancels and 1 agrees.
  msgbox_seam::QueueAnswers({0});
  Feed({1, 31, 5, 0xFF});
  Pass();
  EXPECT_EQ(Page_Get(0, PageSection::ProcChannels, q, PageField::Eq, 4, eqcode::kGraphic1), band4) << "Cancel";
  msgbox_seam::QueueAnswers({1});
  Feed({1, 31, 5, 0xFF});
  Pass();
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), (std::vector<std::string>{"Flat all frequencies", "Flat all frequencies"}));
  for (int band = 0; band < 31; ++band)
    EXPECT_EQ(Page_Get(0, PageSection::ProcChannels, q, PageField::Eq, band, eqcode::kGraphic1), 127) << band;

  // A touch shows a band's gain in place of its frequency.
  Feed({1, 6, 4, 0xFF});
  Pass();
  Refresh();
  EXPECT_EQ(surface().Fader(6).label, "+0  ");
}

TEST_F(DeskOutput, NowInTheGraphicEqWindowHandsItTheFaders) {
  const int q = CurrentAuxOnAGraphicEqOutput();
  auto eq = [q](int band, int item) { return Page_Get(0, PageSection::ProcChannels, q, PageField::Eq, band, item); };
  auto set_eq = [q](int band, int item, int v) { Page_Set(0, PageSection::ProcChannels, q, PageField::Eq, band, item, v); };
  set_eq(0, eqcode::kGraphicRange, 1);
  for (int band = 0; band < 31; ++band) set_eq(band, eqcode::kGraphic1, 128);
  Equ_CreateForm();
  Equ_Show();
  ConnectAndRefresh();
  // -1 means that no output has the faders.
  EXPECT_EQ(Desk_GetEqTarget(0, 3), -1) << "Now off, neither Always";

  FEqu().DeskNowClick();
  ASSERT_TRUE(Equ_IsDeskNowDown());
  Refresh();
  ASSERT_EQ(Desk_GetEqTarget(0, 3), q);
  surface().SetFader(3, FaderCal_PositionToRaw(3, 200));
  for (int i = 0; i < 3; ++i) NextFrame();
  EXPECT_EQ(eq(3, eqcode::kGraphic1), 200);

  // The band's gain on its label: the first four characters of the window's text.
  Desk_ToggleBandDisplay(3);
  Refresh();
  EXPECT_EQ(Eq_FormatBandGain(0, q, 3), "+10.5");
  // The window's text has five characters and the label holds four, so the last digit is lost.
  EXPECT_EQ(surface().Fader(3).label, "+10.");
  set_eq(0, eqcode::kGraphicRange, 0);
  // The band is written after the range, so the check rests on 200 whatever the range change does
  // to stored bands. The same 200 now reads +3.5 instead of +10.5.
  set_eq(3, eqcode::kGraphic1, 200);
  Refresh();
  EXPECT_EQ(surface().Fader(3).label, "+3.5");
  set_eq(3, eqcode::kGraphic1, 128);
  Refresh();
  EXPECT_EQ(surface().Fader(3).label, "+0  ");

  Equ_Close();
  EXPECT_FALSE(Equ_IsDeskNowDown());
  Equ_DestroyForm();
  plat::ui::ResetWindowSystem();
}

TEST_F(DeskOutput, FaderKeysToggleMutes) {
  ConnectAndRefresh();
  Page_Init(0, PageSection::Strips, 1, PageField::Mute, 0, 0, 0);
  Feed({1, 1, 5, 0xFF});
  Pass();
  EXPECT_EQ(Page_Get(0, PageSection::Strips, 1, PageField::Mute), 1);
  Feed({1, 1, 5, 0xFF});
  // Both frames are handled in one pass. The press takes the mute from 1 to 0; if this frame
  // counted too, it would end at 1 again.
  Feed({2, 1, 5, 0xFF});  // not a press
  Pass();
  EXPECT_EQ(Page_Get(0, PageSection::Strips, 1, PageField::Mute), 0);
}

TEST_F(DeskOutput, MuteOfAStripByItsKind) {
  State_Set(StateKey::LastInputStrip, 0);
  OwnBus(7, 0, 2);
  Kind(2, stripkind::kInputFollower);
  Kind(10, stripkind::kAux);
  Kind(11, stripkind::kAuxGroupFollower);
  OwnMix(4, 10, 11);
  State_Set(StateKey::LastAuxGroupStrip, 10);
  Kind(12, stripkind::kMonitorFollower);  // no mix found: nothing changes
  Kind(30, stripkind::kInputFollower);    // likewise
  struct Case {
    int strip;
    PageSection section;
    int index;
  };
  // The mute lands on the object behind the strip: an input strip's own mute, bus 7 for follower
  // strip 2, and mix 4 for follower strip 11.
  for (const Case c : {Case{1, PageSection::Strips, 1}, Case{2, PageSection::Buses, 7}, Case{11, PageSection::Mixes, 4}}) {
    const int before = Page_Get(0, c.section, c.index, PageField::Mute);
    Mute_ToggleStrip(c.strip);
    EXPECT_EQ(Page_Get(0, c.section, c.index, PageField::Mute), before != 0 ? 0 : 1) << c.strip;
  }
  const auto page = PageBuf_Get(0)->bytes;
  Mute_ToggleStrip(12);
  Mute_ToggleStrip(30);
  EXPECT_TRUE(PageBuf_Get(0)->bytes == page) << "an object not found is left alone";
  Mute_ToggleOutput(3);
  EXPECT_EQ(Page_Get(0, PageSection::ProcChannels, 3, PageField::Mute), 1);
}

// A strip silenced through a muted VCA flashes its on LED; the refresh reads the VCA strips
// once per pass, so a strip that stops being a VCA between passes no longer counts.
TEST_F(DeskOutput, TheOnLedFlashesUnderAMutedVca) {
  ConnectAndRefresh();
  Kind(20, stripkind::kVca);
  // Strip 1 is assigned to the VCA on strip 20. Strip 0 is not, so its LED must stay 0 in every
  // step.
  Route(PageSection::Strips, 1, 20, route::kOn, 1);
  Route(PageSection::Strips, 20, 20, route::kOn, 1);
  const auto on_led = [](int f) { return Desk_OutputState().faders[static_cast<std::size_t>(f)].on_led; };
  struct Step {
    bool vca_muted;
    int vca_kind;
    int led1;
  };
  // No ticks run, so the slow phase stays on and a flashing LED reads 1.
  for (const Step s : {Step{false, stripkind::kVca, 0}, Step{true, stripkind::kVca, 1}, Step{true, stripkind::kInput, 0},
                       Step{true, stripkind::kVca, 1}}) {
    Put(0, PageSection::Strips, 20, PageField::Mute, 0, 0, s.vca_muted ? 1 : 0);
    Kind(20, s.vca_kind);
    Refresh();
    EXPECT_EQ(on_led(1), s.led1) << s.vca_muted << " kind " << s.vca_kind;
    EXPECT_EQ(on_led(1), Desk_GetMuteLedState(0, 0, 1, 1)) << "the same outside the pass";
    EXPECT_EQ(on_led(0), 0);
  }
}

TEST_F(DeskOutput, BandGainTexts) {
  struct Case {
    int range, raw;
    const char* text;
  };
  // The texts fit (raw - 127) / 127 of the range's limit, 18 or 6, to the nearest half. Raw 132 in
  // range 1 gives 5 / 127 * 18 = 0.71, shown as +0.5; raw 110 in range 0 gives -0.80, shown as -1.
  // Both 127 and 128 read +0.
  const Case cases[] = {{0, 128, "+0"}, {1, 128, "+0"}, {1, 0, "-18"}, {1, 127, "+0"}, {1, 254, "+18"},
                        {1, 132, "+0.5"}, {0, 0, "-6"}, {0, 150, "+1"}, {0, 110, "-1"}, {0, 120, "-0.5"}};
  const int q = 208 + 16;  // an output on a QB8 board, which has the graphic equaliser
  State_SetAt(StateKey::BoardTable, 2, 3, 0, 6);
  for (const Case& c : cases) {
    Page_Set(0, PageSection::ProcChannels, q, PageField::Eq, 0, eqcode::kGraphicRange, c.range);
    Page_Set(0, PageSection::ProcChannels, q, PageField::Eq, 0, eqcode::kGraphicSet, 0);
    Page_Set(0, PageSection::ProcChannels, q, PageField::Eq, 4, eqcode::kGraphic1, c.raw);
    EXPECT_EQ(Eq_FormatBandGain(0, q, 4), c.text) << c.range << " " << c.raw;
  }
}

}  // namespace
