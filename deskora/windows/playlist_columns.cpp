// The play list's columns, their layout in the show configuration, and the parsers of its
// cells.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/model/files.h"
#include "deskora/model/page_access.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/show_config.h"
#include "deskora/model/timecode.h"
#include "deskora/toolkit/base_forms.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/windows/playlist.h"
#include "platform/ui/screen.h"

// Holds the fixed description of the play list's columns, moves their layout between the show
// configuration and the grid, and reads, formats and checks what is typed into the cells. A column
// id is an index into the table below, so its order must match the plcol constants; a grid
// position is where that column currently stands. Applying the layout writes the table's titles
// into grid row 0, and storing the order recognises columns by those titles, so they must stay
// unique. The cell readers only convert text; the page checks compare a candidate with the other
// pages before it is accepted.
const PlaylistColumn Playlist_Column_Table[kPlaylistColumns] = {
    {"+", 15, "", "", 0, 0},
    {"Q", 30, "", "", 0, 0},
    {"NAME", 80, "", "", 8, 1},
    {"TITLE", 432, "", "", 255, 1},
    {"MTC", 63, "99.99.99.99", "00.00.00.00", 255, 1},
    {"CH", 25, "99", "00", 2, 1},
    {"PG", 25, "999", "000", 3, 1},
    {"01", 23, "999", "000", 3, 1},
    {"02", 23, "999", "000", 3, 1},
    {"03", 23, "999", "000", 3, 1},
    {"04", 23, "999", "000", 3, 1},
    {"05", 23, "999", "000", 3, 1},
    {"06", 23, "999", "000", 3, 1},
    {"07", 23, "999", "000", 3, 1},
    {"08", 23, "999", "000", 3, 1},
    {"09", 23, "999", "000", 3, 1},
    {"10", 23, "999", "000", 3, 1},
    {"11", 23, "999", "000", 3, 1},
    {"12", 23, "999", "000", 3, 1},
    {"13", 23, "999", "000", 3, 1},
    {"14", 23, "999", "000", 3, 1},
    {"15", 23, "999", "000", 3, 1},
    {"16", 23, "999", "000", 3, 1},
    {"FADE IN (sec)", 90, "999.9", "", 255, 1},
    {"CHAIN", 46, "", "", 0, 0},
};

namespace {

// Key 50 as one grid position per column, or the identity order when it is not.
std::array<int, kPlaylistColumns> StoredPositions(bool& valid) {
  // Indexed by column id, holding grid positions. With 25 values, all in 0..24 and none repeated,
  // every position is used exactly once, so no separate test for gaps is needed.
  std::array<int, kPlaylistColumns> pos{};
  std::array<bool, kPlaylistColumns> taken{};
  valid = true;
  for (int c = 0; c < kPlaylistColumns; ++c) {
    pos[c] = ShowCfg_Get(ShowCfgKey::PlaylistColumnPosition, c);
    // The range test must come first, since the value then indexes taken.
    if (pos[c] < 0 || pos[c] >= kPlaylistColumns || taken[pos[c]]) valid = false;
    else taken[pos[c]] = true;
  }
  // Column 0 is the fixed column.
  if (pos[0] != 0) valid = false;
  // One bad entry discards the whole order; mixing stored and default positions could put two
  // columns in one place.
  if (!valid)
    for (int c = 0; c < kPlaylistColumns; ++c) pos[c] = c;
  return pos;
}

std::string Upper(std::string s) {
  // toupper is undefined for negative values, so a char above 127 has to pass through unsigned
  // char.
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

int PageCount() { return State_Get(StateKey::PageCount); }
}  // namespace

std::string Playlist_ColumnTitle(int id) {
  if (id < 0 || id >= kPlaylistColumns) return {};
  return Playlist_Column_Table[id].title;
}

int Playlist_ColumnPosition(int id) {
  if (id < 0 || id >= kPlaylistColumns) return 0;
  bool valid = true;
  // The valid flag can be ignored here, because a bad stored order has already been replaced by
  // the identity order.
  return StoredPositions(valid)[id];
}

// Changes only the configuration; an open window keeps its look until Playlist_ApplyLayout runs.
void Playlist_ResetLayout() {
  ShowCfg_Set(ShowCfgKey::PlaylistAutoHide, 1);
  ShowCfg_Set(ShowCfgKey::PlaylistAutoHide2, 1);
  // Left, top, width and height, not right and bottom: the default window spans x 108 to 692 and y
  // 45 to 334.
  const int bounds[4] = {108, 45, 584, 289};
  for (int i = 0; i < 4; ++i) ShowCfg_Set(ShowCfgKey::PlaylistBounds, i, bounds[i]);
  for (int c = 0; c < kPlaylistColumns; ++c) {
    ShowCfg_Set(ShowCfgKey::PlaylistColumnShown, c, 1);
    ShowCfg_Set(ShowCfgKey::PlaylistColumnWidth, c, Playlist_Column_Table[c].default_width);
    ShowCfg_Set(ShowCfgKey::PlaylistColumnPosition, c, c);
  }
  ShowCfg_Set(ShowCfgKey::PlaylistState, 0);
  ShowCfg_Set(ShowCfgKey::PlaylistShow, 0);
}

void Playlist_ApplyLayout() {
  TFFormPlaylist& f = FFormPlaylist();
  bool valid = true;
  const auto pos = StoredPositions(valid);
  for (int c = 0; c < kPlaylistColumns; ++c) {
    // Positions that are not one per column would let one column's cell land in another's
    // field: they are taken as the reset order.
    if (!valid) ShowCfg_Set(ShowCfgKey::PlaylistColumnPosition, c, c);
    // From here c is the column id, which keys the table and the configuration, and g is the grid
    // column it occupies.
    const int g = pos[c];
    f.StringGrid1->SetCellText(g, 0, Playlist_Column_Table[c].title);
    const bool shown = ShowCfg_Get(ShowCfgKey::PlaylistColumnShown, c) != 0;
    // A hidden column stays in the grid at width 0, so positions do not shift and its stored width
    // survives for when it is shown again.
    f.StringGrid1->SetColWidth(g, shown ? ShowCfg_Get(ShowCfgKey::PlaylistColumnWidth, c) : 0);
  }
  // From now on the stored bounds place the window.
  f.position = plat::ui::Position::Designed;
  // State 2 means maximized; the stored bounds are then left unapplied.
  if (ShowCfg_Get(ShowCfgKey::PlaylistState) == 2) {
    f.SetWindowState(plat::ui::WindowState::Maximized);
    return;
  }
  if (f.window_state != plat::ui::WindowState::Normal) f.SetWindowState(plat::ui::WindowState::Normal);
  const int left = ShowCfg_Get(ShowCfgKey::PlaylistBounds, 0);
  const int top = ShowCfg_Get(ShowCfgKey::PlaylistBounds, 1);
  const int width = ShowCfg_Get(ShowCfgKey::PlaylistBounds, 2);
  const int height = ShowCfg_Get(ShowCfgKey::PlaylistBounds, 3);
  // The stored place may come from a damaged or foreign show: the window stays on the screen.
  f.SetBounds(plat::ui::FitToWorkArea(plat::ui::Rect{left, top, left + width, top + height}));
}

// Inverse of the placing in Playlist_ApplyLayout: looks up each heading of grid row 0 in the table
// and stores the grid position under the column id found.
void Playlist_StoreColumnOrder() {
  if (!Playlist_Exists()) return;
  const auto& grid = *FFormPlaylist().StringGrid1;
  for (int g = 0; g < kPlaylistColumns; ++g) {
    const std::string title = grid.Cell(g, 0);
    if (title.empty()) continue;
    for (int c = 0; c < kPlaylistColumns; ++c)
      if (title == Playlist_Column_Table[c].title) ShowCfg_Set(ShowCfgKey::PlaylistColumnPosition, c, g);
  }
}

// Rows 0 and 1 are not pages, and row r stands for page r - 2. With 3 pages, rows 2, 3 and 4 pass.
bool Playlist_IsPageRow(int row) { return row >= 2 && row < PageCount() + 3 - 1; }

// The result counts only when accepted is true: with max 127, "300" returns 300 but is not
// accepted. Leading blanks are skipped and reading stops at the first non-digit, so "12 " gives
// 12.
int Playlist_ParseByte(const std::string& text, int max, int min, const std::string& blank, bool& accepted) {
  accepted = false;
  // Tested before any digits are read, so 255 for blank is accepted even when it lies above max.
  if (text == blank) {
    accepted = true;
    return 255;
  }
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
  long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Beyond 16 bits nothing can be in range.
    if (value > 65535) return 0;
  }
  accepted = value >= min && value <= max;
  return static_cast<int>(value);
}

// Zero shows as an empty cell; 125 tenths becomes "012.5", padded to the three integer digits of
// the column's mask.
std::string Playlist_FormatFade(std::int32_t tenths) {
  if (tenths == 0) return {};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%03ld.%1d", static_cast<long>(tenths / 10), static_cast<int>(tenths % 10));
  return buffer;
}

// Exact from the typed digits: the integer part times 10 plus the first decimal, rounded
// up when more decimals follow. Blanks count as nothing.
std::int32_t Playlist_ParseFade(const std::string& text) {
  std::int64_t whole = 0;
  int tenth = 0;
  bool rest = false;
  bool after_point = false;
  int decimals = 0;
  for (char ch : text) {
    if (ch == ' ') continue;
    if (ch == '.' && !after_point) {
      after_point = true;
      continue;
    }
    if (!std::isdigit(static_cast<unsigned char>(ch))) break;
    if (!after_point) {
      // The cap keeps a long run of digits from overflowing; the largest result, about 10 million
      // tenths, still fits 32 bits.
      whole = std::min<std::int64_t>(whole * 10 + (ch - '0'), 1000000);
    } else if (decimals++ == 0) {
      tenth = ch - '0';
    } else if (ch != '0') {
      rest = true;
    }
  }
  // "12.34" gives 120 + 3 + 1 = 124, while "12.30" gives 123 because trailing zeros do not round
  // up.
  return static_cast<std::int32_t>(whole * 10 + tenth + (rest ? 1 : 0));
}

namespace {

// The fields of a mask editor's text between its dots, each without the blanks around
// it; nullopt when a field holds anything but digits standing together.
std::optional<std::vector<std::string>> TypedFields(const std::string& text) {
  // Starts with one field, so text without a dot yields one field, and each dot opens another even
  // if nothing follows it.
  std::vector<std::string> fields(1);
  for (char ch : text) {
    if (ch == '.') {
      fields.emplace_back();
    } else {
      fields.back().push_back(ch);
    }
  }
  for (std::string& f : fields) {
    const auto first = f.find_first_not_of(' ');
    if (first == std::string::npos) {
      f.clear();
      continue;
    }
    // Only the outer blanks go; one between digits, as in "1 2", remains and fails the digit test
    // below.
    f = f.substr(first, f.find_last_not_of(' ') - first + 1);
    for (char ch : f)
      if (!std::isdigit(static_cast<unsigned char>(ch))) return std::nullopt;
  }
  return fields;
}

}  // namespace

// Stricter than Playlist_ParseFade: more than three integer digits or more than one decimal is
// refused instead of rounded. "012.5" gives 125, and "999.9" gives the maximum, 9999.
std::optional<std::int32_t> Playlist_ReadTypedFade(const std::string& text) {
  const auto fields = TypedFields(text);
  if (!fields || fields->size() > 2 || (*fields)[0].size() > 3) return std::nullopt;
  const std::string& tenth = fields->size() == 2 ? (*fields)[1] : std::string();
  if (tenth.size() > 1) return std::nullopt;
  const std::string& whole = (*fields)[0];
  // stoi cannot throw here: the field is known to be one to three digits.
  return (whole.empty() ? 0 : std::stoi(whole)) * 10 + (tenth.empty() ? 0 : tenth[0] - '0');
}

std::optional<PackedTimecode> Playlist_ReadTypedCue(const std::string& text) {
  const auto fields = TypedFields(text);
  if (!fields || fields->size() != 4) return std::nullopt;
  int given = 0;
  PackedTimecode cue = 0;
  for (const std::string& f : *fields) {
    if (f.size() > 2) return std::nullopt;
    if (!f.empty()) ++given;
    cue = cue << 8 | static_cast<PackedTimecode>(f.empty() ? 0 : std::stoi(f));
  }
  if (given == 0) return kNoTimecode;
  // A partly filled cue is refused; its empty fields were packed as 0 and would otherwise pass for
  // typed zeros.
  if (given != 4 || !Timecode_IsValid(cue)) return std::nullopt;
  return cue;
}

// Returns 1 only when every test passes. The page's own present name is refused regardless of
// case, so a change of case alone is not a rename. The overwrite question comes last, so the user
// is asked only about a name that is otherwise acceptable.
int Playlist_CheckPageNameFor(int page, const std::string& name) {
  if (name.empty() || name.size() > 8) return 0;
  if (Files_CheckTypedName(name) == 0) return 0;
  if (Upper(name) == Upper(Page_GetText(page, PageSection::Header, 0, PageField::PageName))) return 0;
  if (Files_CheckReservedName(name) == 0) return 0;
  // Two pages under one name would share one page file.
  for (int p = 0; p < PageCount(); ++p) {
    if (p == page) continue;
    if (Upper(Page_GetText(p, PageSection::Header, 0, PageField::PageName)) == Upper(name)) {
      MsgBox_Ok("Page " + name + " already exists", kMsgIconWarning);
      return 0;
    }
  }
  const std::string show = State_GetName(StateKey::ShowName, 0);
  if (Files_ShowFileExists(kFileTypePage, kRootProgram, show, name) &&
      MsgBox_OkCancel("Overwrite " + name, kMsgIconQuestion) != 1)
    return 0;
  return 1;
}

int Playlist_CheckPageName(const std::string& name) {
  // Turns the selected grid row into a page index, so row 5 checks for page 3; the selection must
  // be a page row.
  return Playlist_CheckPageNameFor(FFormPlaylist().selected_row - 2, name);
}

// Compares with the nearest cued page on each side, skipping pages without a cue; that suffices
// while the other cues already ascend. Equal cues are refused: between 10 and 30, only 11 to 29
// pass. The page's own stored cue is not read, so a new value can be tested before it is stored.
bool Playlist_CueInOrder(std::int32_t cue, int page) {
  const std::int32_t none = Timecode_None();
  if (cue == none) return true;
  auto cue_of = [](int p) { return Page_GetHeaderLong(p, PageSection::Header, 0, PageField::TimecodeTrigger); };
  for (int p = page - 1; p >= 0; --p) {
    const std::int32_t prev = cue_of(p);
    if (prev == none) continue;
    if (cue <= prev) return false;
    break;
  }
  const int count = PageCount();
  for (int p = page + 1; p < count; ++p) {
    const std::int32_t next = cue_of(p);
    if (next == none) continue;
    if (cue >= next) return false;
    break;
  }
  return true;
}

namespace {
// The model resets the play-list's columns through its screen port.
const bool g_model_port_here = [] {
  // Runs while the program's static objects are initialised; the constant exists only to trigger
  // this assignment.
  ScreenPort& port = Screen_Port();
  port.playlist_reset_layout = Playlist_ResetLayout;
  return true;
}();
}  // namespace
