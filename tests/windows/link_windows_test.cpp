// The LINK IO and LINK SELECT ON MONITORING windows on the 84-strip console fixture, with
// the real model and grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/selection.h"
#include "deskora/model/topology.h"
#include "deskora/app/main_window.h"
#include "tests/support/scripted_operator.h"
#include "deskora/toolkit/draw.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/toolkit/palette.h"
#include "deskora/windows/link_io.h"
#include "deskora/windows/link_monitor.h"
#include "tests/windows/patch_window_fixture.h"

namespace {

// Index of a channel's link within its page object. The value is zero-based, and 255 means the
// channel has no link.
constexpr int kLinkField = 65;

// Drives both link windows through whole passes: a helper places the grid pointer, sets one input
// event, runs the window and clears the event. Results are read back from the page objects, the
// console state and the cell values, so a test sees what a click stored as well as what the grid
// shows for it.
class LinkWindowsTest : public PatchWindowTest {
 protected:
  // Starts each test without links: 255 goes into the link field of the channels on the six listed
  // devices, and into the sources of the 84 strips and 50 mixes. The windows are created first,
  // but neither is entered here; a test picks its device pair or device when it enters.
  void SetUp() override {
    PatchWindowTest::SetUp();
    msgbox_seam::Reset();
    LinkIO_Create();
    LinkMonitor_Create();
    for (int d : {0, 1, 2, 4, 5, 6})
      for (int c = 0; c < 64; ++c) PageObj_Set(kPage, d, c, kLinkField, 255);
    for (int i = 0; i < 84; ++i) State_SetAt(StateKey::ObjectSource, 0, 0, i, 255);
    for (int i = 0; i < 50; ++i) State_SetAt(StateKey::ObjectSource, 0, 2, i, 255);
  }
  // Leaves whichever link screen is still current before the windows are destroyed. After the
  // surface key test the current screen is kScreenNone, so neither Leave runs. The screen is then
  // put back to the mix screen for the next test.
  void TearDown() override {
    const int current = Screen_State().current;
    if (current == kScreenLinkIo) LinkIO_Leave();
    if (current == kScreenLinkMonitor) LinkMonitor_Leave();
    Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
    LinkIO_Destroy();
    LinkMonitor_Destroy();
    msgbox_seam::Reset();
    PatchWindowTest::TearDown();
  }

  // ---- LINK IO ----
  static void EnterLinkIo(int pair) {
    // The pair has to be in place before LinkIO_Enter, since tests read the input and output
    // device numbers straight after entering.
    LinkIO_S().pair = pair;
    Screen_SetStateForTests({kScreenLinkIo, 0, kScreenLinkIo});
    LinkIO_Enter();
  }
  // Runs one pass with one event. Clearing the event afterwards keeps it from being handled a
  // second time by the next pass, which matters for toggles.
  static void IoRun(int code = 0, int v1 = 255, int v2 = 255) {
    InputEvent_Set(code, v1, v2);
    LinkIO_Run();
    InputEvent_Clear();
  }
  // Clicks a cell: the pointer is moved first, two passes run without an event, and only the third
  // carries the grid action. The window therefore already knows the pointed cell when the action
  // arrives.
  static void IoAct(int column, int row) {
    Grid_SetPointedColumn(column);
    Grid_SetPointedRow(row);
    IoRun();
    IoRun();
    IoRun(kGridAct);
  }
  static int LinkOf(int device, int channel) { return PageObj_Get(kPage, device, channel, kLinkField); }

  // ---- Link monitor ----
  static void EnterMonitor(int device) {
    LinkMonitor_S().device = device;
    Screen_SetStateForTests({kScreenLinkMonitor, 0, kScreenLinkMonitor});
    LinkMonitor_Enter();
  }
  // The patch maps are rebuilt before each pass, so what a test has just written to the page or
  // the state is already in the maps when the window runs.
  static void MonRun(int code = 0) {
    Topology_RebuildPatchMaps();
    InputEvent_Set(code, 255, 255);
    LinkMonitor_Run();
    InputEvent_Clear();
  }
  static void MonAct(int column, int row) {
    Grid_SetPointedColumn(column);
    Grid_SetPointedRow(row);
    MonRun();
    MonRun();
    MonRun(kGridAct);
  }
  static int Query(int strip, int q) { return Topology_Query(Sel_GetPage(), strip, q); }
  static int StripLink(int strip) { return State_GetAt(StateKey::ObjectSource, 0, 0, strip); }
  static int MixLink(int mix) { return State_GetAt(StateKey::ObjectSource, 0, 2, mix); }
  // The console-wide channel number of a device's row. Strip and mix links hold this number and
  // not the row, so the monitor tests compare against it.
  static int Channel(int device, int row) { return Topology_ProcChannel(device, row).channel; }
  // The first strip below 80 that drives a mix through a level of `table` (0 strip, 2 mix).
  static int FindStrip(int table, int not_kind = -1) {
    for (int s = 0; s < 80; ++s) {
      const int kind = PageObj_Get(kPage, objgroup::kStrips, s, objfield::kStripKind);
      if (kind == 255 || kind == not_kind || kind == stripkind::kMonitor) continue;
      if (Query(s, stripq::kActsOnMix) == 0 || Query(s, stripq::kLevelElement) == 255) continue;
      if ((Query(s, stripq::kLevelSection) == 2) == (table == 2)) return s;
    }
    return -1;
  }
  // Gives 255 for a strip that has no column on the grid, so a test that cannot be sure of the
  // column compares with 255 before clicking.
  static int ColumnOf(int strip) { return LinkMonitor_S().column_of[static_cast<std::size_t>(strip)]; }
  // Pending paint messages are processed and the main window is blitted before the comparison, so
  // the kept picture is compared with a finished screen.
  static void Picture(const std::string& name) {
    for (int i = 0; i < 2; ++i) InputEvent_Clear();
    MsgBox_List({}, 0);
    plat::ui::ProcessMessages();
    MainWindow_Blit();
    windows_pictures::ExpectKept(name);
  }
};

// With pair 0 the left bank writes to device 4 and the right bank to device 0. A click stores the
// column as the link, a click on another column of the same row replaces it, and a click on the
// linked cell stores 255 again.
TEST_F(LinkWindowsTest, LinkIoClicksMoveAndClearAChannelsLink) {
  EnterLinkIo(0);
  IoAct(2, 5);
  EXPECT_EQ(LinkOf(4, 5), 2);
  // The cell value is read after one more pass, which shows the new link as 31.
  IoRun();
  EXPECT_EQ(CellAt(2, 5), 31);
  IoAct(4, 5);
  EXPECT_EQ(LinkOf(4, 5), 4) << "one link per channel";
  IoAct(4, 5);
  EXPECT_EQ(LinkOf(4, 5), 255);
  // The output bank: column 41 is link 1 of the output device.
  IoAct(43, 7);
  // The output bank's link is the column less 41, so column 43 stores 2. The input device's
  // channel 7 must stay unlinked, which shows that the two banks do not write into each other.
  EXPECT_EQ(LinkOf(0, 7), 2);
  EXPECT_EQ(LinkOf(4, 7), 255);
}

TEST_F(LinkWindowsTest, LinkIoParameterCellsToggleAndMuteIsReachable) {
  EnterLinkIo(0);
  // The 64 channel rows are followed by two other rows, so the first parameter, GAIN, stands on
  // row 66 and parameter p on row 66 + p.
  const int gain = 64 + 2;
  IoAct(3, gain);
  EXPECT_EQ(State_GetAt(StateKey::IoLinkOptions, 0, 21, 3), 1);
  IoRun();
  EXPECT_EQ(CellAt(3, gain), 31);
  IoAct(3, gain);
  EXPECT_EQ(State_GetAt(StateKey::IoLinkOptions, 0, 21, 3), 0);
  // Not available becomes 0.
  State_Block().bytes[cs::kIoLink + 40 * 1 + 6] = 255;
  IoRun();
  EXPECT_EQ(CellAt(6, gain + 1), 255);
  IoAct(6, gain + 1);
  EXPECT_EQ(State_GetAt(StateKey::IoLinkOptions, 1, 21, 6), 0);
  // MUTE, the last output parameter, lies inside the grid.
  ASSERT_EQ(Grid_State().rows, 64 + 8);
  IoAct(41 + 9, 64 + 7);
  EXPECT_EQ(Grid_GetCursorRow(), 64 + 7);
  // Row 71 less 66 is parameter 5, and column 50 less 41 is link 9.
  EXPECT_EQ(State_GetAt(StateKey::ProcLinkOptions, 5, 22, 9), 1);
  IoRun();
  EXPECT_EQ(CellAt(50, 64 + 7), 31);
}

// On these pairs the whole input side reads 255, checked at its first channel cell and at its last
// column on the GAIN row. On the output side only GAIN is available, and the five parameters below
// it read 255.
TEST_F(LinkWindowsTest, LinkIoLineAndDioShowTheInputsUnavailable) {
  for (int pair : {1, 2}) {
    SCOPED_TRACE(pair);
    EnterLinkIo(pair);
    IoRun();
    // The channel count differs from pair to pair, so the parameter rows are counted from it: GAIN
    // is on row ch + 2.
    const int ch = LinkIO_S().channels;
    EXPECT_EQ(CellAt(0, 0), 255);
    EXPECT_EQ(CellAt(39, ch + 2), 255);
    EXPECT_EQ(CellAt(41, ch + 2), 22) << "GAIN stays available";
    for (int p = 1; p < 6; ++p) EXPECT_EQ(CellAt(41, ch + 2 + p), 255);
    // A click on such a cell still sets the channel's link.
    IoAct(1, 0);
    EXPECT_EQ(LinkOf(LinkIO_S().in_device, 0), 1);
    // The screen is left before the next pair is entered, so each turn of the loop starts with a
    // fresh Enter.
    LinkIO_Leave();
  }
  EXPECT_EQ(LinkIO_S().top, 45 + FWINDOWLinkIO().Onglet1->Height() + 4) << "DIO1 on top";
}

TEST_F(LinkWindowsTest, LinkIoSurfaceKeyWrapsAfterTheLastCore) {
  EnterLinkIo(6);
  EXPECT_EQ(LinkIO_S().in_device, 61);
  // Event 165 steps to the next pair; from pair 6 it wraps to 0. The window does not stay current
  // but sets the screen to none, so it has to be entered again before further passes.
  IoRun(165);
  EXPECT_EQ(LinkIO_S().pair, 0);
  EXPECT_EQ(Screen_State().current, kScreenNone) << "re-entered";
  FWINDOWLinkIO().Onglet1OngletClick(3);
  EXPECT_EQ(LinkIO_S().in_device, 56);
  EXPECT_EQ(LinkIO_S().out_device, 58);
}

TEST_F(LinkWindowsTest, LinkIoFollowsTheFaderSelectedOnTheSurface) {
  EnterLinkIo(0);
  // The pointer starts in the output bank and, below, on a row other than the expected one. Column
  // 0 and the input's row can then only come from event 192, not from where the pointer already
  // stood.
  Grid_SetPointedColumn(45);
  IoRun();
  for (int strip = 0; strip < 84; ++strip) {
    Strip_SelectChannel(strip, 0);
    // Only a strip whose target is 5 and whose output number lies in 0..63 can be found on this
    // grid. The first such strip is tested and the loop ends there.
    if (Sel_GetTarget(0) != 5) continue;
    const int input = Sel_GetOutput();
    if (input < 0 || input >= 64) continue;
    Grid_SetPointedRow(input == 0 ? 1 : 0);
    IoRun();
    IoRun(192, strip);
    EXPECT_EQ(Grid_GetPointedRow(), input);
    EXPECT_EQ(Grid_GetPointedColumn(), 0);
    return;
  }
  GTEST_SKIP() << "no input strip with a patched input on the fixture";
}

// The strip's source holds the channel number of device 4, row 3. A second click on the same cell
// puts back 255 without asking anything.
TEST_F(LinkWindowsTest, MonitorStripLinkIsStoredAndRemovedBySecondClick) {
  EnterMonitor(4);
  const int strip = FindStrip(0);
  ASSERT_GE(strip, 0);
  MonAct(ColumnOf(strip), 3);
  EXPECT_EQ(StripLink(strip), Channel(4, 3));
  MonRun();
  EXPECT_EQ(CellAt(ColumnOf(strip), 3), 31);
  MonAct(ColumnOf(strip), 3);
  EXPECT_EQ(StripLink(strip), 255);
}

// The kind labels over the columns, 7 pixels apart, stand apart: one over each run of columns
// of one kind, none running into the next (drawn over every column they read "INNNN...OUT").
TEST_F(LinkWindowsTest, MonitorKindLabelsStandApart) {
  EnterMonitor(4);
  const LinkMonitorState& s = LinkMonitor_S();
  int widest = 0;
  for (int c = 0; c < s.columns; ++c)
    widest = std::max(widest, Draw_TextWidth(0, Page_GetText(Sel_GetPage(), PageSection::Strips,
                                                             s.strip_of[static_cast<std::size_t>(c)],
                                                             PageField::KindText)));
  // With a width of zero the limit below would mean nothing, so the test stops here if no strip
  // gives a kind text.
  ASSERT_GT(widest, 0);
  // The label colour's runs across the band the labels stand in, a gap of 3 pixels ending a run.
  const plat::gfx::Image& back = Draw_Image(kImageBackBuffer);
  const plat::gfx::Rgb label = *Palette_Colour(226);
  std::vector<std::pair<int, int>> runs;
  // Starting at 3 makes the first lit column open a run, so runs.back() is never reached on an
  // empty list. Up to two dark columns stay inside a label: lit at 210 and 213 is one run, lit at
  // 210 and 214 is two.
  int gap = 3;
  for (int x = 200; x < 800; ++x) {
    bool lit = false;
    for (int y = s.top - 12; y < s.top - 1; ++y) lit |= plat::gfx::Rgb::FromPixel(back.At(x, y)) == label;
    if (lit && gap >= 3) runs.emplace_back(x, x);
    if (lit) runs.back().second = x;
    gap = lit ? 0 : gap + 1;
  }
  ASSERT_FALSE(runs.empty()) << "no label drawn";
  for (const auto& [from, to] : runs) EXPECT_LE(to - from + 1, widest) << "a label at x " << from << " runs into another";
}

// Each kind label stands over its own run of columns: a column without a text of its own
// (an output strip, member code 4 or more) ends the run before it, while a stereo pair's
// second column (an input follower) stays in its input's run.
TEST_F(LinkWindowsTest, MonitorKindLabelsStandOverTheirColumns) {
  // All 84 strips are emptied first, so only the 20 laid out below get a column, and strip number
  // and column number are the same.
  for (int strip = 0; strip < 84; ++strip) SetKind(strip, 255);
  const struct {
    int kind, member;
  } layout[] = {
      {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 255},  // columns 0..6: INPUT, and a pair's second
      {3, 255}, {3, 255}, {4, 255}, {4, 255},                      // 7..10: AUX and GROUP, no text
      {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},              // 11..16: INPUT
      {6, 0}, {5, 255}, {6, 1},                                    // 17 "L", 18 MATRIX, 19 "R"
  };
  for (int strip = 0; strip < static_cast<int>(std::size(layout)); ++strip) {
    SetKind(strip, layout[strip].kind);
    SetMember(strip, layout[strip].member);
  }
  EnterMonitor(4);
  const LinkMonitorState& s = LinkMonitor_S();
  ASSERT_EQ(s.columns, static_cast<int>(std::size(layout)));
  // The centre of a run of columns [first, end): the grid starts at x 200, a column is 7 wide.
  const auto centre = [](int first, int end) { return 200 + (first + end) * 7 / 2; };
  const struct {
    const char* text;
    int centre;
  } expected[] = {{"INPUT", centre(0, 7)}, {"INPUT", centre(11, 17)}, {"L", centre(17, 18)}, {"R", centre(19, 20)}};
  // The label colour's runs across the band the labels stand in, a gap of 3 pixels ending one.
  const plat::gfx::Image& back = Draw_Image(kImageBackBuffer);
  const plat::gfx::Rgb label = *Palette_Colour(226);
  std::vector<std::pair<int, int>> drawn;
  int gap = 3;
  // The scan starts 10 pixels left of the grid, so a label that hangs over the first column is
  // measured in full.
  for (int x = 190; x < 800; ++x) {
    bool lit = false;
    for (int y = s.top - 12; y < s.top - 1; ++y) lit |= plat::gfx::Rgb::FromPixel(back.At(x, y)) == label;
    if (lit && gap >= 3) drawn.emplace_back(x, x);
    if (lit) drawn.back().second = x;
    gap = lit ? 0 : gap + 1;
  }
  std::string seen;
  for (const auto& [from, to] : drawn) seen += " " + std::to_string(from) + ".." + std::to_string(to);
  // The count is asserted before the loop, because drawn and expected are walked with one index.
  ASSERT_EQ(drawn.size(), std::size(expected)) << "labels drawn at x" << seen;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const auto [from, to] = drawn[i];
    SCOPED_TRACE(std::string(expected[i].text) + " drawn at x " + std::to_string(from) + ".." + std::to_string(to));
    EXPECT_NEAR((from + to) / 2.0, expected[i].centre, 1.0);
    EXPECT_NEAR(to - from + 1, Draw_TextWidth(0, expected[i].text), 2);
  }
}

// A mix and the strip that owns it may not both hold a link. The owner is linked first, then the
// mix is clicked: answer 0 must leave both as they were, and answer 1 moves the link to the mix
// and clears the owner.
TEST_F(LinkWindowsTest, MonitorExclusiveLinksAsk) {
  EnterMonitor(4);
  const int mixer = FindStrip(2);
  if (mixer < 0) GTEST_SKIP() << "no strip with a mix level on the fixture";
  const int mix = Query(mixer, stripq::kLevelElement);
  const int owner = Page_Get(Sel_GetPage(), PageSection::Mixes, mix, PageField::Owner);
  ASSERT_TRUE(owner >= 0 && owner < 84);
  State_SetAt(StateKey::ObjectSource, 0, 0, owner, Channel(4, 1));
  // The answer is queued before the click because the question comes up inside the pass that
  // handles it.
  msgbox_seam::QueueAnswers({0});
  MonAct(ColumnOf(mixer), 2);
  EXPECT_EQ(Asked(), std::vector<std::string>{"REMOVE LINK ON CHANNEL"});
  EXPECT_EQ(MixLink(mix), 255);
  EXPECT_EQ(StripLink(owner), Channel(4, 1));
  msgbox_seam::QueueAnswers({1});
  MonAct(ColumnOf(mixer), 2);
  EXPECT_EQ(Asked(), std::vector<std::string>{"REMOVE LINK ON CHANNEL"});
  EXPECT_EQ(MixLink(mix), Channel(4, 2));
  EXPECT_EQ(StripLink(owner), 255);
  MonRun();
  EXPECT_EQ(CellAt(ColumnOf(owner), 2), 60);
  // The reverse: linking the owner clears every mix it owns.
  if (ColumnOf(owner) != 255 && Query(owner, stripq::kLevelSection) == 0 && Query(owner, stripq::kLevelElement) != 255) {
    msgbox_seam::QueueAnswers({1});
    MonAct(ColumnOf(owner), 4);
    EXPECT_EQ(Asked(), std::vector<std::string>{"REMOVE LINK ON DEPLOYMENT"});
    EXPECT_EQ(StripLink(owner), Channel(4, 4));
    EXPECT_EQ(MixLink(mix), 255);
  }
}

TEST_F(LinkWindowsTest, MonitorStripColumnDoesNotReact) {
  // Turns the first unused strip into a MONITOR strip, so that there is one to click. The maps are
  // rebuilt before entering, so that it can be given a column.
  for (int s = 0; s < 80; ++s)
    if (PageObj_Get(kPage, objgroup::kStrips, s, objfield::kStripKind) == stripkind::kNone) {
      PageObj_Set(kPage, objgroup::kStrips, s, objfield::kStripKind, stripkind::kMonitor);
      break;
    }
  Topology_RebuildPatchMaps();
  EnterMonitor(4);
  for (int s = 0; s < 80; ++s) {
    if (PageObj_Get(kPage, objgroup::kStrips, s, objfield::kStripKind) != stripkind::kMonitor) continue;
    if (ColumnOf(s) == 255) continue;
    MonAct(ColumnOf(s), 0);
    EXPECT_EQ(StripLink(s), 255);
    EXPECT_TRUE(Asked().empty());
    return;
  }
  GTEST_SKIP() << "no MONITOR strip on the fixture";
}

TEST_F(LinkWindowsTest, RandomEventsOnBothScreens) {
  // The fixed seed gives the same events on every run, so a failure can be repeated.
  std::mt19937 rng(11);
  EnterLinkIo(0);
  for (int i = 0; i < 3000; ++i) {
    // One answer is queued for every pass, since any random click may raise a question.
    msgbox_seam::QueueAnswers({static_cast<int>(rng() % 2)});
    Grid_SetPointedColumn(static_cast<int>(rng() % 90));
    Grid_SetPointedRow(static_cast<int>(rng() % 80));
    const int codes[] = {0, 154, 155, 165, 192, 105, 109, 121, 122, 127};
    const int code = codes[rng() % 10];
    // Event 165 leaves the screen at none after changing the pair, so the window is entered again
    // before the next event. Pointed rows up to 79 also go past the 72 rows of the first pair.
    if (Screen_State().current == kScreenNone) {
      Screen_SetStateForTests({kScreenLinkIo, 0, kScreenLinkIo});
      LinkIO_Enter();
    }
    IoRun(code, static_cast<int>(rng() % 90));
  }
  LinkIO_Leave();
  EnterMonitor(4);
  for (int i = 0; i < 3000; ++i) {
    msgbox_seam::QueueAnswers({static_cast<int>(rng() % 2)});
    Grid_SetPointedColumn(static_cast<int>(rng() % 90));
    Grid_SetPointedRow(static_cast<int>(rng() % 70));
    // The list for the monitor lacks 165 and 192, the two events tried only on the LINK IO screen,
    // so no re-entry is needed in this loop.
    const int codes[] = {0, 154, 155, 105, 109, 121, 122, 127};
    MonRun(codes[rng() % 8]);
  }
  msgbox_seam::Reset();
  for (int i = 0; i < 84; ++i) {
    const int v = StripLink(i);
    EXPECT_TRUE(v == 255 || v < 400);
  }
}

TEST_F(LinkWindowsTest, Pictures) {
  // The links set for one picture stay for the next: the second LINK IO picture still has the
  // input links of the first. Changing a click here changes each later picture on which it shows.
  EnterLinkIo(0);
  IoAct(2, 5);
  IoAct(2, 6);
  IoAct(0, 66);
  IoRun();
  Picture("linkio_kavi");
  IoAct(45, 3);
  IoAct(45, 64 + 7);
  IoRun();
  Picture("linkio_outputs");
  LinkIO_Leave();
  EnterLinkIo(1);
  IoRun();
  Picture("linkio_dspline");
  LinkIO_Leave();
  EnterMonitor(4);
  const int strip = FindStrip(0);
  if (strip >= 0) MonAct(ColumnOf(strip), 3);
  const int mixer = FindStrip(2);
  if (mixer >= 0) MonAct(ColumnOf(mixer), 6);
  MonRun();
  Picture("link_monitor");
}

}  // namespace
