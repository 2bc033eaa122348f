// The input object panel, the talkback input box, and the small dialogs: clock source,
// rack stereo and display frequency.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "deskora/model/crossfade.h"
#include "deskora/model/effect_blocks.h"
#include "deskora/model/show_file.h"
#include "deskora/windows/display_frequency.h"
#include "deskora/windows/stereo.h"
#include "deskora/windows/synchro.h"
#include "platform/ui/message_box_script.h"
#include "platform/ui/screen.h"
#include "tests/support/scripted_operator.h"
#include "tests/windows/patch_window_fixture.h"

namespace {

using S = PageSection;
using F = PageField;

// Tests the input panel and the small dialogs against a known set of input boards. A test writes a
// gain or a setting, calls the panel's update for one channel with an optional event, and reads
// both the page and the controls. Several handlers act on the channel of the last update, so that
// call has to come before a press.
class ObjectsTest : public PatchWindowTest {
 protected:
  // All eight slots on both engines are emptied first, so only the three boards placed here decide
  // an input's type. A slot carries eight inputs: channel 9 is input 1 of slot 1, and channel 18
  // is input 2 of slot 2.
  void SetUp() override {
    PatchWindowTest::SetUp();
    // Slot 0: an analog input board (inputs 0..7); slot 1 digital (8..15); slot 2 an
    // analog board on the distant engine only (16..23).
    for (int slot = 0; slot < 8; ++slot)
      for (int engine = 0; engine < 2; ++engine) State_SetAt(StateKey::BoardTable, slot, engine, 0, 0);
    State_SetAt(StateKey::BoardTable, 0, 0, 0, 1);
    State_SetAt(StateKey::BoardTable, 1, 0, 0, 3);
    State_SetAt(StateKey::BoardTable, 2, 1, 0, 1);
  }
  static void Gain(int channel, int code) { Page_Set(kPage, S::IoChannels, channel, F::Gain, 0, 0, code); }
  static int GainOf(int channel) { return Page_Get(kPage, S::IoChannels, channel, F::Gain); }
  // Runs one panel update with an event, then clears it so the next update does not handle it
  // again.
  static void Update(int channel, int event = 0, int v2 = 255) {
    InputEvent_Set(event, 255, v2);
    Objects_UpdateInput(FObjects(), channel, 1);
    InputEvent_Clear();
  }
};

// The expected knob positions are 1.5 times the gain code, rounded down: 40 gives 60 and 77 gives
// 115. The title is worked out separately and differs between analog and digital boards.
TEST_F(ObjectsTest, TheGainKnobAndItsTitle) {
  SysCfg_Set(32, 1);
  // An amount of 14 is the zero point of the offset, so the titles in the table are without any
  // added gain.
  SysCfg_Set(33, 14);
  struct Case {
    const char* name;
    int channel, code;
    int knob;
    const char* title;
    bool enabled;
  };
  const Case cases[] = {
      {"analog 40, offset 0", 2, 40, 60, "+3.0dB", true},
      {"digital 77", 9, 77, 115, "+1.0dB", true},
      {"no gain on a line input", 64, 255, -1, " ", false},
  };
  for (const Case& c : cases) {
    // Code 255 stands for an input without a gain. It is not written but expected to be there
    // already, which the assertion below confirms.
    if (c.code != 255) Gain(c.channel, c.code);
    ASSERT_EQ(GainOf(c.channel), c.code) << c.name;
    Update(c.channel);
    if (c.knob >= 0) { EXPECT_EQ(FObjects().Gain->Value(), c.knob) << c.name; }
    EXPECT_EQ(FObjects().Gain->Title(), c.title) << c.name;
    EXPECT_EQ(FObjects().Gain->Enabled(), c.enabled) << c.name;
  }
  // The offset switch on with amount 20: (20 - 14) x 1.5 dB more.
  SysCfg_Set(33, 20);
  Update(2);
  // Code 40 alone reads +3.0 dB; 6 steps of 1.5 dB add 9.0, which makes +12.0.
  EXPECT_EQ(FObjects().Gain->Title(), "+12.0dB");
  // No channel: both labels empty.
  Update(400);
  EXPECT_EQ(FObjects().LabelInput->caption(), "");
  EXPECT_EQ(FObjects().LabelBoard->caption(), "");
  // The panel keeps the number it was given even when no such channel exists, so callers cannot
  // take Objects_Channel as proof of a valid input.
  EXPECT_EQ(Objects_Channel(), 400);
}

// Event 45 raises the gain and 44 lowers it, by 2 on an analog input and by 1 on a digital one.
// The analog range ends at 124, so 123 goes to 124 and not 125; the digital range ends at 127, and
// 0 is the lower end.
TEST_F(ObjectsTest, GainEventsStepAndClamp) {
  struct Case {
    int channel, start, event, v2, after;
  };
  const Case cases[] = {
      {2, 40, 45, 255, 42}, {9, 40, 45, 255, 41}, {2, 40, 44, 255, 38}, {9, 40, 44, 255, 39},
      {2, 123, 45, 255, 124}, {9, 127, 45, 255, 127}, {2, 0, 44, 255, 0}, {2, 40, 208, 2, 42},
  };
  for (const Case& c : cases) {
    Gain(c.channel, c.start);
    Update(c.channel, c.event, c.v2);
    EXPECT_EQ(GainOf(c.channel), c.after) << c.channel << " " << c.start << " " << c.event;
  }
  // A press on the knob: left steps down, right up.
  Gain(2, 40);
  // The press handler is given no channel, so this update is what makes channel 2 the one it
  // changes.
  Update(2);
  FObjects().GainMouseDown(plat::ui::Button::Left);
  EXPECT_EQ(GainOf(2), 38);
  FObjects().GainMouseDown(plat::ui::Button::Right);
  EXPECT_EQ(GainOf(2), 40);
}

// A crossfade sets the local inputs' gains on every pass: the knob refuses a turn there and
// says why, and turns it again once the fade is over. A remote input's gain the fade leaves
// alone.
TEST_F(ObjectsTest, TheGainKnobRefusesAGainTheFadeMixes) {
  // The page count is raised so that kPage + 1 exists as the page to fade to.
  State_Set(StateKey::PageCount, kPage + 2);
  Gain(2, 40);
  Update(2);
  Xfade_Start(kPage + 1);
  ASSERT_EQ(Xfade_IsRunning(), 1);
  Update(2);
  // Earlier recorded calls are dropped, so the list below holds only the message caused by this
  // press.
  msgbox_seam::Reset();
  FObjects().GainMouseDown(plat::ui::Button::Left);
  EXPECT_EQ(GainOf(2), 40);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Flash"),
            std::vector<std::string>{"MsgBox_Flash NO GAIN CHANGE DURING A CROSSFADE 255 43"});
  // Channel 144 is a remote input, whose gain the fade does not mix.
  EXPECT_FALSE(Xfade_MixesInputGain(144));
  // Cancelling ends the fade at once, and the same press that was refused now takes the gain from
  // 40 to 38.
  Xfade_Cancel();
  FObjects().GainMouseDown(plat::ui::Button::Left);
  EXPECT_EQ(GainOf(2), 38) << "after the fade";
}

// Two buttons with different conditions: 48 V depends on the board type and on who controls the
// engine, ADJ on whether a processing object takes the input.
TEST_F(ObjectsTest, PhantomAndAdjustFollowTheirRules) {
  Update(2);
  EXPECT_TRUE(FObjects().Button48V->Enabled()) << "an analog input";
  Update(9);
  EXPECT_FALSE(FObjects().Button48V->Enabled()) << "a digital input";
  Update(2, 46);
  EXPECT_EQ(Page_Get(kPage, S::IoChannels, 2, F::Phantom), 1) << "event 46 toggles 48 V";
  Update(2);
  EXPECT_TRUE(FObjects().Button48V->On());
  // A distant input of a slave console: neither 48 V nor the gain is ours.
  recording_kavi::status = kKaviSlave;
  Update(18);
  EXPECT_FALSE(FObjects().Button48V->Enabled());
  EXPECT_FALSE(FObjects().Gain->Enabled());
  recording_kavi::status = kKaviLocal;
  Update(18);
  EXPECT_TRUE(FObjects().Button48V->Enabled());

  // ADJ: a kavi input that feeds a processing object (object 7 takes input 10).
  Update(10);
  EXPECT_TRUE(FObjects().ButtonADJ->Enabled());
  Update(11);
  EXPECT_FALSE(FObjects().ButtonADJ->Enabled());
  // A core input through its link: core 56 channel 3 carries DIO input 5, object field 9
  // names 5 + 80.
  Patch_SetItem(56, 3, 6, 5, 0, 1);
  Topology_RebuildPatchMaps();
  // The channel number is asked for after the maps are rebuilt, since it comes from the topology
  // and not from the patch item itself.
  const int core_channel = Topology_ProcChannel(56, 3).channel;
  Update(core_channel);
  // The patch item alone does not enable ADJ; a processing object also has to name that input, as
  // object 20 does with 85.
  EXPECT_FALSE(FObjects().ButtonADJ->Enabled());
  Page_Set(kPage, S::ProcObjects, 20, F::Patch, 0, 0, 85);
  Update(core_channel);
  EXPECT_TRUE(FObjects().ButtonADJ->Enabled());
}

TEST_F(ObjectsTest, TheTalkbackBoxListsTheKaviInputsAndStoresTheChoice) {
  for (int i = 0; i < 64; ++i) PageObj_SetText(-2, 4, i, objfield::kShortName, "IN" + std::to_string(i));
  // The stored choice is set before the list is filled, because filling also selects the stored
  // entry.
  ShowCfg_Set(ShowCfgKey::NeutralSource, 5);
  plat::ui::Control* box = Objects_LendTalkbackBox(&FPopupDraw(), 30, 30);
  ASSERT_EQ(box, FObjects().TBInput.get());
  EXPECT_EQ(box->parent(), &FPopupDraw());
  EXPECT_EQ(box->Left(), 30);
  Objects_FillTalkbackInputs();
  const auto& items = FObjects().TBInput->items;
  // The 64 kavi inputs come first and TalkBack follows as entry 64, so the item index can be
  // stored as the source number without conversion.
  ASSERT_EQ(items.size(), 65u);
  EXPECT_EQ(items[0], "IN0");
  EXPECT_EQ(items[63], "IN63");
  EXPECT_EQ(items[64], "TalkBack");
  EXPECT_EQ(FObjects().TBInput->item_index(), 5);
  FObjects().TBInput->SetItemIndex(64);
  // Setting the index in code does not count as a choice here, so the select handler is called by
  // hand to store it.
  FObjects().TBInputSelect();
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::NeutralSource), 64);
  // The box belongs to the objects form and is only lent out. It must be given back, or it stays a
  // child of the popup.
  Objects_ReturnTalkbackBox();
  EXPECT_EQ(box->parent(), &FObjects());
}

// Lending moves the panel to another parent at the given position with its size of 470 x 145
// unchanged. Giving it back restores the parent and hides the panel, and its child controls stay
// with it throughout.
TEST_F(ObjectsTest, ALentPanelKeepsItsChildrenAndBounds) {
  plat::ui::Panel& panel = *FObjects().PanelPCB;
  const std::size_t children = panel.controls().size();
  Objects_LendPcbPanel(MainWindow_Form(), 165, 100);
  EXPECT_EQ(panel.parent(), MainWindow_Form());
  EXPECT_EQ(panel.bounds(), (plat::ui::Rect{165, 100, 165 + 470, 100 + 145}));
  Objects_ReturnPcbPanel();
  EXPECT_EQ(panel.parent(), &FObjects());
  EXPECT_EQ(panel.controls().size(), children);
  EXPECT_EQ(panel.Width(), 470);
  EXPECT_FALSE(panel.visible());
}

TEST_F(ObjectsTest, TheBlinkPhaseInvertsEvery400Ms) {
  EXPECT_EQ(FObjects().Timer1.interval(), 400);
  const int before = Objects_GetBlink();
  // The timer's handler is called directly, so the test does not wait 400 ms. The phase is 0 or 1,
  // hence 1 - before.
  FObjects().Timer1Timer();
  EXPECT_EQ(Objects_GetBlink(), 1 - before);
}

// The code holds the source in its low seven bits and the word clock box as 128 on top. Word clock
// with the box on is 3 + 128 = 131.
TEST_F(ObjectsTest, ClockSourceCodesRoundTripThroughTheForm) {
  for (int wc = 0; wc < 2; ++wc)
    for (int source = 0; source < 5; ++source) {
      const int code = source + 128 * wc;
      Synchro_ShowClockSource(code);
      EXPECT_EQ(Synchro_ClockSourceChoice(-1), code);
      TSynchro& f = *Synchro_Form();
      const plat::ui::RadioButton* radios[5] = {f.Radio_Auto.get(), f.Radio_Local.get(), f.Radio_Aes.get(),
                                                f.Radio_Wc.get(), f.Radio_Dio.get()};
      for (int k = 0; k < 5; ++k) EXPECT_EQ(radios[k]->checked(), k == source) << code;
      // The box keeps its mark for every source, although it can only be changed while the source
      // is 3.
      EXPECT_EQ(f.WCFromDIO->checked(), wc == 1);
      EXPECT_EQ(f.WCFromDIO->enabled(), source == 3) << "the box only with word clock";
    }
  // A click on a radio button is what the status sends next.
  Synchro_Form()->Radio_Aes->Click();
  // The last turn of the loop showed code 132, so the box may still add 128; the mask leaves the
  // source alone, which is 2 for AES.
  EXPECT_EQ(Synchro_ClockSourceChoice(-1) & 0x7F, 2);
}

TEST_F(ObjectsTest, ThePatchSelectionAndTheClockSourceTravelWithTheShow) {
  State_SetName(StateKey::ShowName, 0, "PATCHKEYS");
  const int keys[6] = {6, 60, 2, 63, 5, 1};
  // The six selection values lie under the consecutive keys 39 to 44.
  for (int k = 0; k < 6; ++k) ShowCfg_Set(static_cast<ShowCfgKey>(39 + k), keys[k]);
  Synchro_ShowClockSource(3 + 128);
  Show_SaveState(2);
  // Everything saved is overwritten with other values before loading, so the checks below can only
  // pass on what came from the file.
  for (int k = 0; k < 6; ++k) ShowCfg_Set(static_cast<ShowCfgKey>(39 + k), 0);
  Synchro_ShowClockSource(1);
  State_SetName(StateKey::ShowName, 0, "PATCHKEYS");
  ASSERT_EQ(Show_LoadState(2), 1);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(ShowCfg_Get(static_cast<ShowCfgKey>(39 + k)), keys[k]) << 39 + k;
  // 131 is source 3 plus 128, and the form must show both halves: the word clock button and the
  // box.
  EXPECT_EQ(State_Get(StateKey::ClockSource), 131);
  EXPECT_TRUE(Synchro_Form()->Radio_Wc->checked());
  EXPECT_TRUE(Synchro_Form()->WCFromDIO->checked());
}

// The captions follow the status on each ShowStatus call, grey as slave and black again as local,
// so the change back is checked as well as the change.
TEST_F(ObjectsTest, TheSlaveConsolesCaptionsReadGrey) {
  Synchro_ShowForm();
  recording_kavi::status = kKaviSlave;
  Synchro_ShowStatus();
  EXPECT_EQ(Synchro_Form()->Radio_Dio->text_color, (plat::gfx::Rgb{160, 160, 164}));
  EXPECT_TRUE(Synchro_Form()->Error->visible()) << "no frequency read";
  recording_kavi::status = kKaviLocal;
  Synchro_ShowStatus();
  EXPECT_EQ(Synchro_Form()->Radio_Dio->text_color, (plat::gfx::Rgb{0, 0, 0}));
  Synchro_Form()->BtnOKClick();
  EXPECT_FALSE(Synchro_Form()->visible());
}

// A board has four pairs, so button 1 of board 2 is pair 2 * 4 + 1 = 9. The state before the click
// is read and not assumed, since only the inversion matters.
TEST_F(ObjectsTest, StereoButtonsInvertTheirPairAndAskForTheReload) {
  Stereo_ShowBoard(2);
  EXPECT_EQ(Stereo_GetBoard(), 2);
  TStereo& f = Stereo();
  const bool before = FxPair_IsStereo(2 * 4 + 1);
  // The reload request is cleared first, so a 1 afterwards can only come from the click.
  HwSync_ClearEffectsResync();
  plat::ui::InjectClick(f.buttons[1]->ClientToScreenPoint(plat::ui::Point{5, 5}));
  plat::ui::ProcessMessages();
  EXPECT_EQ(FxPair_IsStereo(9), !before);
  EXPECT_EQ(HwSync_GetEffectsResync(), 1);
  // Two quick clicks: two toggles, the reload still asked for.
  HwSync_ClearEffectsResync();
  const plat::ui::Point at = f.buttons[1]->ClientToScreenPoint(plat::ui::Point{5, 5});
  // Both clicks are queued before any message is handled, so the second arrives right behind the
  // first. Each has to count: two inversions leave the pair where it was.
  plat::ui::InjectClick(at);
  plat::ui::InjectClick(at);
  plat::ui::ProcessMessages();
  EXPECT_EQ(FxPair_IsStereo(9), !before);
  EXPECT_EQ(HwSync_GetEffectsResync(), 1);
  Stereo_ShowPair(1, true);
  EXPECT_TRUE(f.buttons[1]->On());
  EXPECT_TRUE(f.links[1]->visible());
  f.BtnCancelClick();
  EXPECT_FALSE(f.visible());
  // A board picture of the patch window opens the dialog for its board.
  FWindowPATCH().Image6Click(5);
  EXPECT_EQ(Stereo_GetBoard(), 5);
  EXPECT_TRUE(f.visible());
}

// Choosing any frequency must end in exactly one error box; the list of shown boxes is checked for
// its length before its text is read.
TEST_F(ObjectsTest, DisplayFrequencyIsRefused) {
  TForm2& f = Form2();
  EXPECT_EQ(f.buttons[4]->caption(), "80");
  EXPECT_FALSE(f.visible()) << "nothing opens it";
  f.RadioButton1Click(80);
  const auto shown = plat::ui::TakeShownMessageBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Display frequency error");
}

// The input's name and its board's name, drawn on the panel, cover nothing else drawn
// there: not the frame's caption, not the knob's caption, not the frame's edges.
TEST_F(ObjectsTest, TheInputPanelsNamesCoverNothingElse) {
  PageObj_SetText(-2, 4, 2, objfield::kShortName, "WMWM");
  Enter(kIn);
  MoveTo(5, 2);
  Update(2);
  TFObjects& f = FObjects();
  ASSERT_EQ(f.LabelInput->caption(), "WMWM");
  ASSERT_EQ(f.LabelBoard->caption(), "Analog input");
  const plat::ui::WindowId panel = f.TInput->Handle();
  // Hiding a control only shows after a repaint, so the panel is invalidated and the messages
  // processed before its part of the screen is cut out.
  const auto drawn = [&] {
    plat::ui::Invalidate(panel, nullptr, true);
    plat::ui::ProcessMessages();
    return plat::ui::ComposeScreen().Crop(plat::ui::GetWindowRect(panel));
  };
  // What each of the two labels adds to the panel drawn without it, and what the rest
  // (frame, buttons, knob, scale) adds to the bare picture.
  const auto ink = [](const plat::gfx::Image& a, const plat::gfx::Image& b) {
    std::vector<plat::ui::Point> points;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (a.At(x, y) != b.At(x, y)) points.push_back({x, y});
    return points;
  };
  const plat::gfx::Image whole = drawn();
  f.LabelInput->SetVisible(false);
  f.LabelBoard->SetVisible(false);
  const plat::gfx::Image without = drawn();
  // Only controls that are visible now are collected, so showing them again later does not bring
  // up any that were hidden before.
  std::vector<plat::ui::Control*> rest;
  for (plat::ui::Control* c : f.TInput->controls())
    if (c != f.Image1.get() && c != f.LabelInput.get() && c != f.LabelBoard.get() && c->visible()) rest.push_back(c);
  for (plat::ui::Control* c : rest) c->SetVisible(false);
  const plat::gfx::Image bare = drawn();
  for (plat::ui::Control* c : rest) c->SetVisible(true);
  f.LabelInput->SetVisible(true);
  f.LabelBoard->SetVisible(true);
  const std::vector<plat::ui::Point> others = ink(without, bare);
  ASSERT_FALSE(others.empty());
  // The name opens the frame's top edge behind it: there it may cover the edge only.
  const plat::ui::Rect name{f.LabelInput->Left(), f.LabelInput->Top(), f.LabelInput->Left() + f.LabelInput->Width(),
                           f.LabelInput->Top() + f.LabelInput->Height()};
  // A negative font height is a character height in pixels, so dividing by -2 gives half the text
  // height: -12 would put the frame's edge 6 pixels below the top of the box.
  const int edge_y = f.GroupBox11->Top() + f.GroupBox11->font().height / -2;
  int covered = 0;
  for (const plat::ui::Point& p : ink(whole, without)) {
    const bool on_other = std::find(others.begin(), others.end(), p) != others.end();
    const bool edge_behind_name = name.Contains(p) && std::abs(p.y - edge_y) <= 3;
    // Label pixels on the frame's edge are let through only inside the name's rectangle and within
    // 3 pixels of the edge; the board label gets no such exception beyond that rectangle.
    if (on_other && !edge_behind_name) ++covered;
  }
  EXPECT_EQ(covered, 0);
  Patch_Leave();
}

TEST_F(ObjectsTest, Pictures) {
  SysCfg_Set(32, 1);
  SysCfg_Set(33, 14);
  PageObj_SetText(-2, 4, 2, objfield::kShortName, "VOX");
  Gain(2, 40);
  Gain(9, 77);
  const auto panel = [](int channel, const std::string& name) {
    Enter(kIn);
    // Channels from 64 up have no row of their own among the 64 input rows, so the pointer goes to
    // row 0 for them.
    MoveTo(5, channel < 64 ? channel : 0);
    Update(channel);
    // A fixed meter value keeps the picture the same on every run.
    FObjects().Vumeter1->SetVal(180);
    MsgBox_List({}, 0);
    plat::ui::ProcessMessages();
    Kept(name);
    Patch_Leave();
  };
  panel(2, "input_panel_analog");
  panel(9, "input_panel_digital");
  panel(64, "input_panel_gainless");
  Stereo_ShowBoard(0);
  Stereo_ShowPair(0, true);
  plat::ui::ProcessMessages();
  Kept("stereo");
  Stereo().Close();
  recording_kavi::status = kKaviLocal;
  // The internal clock, whatever an earlier test chose on the form (it outlives a test).
  Synchro_ShowClockSource(1);
  Synchro_ShowForm();
  Synchro_ShowStatus();
  plat::ui::ProcessMessages();
  Kept("synchro");
  // The form is still open from the picture before, so only the status is refreshed, which brings
  // in the grey captions and the error.
  recording_kavi::status = kKaviSlave;
  Synchro_ShowStatus();
  plat::ui::ProcessMessages();
  Kept("synchro_slave_error");
  Synchro_Form()->Close();
  Form2().Show();
  plat::ui::ProcessMessages();
  Kept("display_frequency");
  Form2().Close();
}

}  // namespace
