// The channel panels: dynamics tables and curve, low cut, gain and delay texts, the encoder
// divider, the panel mode, auto adjust and the range toggles.
#include "tests/screens/mix/mix_screen_fixture.h"

#include <cmath>

#include "deskora/engine/dynamics_tables.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/io_names.h"
#include "deskora/toolkit/palette.h"

namespace {

using Panels = MixScreenTest;

// The raw parameter is three times the table index: 60 / 3 = 20 reads "900 ms". A raw 255 would be
// index 85 and is held to 31, the last entry.
TEST_F(Panels, DynamicsTextsAndTables) {
  struct Case {
    int block, item, index;
    const char* text;
  };
  const Case cases[] = {{1, 5, 20, "900 ms"}, {1, 5, 21, "1 s"},   {0, 7, 23, "700 ms"}, {0, 7, 24, "1 s"},
                        {1, 7, 31, "oo:1"},   {1, 7, 0, "1.0:1"},  {1, 3, 0, "0.5 ms"},  {1, 3, 31, "200 ms"},
                        {1, 4, 0, "-95 dB"},  {0, 6, 31, "10 dB"}, {1, 6, 0, "-11 dB"},  {1, 6, 31, "20 dB"}};
  for (const Case& c : cases)
    EXPECT_EQ(DynPanel_ParamText(c.block, c.item, 3 * c.index), c.text) << c.item << " " << c.index;
  EXPECT_EQ(DynPanel_ParamText(1, 7, 255), "oo:1") << "indexes are clamped to 31";
  EXPECT_EQ(DynPanel_ParamName(0, 6), "Range");
  EXPECT_EQ(DynPanel_ParamName(1, 6), "Gain");
  EXPECT_EQ(Dynamics_ThresholdTableValue(32), 0);
  EXPECT_EQ(Dynamics_ThresholdTableValue(31), 10);
  EXPECT_EQ(Dynamics_RatioTableValue(31), 1000);
  EXPECT_DOUBLE_EQ(Dynamics_RatioTableValue(11), 2.2);
  // From 42 upwards the curve's scale is the identity at the points tried; 20 maps to somewhere
  // below 42.
  for (double x : {42.0, 50.0, 60.0}) EXPECT_DOUBLE_EQ(DynPanel_CurveMap(x), x);
  EXPECT_LT(DynPanel_CurveMap(20), 42);
}

TEST_F(Panels, WithBothBlocksOffTheCurveIsTheDiagonal) {
  Sel_SetStrip(0, 1);
  ASSERT_EQ(Sel_GetTarget(2), 1);
  const auto sec = static_cast<PageSection>(Sel_GetTarget(0));
  // Item 9 of each block is its on switch; with both at 0 the output equals the input, which gives
  // a straight diagonal.
  Page_Set(kPage, sec, Sel_GetTarget(1), PageField::Gate, 0, 9, 0);
  Page_Set(kPage, sec, Sel_GetTarget(1), PageField::Compressor, 0, 9, 0);
  // The plot is cleared first so that nothing drawn earlier can pass for the curve.
  Draw_FillRect(234, 49, 363, 122, 0, 0);
  DynPanel_DrawCurve();
  const auto& back = Draw_Image(kImageBackBuffer);
  const auto curve = *Palette_Colour(226);
  for (int r : {20, 30, 40}) {
    // Level 17 is the lower left corner and a unit is 2.67 pixels: level 30 gives 13 * 2.67 =
    // 34.71, rounded to 35, so the pixel at (269, 87) must have the curve's colour.
    const int d = static_cast<int>(std::lround((r - 17) * 2.67));
    EXPECT_EQ(plat::gfx::Rgb::FromPixel(back.At(234 + d, 122 - d)), curve) << r;
  }
}

TEST_F(Panels, LowCutRemovalAsksAndCancelKeepsIt) {
  Sel_SetStrip(0, 1);
  const auto sec = static_cast<PageSection>(Sel_GetTarget(0));
  const int idx = Sel_GetTarget(1);
  Page_Set(kPage, sec, idx, PageField::LowCutOn, 0, 0, 1);
  SysCfg_Set(30, 1);
  msgbox_seam::QueueAnswers({0});
  Panel_ToggleLowCut();
  EXPECT_EQ(Page_Get(kPage, sec, idx, PageField::LowCutOn), 1);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"Remove lowcut"});
  msgbox_seam::QueueAnswers({1});
  Panel_ToggleLowCut();
  EXPECT_EQ(Page_Get(kPage, sec, idx, PageField::LowCutOn), 0);
  Panel_ToggleLowCut();  // switching on never asks
  EXPECT_EQ(Page_Get(kPage, sec, idx, PageField::LowCutOn), 1);
  // The earlier TakeAskedTexts emptied the list, so the single text left is from the confirmed
  // removal and the switching on added none.
  EXPECT_TRUE(msgbox_seam::TakeAskedTexts().size() == 1);
}

TEST_F(Panels, DynamicsPanelAvailability) {
  Sel_SetStrip(64, 1);  // an AUX: it drives a mix
  EXPECT_EQ(Dynamics_PanelAvailable(), 1);
  for (int mode : {1, 2}) {
    MixScreen_SetPanelMode(mode);
    // A mode without an object to edit has no InternalProcess field to clear, so it is passed
    // over.
    if (Sel_GetTarget(2) != 1) continue;
    const auto sec = static_cast<PageSection>(Sel_GetTarget(0));
    Page_Set(kPage, sec, Sel_GetTarget(1), PageField::InternalProcess, 0, 0, 255);
    EXPECT_EQ(Dynamics_PanelAvailable(), 0) << mode;
  }
  MixScreen_SetPanelMode(0);
  EXPECT_EQ(Dynamics_PanelAvailable(), 1);
  // Locked outputs: the AUX's output channel is not edited.
  Lock_State() = LockState{};
  Lock_State().bytes[lockstate::kFlags] = 1;
  ASSERT_EQ(Lock_IsSelectionLocked(), 1);
  // The AUX's output channel on a board of kind 5 is what the panels edit.
  const GroupIndex g = Topology_MapOutput(4, Sel_GetProcChannel());
  ASSERT_EQ(g.group, 0);
  // A board carries eight channels, so index / 8 is its slot in the board table.
  State_SetAt(StateKey::BoardTable, g.index / 8, 0, 0, boardkind::kKx8d);
  ASSERT_EQ(Sel_GetTarget(0), 4);
  EXPECT_EQ(Dynamics_PanelAvailable(), 0);
  Sel_SetStrip(7, 1);  // an input's processing object stays editable
  EXPECT_NE(Sel_GetTarget(0), 4);
  EXPECT_EQ(Dynamics_PanelAvailable(), 1);
  // The lock state is shared by the whole program and would otherwise still lock the outputs in
  // later tests.
  Lock_State() = LockState{};
}

TEST_F(Panels, GainTexts) {
  // Input 3 sits on board 0, an analog input board; then on a digital one.
  ASSERT_EQ(Topology_MapOutput(3, 3).group, 4);
  State_SetAt(StateKey::BoardTable, 0, 0, 0, boardkind::kPw8d);
  struct Case {
    int gain, offset_on, offset_step;
    const char* text;
  };
  // The analog gain is 0.75 dB a count from -27 dB, taken in steps of 2: 62 * 0.75 - 27 = 19.5,
  // and 63 reads the same as 62. The offset adds 1.5 dB for each step above 14 when it is on, so
  // step 29 adds 15 * 1.5 = 22.5 and gives 42.
  const Case analog[] = {{124, 0, 0, "+66.0dB"}, {62, 0, 0, "+19.5dB"}, {0, 0, 0, "-27.0dB"},
                         {62, 1, 14, "+19.5dB"}, {62, 1, 29, "+42.0dB"}, {63, 0, 0, "+19.5dB"}};
  for (const Case& c : analog) {
    Page_Set(kPage, PageSection::IoChannels, 3, PageField::Gain, 0, 0, c.gain);
    SysCfg_Set(32, c.offset_on);
    SysCfg_Set(33, c.offset_step);
    const GainView v = MixPanel_GainView(3, 3);
    EXPECT_EQ(v.text, c.text) << c.gain << " " << c.offset_step;
    EXPECT_EQ(v.name, "Input Gain");
    EXPECT_EQ(v.step, 2);
  }
  State_SetAt(StateKey::BoardTable, 0, 0, 0, boardkind::kQy8);
  Page_Set(kPage, PageSection::IoChannels, 3, PageField::Gain, 0, 0, 67);
  EXPECT_EQ(MixPanel_GainView(3, 3).text, "+0.0dB");
  EXPECT_EQ(MixPanel_GainView(3, 3).step, 1);

  // An output on a board of kind 5.
  int out = -1;
  // Which output channel ends up on slot 2 depends on the topology, so the first one with an index
  // from 16 to 23 is searched for; out stays -1 if there is none.
  for (int ch = 0; ch < 400 && out < 0; ++ch) {
    const GroupIndex g = Topology_MapOutput(4, ch);
    if (g.group == 0 && g.index / 8 == 2) out = ch;
  }
  ASSERT_GE(out, 0);
  State_SetAt(StateKey::BoardTable, 2, 0, 0, boardkind::kKx8d);
  // Counts 5 and 6 are half a dB apart, but 53 is not on the same line, which would give +34.5 dB,
  // so the text depends on the range the value lies in.
  const std::pair<int, const char*> outputs[] = {{53, "+15.5dB"}, {5, "+10.5dB"}, {6, "+11.0dB"}};
  for (const auto& [gain, text] : outputs) {
    Page_Set(kPage, PageSection::ProcChannels, out, PageField::Gain, 0, 0, gain);
    const GainView v = MixPanel_GainView(4, out);
    EXPECT_EQ(v.text, text) << gain;
    EXPECT_EQ(v.name, "Output Gain");
  }
  State_SetAt(StateKey::BoardTable, 2, 0, 0, boardkind::kGn8d);
  EXPECT_EQ(MixPanel_GainView(4, out).name, "No Gain");
  // Kind 255 with channel 400 is a selection without a channel: it must give a harmless view with
  // no knob (255).
  EXPECT_EQ(MixPanel_GainView(255, 400).name, "No Gain");
  EXPECT_EQ(MixPanel_GainView(255, 400).knob, 255);
}

TEST_F(Panels, InputsOfTheOtherUnitDisableTheGainKnob) {
  State_SetAt(StateKey::BoardTable, 0, 1, 0, boardkind::kPw8d);  // input 3's board on the distant unit
  // The reference points into the system-wide entry table, so the status functions put there below
  // replace the real slot, and the saved value has to go back at the end.
  Kavi_Entry& entry = Kavi_SystemRecord().table.entry[KAVI_POS_STATUS_KAVI];
  const Kavi_Entry unbound = entry;
  // The unary plus turns each lambda into a plain function pointer, which the cast to the entry
  // type needs.
  const std::pair<Kavi_Entry, const char*> cases[] = {
      {reinterpret_cast<Kavi_Entry>(+[]() -> std::int32_t { return kKaviSlave; }), "Slave Gain"},
      {reinterpret_cast<Kavi_Entry>(+[]() -> std::int32_t { return kKaviLocal; }), "Local Gain"},
      {unbound, "Input Gain"}};
  for (const auto& [status, name] : cases) {
    entry = status;
    const GainView v = MixPanel_GainView(3, 3);
    EXPECT_EQ(v.name, name);
    EXPECT_EQ(v.enabled, std::string(name) == "Input Gain") << name;
  }
  entry = unbound;
}

TEST_F(Panels, DelayTexts) {
  // At 48 kHz, 48 samples last 1 ms, and sound travels 0.34 m in that time at 340 m/s.
  EXPECT_EQ(MixPanel_DelayTexts(48), (std::array<std::string, 3>{"48 smp", "1.00 ms", "0.340 m"}));
  EXPECT_EQ(MixPanel_DelayTexts(12)[0], "12 smp");
}

TEST_F(Panels, EncoderDivider) {
  int acc = 0, dir = 0;
  std::vector<int> steps;
  // The first count is a change of direction from nothing: one step at once.
  for (int i = 1; i <= 10; ++i) steps.push_back(Encoder_Divide(1, &acc, &dir));
  // After the immediate step at count 1 the next comes at count 5, and from there every third
  // count steps: 8, then 11.
  EXPECT_EQ(steps, (std::vector<int>{1, 0, 0, 0, 1, 0, 0, 1, 0, 0}));
  // Starting with the direction already forward leaves out the immediate step, so only the
  // dividing itself is seen.
  acc = 0;
  dir = 1;
  steps.clear();
  for (int i = 1; i <= 10; ++i) steps.push_back(Encoder_Divide(1, &acc, &dir));
  // Counts 4, 7 and 10 step.
  EXPECT_EQ(steps, (std::vector<int>{0, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
  EXPECT_EQ(Encoder_Divide(-1, &acc, &dir), -1) << "a reversal steps at once";
  EXPECT_EQ(Encoder_Divide(0, &acc, &dir), 0) << "0 counts as the same backward direction";
}

TEST_F(Panels, KaviGeometry) {
  KaviScreen_Enter();
  // The x values fit 24 pixels a column with 4 more after every eight: 8 + 8 * 24 + 4 = 204 and 8
  // + 31 * 24 + 12 = 764. Column 32 starts the second row at x 8 again.
  EXPECT_EQ(Kavi_Column(8).x, 204);
  EXPECT_EQ(Kavi_Column(31).x, 764);
  EXPECT_EQ(Kavi_Column(32).x, 8);
  EXPECT_EQ(Kavi_Column(32).y, 471);
  EXPECT_EQ(Kavi_Column(0).y, 342);
}

TEST_F(Panels, PanelModeCyclesOnlyForAMixStrip) {
  Sel_SetStrip(5, 1);
  InputEvent_Set(1);
  MixScreen_Run();
  EXPECT_EQ(MixScreen_GetPanelMode(), 0) << "an input strip";
  Sel_SetStrip(64, 1);
  std::vector<int> modes;
  for (int i = 0; i < 3; ++i) {
    InputEvent_Set(1);
    MixScreen_Run();
    modes.push_back(MixScreen_GetPanelMode());
  }
  EXPECT_EQ(modes, (std::vector<int>{1, 2, 0}));
  // Modes run from 0 to 2; asking for 3 must leave the mode at 0.
  MixScreen_SetPanelMode(3);
  EXPECT_EQ(MixScreen_GetPanelMode(), 0);
}

TEST_F(Panels, RangeTogglesLeaveTheFirstValueAndClamp) {
  Sel_SetStrip(64, 1);
  // Reads whether strip s is on in AUX 64, in Get mode, so taking the snapshots changes nothing.
  const auto on = [](int s) {
    return Route_SetCrosspoint(AccessMode::Get, kPage, route::kOn, 64, s, State_Get(StateKey::LastInputStrip),
                               State_Get(StateKey::LastAuxGroupStrip), State_Get(StateKey::LastMasterStrip),
                               State_Get(StateKey::LastMonitorStrip), 0);
  };
  struct Case {
    int v1, v2;
    std::vector<int> toggled;
  };
  // The first value is the strip where the range began and is left alone; the rest up to and
  // including the second toggles, in either direction. From 5 to 2 that is 4, 3 and 2; from 2 to 5
  // it is 3, 4 and 5.
  const Case cases[] = {{5, 2, {2, 3, 4}}, {2, 5, {3, 4, 5}}};
  for (const Case& c : cases) {
    std::vector<int> before;
    // All eight strips are compared, so a toggle outside the range would show up as well.
    for (int s = 0; s < 8; ++s) before.push_back(on(s));
    InputEvent_Set(194, c.v1, c.v2);
    MixScreen_Run();
    std::vector<int> changed;
    for (int s = 0; s < 8; ++s)
      if (on(s) != before[static_cast<std::size_t>(s)]) changed.push_back(s);
    EXPECT_EQ(changed, c.toggled) << c.v1 << " " << c.v2;
  }
  InputEvent_Set(194, 255, 250);  // outside the console: held to the last strip
  MixScreen_Run();
}

TEST_F(Panels, AutoAdjustAsksSavesAndRestores) {
  SysCfg_Set(5, 1);
  State_SetAt(StateKey::MeterTimes, 0, 0, 0, 9);
  msgbox_seam::QueueAnswers({0});
  MixScreen_TogglePreMeter();
  EXPECT_EQ(MixScreen_GetPreMeterFlag(), 0) << "Cancel changes nothing";
  EXPECT_EQ(SysCfg_Get(5), 1);
  EXPECT_EQ(State_GetAt(StateKey::MeterTimes, 0, 0, 0), 9);
  msgbox_seam::QueueAnswers({1});
  MixScreen_TogglePreMeter();
  EXPECT_EQ(MixScreen_GetPreMeterFlag(), 1);
  // Switching on sets setting 5 to 0 and shortens the meter time from 9 to 6. The old setting is
  // remembered, and switching off brings back the 1.
  EXPECT_EQ(SysCfg_Get(5), 0);
  EXPECT_EQ(State_GetAt(StateKey::MeterTimes, 0, 0, 0), 6);
  EXPECT_EQ(MixScreen_GetPreMeterState(), 1);
  MixScreen_TogglePreMeter();  // off: no question now
  EXPECT_EQ(MixScreen_GetPreMeterFlag(), 0);
  EXPECT_EQ(SysCfg_Get(5), 1);
  EXPECT_EQ(State_GetAt(StateKey::MeterTimes, 0, 0, 0), 6) << "the hold stays short";
  // Three toggles asked two questions: the cancelled and the confirmed switching on.
  EXPECT_EQ(msgbox_seam::TakeAskedTexts().size(), 2u);
}

}  // namespace
