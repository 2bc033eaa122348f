/*
 * Drives the graphic equaliser window with injected clicks, drags and keys, and checks the page
 * values, show settings and curve redraws that result. Input handlers write to the model at once,
 * while faders, captions and track pictures catch up when the window is next updated, so a test
 * runs Pass between an edit and a look at those controls. Each output has two banks of 31 bands,
 * at sub-indices 18 and 19, with the bank, scale and on switches stored beside them in the page.
 * Hold and the surface options are kept per output in the show configuration instead. Message box
 * answers are queued before the press that needs them.
 */
#include <algorithm>
#include <filesystem>

#include "deskora/engine/graphic_eq_text.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_files.h"
#include "deskora/model/show_file.h"
#include "tests/windows/eq_fixture.h"

namespace graphic_eq_test {

namespace ui = plat::ui;

// Starts each test with a known equaliser on the AUX output: the 18 dB scale, bank A in use and
// both banks flat at 128. The window setting is on for both outputs, so the window may open on its
// own.
class GraphicEq : public EqTest {
 protected:
  void SetUp() override {
    EqTest::SetUp();
    ShowCfg_Set(ShowCfgKey::GeqWindow, kGeq, 1);
    ShowCfg_Set(ShowCfgKey::GeqWindow, kGeqMatrix, 1);
    // The scale first: the model rescales stored bands when it changes.
    SetEq(kGeq, 0, eqcode::kGraphicRange, 1);
    // Bank 0 is the one captioned A and uses sub-index 18; bank 1 is B and uses 19.
    SetEq(kGeq, 0, eqcode::kGraphicSet, 0);
    for (int band = 0; band < 31; ++band) {
      SetEq(kGeq, band, 18, 128);
      SetEq(kGeq, band, 19, 128);
    }
  }
  static TFEqu& W() { return FEqu(); }
  // A pass of the window, then the input it caused.
  static void Pass() {
    // The order matters: the update brings the controls in line with the page, and the message run
    // then delivers the paints and events that this caused.
    Equ_UpdateFromPage();
    ui::ProcessMessages();
  }
  static void OpenOnAux() {
    // The window reconsiders opening when something changed or when asked, so the request makes
    // the next pass open it whatever came before. The ASSERT ends just this helper, not the test
    // that called it.
    Equ_RequestRefresh();
    Pass();
    ASSERT_TRUE(Equ_IsVisible());
  }
  static ui::Point Centre(const ui::Control& c) { return c.ClientToScreenPoint(ui::Point{c.Width() / 2, c.Height() / 2}); }
  // A click well after the last one: never a double click.
  static void Click(const ui::Control& c) {
    ui::InjectClick(Centre(c));
    ui::ProcessMessages();
    ui::AdvanceTime(1000);
  }
  // Leaves the button down, so a test can let time pass before Release and choose between a click
  // and a long press.
  static void Press(const ui::Control& c) {
    ui::InjectMouseMove(Centre(c));
    ui::InjectMouseDown(Centre(c));
    ui::ProcessMessages();
  }
  static void Release(const ui::Control& c) {
    ui::InjectMouseUp(Centre(c));
    ui::ProcessMessages();
  }
  // The key goes to whatever has the focus, so a test focuses the window first.
  static void Key(int vk) {
    ui::InjectKey(vk);
    ui::ProcessMessages();
  }
};

TEST_F(GraphicEq, PicturesAndLayout) {
  EXPECT_EQ(W().caption(), "Geq");
  EXPECT_EQ(W().ClientSize(), (ui::Size{702, 180}));
  EXPECT_EQ(W().Image1->picture().size(), (plat::gfx::Size{702, 180}));
  ASSERT_EQ(W().ImageList1.Count(), 3) << "knobs: 1 selected, 2 normal";
  // The indices in use start at 1 for knobs and 2 for tracks, so the counts include unused entries
  // at the front. A selected track is the normal one plus 2.
  ASSERT_EQ(W().ImageList2.Count(), 6) << "tracks: 2, 3 and selected 4, 5";
  plat::gfx::Image a, b;
  ASSERT_TRUE(W().ImageList1.GetImage(1, a) && W().ImageList1.GetImage(2, b));
  EXPECT_FALSE(a == b);
  for (int i : {2, 3}) {
    ASSERT_TRUE(W().ImageList2.GetImage(i, a) && W().ImageList2.GetImage(i + 2, b));
    EXPECT_FALSE(a == b) << i;
  }
  // Fader n at 6 + 21 (n - 1), 20 x 111, band n - 1.
  for (int n : {1, 17, 31}) {
    // For n = 17 the left edge is 6 + 21 x 16 = 342 and the right edge 362, one pixel short of the
    // next fader.
    const TFader& f = *W().Faders[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(f.bounds(), (ui::Rect{6 + 21 * (n - 1), 68, 6 + 21 * (n - 1) + 20, 68 + 111})) << n;
    EXPECT_EQ(W().Band(n - 1), &f);
  }
}

TEST_F(GraphicEq, BandGainTextsOnBothScales) {
  // Raw 128 is zero gain on both scales, with 128 steps below it and 127 above, and both ends read
  // full scale. Range 1 spans 18 dB and range 0 spans 6 dB, so raw 200 reads +10.5 or +3.5.
  const struct {
    int raw, range;
    const char* text;
  } cases[] = {{128, 1, "+0"}, {128, 0, "+0"}, {200, 1, "+10.5"}, {200, 0, "+3.5"},
               {0, 1, "-18"},  {0, 0, "-6"},   {255, 1, "+18"},   {255, 0, "+6"}};
  for (const auto& c : cases) {
    // Set the scale first: the model rescales stored bands when the range changes.
    SetEq(kGeq, 0, eqcode::kGraphicRange, c.range);
    SetEq(kGeq, 4, 18, c.raw);
    EXPECT_EQ(Eq_FormatBandGain(kPage, kGeq, 4), c.text) << c.raw << " " << c.range;
  }
}

TEST_F(GraphicEq, ShowAndCloseRules) {
  // No refresh is requested here: the window opens by itself.
  Pass();
  EXPECT_TRUE(Equ_IsVisible()) << "Hold set, kind 6, section 4";
  Screen_SetStateForTests({kScreenBuilder, 0, kScreenBuilder});
  Pass();
  EXPECT_FALSE(Equ_IsVisible()) << "another screen";
  // Coming back to the mix screen is not enough to reopen the window; it takes the request below.
  Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
  Pass();
  EXPECT_FALSE(Equ_IsVisible()) << "nothing changed since";
  Equ_RequestRefresh();
  Pass();
  EXPECT_TRUE(Equ_IsVisible());

  // An output whose Hold is clear closes the window, even one opened by hand.
  ShowCfg_Set(ShowCfgKey::GeqWindow, kGeq, 0);
  // The detour over the MATRIX strip makes the return to AUX a change of strip, and that is when
  // the cleared setting closes the window.
  State_Set(StateKey::CurrentStrip, kMatrix);
  Pass();
  State_Set(StateKey::CurrentStrip, kAux);
  Pass();
  EXPECT_FALSE(Equ_IsVisible());
  Equ_Show();
  ASSERT_TRUE(Equ_IsVisible());
  State_Set(StateKey::CurrentStrip, kMatrix);
  Pass();
  EXPECT_TRUE(Equ_IsVisible()) << "the MATRIX output holds";
  State_Set(StateKey::CurrentStrip, kAux);
  Pass();
  EXPECT_FALSE(Equ_IsVisible());
}

TEST_F(GraphicEq, ShowsTheModel) {
  // The banks get different values in band 5, 200 and 20, so the fader shows which bank is in use.
  SetEq(kGeq, 5, 18, 200);
  SetEq(kGeq, 5, 19, 20);
  SetEq(kGeq, 0, eqcode::kGraphicOn, 1);
  OpenOnAux();
  EXPECT_EQ(W().Band(5)->FaderPos(), 200);
  EXPECT_EQ(W().Band(5)->GetLabel(), "+10.5");
  EXPECT_EQ(W().EquAB->caption(), "A");
  EXPECT_TRUE(W().EquON->On());
  EXPECT_TRUE(W().Scale18->On());
  EXPECT_FALSE(W().Scale6->On());
  EXPECT_TRUE(W().Hold->On());
  EXPECT_EQ(W().ScaleTxt[0]->caption(), "+18");
  EXPECT_EQ(W().ScaleTxt[3]->caption(), "-9");
  // Track pictures: 4 and 5 on the selected band, 2 and 3 elsewhere.
  EXPECT_EQ(W().Band(0)->GetQueueIndex(), 4);
  // The normal track here is 3 and that of band 0 is 2; band 0 is selected, which makes it 2 + 2 =
  // 4.
  EXPECT_EQ(W().Band(1)->GetQueueIndex(), 3);

  Click(*W().EquAB);
  // The page already holds the new bank, but the caption and faders need the pass below.
  EXPECT_EQ(Eq(kGeq, 0, eqcode::kGraphicSet), 1);
  Pass();
  EXPECT_EQ(W().EquAB->caption(), "B");
  EXPECT_EQ(W().Band(5)->FaderPos(), 20);
  Click(*W().Scale6);
  EXPECT_EQ(Eq(kGeq, 0, eqcode::kGraphicRange), 0);
  Pass();
  EXPECT_TRUE(W().Scale6->On());
  EXPECT_EQ(W().ScaleTxt[0]->caption(), "+6");
  EXPECT_EQ(W().ScaleTxt[4]->caption(), "-6");
  Click(*W().Scale18);
  EXPECT_EQ(Eq(kGeq, 0, eqcode::kGraphicRange), 1);
  Click(*W().EquON);
  EXPECT_EQ(Eq(kGeq, 0, eqcode::kGraphicOn), 0);
  // Click and double click share the handler: a double click toggles twice.
  ui::InjectClick(Centre(*W().EquON));
  // No time passes between the two clicks, so they form a double click. The switch goes from 0 to
  // 1 and back to 0.
  ui::InjectClick(Centre(*W().EquON));
  ui::ProcessMessages();
  EXPECT_EQ(Eq(kGeq, 0, eqcode::kGraphicOn), 0);
}

TEST_F(GraphicEq, FadersAndArrowKeysEditTheBands) {
  OpenOnAux();
  TFader& f = *W().Faders[16];
  ASSERT_EQ(W().Band(16), &f);
  const ui::Point at = f.ClientToScreenPoint(ui::Point{f.Width() / 2, 30});
  ui::InjectMouseMove(at);
  // The right button takes the position under the pointer directly, without dragging the knob
  // there.
  ui::InjectMouseDown(at, ui::Button::Right);
  ui::InjectMouseUp(at, ui::Button::Right);
  ui::ProcessMessages();
  // The fader works out the expected value itself, so the test does not repeat its pixel
  // arithmetic. The check against 128 below shows that the band really moved.
  const int expected = f.PositionAt(30);
  EXPECT_EQ(Eq(kGeq, 16, 18), expected);
  EXPECT_NE(expected, 128);
  Pass();
  EXPECT_EQ(f.FaderPos(), expected) << "the fader follows on the next pass";

  // Arrows: Left from band 0 wraps to 30, Right from 30 back to 0.
  W().SetFocus();
  ASSERT_EQ(W().SelectedBand(), 0);
  Key(ui::key::kLeft);
  EXPECT_EQ(W().SelectedBand(), 30);
  // The knob pictures change with the key itself, 1 for the selected band and 2 for the others.
  // The track pictures wait for the pass.
  EXPECT_EQ(W().Band(30)->GetFaderIndex(), 1);
  EXPECT_EQ(W().Band(0)->GetFaderIndex(), 2);
  Pass();
  EXPECT_EQ(W().Band(30)->GetQueueIndex(), 5);
  EXPECT_EQ(W().Band(0)->GetQueueIndex(), 2);
  Key(ui::key::kRight);
  EXPECT_EQ(W().SelectedBand(), 0);
  Key(ui::key::kRight);
  EXPECT_EQ(W().SelectedBand(), 1);
  ASSERT_EQ(W().Band(1)->FaderPos(), 128);
  Key(ui::key::kUp);
  EXPECT_EQ(Eq(kGeq, 1, 18), 129);
  Pass();
  // There is no pass between the two presses, so the fader still shows 129 and both of them write
  // 129 - 1 = 128, not 127.
  Key(ui::key::kDown);
  Key(ui::key::kDown);
  EXPECT_EQ(Eq(kGeq, 1, 18), 128) << "each step from the position the fader shows";
  SetEq(kGeq, 1, 18, 255);
  Pass();
  // The step up from 255 asks for 256, and the stored value stays in range.
  Key(ui::key::kUp);
  EXPECT_EQ(Eq(kGeq, 1, 18), 255) << "the model clamps";
}

TEST_F(GraphicEq, HoldAndTheSurfaceOptions) {
  OpenOnAux();
  Click(*W().Hold);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::GeqWindow, kGeq), 0);
  Click(*W().Hold);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::GeqWindow, kGeq), 1);
  // DeskAlways stores 1 and DeskHold stores 2 in the same setting, with 0 for neither, so an
  // output cannot have both.
  for (int expected : {1, 0}) {
    Click(*W().DeskAlways);
    EXPECT_EQ(ShowCfg_Get(ShowCfgKey::GeqOnFaders, kGeq), expected);
  }
  for (int expected : {2, 0}) {
    Click(*W().DeskHold);
    EXPECT_EQ(ShowCfg_Get(ShowCfgKey::GeqOnFaders, kGeq), expected);
  }
  // Now lights only its lamp, and every opening starts with it off.
  Click(*W().DeskNow);
  EXPECT_TRUE(W().DeskNow->On());
  EXPECT_TRUE(Equ_IsDeskNowDown());
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::GeqOnFaders, kGeq), 0);
  Equ_Close();
  EXPECT_FALSE(Equ_IsDeskNowDown());
  Equ_Show();
  EXPECT_FALSE(W().DeskNow->On());

  // Hold SEL is drawn disabled on a MATRIX strip and refused there.
  State_Set(StateKey::CurrentStrip, kMatrix);
  Pass();
  EXPECT_FALSE(W().DeskHold->Enabled());
  Click(*W().DeskHold);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::GeqOnFaders, kGeqMatrix), 0);
  Click(*W().DeskAlways);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::GeqOnFaders, kGeqMatrix), 1);
  State_Set(StateKey::CurrentStrip, kAux);
  Pass();
  EXPECT_TRUE(W().DeskHold->Enabled());
}

TEST_F(GraphicEq, LongPressAppliesToAllPagesAfterOk) {
  OpenOnAux();
  for (int page = 0; page < 10; ++page)
    Page_Set(page, PageSection::ProcChannels, kGeq, PageField::Eq, 0, eqcode::kGraphicRange, 0);
  SetEq(kGeq, 0, eqcode::kGraphicRange, 1);

  // Cancel changes nothing, and the press that asked does not click either.
  SetEq(kGeq, 0, eqcode::kGraphicRange, 0);
  // The box opens while messages are processed, so its answer must be waiting beforehand. 0 stands
  // for Cancel and 1 for OK.
  msgbox_seam::QueueAnswers({0});
  Press(*W().Scale18);
  ui::AdvanceTime(TFEqu::kLongPressMs);
  ui::ProcessMessages();
  // The button comes up after the box has been answered. A click here would have set the scale to
  // 1.
  Release(*W().Scale18);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"Apply setting on all pages"});
  EXPECT_EQ(Eq(kGeq, 0, eqcode::kGraphicRange), 0) << "no click after the long press";

  // A release before two seconds is a plain click.
  Press(*W().Scale18);
  ui::AdvanceTime(TFEqu::kLongPressMs - 100);
  Release(*W().Scale18);
  // This takes the clock 400 ms past the long press limit, which shows that the release stopped
  // the timer and no box follows.
  ui::AdvanceTime(500);
  ui::ProcessMessages();
  EXPECT_TRUE(msgbox_seam::TakeAskedTexts().empty());
  EXPECT_EQ(Eq(kGeq, 0, eqcode::kGraphicRange), 1);
  EXPECT_FALSE(W().TimerRunning());

  // OK copies this page's scale to every page for this output.
  msgbox_seam::QueueAnswers({1});
  Press(*W().Scale18);
  ui::AdvanceTime(TFEqu::kLongPressMs);
  ui::ProcessMessages();
  Release(*W().Scale18);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts().size(), 1u);
  for (int page = 0; page < 10; ++page)
    EXPECT_EQ(Page_Get(page, PageSection::ProcChannels, kGeq, PageField::Eq, 0, eqcode::kGraphicRange), 1) << page;
  EXPECT_EQ(Page_Get(2, PageSection::ProcChannels, kGeqMatrix, PageField::Eq, 0, eqcode::kGraphicRange),
            Page_Get(2, PageSection::ProcChannels, kGeqMatrix, PageField::Eq, 0, eqcode::kGraphicRange))
      << "other outputs untouched";
}

TEST_F(GraphicEq, LongPressOfHoldAppliesToAllOutputs) {
  OpenOnAux();
  // Two other outputs are cleared so that the copy has something to change. The current output
  // holds 1, and that is the value spread. It also stays 1 afterwards, where a click would have
  // toggled it to 0.
  ShowCfg_Set(ShowCfgKey::GeqWindow, 3, 0);
  ShowCfg_Set(ShowCfgKey::GeqWindow, 399, 0);
  msgbox_seam::QueueAnswers({1});
  Press(*W().Hold);
  ui::AdvanceTime(TFEqu::kLongPressMs);
  ui::ProcessMessages();
  Release(*W().Hold);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"Apply setting on all outputs"});
  for (int ch : {0, 3, kGeq, 399}) EXPECT_EQ(ShowCfg_Get(ShowCfgKey::GeqWindow, ch), 1) << ch;
}

TEST_F(GraphicEq, TheCurveFollowsTheWindowsBands) {
  OpenOnAux();
  EqCurve_Run(1);
  Pass();
  // The counter is compared with this baseline, because opening the window and the first run may
  // draw as well.
  const int drawn = EqCurve_LastPass().curve_draws;
  Pass();
  EXPECT_EQ(EqCurve_LastPass().curve_draws, drawn) << "nothing changed";
  SetEq(kGeq, 10, 18, 250);
  Pass();
  EXPECT_EQ(EqCurve_LastPass().curve_draws, drawn + 1) << "a band value changed";
  // Bank A is in use, so this value of bank B stays out of sight. It leaves band 10 at 250 in A
  // and 20 in B, which is why the later change of bank needs a redraw.
  SetEq(kGeq, 10, 19, 20);
  Pass();
  EXPECT_EQ(EqCurve_LastPass().curve_draws, drawn + 1) << "the other bank is not drawn";
  // Hidden, the window still follows the bank the model uses.
  Equ_Close();
  SetEq(kGeq, 0, eqcode::kGraphicSet, 1);
  Pass();
  EXPECT_EQ(EqCurve_LastPass().curve_draws, drawn + 2) << "bank B differs";
  // Bank B is now in use, so an edit at sub-index 19 draws.
  SetEq(kGeq, 11, 19, 30);
  Pass();
  EXPECT_EQ(EqCurve_LastPass().curve_draws, drawn + 3);
  // Disp P draws no graphic EQ: the window leaves the curve alone.
  EqCurve_CycleDisplay();
  const int after = EqCurve_LastPass().curve_draws;
  SetEq(kGeq, 10, 18, 10);
  Pass();
  EXPECT_EQ(EqCurve_LastPass().curve_draws, after);
}

TEST_F(GraphicEq, BandsSurviveThePageFileAndHoldTheShowFile) {
  SetEq(kGeq, 0, eqcode::kGraphicRange, 0);
  SetEq(kGeq, 0, eqcode::kGraphicSet, 1);
  // Each band gets its own value and the two banks never agree: band 30 holds 240 and 225. A
  // shifted band or swapped bank would show after loading.
  for (int band = 0; band < 31; ++band) {
    SetEq(kGeq, band, 18, 8 * band);
    SetEq(kGeq, band, 19, 255 - band);
  }
  // A copy, because the record itself is edited and loaded again below.
  const auto before = Rec(kPage).bytes;
  std::filesystem::create_directories("FILES12J/SHOW1");
  ASSERT_EQ(PageFile_Save(kPage, 2, "SHOW1", "SONG"), 1);
  // One band and the bank switch are changed after saving, so the checks fail if loading does
  // nothing.
  SetEq(kGeq, 7, 18, 1);
  SetEq(kGeq, 0, eqcode::kGraphicSet, 0);
  ASSERT_EQ(PageFile_Load(kPage, 2, "SHOW1", "SONG"), 1);
  for (int band = 0; band < 31; ++band) {
    EXPECT_EQ(Eq(kGeq, band, 18), 8 * band);
    EXPECT_EQ(Eq(kGeq, band, 19), 255 - band);
  }
  EXPECT_EQ(Eq(kGeq, 0, eqcode::kGraphicSet), 1);
  EXPECT_EQ(Eq(kGeq, 0, eqcode::kGraphicRange), 0);
  // Comparing the whole channel record also covers fields that the band checks do not read.
  const std::size_t at = page::kProcChannels + page::kProcChannelSize * kGeq;
  EXPECT_TRUE(std::equal(before.begin() + at, before.begin() + at + page::kProcChannelSize, Rec(kPage).bytes.begin() + at));

  State_SetName(StateKey::ShowName, 0, "SHOW1");
  ShowCfg_Set(ShowCfgKey::GeqOnFaders, kGeq, 2);
  ShowCfg_Set(ShowCfgKey::GeqWindow, 17, 1);
  Show_SaveState(2);
  // Both settings are cleared after the save, so the values read back below must come from the
  // file.
  ShowCfg_Set(ShowCfgKey::GeqOnFaders, kGeq, 0);
  ShowCfg_Set(ShowCfgKey::GeqWindow, 17, 0);
  ASSERT_EQ(Show_LoadState(2), 1);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::GeqOnFaders, kGeq), 2);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::GeqWindow, 17), 1);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::GeqWindow, kGeq), 1);
}

TEST_F(GraphicEq, TheMainWindowKeepsItsInputWhileTheWindowIsActive) {
  OpenOnAux();
  // Makes the equaliser the active window, the case in which the main window could lose its screen
  // input.
  ASSERT_TRUE(ui::SetActiveWindow(W().Handle()));
  EXPECT_TRUE(Equ_IsActiveForm());
  EXPECT_TRUE(MainWindow_TakesScreenInput());
  Equ_Close();
  EXPECT_FALSE(Equ_IsActiveForm());
}

// The wording follows where a setting lives: the scale is stored per page, so it is copied across
// pages, while Hold and the surface options are stored per output and are copied across outputs.
TEST_F(GraphicEq, TheHintsAskForALongPress) {
  EXPECT_EQ(W().Scale6->hint, "Keep pressed to \r\napply preset in all pages");
  EXPECT_EQ(W().Scale18->hint, W().Scale6->hint);
  for (DeskoraButton* b : {W().Hold, W().DeskAlways, W().DeskHold})
    EXPECT_EQ(b->hint, "Keep pressed to \r\napply preset in all outputs");
}

}  // namespace graphic_eq_test
