// The play list on three pages of the console: its rows and the write-back, the cell parsers,
// the layout in the show configuration, the following and auto-hide on the virtual clock, an
// operator's editing session, row moves and the menu, and the settings dialog and hot keys.

#include "deskora/windows/playlist.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "deskora/model/files.h"
#include "deskora/model/page_defaults.h"
#include "deskora/model/page_files.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/show_file.h"
#include "deskora/model/timecode.h"
#include "deskora/shell/screens.h"
#include "deskora/windows/hotkeys.h"
#include "deskora/windows/playlist_settings.h"
#include "platform/ui/application.h"
#include "tests/model/console_fixture.h"
#include "tests/windows/windows_fixture.h"

namespace {

using plat::ui::ModalContext;
using plat::ui::Point;

constexpr PackedTimecode Tc(int h, int m, int s, int f) {
  return static_cast<PackedTimecode>((h << 24) | (m << 16) | (s << 8) | f);
}

// Pages "ONE", "TWO", "THREE": titles, cues 00.00.10.00 and 00.00.30.00 on pages 0 and 2
// (page 1 has none), page 0 on channel 3 program 7 with MIDI OUT 01 = 5, fade 125 on page 1,
// page 2 ending its chain. None modified; page 1 current; the mix screen.
class PlaylistTest : public ConsoleTest, protected WindowsHarness {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    State_SetName(StateKey::ShowName, 0, "SHOW1");
    std::filesystem::create_directories(Files_ShowFolderPath(2, "SHOW1"));
    const char* names[] = {"ONE", "TWO", "THREE"};
    for (int p = 0; p < 3; ++p) {
      PageInit_ResetPage(p, names[p]);
      Page_SetText(p, PageSection::Header, 0, PageField::Note, 0, 0, std::string("Title ") + names[p]);
      Page_SetHeaderLong(p, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, Timecode_None());
      for (PageField f : {PageField::MidiBank, PageField::MidiProgram}) Page_Set(p, PageSection::Header, 0, f, 0, 0, 255);
      for (int k = 0; k < 16; ++k) Page_Set(p, PageSection::Header, 0, PageField::MidiOutByte, k, 0, 255);
      Page_Set(p, PageSection::Header, 0, PageField::ChainOff, 0, 0, p == 2 ? 1 : 0);
    }
    Page_SetHeaderLong(0, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, Tc(0, 0, 10, 0));
    Page_SetHeaderLong(2, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, Tc(0, 0, 30, 0));
    Page_Set(0, PageSection::Header, 0, PageField::MidiProgram, 0, 0, 3);
    Page_Set(0, PageSection::Header, 0, PageField::MidiBank, 0, 0, 7);
    Page_Set(0, PageSection::Header, 0, PageField::MidiOutByte, 0, 0, 5);
    Page_SetHeaderLong(1, PageSection::Header, 0, PageField::FadeTime, 0, 0, 125);
    State_Set(StateKey::PageCount, 3);
    State_Set(StateKey::CurrentPage, 1);
    Playlist_ResetLayout();
    for (int p = 0; p < 3; ++p) Rec(p).bytes[page::kHdrModified] = 0;
    Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
    StartWindows();
    Playlist_CreateForm();
    PlaylistSettings_CreateForm();
  }
  void TearDown() override {
    StopWindows();
    PageFile_SetFreeMegabytesForTests(std::nullopt);
    ConsoleTest::TearDown();
  }

  static TFFormPlaylist& F() { return FFormPlaylist(); }
  static plat::ui::StringGrid& Grid() { return *F().StringGrid1; }
  static std::string Cell(int page, int id) { return Grid().Cell(Playlist_ColumnPosition(id), page + 2); }
  static void SetCell(int page, int id, std::string text) {
    Grid().SetCellText(Playlist_ColumnPosition(id), page + 2, std::move(text));
  }
  static bool Modified(int page) { return Page_Get(page, PageSection::Header, 0, PageField::Modified) != 0; }
  static void ClearModified() {
    for (int p = 0; p < State_Get(StateKey::PageCount); ++p) Rec(p).bytes[page::kHdrModified] = 0;
  }
  // Shows the play list at a known place and runs one pass.
  static void Open() {
    ShowCfg_Set(ShowCfgKey::PlaylistBounds, 0, 300);
    ShowCfg_Set(ShowCfgKey::PlaylistBounds, 1, 200);
    ShowCfg_Set(ShowCfgKey::PlaylistShow, 1);
    Playlist_Tick();
    plat::ui::ProcessMessages();
  }
  // A screen point inside a cell (grid position, row).
  static Point CellPoint(int position, int row, int dy = 5) {
    const plat::ui::Rect r = Grid().CellRect(position, row);
    return At(Grid(), Point{r.left + 3, r.top + dy});
  }
  static void DoubleClick(Point p) {
    plat::ui::InjectClick(p);
    plat::ui::InjectClick(p);
    plat::ui::ProcessMessages();
  }
  // Opens the editor of a column on a page's row with a double click.
  static void Edit(int page, int id) {
    plat::ui::AdvanceTime(1000);
    DoubleClick(CellPoint(Playlist_ColumnPosition(id), page + 2));
  }
  static void Key(int k) {
    plat::ui::InjectKey(k);
    plat::ui::ProcessMessages();
  }
  static void Type(std::string_view text) {
    plat::ui::InjectText(text);
    plat::ui::ProcessMessages();
  }
  static void ClearEditor() {
    for (int i = 0; i < 12; ++i) Key(plat::ui::key::kBack);
    for (int i = 0; i < 12; ++i) Key(plat::ui::key::kDelete);
  }
  static std::string PagePath(const std::string& name) {
    return Files_ShowFolderPath(2, "SHOW1") + "/" + name + ".PGE";
  }
  static std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static std::string Name(int page) { return Page_GetText(page, PageSection::Header, 0, PageField::PageName); }
  static std::int32_t Cue(int page) {
    return Page_GetHeaderLong(page, PageSection::Header, 0, PageField::TimecodeTrigger);
  }
};

// ---- Rows and the write-back ----

TEST_F(PlaylistTest, RowsShowThePagesAndStoreBackOnlyWhatChanged) {
  Playlist_Refresh();
  ASSERT_EQ(Grid().row_count(), 6);
  EXPECT_EQ(Cell(0, plcol::kPlus), "+");
  EXPECT_EQ(Cell(2, plcol::kNumber), "3");
  EXPECT_EQ(Cell(0, plcol::kName), "ONE");
  EXPECT_EQ(Cell(1, plcol::kTitle), "Title TWO");
  EXPECT_EQ(Cell(0, plcol::kMtc), "00.00.10.00");
  EXPECT_EQ(Cell(1, plcol::kMtc), "");
  EXPECT_EQ(Cell(0, plcol::kChannel), "3");
  EXPECT_EQ(Cell(1, plcol::kChannel), "  ");
  EXPECT_EQ(Cell(0, plcol::kProgram), "7");
  EXPECT_EQ(Cell(1, plcol::kProgram), "   ");
  EXPECT_EQ(Cell(0, plcol::kMidiOut), "5");
  EXPECT_EQ(Cell(0, plcol::kMidiOut + 1), "   ");
  EXPECT_EQ(Cell(1, plcol::kFade), "012.5");
  EXPECT_EQ(Cell(0, plcol::kFade), "");
  EXPECT_EQ(Cell(0, plcol::kChain), "CHAIN");
  EXPECT_EQ(Cell(2, plcol::kChain), "");

  std::vector<std::vector<std::string>> before;
  for (int r = 0; r < 6; ++r) {
    before.emplace_back();
    for (int c = 0; c < kPlaylistColumns; ++c) before.back().push_back(Grid().Cell(c, r));
  }
  Playlist_StoreRows();
  for (int p = 0; p < 3; ++p) EXPECT_FALSE(Modified(p)) << "nothing changed on page " << p;
  Playlist_Refresh();
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < kPlaylistColumns; ++c) EXPECT_EQ(Grid().Cell(c, r), before[r][c]) << c << "," << r;

  SetCell(2, plcol::kProgram, "12 ");
  Playlist_StoreRows();
  EXPECT_EQ(Page_Get(2, PageSection::Header, 0, PageField::MidiBank), 12);
  EXPECT_FALSE(Modified(0));
  EXPECT_FALSE(Modified(1));
  EXPECT_TRUE(Modified(2)) << "only the page edited";
}

TEST_F(PlaylistTest, OnePageShowHasFourRowsAndNoRemove) {
  State_Set(StateKey::PageCount, 1);
  State_Set(StateKey::CurrentPage, 0);
  Playlist_Tick();
  EXPECT_EQ(Grid().row_count(), 4);
  EXPECT_FALSE(Playlist_IsPageRow(1));
  EXPECT_TRUE(Playlist_IsPageRow(2));
  EXPECT_FALSE(Playlist_IsPageRow(3));
  F().selected_row = 2;
  F().PopupMenu1Popup();
  for (const auto& item : F().PopupMenu1.items.items())
    if (item.command == plmenu::kRemove) EXPECT_FALSE(item.enabled);
}

// ---- Parsers ----

TEST_F(PlaylistTest, ParsersTakeWhatTheMasksGive) {
  struct {
    const char* text;
    int max, min;
    const char* blank;
    int value;
    bool accepted;
  } bytes[] = {
      {"  ", 16, 1, "  ", 255, true},   {"0 ", 16, 1, "  ", 0, false},   {"17", 16, 1, "  ", 17, false},
      {"16", 16, 1, "  ", 16, true},    {"127", 127, 0, "   ", 127, true}, {"128", 127, 0, "   ", 128, false},
      {"x", 127, 0, "   ", 0, false},   {" 5 ", 127, 0, "   ", 5, true},   {"99999999", 127, 0, "   ", 0, false},
  };
  for (const auto& c : bytes) {
    bool accepted = false;
    const int v = Playlist_ParseByte(c.text, c.max, c.min, c.blank, accepted);
    EXPECT_EQ(accepted, c.accepted) << c.text;
    if (c.accepted) EXPECT_EQ(v, c.value) << c.text;
  }
  const struct {
    const char* text;
    int tenths;
  } fades[] = {{"012.5", 125}, {"001.1", 11}, {"   . ", 0}, {"999.9", 9999}, {"12 .5", 125}, {"", 0}, {"1.25", 13}};
  for (const auto& c : fades) EXPECT_EQ(Playlist_ParseFade(c.text), c.tenths) << c.text;
  EXPECT_EQ(Playlist_FormatFade(0), "");
  EXPECT_EQ(Playlist_FormatFade(125), "012.5");
  EXPECT_EQ(Playlist_FormatFade(9999), "999.9");
}

TEST_F(PlaylistTest, CuesKeepRisingWithThePages) {
  const std::int32_t none = Timecode_None();
  EXPECT_TRUE(Playlist_CueInOrder(none, 1));
  EXPECT_FALSE(Playlist_CueInOrder(Tc(0, 0, 10, 0), 1)) << "equal to the previous";
  EXPECT_TRUE(Playlist_CueInOrder(Tc(0, 0, 10, 1), 1));
  EXPECT_FALSE(Playlist_CueInOrder(Tc(0, 0, 30, 0), 1)) << "at the next";
  // Page 1 without a cue is skipped: page 2 looks back to page 0.
  EXPECT_TRUE(Playlist_CueInOrder(Tc(0, 0, 20, 0), 2));
  EXPECT_FALSE(Playlist_CueInOrder(Tc(0, 0, 5, 0), 2));
}

TEST_F(PlaylistTest, PageNamesFollowTheFileRules) {
  F().selected_row = 3;  // page 1, "TWO"
  EXPECT_EQ(Playlist_CheckPageName(""), 0);
  EXPECT_EQ(Playlist_CheckPageName("NINECHARS"), 0);
  EXPECT_EQ(Playlist_CheckPageName("two"), 0) << "its own name in other case";
  EXPECT_EQ(Playlist_CheckPageName("NEW"), 1);
  msgbox_seam::Reset();
  EXPECT_EQ(Playlist_CheckPageName("A/B"), 0);
  EXPECT_EQ(Playlist_CheckPageName("CON"), 0);
  EXPECT_EQ(Playlist_CheckPageName("one"), 0) << "another page's name";
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok").back(), "MsgBox_Ok Page one already exists");
  // A file of no page: the overwrite question decides.
  std::ofstream(PagePath("OLD")) << "x";
  msgbox_seam::QueueAnswers({0});
  EXPECT_EQ(Playlist_CheckPageName("OLD"), 0);
  msgbox_seam::QueueAnswers({1});
  EXPECT_EQ(Playlist_CheckPageName("OLD"), 1);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_OkCancel").back(), "MsgBox_OkCancel Overwrite OLD");
}

// ---- Layout ----

TEST_F(PlaylistTest, LayoutResetsAppliesAndRefusesSharedPositions) {
  for (int c = 0; c < kPlaylistColumns; ++c) {
    EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistColumnShown, c), 1);
    // The key holds up to 255: TITLE's 432 is kept as 255.
    EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistColumnWidth, c), std::min(Playlist_Column_Table[c].default_width, 255));
    EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistColumnPosition, c), c);
  }
  const int bounds[] = {108, 45, 584, 289};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistBounds, i), bounds[i]);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistAutoHide), 1);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistAutoHide2), 1);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistState), 0);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistShow), 0);

  // TITLE hidden, NAME 99 wide, NAME and MTC swapped.
  ShowCfg_Set(ShowCfgKey::PlaylistColumnShown, plcol::kTitle, 0);
  ShowCfg_Set(ShowCfgKey::PlaylistColumnWidth, plcol::kName, 99);
  ShowCfg_Set(ShowCfgKey::PlaylistColumnPosition, plcol::kName, 4);
  ShowCfg_Set(ShowCfgKey::PlaylistColumnPosition, plcol::kMtc, 2);
  Playlist_ApplyLayout();
  EXPECT_EQ(Grid().ColWidth(3), 0);
  EXPECT_EQ(Grid().ColWidth(4), 99);
  EXPECT_EQ(Grid().Cell(4, 0), "NAME");
  EXPECT_EQ(Grid().Cell(2, 0), "MTC");
  EXPECT_EQ(F().bounds(), (plat::ui::Rect{108, 45, 108 + 584, 45 + 289}));
  Playlist_Refresh();
  EXPECT_EQ(Grid().Cell(4, 2), "ONE");
  EXPECT_EQ(Grid().Cell(2, 2), "00.00.10.00");

  // Two columns at one position: the reset order, so no cell lands in another's field.
  ShowCfg_Set(ShowCfgKey::PlaylistColumnPosition, plcol::kMtc, 4);
  Playlist_ApplyLayout();
  for (int c = 0; c < kPlaylistColumns; ++c) EXPECT_EQ(Grid().Cell(c, 0), Playlist_ColumnTitle(c));
  for (int c = 0; c < kPlaylistColumns; ++c) EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistColumnPosition, c), c);
  Playlist_Refresh();
  Playlist_StoreRows();
  EXPECT_EQ(Name(0), "ONE");
  EXPECT_FALSE(Modified(0));

  ShowCfg_Set(ShowCfgKey::PlaylistState, 2);
  Open();
  EXPECT_EQ(F().window_state, plat::ui::WindowState::Maximized);
  ShowCfg_Set(ShowCfgKey::PlaylistState, 0);
  Playlist_ApplyLayout();
  EXPECT_EQ(F().window_state, plat::ui::WindowState::Normal);
}

TEST_F(PlaylistTest, DragsAndSizesAreStored) {
  Open();
  // TITLE dragged by its title onto the position of CH.
  const Point from = CellPoint(3, 0);
  const Point to = CellPoint(5, 0);
  plat::ui::InjectMouseDown(from);
  plat::ui::InjectMouseMove(Point{from.x + 10, from.y});
  plat::ui::InjectMouseMove(to);
  plat::ui::InjectMouseUp(to);
  plat::ui::ProcessMessages();
  EXPECT_EQ(Grid().Cell(5, 0), "TITLE");
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistColumnPosition, plcol::kTitle), 5);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistColumnPosition, plcol::kMtc), 3);
  EXPECT_EQ(Cell(0, plcol::kMtc), "00.00.10.00") << "the cells moved with their titles";

  // A row made taller than 60 and a column resized, then the mouse released.
  Grid().SetRowHeight(3, 90);
  Grid().SetColWidth(Playlist_ColumnPosition(plcol::kName), 120);
  F().StringGrid1MouseUp(plat::ui::Button::Left, 0, Point{0, 0});
  EXPECT_EQ(Grid().RowHeight(3), kPlaylistTallRow);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistColumnWidth, plcol::kName), 120);

  // The operator's move is stored after the change.
  F().SetBounds(plat::ui::Rect{320, 210, 320 + 500, 210 + 280});
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistBounds, 0), 320);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistBounds, 1), 210);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistBounds, 2), 500);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistBounds, 3), 280);
}

TEST_F(PlaylistTest, LayoutKeysTravelWithTheShow) {
  ShowCfg_Set(ShowCfgKey::PlaylistColumnShown, 9, 0);
  ShowCfg_Set(ShowCfgKey::PlaylistColumnWidth, 3, 200);
  ShowCfg_Set(ShowCfgKey::PlaylistColumnPosition, 5, 6);
  ShowCfg_Set(ShowCfgKey::PlaylistColumnPosition, 6, 5);
  ShowCfg_Set(ShowCfgKey::PlaylistBounds, 2, 700);
  ShowCfg_Set(ShowCfgKey::PlaylistAutoHide, 7);
  ShowCfg_Set(ShowCfgKey::PlaylistShow, 1);
  ShowCfg_Set(ShowCfgKey::CrossfadeAll, 1);
  auto keys = [] {
    std::vector<int> v;
    for (int c = 0; c < kPlaylistColumns; ++c)
      for (ShowCfgKey k : {ShowCfgKey::PlaylistColumnShown, ShowCfgKey::PlaylistColumnWidth,
                           ShowCfgKey::PlaylistColumnPosition})
        v.push_back(ShowCfg_Get(k, c));
    for (int i = 0; i < 4; ++i) v.push_back(ShowCfg_Get(ShowCfgKey::PlaylistBounds, i));
    for (ShowCfgKey k : {ShowCfgKey::PlaylistAutoHide, ShowCfgKey::PlaylistAutoHide2, ShowCfgKey::PlaylistState,
                         ShowCfgKey::PlaylistShow, ShowCfgKey::CrossfadeAll})
      v.push_back(ShowCfg_Get(k));
    return v;
  };
  const auto saved = keys();
  Show_SaveState(2);
  Playlist_ResetLayout();
  ShowCfg_Set(ShowCfgKey::CrossfadeAll, 0);
  ASSERT_NE(keys(), saved);
  Show_LoadState(2);
  EXPECT_EQ(keys(), saved);
}

// ---- Following and auto-hide ----

TEST_F(PlaylistTest, FollowsTheCurrentPageZoomsAndFreezesInPreview) {
  Open();
  EXPECT_TRUE(F().visible());
  EXPECT_EQ(Grid().row(), 3);
  EXPECT_LE(Grid().top_row(), 2) << "the row above the current page in view";
  EXPECT_EQ(F().followed_page, 1);
  State_Set(StateKey::CurrentPage, 2);
  Playlist_Tick();
  EXPECT_EQ(Grid().row(), 4);

  // Zoom 1: the current row and the one below are tall; three double clicks on the corner
  // return to normal rows.
  const Point corner = CellPoint(0, 0);
  DoubleClick(corner);
  EXPECT_EQ(F().zoom_mode, 1);
  EXPECT_EQ(Grid().RowHeight(4), kPlaylistTallRow);
  EXPECT_EQ(Grid().RowHeight(3), kPlaylistRowHeight);
  EXPECT_EQ(Grid().RowHeight(5), kPlaylistRowHeight) << "END stays a band";
  plat::ui::AdvanceTime(1000);
  DoubleClick(corner);
  EXPECT_EQ(Grid().RowHeight(2), kPlaylistTallRow);
  plat::ui::AdvanceTime(1000);
  DoubleClick(corner);
  EXPECT_EQ(F().zoom_mode, 0);
  for (int r = 1; r < 6; ++r) EXPECT_EQ(Grid().RowHeight(r), kPlaylistRowHeight) << r;

  // Preview: the marker freezes the following and ticks PREVIEW.
  Playlist_SetPreviewForm(&F());
  State_Set(StateKey::CurrentPage, 0);
  Playlist_Tick();
  EXPECT_EQ(Grid().row(), 4) << "no scrolling in preview";
  bool ticked = false;
  for (const auto& item : F().PopupMenu1.items.items())
    if (item.command == plmenu::kPreview) ticked = item.checked;
  EXPECT_TRUE(ticked);
  Playlist_SetPreviewForm(nullptr);
  Playlist_Tick();
  for (const auto& item : F().PopupMenu1.items.items())
    if (item.command == plmenu::kPreview) EXPECT_FALSE(item.checked);
}

TEST_F(PlaylistTest, ADrawUnderTheWindowHidesItForTheTimeout) {
  Open();
  ShowCfg_Set(ShowCfgKey::PlaylistAutoHide, 3);
  const plat::ui::Point origin = MainWindow_Form()->ClientToScreenPoint(Point{0, 0});
  const plat::ui::Rect w = F().bounds();
  const int left = w.left - origin.x, top = w.top - origin.y;
  // A corner on the edge does nothing; suspended drawing does nothing.
  Playlist_CheckAutoHide(left, top, left - 50, top - 50);
  Playlist_SuspendAutoHide(1);
  Playlist_CheckAutoHide(left + 5, top + 5, left + 6, top + 6);
  Playlist_SuspendAutoHide(0);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistShow), 1);
  // A corner strictly inside: hidden at the next pass, back 3 s later.
  Playlist_CheckAutoHide(left - 10, top - 10, left + 1, top + 1);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistShow), 0);
  Playlist_Tick();
  EXPECT_FALSE(F().visible());
  plat::ui::AdvanceTime(2900);
  Playlist_Tick();
  EXPECT_FALSE(F().visible());
  plat::ui::AdvanceTime(200);
  Playlist_Tick();
  EXPECT_TRUE(F().visible());
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistShow), 1);

  // HIDE AUTO off: nothing.
  ShowCfg_Set(ShowCfgKey::PlaylistAutoHide2, 0);
  Playlist_CheckAutoHide(left + 5, top + 5, left + 6, top + 6);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistShow), 1);
}

TEST_F(PlaylistTest, OtherScreensShowItOnlyRightOfTheMainWindowAndCloseAlwaysCloses) {
  Open();
  Screen_SetStateForTests({25, 0, 25});
  Playlist_Tick();
  EXPECT_FALSE(F().visible()) << "over the main window on another screen";
  const plat::ui::Rect main = MainWindow_Form()->bounds();
  F().SetBounds(plat::ui::Rect{main.right + 1, 100, main.right + 400, 400});
  Playlist_Tick();
  EXPECT_TRUE(F().visible()) << "wholly right of it, as on a wider screen";
  // The close box on that screen clears key 52 (the toggle acts only on the mix screen).
  F().Close();
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistShow), 0);
  Playlist_Tick();
  EXPECT_FALSE(F().visible());
  Playlist_ToggleVisible();
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistShow), 0);
  Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
  Playlist_ToggleVisible();
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistShow), 1);
}

}  // namespace
