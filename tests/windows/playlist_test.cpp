// The play list on three pages of the console: its rows and the write-back, the cell parsers,
// the layout in the show configuration, the following and auto-hide on the virtual clock, an
// operator's editing session, row moves and the menu, and the settings dialog and hot keys.

#include "deskora/windows/playlist.h"

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "deskora/engine/midi.h"
#include "deskora/engine/tick_timers.h"
#include "deskora/app/startup.h"
#include "deskora/model/files.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_defaults.h"
#include "deskora/model/page_files.h"
#include "deskora/model/page_nav.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/show_file.h"
#include "deskora/model/timecode.h"
#include "deskora/screens/screens.h"
#include "deskora/windows/hotkeys.h"
#include "deskora/windows/playlist_settings.h"
#include "platform/ui/application.h"
#include "platform/ui/menu.h"
#include "tests/engine/kavi_link/recording_kavi.h"
#include "tests/model/console_fixture.h"
#include "tests/windows/windows_fixture.h"
#include "tests/support/temp_data_folder.h"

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
    ASSERT_TRUE(folder_.Enter("dkplaylist"));
    root_ = folder_.root();
    ASSERT_TRUE(Files_CreateDataFolder());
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
    folder_.Leave();
    ConsoleTest::TearDown();
  }
  TempDataFolder folder_;
  std::filesystem::path root_;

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
    const int position = Playlist_ColumnPosition(id);
    if (Grid().CellRect(position, page + 2).Empty()) Grid().SetLeftCol(position);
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
    Key(plat::ui::key::kEnd);
    for (int i = 0; i < 12; ++i) Key(plat::ui::key::kBack);
    for (int i = 0; i < 12; ++i) Key(plat::ui::key::kDelete);
  }
  // Every cell an editor stores, on every page row, as an edit's exit stores its own.
  static void StoreEveryCell() {
    for (int r = 2; r < Grid().row_count() - 1; ++r)
      for (int id = plcol::kTitle; id <= plcol::kFade; ++id) Playlist_StoreCell(r, id);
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
  StoreEveryCell();
  for (int p = 0; p < 3; ++p) EXPECT_FALSE(Modified(p)) << "nothing changed on page " << p;
  Playlist_Refresh();
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < kPlaylistColumns; ++c) EXPECT_EQ(Grid().Cell(c, r), before[r][c]) << c << "," << r;

  SetCell(2, plcol::kProgram, "12 ");
  Playlist_StoreCell(2 + 2, plcol::kProgram);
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
    if (item.command == plmenu::kRemove) { EXPECT_FALSE(item.enabled); }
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
    if (c.accepted) { EXPECT_EQ(v, c.value) << c.text; }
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
  StoreEveryCell();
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

TEST_F(PlaylistTest, StoredBoundsFromADamagedShowKeepTheWindowOnTheScreen) {
  // Bounds a damaged show file can carry with a correct sum: loaded, applied, shown.
  struct Case {
    const char* what;
    int stored[4];
    plat::ui::Rect placed;
  } cases[] = {
      {"the largest", {0, 0, 32767, 32767}, {0, 0, 800, 600}},
      {"far off and wide", {-32768, 31000, 30000, -29000}, {0, 0, 800, 600}},
      {"off the corner", {790, 590, 200, 100}, {600, 500, 800, 600}},
  };
  auto peak_kb = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
  };
  const long peak_before = peak_kb();
  for (const Case& c : cases) {
    F().Hide();  // as at start-up
    for (int i = 0; i < 4; ++i) ShowCfg_Set(ShowCfgKey::PlaylistBounds, i, c.stored[i]);
    ShowCfg_Set(ShowCfgKey::PlaylistShow, 1);
    Show_SaveState(2);
    Playlist_ResetLayout();
    ASSERT_EQ(Show_LoadState(2), 1) << c.what;
    Playlist_ApplyLayout();
    Screen_SetStateForTests({kScreenMix, 0, kScreenMix});  // the screen start-up enters
    Playlist_Tick();
    plat::ui::ProcessMessages();
    EXPECT_TRUE(F().visible()) << c.what;
    EXPECT_EQ(F().bounds(), c.placed) << c.what;
    const plat::gfx::Image* surface = plat::ui::WindowSurface(F().Handle());
    ASSERT_NE(surface, nullptr);
    EXPECT_LE(surface->width(), 800) << c.what;
    EXPECT_LE(surface->height(), 600) << c.what;
  }
  // The largest once cost 4.3 GB of surface.
  EXPECT_LT(peak_kb() - peak_before, 64 * 1024);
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
    if (item.command == plmenu::kPreview) { EXPECT_FALSE(item.checked); }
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

// Alt+F4 is the play list's close box, also while its grid has the keyboard.
TEST_F(PlaylistTest, AltF4ClosesItAsItsCloseBox) {
  Open();
  ASSERT_TRUE(F().visible());
  Grid().SetFocus();
  plat::ui::InjectKeyDown(plat::ui::key::kAlt);
  Key(plat::ui::key::kF4);
  plat::ui::InjectKeyUp(plat::ui::key::kAlt);
  plat::ui::ProcessMessages();
  EXPECT_FALSE(F().visible());
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistShow), 0);
}

}  // namespace

namespace {

// ---- An operator's editing session ----

TEST_F(PlaylistTest, CellEditsStoreWhatIsInRangeAndRefuseTheRest) {
  Open();
  // CH 17 leaves channel 3; an emptied CH stores "not set".
  Edit(0, plcol::kChannel);
  ASSERT_TRUE(F().Edit1->visible());
  EXPECT_EQ(F().Edit1->Text(), "3 ");
  ClearEditor();
  Type("17");
  Key(plat::ui::key::kReturn);
  EXPECT_FALSE(F().Edit1->visible());
  EXPECT_EQ(Page_Get(0, PageSection::Header, 0, PageField::MidiProgram), 3);
  EXPECT_EQ(Cell(0, plcol::kChannel), "3");
  Edit(0, plcol::kChannel);
  ClearEditor();
  Key(plat::ui::key::kReturn);
  EXPECT_EQ(Page_Get(0, PageSection::Header, 0, PageField::MidiProgram), 255);
  EXPECT_EQ(Cell(0, plcol::kChannel), "  ");

  // FADE IN 12.5 through the mask; Escape drops an edit.
  Edit(2, plcol::kFade);
  ClearEditor();
  Type("0125");
  Key(plat::ui::key::kReturn);
  EXPECT_EQ(Page_GetHeaderLong(2, PageSection::Header, 0, PageField::FadeTime), 125);
  EXPECT_EQ(Cell(2, plcol::kFade), "012.5");
  Edit(2, plcol::kFade);
  ClearEditor();
  Type("0990");
  Key(plat::ui::key::kEscape);
  EXPECT_EQ(Page_GetHeaderLong(2, PageSection::Header, 0, PageField::FadeTime), 125);

  // An MTC cue equal to the previous page's is refused; an emptied one stores none.
  Edit(1, plcol::kMtc);
  ClearEditor();
  Type("00001000");
  Key(plat::ui::key::kReturn);
  EXPECT_EQ(Cue(1), Timecode_None());
  EXPECT_EQ(Cell(1, plcol::kMtc), "");
  Edit(1, plcol::kMtc);
  ClearEditor();
  Type("00002000");
  Key(plat::ui::key::kReturn);
  EXPECT_EQ(static_cast<PackedTimecode>(Cue(1)), Tc(0, 0, 20, 0));
  Edit(0, plcol::kMtc);
  ClearEditor();
  Key(plat::ui::key::kReturn);
  EXPECT_EQ(Cue(0), Timecode_None());
  EXPECT_EQ(Cell(0, plcol::kMtc), "");
  EXPECT_FALSE(Modified(2) && Page_GetHeaderLong(2, PageSection::Header, 0, PageField::FadeTime) != 125);
}

// The fade and cue editors take the digits as the operator types them, over an empty cell or
// the value it shows; what cannot be read so is refused with the form, and the page keeps its
// value.
TEST_F(PlaylistTest, FadeAndCueEditorsStoreWhatIsTypedOrRefuseIt) {
  for (int p = 0; p < 3; ++p) {
    Page_SetHeaderLong(p, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, Timecode_None());
    Page_SetHeaderLong(p, PageSection::Header, 0, PageField::FadeTime, 0, 0, 0);
  }
  Open();
  const struct {
    const char* typed;
    std::int32_t fade;  // -1: refused
  } fades[] = {{"12.5", 125}, {"5", 50}, {"0125", 125}, {".5", 5}, {"999.9", 9999}, {"1.2.3", 12}, {"1 2", -1}};
  for (const std::int32_t before : {0, 330}) {
    for (const auto& c : fades) {
      Page_SetHeaderLong(1, PageSection::Header, 0, PageField::FadeTime, 0, 0, before);
      Playlist_Refresh();
      msgbox_seam::Reset();
      Edit(1, plcol::kFade);
      // A space stands for a caret moved over a blank position.
      for (const char* t = c.typed; *t != 0; ++t) {
        if (*t == ' ') {
          Key(plat::ui::key::kRight);
        } else {
          Type(std::string_view(t, 1));
        }
      }
      Key(plat::ui::key::kReturn);
      const bool refused = c.fade < 0;
      EXPECT_EQ(Page_GetHeaderLong(1, PageSection::Header, 0, PageField::FadeTime), refused ? before : c.fade)
          << c.typed << " over " << before;
      EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"),
                refused ? std::vector<std::string>{"MsgBox_Ok Type the fade time as 000.0"} : std::vector<std::string>{})
          << c.typed << " over " << before;
    }
  }
  // A caret moved first edits the value shown.
  Page_SetHeaderLong(1, PageSection::Header, 0, PageField::FadeTime, 0, 0, 330);
  Playlist_Refresh();
  Edit(1, plcol::kFade);
  Key(plat::ui::key::kLeft);
  Type("1");
  Key(plat::ui::key::kReturn);
  EXPECT_EQ(Page_GetHeaderLong(1, PageSection::Header, 0, PageField::FadeTime), 1330);
  const struct {
    const char* typed;
    PackedTimecode cue;  // kNoTimecode: refused
  } cues[] = {{"01000500", Tc(1, 0, 5, 0)}, {"1.0.5.0", Tc(1, 0, 5, 0)}, {"12.34.56.7", Tc(12, 34, 56, 7)},
              {"5", kNoTimecode},            {"25000000", kNoTimecode},    {"1.2", kNoTimecode}};
  for (const PackedTimecode before : {kNoTimecode, Tc(2, 0, 0, 0)}) {
    for (const auto& c : cues) {
      Page_SetHeaderLong(1, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, static_cast<std::int32_t>(before));
      Playlist_Refresh();
      msgbox_seam::Reset();
      Edit(1, plcol::kMtc);
      Type(c.typed);
      Key(plat::ui::key::kReturn);
      const bool refused = c.cue == kNoTimecode;
      EXPECT_EQ(static_cast<PackedTimecode>(Cue(1)), refused ? before : c.cue) << c.typed << " over " << before;
      EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"),
                refused ? std::vector<std::string>{"MsgBox_Ok Type the timecode as 00.00.00.00"}
                        : std::vector<std::string>{})
          << c.typed << " over " << before;
    }
  }
}

// Every typed cell opens with its value selected, so that what is typed replaces it, wherever
// the double click put the caret; a key the cell cannot take is heard, and the rest is stored.
TEST_F(PlaylistTest, TypedCellsReplaceTheirValueAndAKeyRefusedBeeps) {
  Open();
  const auto byte = [](PageField f, int sub = 0) { return [f, sub] { return std::to_string(Page_Get(0, PageSection::Header, 0, f, sub)); }; };
  const struct {
    int id;
    const char* typed;
    std::function<std::string()> stored;
    const char* expected;
    int beeps;
  } cases[] = {
      {plcol::kName, "INTRO1", [] { return Name(0); }, "INTRO1", 0},
      {plcol::kName, "OVERLONG9", [] { return Name(0); }, "OVERLONG", 1},
      {plcol::kTitle, "Song", [] { return Page_GetText(0, PageSection::Header, 0, PageField::Note); }, "Song", 0},
      {plcol::kChannel, "12", byte(PageField::MidiProgram), "12", 0},
      {plcol::kProgram, "42", byte(PageField::MidiBank), "42", 0},
      {plcol::kProgram, "1234", byte(PageField::MidiBank), "123", 1},
      {plcol::kProgram, "9x", byte(PageField::MidiBank), "9", 1},
      {plcol::kMidiOut + 3, "77", byte(PageField::MidiOutByte, 3), "77", 0},
  };
  for (const auto& c : cases) {
    const int beeps = Util_BeepCount();
    Edit(0, c.id);
    ASSERT_TRUE(F().Edit1->visible()) << c.typed;
    Type(c.typed);
    Key(plat::ui::key::kReturn);
    EXPECT_EQ(c.stored(), c.expected) << c.typed;
    EXPECT_EQ(Util_BeepCount() - beeps, c.beeps) << c.typed;
  }
}

// An edit stores its own cell alone, into the page its row stands for now: what the other
// cells hold (a copy of pages since replaced) is never written, and a dropped edit writes
// nothing.
TEST_F(PlaylistTest, AnEditStoresOnlyItsOwnCell) {
  Open();
  SetCell(1, plcol::kProgram, "99 ");
  SetCell(2, plcol::kTitle, "FINALE");
  SetCell(2, plcol::kName, "FINALE");
  Edit(0, plcol::kTitle);
  ASSERT_TRUE(F().Edit1->visible());
  Key(plat::ui::key::kEscape);
  for (int p = 0; p < 3; ++p) EXPECT_FALSE(Modified(p)) << p;
  Edit(0, plcol::kTitle);
  Type("Song");
  Key(plat::ui::key::kReturn);
  EXPECT_EQ(Page_GetText(0, PageSection::Header, 0, PageField::Note), "Song");
  EXPECT_EQ(Page_Get(1, PageSection::Header, 0, PageField::MidiBank), 255);
  EXPECT_EQ(Page_GetText(2, PageSection::Header, 0, PageField::Note), "Title THREE");
  EXPECT_EQ(Name(2), "THREE");
  EXPECT_FALSE(Modified(1));
  EXPECT_FALSE(Modified(2));
}

// A page named or loaded outside the list shows as it is at the next pass, the list shown or
// not, and the next edit starts from there.
TEST_F(PlaylistTest, PagesNamedOrLoadedElsewhereFillTheRowsAgain) {
  Open();
  // Saved under a new name, as PAGE Save As does.
  ASSERT_EQ(PageFile_Save(1, 2, "SHOW1", "CHORUS"), 1);
  Playlist_Tick();
  EXPECT_EQ(Cell(1, plcol::kName), "CHORUS");
  // Another page file loaded over page 2 while the list is hidden.
  Page_Set(0, PageSection::Header, 0, PageField::MidiBank, 0, 0, 42);
  ASSERT_EQ(PageFile_Save(0, 2, "SHOW1", "ALT"), 1);
  ShowCfg_Set(ShowCfgKey::PlaylistShow, 0);
  Playlist_Tick();
  ASSERT_FALSE(F().visible());
  ASSERT_EQ(PageFile_Load(2, 2, "SHOW1", "ALT"), 1);
  Playlist_Tick();
  EXPECT_EQ(Cell(2, plcol::kName), "ALT");
  EXPECT_EQ(Cell(2, plcol::kProgram), "42");
  ClearModified();
  Open();
  Edit(1, plcol::kTitle);
  Key(plat::ui::key::kEscape);
  EXPECT_EQ(Name(1), "CHORUS");
  EXPECT_FALSE(Modified(1));
}

// The list hidden with an editor open (HIDE AUTO, its close box) drops the edit: what was
// half typed is never stored.
TEST_F(PlaylistTest, HidingTheListDropsTheOpenEdit) {
  const std::pair<const char*, std::function<void()>> hides[] = {
      {"auto-hide", [] {
         ShowCfg_Set(ShowCfgKey::PlaylistShow, 0);
         Playlist_Tick();
       }},
      {"close box", [] { F().Close(); }},
  };
  for (const auto& [what, hide] : hides) {
    Open();
    Edit(1, plcol::kProgram);
    ASSERT_TRUE(F().Edit1->visible()) << what;
    Type("4");
    hide();
    plat::ui::ProcessMessages();
    EXPECT_FALSE(F().visible()) << what;
    EXPECT_FALSE(F().Edit1->visible()) << what;
    EXPECT_EQ(Page_Get(1, PageSection::Header, 0, PageField::MidiBank), 255) << what;
    EXPECT_FALSE(Modified(1)) << what;
  }
}

TEST_F(PlaylistTest, RenamesWriteThePageFileUnlessRefused) {
  Open();
  auto rename = [](int page, std::string_view typed) {
    Edit(page, plcol::kName);
    ClearEditor();
    Type(typed);
    Key(plat::ui::key::kReturn);
  };
  rename(0, "one");
  EXPECT_EQ(Name(0), "ONE");
  EXPECT_FALSE(std::filesystem::exists(PagePath("one")));
  EXPECT_FALSE(Modified(0)) << "its own name in other case saves nothing";

  rename(0, "SONG");
  EXPECT_EQ(Name(0), "SONG");
  EXPECT_EQ(Cell(0, plcol::kName), "SONG");
  const auto file = ReadAll(PagePath("SONG"));
  ASSERT_EQ(file.size(), 135843u);
  const auto record = Rec(0).bytes;
  ASSERT_EQ(PageFile_Load(1, 2, "SHOW1", "SONG"), 1);
  EXPECT_EQ(Rec(1).bytes, record) << "readable back equal";

  // Below 50 MB free the save refuses, and the old name stays.
  PageFile_SetFreeMegabytesForTests(10);
  rename(2, "LOW");
  EXPECT_EQ(Name(2), "THREE");
  EXPECT_EQ(Cell(2, plcol::kName), "THREE");
  EXPECT_FALSE(std::filesystem::exists(PagePath("LOW")));
}

// The editors write white on black on other pages' rows and black on white on the current
// page's, so that what is typed can be read.
TEST_F(PlaylistTest, TheEditorsWriteInTheirRowsColours) {
  Open();
  const int current = Sel_GetPage();
  const int other = current == 0 ? 1 : 0;
  for (auto [page, text, back] : {std::tuple{other, plat::gfx::kWhite, plat::gfx::kBlack},
                                  std::tuple{current, plat::gfx::kBlack, plat::gfx::kWhite}}) {
    Edit(page, plcol::kTitle);
    ASSERT_TRUE(F().Edit1->visible()) << page;
    plat::gfx::Rgb background{};
    ASSERT_TRUE(F().Edit1->OwnBackground(background));
    EXPECT_EQ(background, back) << page;
    EXPECT_EQ(F().Edit1->text_color, text) << page;
    Key(plat::ui::key::kEscape);
  }
  F().zoom_mode = 2;
  Playlist_Tick();
  plat::ui::AdvanceTime(1000);
  DoubleClick(CellPoint(Playlist_ColumnPosition(plcol::kTitle), other + 2, 30));
  ASSERT_TRUE(F().Memo1->visible());
  EXPECT_EQ(F().Memo1->text_color, plat::gfx::kWhite);
  Key(plat::ui::key::kEscape);
}

TEST_F(PlaylistTest, CommentsAndKeyboardMoves) {
  Open();
  F().zoom_mode = 2;
  Playlist_Tick();
  plat::ui::AdvanceTime(1000);
  DoubleClick(CellPoint(Playlist_ColumnPosition(plcol::kTitle), 2 + 2, 30));
  ASSERT_TRUE(F().Memo1->visible());
  Type(std::string(260, 'a'));
  Key(plat::ui::key::kReturn);
  EXPECT_FALSE(F().Memo1->visible());
  EXPECT_EQ(Page_GetText(2, PageSection::Header, 0, PageField::PageText), std::string(250, 'a'));
  EXPECT_EQ(F().StringGrid1->align(), plat::ui::Align::Client);
  EXPECT_FALSE(Modified(0));

  // Tab and Right skip hidden and non-editable columns.
  F().zoom_mode = 0;
  Playlist_Tick();
  ShowCfg_Set(ShowCfgKey::PlaylistColumnShown, plcol::kTitle, 0);
  Playlist_ApplyLayout();
  Edit(0, plcol::kName);
  ASSERT_TRUE(F().Edit1->visible());
  Key(plat::ui::key::kTab);
  EXPECT_TRUE(F().Edit1->visible());
  EXPECT_EQ(F().selected_col, Playlist_ColumnPosition(plcol::kMtc));
  Key(plat::ui::key::kEnd);
  Key(plat::ui::key::kRight);
  EXPECT_EQ(F().selected_col, Playlist_ColumnPosition(plcol::kChannel));
  // Down: the same column a row below.
  Key(plat::ui::key::kDown);
  EXPECT_EQ(F().selected_row, 3);
  EXPECT_TRUE(F().Edit1->visible());
  Key(plat::ui::key::kEscape);
  EXPECT_FALSE(F().Edit1->visible());

  // A page change drops an open editor without storing it.
  Edit(0, plcol::kProgram);
  ClearEditor();
  Type("99");
  State_Set(StateKey::CurrentPage, 0);
  Playlist_Tick();
  EXPECT_FALSE(F().Edit1->visible());
  EXPECT_EQ(Page_Get(0, PageSection::Header, 0, PageField::MidiBank), 7);

  // CHAIN toggles by a double click.
  Edit(1, plcol::kChain);
  EXPECT_EQ(Page_Get(1, PageSection::Header, 0, PageField::ChainOff), 1);
  EXPECT_EQ(Cell(1, plcol::kChain), "");
}

// ---- Row moves and the menu ----

class PlaylistMenuTest : public PlaylistTest {
 protected:
  static void DragRow(int from, int to) {
    const Point a = CellPoint(0, from);
    const Point b = CellPoint(0, to);
    plat::ui::AdvanceTime(1000);
    plat::ui::InjectMouseDown(a);
    plat::ui::InjectMouseMove(Point{a.x, a.y + 3});
    plat::ui::InjectMouseMove(b);
    plat::ui::InjectMouseUp(b);
    plat::ui::ProcessMessages();
  }
  static std::vector<std::vector<std::uint8_t>> Pages() {
    std::vector<std::vector<std::uint8_t>> out;
    for (int p = 0; p < State_Get(StateKey::PageCount); ++p)
      out.emplace_back(Rec(p).bytes.begin(), Rec(p).bytes.end());
    return out;
  }
  static void Command(int row, unsigned command) {
    F().selected_row = row;
    F().PopupMenu1Popup();
    F().PopupMenu1.on_command(command);
  }
  static bool Enabled(unsigned command) {
    for (const auto& item : F().PopupMenu1.items.items())
      if (item.command == command) return item.enabled;
    return false;
  }
};

TEST_F(PlaylistMenuTest, DraggingTheCurrentPageKeepsTheConsoleOnIt) {
  Open();
  Show_SaveState(2);
  DragRow(3, 4);  // "TWO", the current page, below "THREE"
  EXPECT_EQ(Name(1), "THREE");
  EXPECT_EQ(Name(2), "TWO");
  EXPECT_EQ(Sel_GetPage(), 2) << "on the moved page at its new number";
  EXPECT_EQ(Cell(2, plcol::kName), "TWO");
  EXPECT_EQ(static_cast<PackedTimecode>(Cue(1)), Tc(0, 0, 30, 0));

  // "ONE" (10 s) after "THREE" (30 s): its cue is cleared.
  DragRow(2, 4);
  EXPECT_EQ(Name(2), "ONE");
  EXPECT_EQ(Cue(2), Timecode_None());
  EXPECT_EQ(static_cast<PackedTimecode>(Cue(0)), Tc(0, 0, 30, 0));
}

// A move changes the show's order, never a page file: whatever the page's change state, its
// file stays as it was saved, cues included. A cue out of order at the new place is cleared
// in the page alone, as an edit of its cell clears it, and waits for the page's save.
TEST_F(PlaylistMenuTest, ARowMoveWritesNoPageFile) {
  Open();
  for (int p = 0; p < 3; ++p) ASSERT_EQ(PageFile_Save(p, kRootProgram, "SHOW1", Name(p)), 1);
  const auto files = [] {
    std::vector<std::vector<std::uint8_t>> out;
    for (const char* name : {"ONE", "TWO", "THREE"}) out.push_back(ReadAll(PagePath(name)));
    return out;
  };
  const auto saved = files();
  Page_SetText(0, PageSection::Header, 0, PageField::Note, 0, 0, "changed");  // "ONE" changed
  const struct {
    int from, to;
    const char* name;  // the page moved
    int page;          // its row after the move
    bool modified;
    PackedTimecode cue;
  } moves[] = {
      {2, 3, "ONE", 1, true, Tc(0, 0, 10, 0)},  // changed, its cue still in order
      {2, 4, "TWO", 2, false, kNoTimecode},     // unchanged, without a cue
      {3, 2, "THREE", 0, true, kNoTimecode},    // unchanged, its cue out of order above "ONE"'s
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.name + std::to_string(m.from));
    DragRow(m.from, m.to);
    ASSERT_EQ(Name(m.page), m.name);
    EXPECT_EQ(Modified(m.page), m.modified);
    EXPECT_EQ(static_cast<PackedTimecode>(Cue(m.page)), m.cue);
    EXPECT_EQ(Cell(m.page, plcol::kMtc), Timecode_Format(m.cue));
    EXPECT_EQ(files(), saved);
  }
  EXPECT_EQ(Page_GetText(1, PageSection::Header, 0, PageField::Note), "changed") << "ONE keeps its change";
}

// Neither a row move nor INSERT CLIPBOARD makes a page anew: whatever the group of the place
// it passes through, the console stays on its screen.
TEST_F(PlaylistMenuTest, RowMovesAndInsertClipboardKeepTheScreen) {
  Open();
  for (int g = 0; g <= 100; ++g) ShowCfg_Set(ShowCfgKey::PageGroups, g, pgitem::kConfigured, 0, 0);
  Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
  for (int i = 0; i < 5; ++i) {
    DragRow(3, 4);
    DragRow(4, 2);
  }
  Command(2, plmenu::kCopy);
  plat::ui::PushModalScript([](ModalContext& m) {
    m.Type("COPY1");
    m.Click("BtnOK");
  });
  Command(2, plmenu::kInsertClip);
  ASSERT_EQ(State_Get(StateKey::PageCount), 4);
  EXPECT_EQ(Screen_State().wanted, kScreenMix);
}

// A row moved takes with it what holds or marks its page: OVERRAM's mark and OFF LINE's page
// on air. The list's REMOVE leaves the page on air as EDIT's does.
TEST_F(PlaylistMenuTest, ARowMoveCarriesItsPagesMarkAndThePageOnAir) {
  recording_kavi::Install(kKaviLocal);
  Open();
  for (int p = 0; p < 3; ++p) State_SetAt(StateKey::PageSelected, p, 0, 0, p == 1 ? 1 : 0);
  Page_TogglePreview();  // OFF LINE on "TWO", looking at "ONE"
  Sel_GotoPage(0);
  ASSERT_EQ(Sel_GetPreviewPage(), 1);
  const struct {
    int from, to;
    int page;  // where "TWO" goes
  } moves[] = {{3, 4, 2}, {4, 2, 0}, {2, 3, 1}};
  for (const auto& m : moves) {
    SCOPED_TRACE(m.from);
    DragRow(m.from, m.to);
    ASSERT_EQ(Name(m.page), "TWO");
    EXPECT_EQ(Sel_GetPreviewPage(), m.page);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(State_GetAt(StateKey::PageSelected, p, 0, 0), p == m.page ? 1 : 0) << p;
  }
  // "THREE" dragged onto the row of the page on air.
  DragRow(4, 3);
  EXPECT_EQ(Name(2), "TWO");
  EXPECT_EQ(Sel_GetPreviewPage(), 2);

  msgbox_seam::Reset();
  Command(4, plmenu::kRemove);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"),
            (std::vector<std::string>{"MsgBox_Ok TWO is the current offline page"}));
  EXPECT_EQ(State_Get(StateKey::PageCount), 3);
  Page_TogglePreview();
  EXPECT_EQ(Sel_GetPage(), 2) << "back on line on the page on air";
}

TEST_F(PlaylistMenuTest, DropsOnTheBandsMoveNothingAndAMoveReadsNoFile) {
  Open();
  const auto before = Pages();
  msgbox_seam::Reset();
  DragRow(3, 1);
  DragRow(2, 5);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"),
            (std::vector<std::string>{"MsgBox_Ok Drop is not available here", "MsgBox_Ok Drop is not available here"}));
  EXPECT_EQ(Pages(), before);
  EXPECT_EQ(Cell(0, plcol::kName), "ONE");

  // A move reads no file: a page whose file does not read back moves all the same, and its
  // file is left as it is.
  std::ofstream(PagePath("TWO"), std::ios::binary) << "short";
  DragRow(3, 4);
  EXPECT_EQ(Name(2), "TWO");
  EXPECT_EQ(ReadAll(PagePath("TWO")).size(), 5u);
}

TEST_F(PlaylistMenuTest, MenuFollowsTheRowTheLockAndTheClipboard) {
  Open();
  const struct {
    const char* name;
    int row;
    bool locked, one_page, preview;
    std::vector<unsigned> enabled;
  } cases[] = {
      {"page row", 3, false, false, false,
       {plmenu::kLoad, plmenu::kGoto, plmenu::kPreview, plmenu::kInsertNew, plmenu::kInsertNext, plmenu::kRemove,
        plmenu::kCopy, plmenu::kDisplay}},
      {"locked", 3, true, false, false, {plmenu::kLoad, plmenu::kGoto, plmenu::kPreview, plmenu::kDisplay}},
      {"one page", 2, false, true, false,
       {plmenu::kLoad, plmenu::kGoto, plmenu::kPreview, plmenu::kInsertNew, plmenu::kInsertNext, plmenu::kCopy,
        plmenu::kDisplay}},
      {"BEGIN", 1, false, false, false, {plmenu::kInsertNew, plmenu::kDisplay}},
      {"END in preview", 5, false, false, true, {plmenu::kPreview, plmenu::kDisplay}},
      {"titles locked", 0, true, false, false, {plmenu::kDisplay}},
  };
  for (const auto& c : cases) {
    Lock_State().bytes[lockstate::kFlags + 2] = c.locked ? 1 : 0;
    State_Set(StateKey::PageCount, c.one_page ? 1 : 3);
    Playlist_SetPreviewForm(c.preview ? &F() : nullptr);
    F().selected_row = c.row;
    F().PopupMenu1Popup();
    std::vector<unsigned> enabled;
    for (const auto& item : F().PopupMenu1.items.items())
      if (item.enabled) enabled.push_back(item.command);
    EXPECT_EQ(enabled, c.enabled) << c.name;
  }
  Lock_State().bytes[lockstate::kFlags + 2] = 0;
  State_Set(StateKey::PageCount, 3);
  Playlist_SetPreviewForm(nullptr);
  Command(3, plmenu::kCopy);
  F().selected_row = 1;
  F().PopupMenu1Popup();
  EXPECT_TRUE(Enabled(plmenu::kInsertClip));
  EXPECT_FALSE(Enabled(plmenu::kPaste)) << "no page to paste onto";
}

// Nor a cue: a paste keeps the target's program and time code, a page inserted from the
// clipboard answers no program change.
TEST_F(PlaylistMenuTest, ClipboardPagesNeverShareANameOrACueWithAnother) {
  Open();
  Command(2, plmenu::kCopy);  // "ONE"
  Command(4, plmenu::kPaste);
  EXPECT_EQ(Name(2), "THREE") << "the target keeps its name";
  EXPECT_EQ(Page_Get(2, PageSection::Header, 0, PageField::MidiOutByte, 0, 0), 5) << "the rest is the copy";
  EXPECT_EQ(Page_Get(2, PageSection::Header, 0, PageField::MidiProgram), 255) << "and its program";
  EXPECT_EQ(Page_Get(2, PageSection::Header, 0, PageField::MidiBank), 255);
  EXPECT_EQ(static_cast<PackedTimecode>(Cue(2)), Tc(0, 0, 30, 0)) << "and its time code";

  // INSERT CLIPBOARD with "ONE" taken asks for another name; Cancel inserts nothing.
  plat::ui::PushModalScript([](ModalContext& m) { m.Click("BtnCancel"); });
  Command(2, plmenu::kInsertClip);
  EXPECT_EQ(State_Get(StateKey::PageCount), 3);
  plat::ui::PushModalScript([](ModalContext& m) {
    m.Type("COPY1");
    m.Click("BtnOK");
  });
  Command(2, plmenu::kInsertClip);
  ASSERT_EQ(State_Get(StateKey::PageCount), 4);
  EXPECT_EQ(Name(1), "COPY1");
  EXPECT_EQ(Name(0), "ONE");
  EXPECT_EQ(Page_Get(1, PageSection::Header, 0, PageField::MidiOutByte, 0, 0), 5);
  EXPECT_EQ(Page_Get(1, PageSection::Header, 0, PageField::MidiBank), 255) << "ONE's program stays ONE's";
  EXPECT_EQ(Page_Get(1, PageSection::Header, 0, PageField::MidiProgram), 255);
  EXPECT_EQ(Cue(1), Timecode_None()) << "ONE's time code too";
  EXPECT_EQ(ReadAll(PagePath("COPY1")).size(), 135843u);
}

// INSERT CLIPBOARD inserts after the page it was asked on, wherever its name box left that
// page, and nothing when the page has gone.
TEST_F(PlaylistMenuTest, InsertClipboardFollowsThePageItWasAskedOn) {
  Open();
  Command(2, plmenu::kCopy);  // "ONE": its name is taken, a box asks another
  plat::ui::PushModalScript([](ModalContext& m) {
    PageBuf_DeletePage(0, 0);  // "ONE" leaves while the box stands
    m.Type("COPY1");
    m.Click("BtnOK");
  });
  Command(3, plmenu::kInsertClip);  // after "TWO"
  ASSERT_EQ(State_Get(StateKey::PageCount), 3);
  EXPECT_EQ(Name(0), "TWO");
  EXPECT_EQ(Name(1), "COPY1");
  EXPECT_EQ(Name(2), "THREE");

  msgbox_seam::Reset();
  Command(2, plmenu::kCopy);  // "TWO"
  plat::ui::PushModalScript([](ModalContext& m) {
    PageBuf_DeletePage(0, 0);  // "TWO" leaves
    m.Type("COPY2");
    m.Click("BtnOK");
  });
  Command(2, plmenu::kInsertClip);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"),
            (std::vector<std::string>{"MsgBox_Ok TWO left the show while the question stood: no page is inserted"}));
  EXPECT_EQ(State_Get(StateKey::PageCount), 2);
}

// The time-code follower recalls a page only when the running code crosses a cue: no edit of
// the list (an insert, a removal, a move, a cue typed, a paste) makes it recall, on line or
// OFF LINE, and none takes the console back on line. The code has passed "THREE"'s cue, which
// recalled it; the operator went to "TWO" by hand (OFF LINE: "TWO" on air, "ONE" looked at).
// A cue the code crosses after the edit still recalls.
TEST_F(PlaylistMenuTest, TimeCodeRecallsOnlyACueItCrosses) {
  const struct {
    const char* edit;
    std::function<void()> act;
  } edits[] = {
      {"INSERT CLIPBOARD of ONE before THREE",
       [] {
         Command(2, plmenu::kCopy);
         plat::ui::PushModalScript([](ModalContext& m) {
           m.Type("COPY1");
           m.Click("BtnOK");
         });
         Command(3, plmenu::kInsertClip);
       }},
      {"REMOVE of THREE", [] { Command(4, plmenu::kRemove); }},
      {"THREE dragged above ONE, its cue cleared", [] { DragRow(4, 2); }},
      {"THREE's cue typed past the code",
       [] {
         Edit(2, plcol::kMtc);
         Type("00004000");
         Key(plat::ui::key::kReturn);
       }},
      {"TWO pasted over THREE",
       [] {
         Command(3, plmenu::kCopy);
         Command(4, plmenu::kPaste);
       }},
  };
  const auto at = [](PackedTimecode tc) {
    Midi_SetTimecodeForTests(tc);
    Timecode_Follow();
  };
  const auto row_of = [](const std::string& name) {
    for (int p = 0; p < State_Get(StateKey::PageCount); ++p)
      if (Name(p) == name) return p;
    return -1;
  };
  Open();
  Startup_SetDoneForTests(true);
  State_Set(StateKey::TimecodeMode, 1);
  const auto saved = Pages();
  for (const bool off_line : {false, true}) {
    for (const auto& e : edits) {
      SCOPED_TRACE(std::string(e.edit) + (off_line ? ", OFF LINE" : ", on line"));
      recording_kavi::Install(kKaviLocal);
      std::filesystem::remove(PagePath("COPY1"));
      State_Set(StateKey::PageCount, 3);
      for (int p = 0; p < 3; ++p) std::copy(saved[p].begin(), saved[p].end(), Rec(p).bytes.begin());
      Sel_GotoPage(0);
      Playlist_Refresh();
      Timecode_ResetFollowForTests();
      Timer_Set(kTimerTimecodePause, 1000);
      at(Tc(0, 0, 35, 0));
      ASSERT_EQ(Name(Sel_GetPage()), "THREE");
      Sel_GotoPage(1);
      if (off_line) {
        Page_TogglePreview();
        Sel_GotoPage(0);
      }
      at(Tc(0, 0, 35, 10));
      e.act();
      for (int f = 11; f < 30; f += 6) at(Tc(0, 0, 35, f));
      at(Tc(0, 0, 36, 0));
      EXPECT_EQ(Hardware_Port().link_status() == kKaviOffLine, off_line);
      EXPECT_EQ(Name(off_line ? Sel_GetPreviewPage() : Sel_GetPage()), "TWO");
      // "ONE"'s cue just ahead of the code: crossed, it recalls "ONE", on line.
      Page_SetHeaderLong(row_of("ONE"), PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, Tc(0, 0, 36, 10));
      at(Tc(0, 0, 36, 20));
      EXPECT_NE(Hardware_Port().link_status(), kKaviOffLine);
      EXPECT_EQ(Name(Sel_GetPage()), "ONE");
    }
  }
  Startup_SetDoneForTests(false);
  Midi_ResetForTests();
  Timecode_ResetFollowForTests();
}

// A row move holds its page apart from the clipboard: what was copied before is pasted after.
TEST_F(PlaylistMenuTest, ARowMoveKeepsTheClipboard) {
  Open();
  Command(2, plmenu::kCopy);  // "ONE"
  DragRow(3, 4);              // "TWO" below "THREE"
  ASSERT_EQ(Name(2), "TWO");
  F().selected_row = 4;
  F().PopupMenu1Popup();
  EXPECT_TRUE(Enabled(plmenu::kPaste));
  Command(4, plmenu::kPaste);
  EXPECT_EQ(Name(2), "TWO");
  EXPECT_EQ(Page_Get(2, PageSection::Header, 0, PageField::MidiOutByte, 0, 0), 5) << "ONE's page";
}

// The open show's damaged page file is kept aside as ONE.BAD, byte for byte, and told.
TEST_F(PlaylistMenuTest, LoadOfADamagedFileKeepsFileAndPage) {
  Open();
  Show_SaveState(2);
  ASSERT_EQ(PageFile_Save(0, 2, "SHOW1", "ONE"), 1);
  ClearModified();
  auto file = ReadAll(PagePath("ONE"));
  for (bool truncated : {true, false}) {
    auto damaged = file;
    if (truncated) damaged.resize(1000);
    else damaged[700] ^= 0x55;
    {
      std::ofstream out(PagePath("ONE"), std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
    }
    std::filesystem::remove(Files_ShowFolderPath(2, "SHOW1") + "/ONE.BAD");
    msgbox_seam::TakeAskedTexts();
    plat::ui::TakeShownMessageBoxes();
    Command(2, plmenu::kLoad);
    EXPECT_EQ(msgbox_seam::TakeAskedTexts(),
              std::vector<std::string>{"Page ONE of show SHOW1 cannot be read: it came up with its defaults. Its "
                                       "damaged file is kept as ONE.BAD"})
        << truncated;
    EXPECT_EQ(ReadAll(Files_ShowFolderPath(2, "SHOW1") + "/ONE.BAD"), damaged) << truncated;
    EXPECT_FALSE(Modified(0)) << truncated;
    EXPECT_EQ(Sel_GetPage(), 0);
  }
}

TEST_F(PlaylistMenuTest, PreviewSetsTheMarkerAndBack) {
  recording_kavi::Install(kKaviLocal);
  Open();
  Command(4, plmenu::kPreview);
  EXPECT_EQ(Playlist_GetPreviewForm(), &F());
  EXPECT_EQ(status_kavi(), kKaviOffLine);
  EXPECT_EQ(Sel_GetPage(), 2);
  EXPECT_EQ(Sel_GetPreviewPage(), 1);
  Command(4, plmenu::kPreview);
  EXPECT_EQ(Playlist_GetPreviewForm(), nullptr);
  EXPECT_EQ(Sel_GetPage(), 1) << "back on the page shown in preview";
}

// ---- Settings and hot keys ----

TEST_F(PlaylistTest, SettingsShowTheColumnsAndStoreOnlyOnOk) {
  for (int k = 0; k < 16; ++k) ShowCfg_Set(ShowCfgKey::PlaylistColumnShown, plcol::kMidiOut + k, k == 1 || k == 4);
  TFPopupSettings& s = FPopupSettings();
  for (int round = 0; round < 2; ++round) {
    plat::ui::PushModalScript([&s](ModalContext& m) {
      for (int k = 0; k < 16; ++k) EXPECT_EQ(s.midi_out_boxes[k]->checked(), k == 1 || k == 4) << k;
      for (auto& c : s.column_boxes)
        if (c.tag == -1) { EXPECT_TRUE(c.box->checked()); }
      s.ZoomDisplayBox->SetChecked(false);
      m.Click("BtnCancel");
    });
    PlaylistSettings_ShowModal();
  }
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistAutoHide2), 1) << "Cancel stores nothing";

  // "MIDI OUT" unticked and OK: all 16 hidden.
  plat::ui::PushModalScript([&s](ModalContext& m) {
    for (auto& c : s.column_boxes)
      if (c.tag == -1) c.box->SetChecked(false);
    s.CrossfadeAll->SetChecked(true);
    m.Click("BtnOK");
  });
  PlaylistSettings_ShowModal();
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistColumnShown, plcol::kMidiOut + k), 0) << k;
    EXPECT_EQ(Grid().ColWidth(Playlist_ColumnPosition(plcol::kMidiOut + k)), 0) << k;
  }
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::CrossfadeAll), 1);

  // DEFAULT: every column back in identity order, the play list shown, the dialog's edits
  // dropped.
  ShowCfg_Set(ShowCfgKey::PlaylistColumnPosition, plcol::kName, 3);
  ShowCfg_Set(ShowCfgKey::PlaylistColumnPosition, plcol::kTitle, 2);
  Playlist_ApplyLayout();
  plat::ui::PushModalScript([&s](ModalContext& m) {
    s.ZoomDisplayBox->SetChecked(false);
    m.Click("BtnDefault");
  });
  PlaylistSettings_ShowModal();
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistShow), 1);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistAutoHide2), 1);
  for (int c = 0; c < kPlaylistColumns; ++c) {
    EXPECT_EQ(Grid().Cell(c, 0), Playlist_ColumnTitle(c));
    EXPECT_EQ(Grid().ColWidth(c), std::min(Playlist_Column_Table[c].default_width, 255)) << c;
  }
}

TEST_F(PlaylistTest, HotKeysAskAndActOnTheValueAfterTheAnswer) {
  const struct {
    void (*toggle)();
    StateKey key;
    int before;
    int answer;
    const char* question;
    int after;
  } cases[] = {
      {Hotkey_ToggleMidiIn, StateKey::MidiIn, 1, 1, "Switch MIDI IN OFF", 0},
      {Hotkey_ToggleMidiIn, StateKey::MidiIn, 0, 0, "Switch MIDI IN ON", 0},
      {Hotkey_ToggleMidiOut, StateKey::MidiOut, 0, 1, "Switch MIDI OUT ON", 1},
      {Hotkey_ToggleMtcPlay, StateKey::TimecodeMode, 2, 1, "Switch MTC Play ON", 1},
      {Hotkey_ToggleMtcPlay, StateKey::TimecodeMode, 1, 1, "Switch MTC Play OFF", 0},
      {Hotkey_ToggleMtcRecord, StateKey::TimecodeMode, 1, 1, "Switch MTC Record ON", 2},
      {Hotkey_ToggleMtcRecord, StateKey::TimecodeMode, 2, 0, "Switch MTC Record OFF", 2},
      {Hotkey_ToggleCrossfade, StateKey::CrossfadeOn, 0, 1, "Switch CROSSFADE ON", 1},
  };
  for (const auto& c : cases) {
    State_Set(c.key, c.before);
    msgbox_seam::TakeAskedTexts();
    msgbox_seam::QueueAnswers({c.answer});
    c.toggle();
    EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{c.question});
    EXPECT_EQ(State_Get(c.key), c.after) << c.question;
  }
  // The box shows the question once marked.
  plat::ui::PushModalScript([](ModalContext& m) {
    EXPECT_EQ(FMessageOkCancel().Label1->caption(), "Switch MIDI OUT OFF ?");
    m.Click("BtnCancel");
  });
  Hotkey_ToggleMidiOut();
  // A key changed while the question is open: the toggle acts on it as it is then.
  State_Set(StateKey::MidiIn, 1);
  plat::ui::PushModalScript([](ModalContext& m) {
    State_Set(StateKey::MidiIn, 0);
    m.Click("BtnOK");
  });
  Hotkey_ToggleMidiIn();
  EXPECT_EQ(State_Get(StateKey::MidiIn), 1);
}

}  // namespace

namespace {

// ---- What the play list needs of the platform ----

TEST_F(PlaylistTest, MaskEditsKeepLiteralsAndExitWhenTheFocusGoes) {
  Open();
  plat::ui::MaskEdit& e = *F().Edit1;
  const struct {
    const char* mask;
    const char* empty;
  } masks[] = {{"99.99.99.99", "  .  .  .  "}, {"999", "   "}, {"99", "  "}, {"999.9", "   . "}};
  for (const auto& m : masks) {
    e.SetMask(m.mask);
    e.SetText("");
    EXPECT_EQ(e.Text(), m.empty) << m.mask;
  }
  // The exit fires when the grid takes the focus, and when another window does.
  Edit(0, plcol::kProgram);
  ASSERT_TRUE(F().Edit1->Focused());
  Type("1");
  Grid().SetFocus();
  plat::ui::ProcessMessages();
  EXPECT_FALSE(F().Edit1->visible());
  EXPECT_EQ(Page_Get(0, PageSection::Header, 0, PageField::MidiBank), 1) << "typed over the 7, and stored";
  Edit(0, plcol::kProgram);
  ASSERT_TRUE(F().Edit1->visible());
  plat::ui::SetActiveWindow(MainWindow_Form()->Handle());
  MainWindow_Form()->SetFocus();
  plat::ui::ProcessMessages();
  EXPECT_FALSE(F().Edit1->visible());
}

TEST_F(PlaylistTest, ARowDraggedInAStringGridReportsFromAndTo) {
  plat::ui::StringGrid g(MainWindow_Form());
  g.SetBounds(plat::ui::Rect{10, 60, 210, 200});
  g.SetColCount(3);
  g.SetRowCount(6);
  g.SetDefaultRowHeight(15);
  g.row_moving = true;
  for (int r = 0; r < 6; ++r) g.SetCellText(1, r, std::to_string(r));
  std::vector<std::pair<int, int>> moves;
  g.on_row_moved = [&](int from, int to) { moves.emplace_back(from, to); };
  const plat::ui::Rect a = g.CellRect(0, 2), b = g.CellRect(0, 4);
  const Point pa = At(g, Point{a.left + 3, a.top + 5}), pb = At(g, Point{b.left + 3, b.top + 5});
  plat::ui::InjectMouseDown(pa);
  plat::ui::InjectMouseMove(Point{pa.x, pa.y + 4});
  plat::ui::InjectMouseMove(pb);
  plat::ui::InjectMouseUp(pb);
  plat::ui::ProcessMessages();
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{2, 4}}));
  EXPECT_EQ(g.Cell(1, 4), "2");
}

// ---- The cell parsers against random texts (run under the sanitizers) ----

TEST_F(PlaylistTest, CellParsersTakeAnyText) {
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  const char alphabet[] = "0123456789 .:-+/\\x\xff\x01%sNAME";
  F().selected_row = 3;
  for (int i = 0; i < 20000; ++i) {
    std::string text(next() % 24, ' ');
    for (char& c : text) c = alphabet[next() % (sizeof alphabet - 1)];
    bool accepted = false;
    const int v = Playlist_ParseByte(text, 127, 0, "   ", accepted);
    if (accepted) { EXPECT_TRUE(v == 255 || (v >= 0 && v <= 127)) << text; }
    const std::int32_t fade = Playlist_ParseFade(text);
    EXPECT_GE(fade, 0) << text;
    const PackedTimecode tc = Timecode_Parse(text);
    if (Timecode_IsValid(tc)) { EXPECT_EQ(Timecode_Parse(Timecode_Format(tc)), tc) << text; }
    if (i % 50 == 0 && text.size() <= 8) {
      msgbox_seam::QueueAnswers({0});
      Playlist_CheckPageName(text);
    }
  }
  EXPECT_EQ(Name(1), "TWO");
}

}  // namespace

namespace {

// ---- Screenshots (build/windows_shots) ----

TEST_F(PlaylistMenuTest, Screenshots) {
  for (int p = 0; p < 3; ++p)
    for (int k = 0; k < 3; ++k)
      Page_SetText(p, PageSection::Header, k, PageField::PageText, 0, 0,
                   "Comment " + std::to_string(k + 1) + " of " + Name(p));
  Open();
  Playlist_Tick();
  plat::ui::ProcessMessages();
  Kept("playlist_zoom0");
  for (const char* name : {"playlist_zoom1", "playlist_zoom2"}) {
    plat::ui::AdvanceTime(1000);
    DoubleClick(CellPoint(0, 0));
    Kept(name);
  }
  Playlist_SetPreviewForm(&F());
  Sel_SetPreviewPage(0);
  Grid().Invalidate();
  plat::ui::ProcessMessages();
  Kept("playlist_preview");
  Playlist_SetPreviewForm(nullptr);
  plat::ui::AdvanceTime(1000);
  DoubleClick(CellPoint(0, 0));  // back to zoom 0

  for (auto [name, row] : {std::pair{"playlist_menu_page", 3}, std::pair{"playlist_menu_begin", 1}}) {
    const Point at = CellPoint(2, row);
    plat::ui::PushModalScript([name = std::string(name)](ModalContext& m) {
      for (auto w : plat::ui::OpenPopupMenus()) plat::ui::UpdateWindow(w);
      Kept(name);
      m.Close();
    });
    plat::ui::AdvanceTime(1000);
    plat::ui::InjectClick(at, plat::ui::Button::Right);
    plat::ui::ProcessMessages();
  }

  Edit(1, plcol::kTitle);
  Kept("playlist_cell_editor");
  Key(plat::ui::key::kEscape);
  F().zoom_mode = 2;
  Playlist_Tick();
  plat::ui::AdvanceTime(1000);
  DoubleClick(CellPoint(Playlist_ColumnPosition(plcol::kTitle), 3, 30));
  Kept("playlist_comment_memo");
  Key(plat::ui::key::kEscape);

  // Shot once the box is idle and painted.
  auto shoot = [this](const char* name, std::function<void()> before = nullptr) {
    plat::ui::PushModalScript([before](ModalContext&) {
      if (before) before();
    });
    WhenIdle([name] {
      Kept(name);
      plat::ui::EndModal(plat::ui::GetActiveWindow(), plat::ui::modal_result::kCancel);
      return true;
    });
  };
  TFPopupSettings& s = FPopupSettings();
  shoot("playlist_settings_display");
  PlaylistSettings_ShowModal();
  ForgetIdleSteps();
  shoot("playlist_settings_crossfade", [&s] { s.PageControl1->SetPageIndex(1); });
  PlaylistSettings_ShowModal();
  ForgetIdleSteps();
  shoot("playlist_hotkey_question");
  Hotkey_ToggleMtcPlay();
  ForgetIdleSteps();
}

}  // namespace
