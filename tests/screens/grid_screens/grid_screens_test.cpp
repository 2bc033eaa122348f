// The link, MIDI mute, relax and fader start grids: columns, fills, clicks and leaving.

#include "deskora/model/crossfade.h"
#include "deskora/model/topology.h"
#include "tests/screens/grid_screens/grid_screens_fixture.h"

namespace {

// Checks each grid from two sides: the model key or page field a press writes, and the cell code
// the grid then holds for it. A test enters a screen, points at a cell through the fixture,
// presses, and often runs one more pass so the cells reflect the model. All grids share one
// Grid_State, so entering another screen replaces the columns and cells that were there. Columns
// are looked up by strip through the numbers below, because a strip's column differs from screen
// to screen; 255 means the strip has none.
constexpr int kLink = 0, kMute = 1, kRelax = 2, kStart = 3;

class GridScreenTest : public GridScreensTest {};

TEST_F(GridScreenTest, FortyStripsGiveFortyColumnsAndTheFaderStartItsSoloColumn) {
  // Kind 255 takes strips 40 to 83 out of the grid, leaving columns 0 to 39 for strips 0 to 39.
  for (int s = 40; s < 84; ++s) SetKind(s, 255);
  MuteMidiScreen_Enter();
  EXPECT_EQ(Grid_State().columns, 40);
  EXPECT_EQ(Column(kMute, 39), 39);
  EXPECT_EQ(Column(kMute, 64), 255);
  FaderStartScreen_Enter();
  EXPECT_EQ(Grid_State().columns, 41);
  EXPECT_STREQ(Grid_State().column_labels[40], "SOLO");
  // Entries not in use are dimmed and a click on them still toggles the model.
  Pass(FaderStartScreen_Run);
  EXPECT_EQ(CellAt(40, 2), FaderStart_IsValid(2) ? 22 : 254);
  Act(FaderStartScreen_Run, 40, 2);
  // The solo column sits at 40 on screen but is stored under index 49, so a column number can't be
  // used directly as a matrix index.
  EXPECT_EQ(State_GetAt(StateKey::FaderStartMatrix, 2, 2, 49), 1);
  Act(FaderStartScreen_Run, 40, 2);
  EXPECT_EQ(State_GetAt(StateKey::FaderStartMatrix, 2, 2, 49), 0);
}

TEST_F(GridScreenTest, MuteClickOnAFollowerTogglesItsBusShownInTheOwnersColumn) {
  MuteMidiScreen_Enter();
  // Strip 71 follows bus 64 of input 0; strip 5 stands for itself.
  Act(MuteMidiScreen_Run, Column(kMute, 71), 4);
  // The middle index separates the two cases: 1 with bus 64 for the follower, and 0 with the
  // strip's own number for strip 5 below.
  EXPECT_EQ(State_GetAt(StateKey::MidiMuteMatrix, 4, 1, 64), 1);
  Pass(MuteMidiScreen_Run);
  // One stored entry shows in two columns: 60 in that of the owning input, 31 in that of the
  // follower itself. An untouched cell such as strip 6's reads 22.
  EXPECT_EQ(CellAt(Column(kMute, 0), 4), 60);
  EXPECT_EQ(CellAt(Column(kMute, 71), 4), 31);
  Act(MuteMidiScreen_Run, Column(kMute, 5), 4);
  EXPECT_EQ(State_GetAt(StateKey::MidiMuteMatrix, 4, 0, 5), 1);
  Pass(MuteMidiScreen_Run);
  EXPECT_EQ(CellAt(Column(kMute, 5), 4), 31);
  EXPECT_EQ(CellAt(Column(kMute, 6), 4), 22);
  // The cursor row is kept for the next visit.
  MuteMidiScreen_Enter();
  EXPECT_EQ(Grid_State().cursor_row, 4);
}

TEST_F(GridScreenTest, MuteTrafficControlsStepAndToggleTheirKeys) {
  State_Set(StateKey::MidiMuteChannel, 16);
  MuteMidiScreen_Enter();
  Mouse_StoreCursorPos(255, 58);
  Pass(MuteMidiScreen_Run, 146);
  EXPECT_EQ(State_Get(StateKey::MidiMuteChannel), 15);
  State_Set(StateKey::MidiMuteChannel, 1);
  // Event 146 steps down and 147 steps up. At channel 1 the step down must stop instead of
  // reaching 0.
  Pass(MuteMidiScreen_Run, 146);
  EXPECT_EQ(State_Get(StateKey::MidiMuteChannel), 1);
  Pass(MuteMidiScreen_Run, 147);
  EXPECT_EQ(State_Get(StateKey::MidiMuteChannel), 2);
}

TEST_F(GridScreenTest, LinkPressOnTheOwnGroupLeavesItAndParameterCellsToggleKey20) {
  SelectStrip(3);
  LinkScreen_Enter();
  // Strip columns start at 7 here. The columns before them include parameter cells, such as column
  // 4 pressed below, which write link options instead of a group.
  EXPECT_EQ(Column(kLink, 0), 7);
  const int c = Column(kLink, 3);
  Act(LinkScreen_Run, c, 5);
  EXPECT_EQ(Field(PageSection::Strips, 3, PageField::LinkGroup), 5);
  Pass(LinkScreen_Run);
  EXPECT_EQ(CellAt(c, 5), 31);
  // A second press on the group the strip already has writes 255, no group, rather than 5 again.
  Act(LinkScreen_Run, c, 5);
  EXPECT_EQ(Field(PageSection::Strips, 3, PageField::LinkGroup), 255);
  Act(LinkScreen_Run, 4, 9);
  EXPECT_EQ(State_GetAt(StateKey::StripLinkOptions, 4, 20, 9), 1);
  EXPECT_EQ(CellAt(4, 9), 31);
  Act(LinkScreen_Run, 4, 9);
  EXPECT_EQ(State_GetAt(StateKey::StripLinkOptions, 4, 20, 9), 0);
  // SPEED refuses, and its cells are unavailable.
  msgbox_seam::Reset();
  Act(LinkScreen_Run, Column(kLink, 78), 2);
  EXPECT_EQ(CellAt(Column(kLink, 78), 2), 255);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"), std::vector<std::string>{"MsgBox_Ok NO LINK POSSIBLE HERE"});
  EXPECT_EQ(LinkScreen_Leave(), 1);
  EXPECT_EQ(FWindowPATCH().Panel3->parent(), &FWindowPATCH());
}

TEST_F(GridScreenTest, LinkHintFollowsTheCurrentStripsSide) {
  SelectStrip(64);
  LinkScreen_Enter();
  const plat::ui::Panel& hint = *FWindowPATCH().Panel3;
  EXPECT_EQ(hint.parent(), MainWindow_Form());
  // The rectangle holds edges, not sizes: 310 wide and 40 high puts the right edge at 780 and the
  // bottom at 130.
  EXPECT_EQ(hint.bounds(), (plat::ui::Rect{470, 90, 470 + 310, 90 + 40}));
  EXPECT_EQ(FWindowPATCH().Label2->caption(), "Go to linkio grid to link output processing");
  EXPECT_TRUE(hint.visible());
  // An AUX strip: the input columns are unavailable, its own mixes' groups show.
  Page_Set(kPage, PageSection::Mixes, 0, PageField::LinkGroup, 0, 0, 3);
  Pass(LinkScreen_Run);
  EXPECT_EQ(CellAt(Column(kLink, 0), 3), 255);
  EXPECT_EQ(CellAt(Column(kLink, 64), 3), 60);
  // Selecting an input strip does not hide the hint by itself; the check comes after the next
  // pass, which compares the strip's side again.
  SelectStrip(2);
  Pass(LinkScreen_Run);
  EXPECT_FALSE(hint.visible());
  LinkScreen_Leave();
  EXPECT_EQ(hint.parent(), &FWindowPATCH());
  EXPECT_FALSE(hint.visible());
}

TEST_F(GridScreenTest, RelaxShowsTheMaskOfABusOnItsOwnerAndItsSide) {
  // The selected input strip owns bus 40 on the side of another strip of the grid.
  const int input = Sel_GetInputStrip();
  int side = -1;
  // Takes the first strip other than the input that has a relax column, so the test doesn't depend
  // on a fixed layout.
  for (int s = 0; s < 80 && side < 0; ++s)
    if (s != input && Column(kRelax, s) != 255) side = s;
  ASSERT_GE(side, 0);
  Page_Set(kPage, PageSection::Buses, 40, PageField::Owner, 0, 0, input);
  Page_Set(kPage, PageSection::Buses, 40, PageField::SubIndex, 0, 0, side);
  // Confirms that the two page writes really make bus 40 the one found for this input and side;
  // the cell checks below rest on it.
  ASSERT_EQ(Topology_FindObject(kPage, input, side), 40);
  RelaxScreen_Enter();  // the screen edits a copy of the masks
  State_SetAt(StateKey::RelaxBusesWork, 40, 11, 0, 1);
  State_SetAt(StateKey::RelaxBusesWork, 40, 1, 0, 1);  // item 1 reads as clear
  Pass(RelaxScreen_Run);
  EXPECT_EQ(CellAt(Column(kRelax, input), 11), 60) << "through the owner";
  EXPECT_EQ(CellAt(Column(kRelax, side), 11), 31) << "on the side of the selected input";
  EXPECT_EQ(CellAt(Column(kRelax, input), 1), 22);
  EXPECT_EQ(CellAt(Column(kRelax, input), 12), 22);
}

TEST_F(GridScreenTest, RelaxAllClearsEveryItemAndLeavingAsksBeforeApplying) {
  for (int i = 0; i < 17; ++i) State_SetAt(StateKey::RelaxStripsWork, 5, i, 0, 1);
  for (int i = 0; i < 17; ++i) State_SetAt(static_cast<StateKey>(16), 5, i, 0, 1);
  RelaxScreen_Enter();
  const int c = Column(kRelax, 5);
  Pass(RelaxScreen_Run);
  EXPECT_EQ(CellAt(c, 11), 31);
  // Row 0 acts on all items at once: one press clears the whole column of strip 5 in the working
  // masks.
  Act(RelaxScreen_Run, c, 0);
  // Item 1 is no relax item of its own.
  for (int i = 0; i < 17; ++i)
    if (i != 1) { EXPECT_EQ(State_GetAt(StateKey::RelaxStripsWork, 5, i, 0), 0) << i; }
  // Cancel: the live masks stay.
  msgbox_seam::QueueAnswers({0});
  EXPECT_EQ(RelaxScreen_Leave(), 1);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"Modify relax configuration"});
  // Key 16 holds the live masks. The press cleared only the working copy, so after a cancel item
  // 11 is still 1 here.
  EXPECT_EQ(State_GetAt(static_cast<StateKey>(16), 5, 11, 0), 1);
  // OK: they are applied.
  RelaxScreen_Enter();
  // Entering again copied the live masks, so item 11 is back at 1 and this press toggles it to 0,
  // which the OK then carries into key 16.
  Act(RelaxScreen_Run, c, 11);
  msgbox_seam::QueueAnswers({1});
  RelaxScreen_Leave();
  EXPECT_EQ(State_GetAt(static_cast<StateKey>(16), 5, 11, 0), 0);
}

TEST_F(GridScreenTest, RelaxRefusesMonitorAndFreeFaderStrips) {
  State_SetAt(StateKey::FaderFree, 6, 0, 0, 1);
  RelaxScreen_Enter();
  msgbox_seam::Reset();
  Act(RelaxScreen_Run, Column(kRelax, 6), 11);
  EXPECT_EQ(State_GetAt(StateKey::RelaxStripsWork, 6, 11, 0), 0);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"),
            std::vector<std::string>{"MsgBox_Ok Selected Channel is a Fader FREE, no relax is possible on fader FREE"});
  EXPECT_EQ(Grid_State().column_sub_kinds[Column(kRelax, 6)], 1);
  // Nothing changed: leaving asks nothing.
  msgbox_seam::TakeAskedTexts();
  RelaxScreen_Leave();
  EXPECT_TRUE(msgbox_seam::TakeAskedTexts().empty());
}

TEST_F(GridScreenTest, RelaxLeavingRecallsThePageCurrentAtTheAnswerNotTheCrossfadeBuffer) {
  Page_Set(kPage, PageSection::Strips, 5, PageField::Level, 0, 0, 40);
  RelaxScreen_Enter();
  // A crossfade started meanwhile fills the shared buffer; a recall brings the page another
  // level while the grid stands.
  Page_Set(PageBuf_XfadeSource(), PageSection::Strips, 5, PageField::Level, 0, 0, 7);
  Page_Set(kPage, PageSection::Strips, 5, PageField::Level, 0, 0, 55);
  // The press makes a change, without which leaving would neither ask nor apply anything.
  Act(RelaxScreen_Run, Column(kRelax, 5), 12);
  msgbox_seam::QueueAnswers({1});
  RelaxScreen_Leave();
  EXPECT_EQ(Page_Get(PageBuf_XfadeSource(), PageSection::Strips, 5, PageField::Level), 7);
  // The level went from 40 at entry to 55 while the grid stood. Finding 55 in the live buffer
  // shows the page is read when the answer comes, and the 7 in the crossfade buffer shows that
  // buffer is not used as scratch space.
  EXPECT_EQ(Page_Get(PageBuf_Live(), PageSection::Strips, 5, PageField::Level), 55);
  EXPECT_EQ(Page_Get(kPage, PageSection::Strips, 5, PageField::Level), 55);
}

TEST_F(GridScreenTest, MovingTheCursorSelectsTheColumnsStrip) {
  SelectStrip(2);
  MuteMidiScreen_Enter();
  // Event 122 moves the cursor one column on, and the strip selection follows it from 2 to 3.
  Pass(MuteMidiScreen_Run, 122);
  EXPECT_EQ(State_Get(StateKey::CurrentStrip), 3);
}

TEST_F(GridScreenTest, ScreensAreRegistered) {
  GridScreens_Register();
  EXPECT_EQ(Screen_Routines(kScreenLink).leave, &LinkScreen_Leave);
  EXPECT_EQ(Screen_Routines(kScreenRelax).run, &RelaxScreen_Run);
  // The MIDI mute screen registers no leave routine, so a caller must test the pointer before
  // using it.
  EXPECT_EQ(Screen_Routines(kScreenMuteMidi).leave, nullptr);
  EXPECT_EQ(Screen_Routines(kScreenFaderStart).enter, &FaderStartScreen_Enter);
}

}  // namespace

namespace {

TEST_F(GridScreensTest, SurfaceLampsFollowTheScreens) {
  struct Case {
    int lamp;
    void (*enter)();
    int (*leave)();
  };
  const Case cases[] = {{1, LinkScreen_Enter, LinkScreen_Leave},
                        {16, RelaxScreen_Enter, RelaxScreen_Leave},
                        {13, PanScreen_Enter, PanScreen_Leave}};
  // Each lamp must light on entry and go dark on leaving, before the next screen is entered.
  for (const auto& c : cases) {
    c.enter();
    EXPECT_EQ(Desk_OutputState().leds[c.lamp], 1) << c.lamp;
    c.leave();
    EXPECT_EQ(Desk_OutputState().leds[c.lamp], 0) << c.lamp;
  }
  PanScreen_Enter();
  EXPECT_EQ(Desk_OutputState().custom_leds_on, 1);
  PanScreen_Leave();
  EXPECT_EQ(Desk_OutputState().custom_leds_on, 0);
}

}  // namespace
