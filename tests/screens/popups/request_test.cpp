// The request page on the 84-strip console: the strip keys toggle the chosen parameter and
// the fader LEDs and labels show it on every strip.

#include "deskora/screens/mix_screen.h"
#include "deskora/model/proclib.h"
#include "deskora/model/selection.h"
#include "platform/gfx/image_file.h"
#include "tests/screens/popups/console_screens_fixture.h"

namespace {

// Drives the request page straight through its own run routine, without the popup stack or the
// scripted steps. A test puts in one input event, runs the page once, then reads the desk's output
// state or the page data. The chosen parameter stays in force between events, so a parameter key
// has to come before the strip keys meant for it. One test sends the same key codes from a
// simulated surface and reads the lamps back from it.
class RequestTest : public ConsoleScreensTest {
 protected:
  void SetUp() override {
    // The base set-up creates the popup form, whose canvas is handed to the drawing code below, so
    // it runs first.
    ConsoleScreensTest::SetUp();
    // Inputs 0..9 process on their own objects.
    for (int b = 0; b < 10; ++b) Page_Set(kPage, PageSection::Buses, b, PageField::Patch, 0, 0, b);
    Draw_SetPopupImage(&FPopupDraw().canvas());
    Draw_SelectTarget(1);
    RequestPopup_Open();
  }
  void TearDown() override {
    // The target goes back to 0 before the base class takes the windows down.
    Draw_SelectTarget(0);
    ConsoleScreensTest::TearDown();
  }
  // One event gets one run, and clearing it afterwards keeps the next run from seeing the same key
  // twice. Code 0 is a run without a key: tests use it to bring the LEDs up to date after changing
  // data or the panel mode behind the page's back.
  static void Event(int code, int value1 = 255) {
    InputEvent_Set(code, value1);
    RequestPopup_Run();
    InputEvent_Clear();
  }
  // Fader numbers come out in ascending order, so expected lists must be sorted. Strips 80 to 83
  // have no LED here.
  static std::vector<int> Lit() {
    std::vector<int> lit;
    for (int f = 0; f < 80; ++f)
      if (Desk_OutputState().custom_leds[static_cast<std::size_t>(f)] != 0) lit.push_back(f);
    return lit;
  }
  static std::string Label(int f) { return Desk_OutputState().custom_labels[static_cast<std::size_t>(f)].data(); }
  static void Shot(const std::string& name) {
    std::filesystem::create_directories("/tmp/shell3");
    // The PNG is taken from Image1, not from the canvas, so the canvas has to be shown first.
    FPopupDraw().ShowCanvas();
    ASSERT_TRUE(plat::gfx::SavePng("/tmp/shell3/" + name, FPopupDraw().Image1->picture()).ok());
  }
};

TEST_F(RequestTest, OpeningSwitchesTheSurfaceToCustomLedsAndClosingBack) {
  EXPECT_EQ(Desk_OutputState().custom_leds_on, 1);
  EXPECT_EQ(Desk_OutputState().leds[12], 1);
  Event(0);
  EXPECT_EQ(Desk_OutputState().leds[25], 1) << "PHANTOM's lamp";
  RequestPopup_Close();
  EXPECT_EQ(Desk_OutputState().custom_leds_on, 0);
  EXPECT_EQ(Desk_OutputState().custom_labels_on, 0);
  EXPECT_EQ(Desk_OutputState().leds[12], 0);
  EXPECT_EQ(Desk_OutputState().leds[25], 0);
}

TEST_F(RequestTest, PhaseOnAnAuxStripInvertsItsMixTarget) {
  // The mix screen edits the first mix processing set: mix 0's target is its record 0.
  MixScreen_SetPanelMode(1);
  PageObj_Init(PageBuf_Live(), 23, 0, 37, 0);  // held show-wide, by the live page
  PageObj_Init(kPage, 23, 0, 36, 1);
  // The MixProcA reads below depend on this target, hence the assertion before any key is sent.
  ASSERT_EQ(RequestPopup_MixTarget(0).section, 8);
  Event(171);  // PHASE
  EXPECT_EQ(Desk_OutputState().leds[18], 1);
  EXPECT_EQ(Desk_OutputState().leds[25], 0) << "the old parameter's lamp goes off";
  // AUX strips count from 64, so strip 64 is mix 0 and its phase lands in record 0.
  Event(192, 64);  // the strip key of AUX 64
  EXPECT_EQ(Page_Get(kPage, PageSection::MixProcA, 0, PageField::Phase, 0, 9), 1);
  EXPECT_EQ(Lit(), std::vector<int>{64});
  Event(192, 83);  // the master: an owner past the 80 faders
  // The second press takes the phase from 1 back to 0, showing that the master's key left this mix
  // alone.
  Event(192, 64);
  EXPECT_EQ(Page_Get(kPage, PageSection::MixProcA, 0, PageField::Phase, 0, 9), 0);
  EXPECT_TRUE(Lit().empty());
  MixScreen_SetPanelMode(0);
  EXPECT_EQ(RequestPopup_MixTarget(0).section, 4);
  EXPECT_EQ(RequestPopup_MixTarget(0).index, 5) << "mode 0: the mix's processing channel";
  MixScreen_SetPanelMode(2);
  // Only object 23 was set up here, so mode 2 has no target. With object 24 set up as well, the
  // gate test below gets strip 65 lit in that mode.
  EXPECT_EQ(RequestPopup_MixTarget(0).section, 255) << "the second set is not in use";
  MixScreen_SetPanelMode(0);
}

TEST_F(RequestTest, LedsOfInputsAndLinkGroups) {
  struct Case {
    const char* name;
    std::vector<int> events;
    std::vector<int> strip_keys;
    std::vector<int> lit;
  };
  Page_Set(kPage, PageSection::Buses, 2, PageField::LinkGroup, 0, 0, 3);
  Page_Set(kPage, PageSection::Buses, 7, PageField::LinkGroup, 0, 0, 3);
  RequestPopup_State().link_group = 3;
  // The cases share one page and run in order: strip 5's gate, switched on by the first, is
  // switched off by the second, which leaves only 6 lit. The link case needs no strip key, as
  // inputs 2 and 7 already belong to group 3.
  const Case cases[] = {
      {"GATE", {168}, {5}, {5}},
      {"GATE again", {168}, {5, 6}, {6}},
      {"COMPRESSOR", {169}, {1}, {1}},
      {"LINK LEVEL group 3", {163}, {}, {2, 7}},
  };
  for (const Case& c : cases) {
    for (int e : c.events) Event(e);
    for (int s : c.strip_keys) Event(192, s);
    Event(0);
    EXPECT_EQ(Lit(), c.lit) << c.name;
  }
  Shot("request_link_level.png");
}

TEST_F(RequestTest, LabelsShowLinkGroupsAndLowCutFrequencies) {
  Page_Set(kPage, PageSection::Buses, 2, PageField::LinkGroup, 0, 0, 3);
  Event(163);
  // A second press of the same key moves on from LINK LEVEL to LINK ALL, where the labels carry
  // group numbers.
  Event(163);  // LINK ALL
  EXPECT_EQ(Desk_OutputState().custom_labels_on, 1);
  EXPECT_EQ(Label(2), "  3");
  Shot("request_link_all.png");

  // Only object 4 gets a step of its own. Strip 2 keeps step 0, so the two labels show that each
  // strip's own value is converted to hertz.
  Page_Set(kPage, PageSection::ProcObjects, 4, PageField::LowCutFreq, 0, 0, 20);
  Event(172);
  Event(172);  // LOWCUT FREQUENCY
  EXPECT_EQ(Label(4), RequestPopup_FormatNumber(LowCut_FrequencyHz(20)));
  EXPECT_EQ(Label(2), RequestPopup_FormatNumber(LowCut_FrequencyHz(0)));
  Event(192, 4);
  EXPECT_EQ(State_Get(StateKey::CurrentStrip), 4) << "a strip key selects the strip in this mode";
  Shot("request_lowcut_frequency.png");
  Event(172);  // LOWCUT: the labels go
  EXPECT_EQ(Desk_OutputState().custom_labels_on, 0);
}

TEST_F(RequestTest, NumbersAndLinkGroupSteps) {
  // Padding is not to one fixed width: 5 becomes three characters, 571 four with its leading
  // space, and 12000 gets none.
  EXPECT_EQ(RequestPopup_FormatNumber(5), "  5");
  EXPECT_EQ(RequestPopup_FormatNumber(571), " 571");
  EXPECT_EQ(RequestPopup_FormatNumber(12000), "12000");
  Event(163);  // LINK LEVEL
  // Press events carry no position, so the cursor is stored beforehand.
  Mouse_StoreCursorPos(100, 65);  // inside the step box
  RequestPopup_State().link_group = 1;
  // The group stops at 0: 1 goes to 0, and the other two presses change nothing.
  for (int i = 0; i < 3; ++i) Event(146);  // left press: down
  EXPECT_EQ(RequestPopup_State().link_group, 0);
  RequestPopup_State().link_group = 75;
  // The upper end is 77: 75, 76, 77, then two presses without effect.
  for (int i = 0; i < 4; ++i) Event(147);  // right press: up
  EXPECT_EQ(RequestPopup_State().link_group, 77);
}
}  // namespace

namespace {
TEST_F(RequestTest, GateLedsFollowThePanelModesTarget) {
  PageObj_Init(PageBuf_Live(), 23, 0, 37, 0);  // held show-wide, by the live page
  PageObj_Init(kPage, 23, 0, 36, 1);
  PageObj_Init(PageBuf_Live(), 24, 1, 37, 0);  // held show-wide, by the live page
  PageObj_Init(kPage, 24, 1, 36, 1);
  Page_Set(kPage, PageSection::MixProcA, 0, PageField::Gate, 0, 9, 1);  // mix 0: AUX 64
  Page_Set(kPage, PageSection::MixProcB, 1, PageField::Gate, 0, 9, 1);  // mix 1: AUX 65
  Page_Set(kPage, PageSection::ProcObjects, 3, PageField::Gate, 0, 9, 1);  // input 3
  struct Case {
    int mode;
    std::vector<int> lit;
  };
  const Case cases[] = {{0, {3}}, {1, {3, 64}}, {2, {3, 65}}};
  // GATE is chosen once and stays chosen while the mode changes. Input 3 is lit in every case
  // because the panel mode only decides which set the mixes are read from.
  Event(168);
  for (const Case& c : cases) {
    MixScreen_SetPanelMode(c.mode);
    Event(0);
    EXPECT_EQ(Lit(), c.lit) << "mode " << c.mode;
  }
  MixScreen_SetPanelMode(0);
}
}  // namespace

#include "platform/sys/clock.h"
#include "tests/engine/desk/surface_rig.h"

namespace {
TEST_F(RequestTest, ThePhaseKeyThenAStripKeyOnTheSimulatedSurface) {
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time{clock};
  MixScreen_SetPanelMode(1);
  PageObj_Init(PageBuf_Live(), 23, 0, 37, 0);  // held show-wide, by the live page
  PageObj_Init(kPage, 23, 0, 36, 1);
  desk_test::SurfaceRig rig;
  ASSERT_TRUE(rig.Connect());
  RequestPopup_Open();  // the rig's start cleared the surface's state
  // One pass moves the clock on 200 ms, lets the surface run, and hands a single event to the
  // page. Key releases get a pass of their own, so they are used up before the next press.
  const auto pass = [&] {
    clock.Advance(std::chrono::milliseconds(200));
    rig.surface().Pump();
    const InputEvent e = rig.Events();
    InputEvent_Set(e.code, e.value1, e.value2);
    RequestPopup_Run();
    InputEvent_Clear();
    return e.code;
  };
  rig.surface().FunctionKey(8, true);  // PHASE
  EXPECT_EQ(pass(), 171);
  rig.surface().FunctionKey(8, false);
  pass();
  rig.surface().Key(64, true);  // the strip key of AUX 64
  EXPECT_EQ(pass(), 192);
  rig.surface().Key(64, false);
  pass();
  EXPECT_EQ(Page_Get(kPage, PageSection::MixProcA, 0, PageField::Phase, 0, 9), 1);
  // The LEDs below are read from the surface, not from the output state, so the state has to be
  // sent across first.
  Desk_Refresh();
  rig.HostBytes();
  EXPECT_EQ(rig.surface().Fader(64).leds[0], 1) << "the strip's LED";
  EXPECT_EQ(rig.surface().Fader(65).leds[0], 0);
  EXPECT_EQ(rig.surface().Leds()[18], 1) << "PHASE's lamp";
  MixScreen_SetPanelMode(0);
}
}  // namespace

namespace {
TEST_F(RequestTest, PhantomReachesTheInputPatchedToTheStripIncludingRemotePreamps) {
  State_SetAt(StateKey::BoardTable, 0, 0, 0, 1);  // inputs 0..7 on an analog input board
  Page_Set(kPage, PageSection::ProcObjects, 3, PageField::Patch, 0, 0, 90);  // a remote preamp input
  PatchIo(90, 4, 2);  // patched from its own channel: group 4 index 2, input 2
  Page_Set(kPage, PageSection::ProcObjects, 5, PageField::Patch, 0, 0, 5);
  // Channel 2 must start without phantom, so that strip 3's LED can only come from the value set
  // next.
  ASSERT_EQ(Page_Get(kPage, PageSection::IoChannels, 2, PageField::Phantom), 0);
  Page_Set(kPage, PageSection::IoChannels, 2, PageField::Phantom, 0, 9, 1);
  Event(176);  // PHANTOM
  EXPECT_EQ(Lit(), std::vector<int>{3});
  Event(192, 5);
  EXPECT_EQ(Page_Get(kPage, PageSection::IoChannels, 5, PageField::Phantom), 1);
  EXPECT_EQ(Lit(), (std::vector<int>{3, 5}));
  // Strip 3 leads to input 90 and from there through the patch to channel 2, so its key clears the
  // value set above, while strip 5 stays lit.
  Event(192, 3);
  EXPECT_EQ(Page_Get(kPage, PageSection::IoChannels, 2, PageField::Phantom), 0) << "through the mapping";
  EXPECT_EQ(Lit(), std::vector<int>{5});
}
}  // namespace
