// The play-list window: its form, the rows of the pages, the write-back into the model, the
// per-pass following of the current page, auto-hide and the drawing of the cells.
#include "deskora/windows/playlist.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_files.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/timecode.h"
#include "deskora/toolkit/base_forms.h"
#include "deskora/toolkit/window_port.h"
#include "deskora/screens/screens.h"
#include "platform/sys/timer.h"
#include "platform/ui/ui_types.h"
#include "platform/ui/window.h"

namespace {
std::unique_ptr<TFFormPlaylist> g_form;
// Not owned: the pointer is lent through Playlist_SetPreviewForm and is only forgotten here, not
// deleted. Non-null means a preview is showing, which changes the highlighted row and stops
// Playlist_Tick from following the current page.
plat::ui::Form* g_preview = nullptr;
bool g_autohide_suspended = false;
// Set while Playlist_Tick runs, so that a call arriving from inside one of its own window calls
// returns at once.
bool g_in_tick = false;
// Set by the re-show timer's thread; Playlist_Tick turns it into key 52 := 1.
std::atomic<bool> g_reshow{false};

plat::sys::OneShotTimer& ReshowTimer() {
  static plat::sys::OneShotTimer timer;
  return timer;
}
// The timer is cancelled before the flag is cleared. In the other order a timer firing between the
// two steps would leave the flag set, and the next pass would bring the window back.
void KillReshowTimer() {
  ReshowTimer().Cancel();
  g_reshow = false;
}

const plat::gfx::Rgb kFixedColour{0x2E, 0x34, 0x4F};
const plat::gfx::Rgb kHighlight{0x33, 0x33, 0x99};
const plat::gfx::Rgb kSilver{0xC0, 0xC0, 0xC0};
const plat::gfx::Rgb kRed{0xFF, 0, 0};

int PageCount() { return State_Get(StateKey::PageCount); }

// The negative height asks for a character height of 11 pixels rather than a cell height, as is
// usual for Windows fonts.
plat::gfx::Font GridFont(bool bold) {
  plat::gfx::Font f;
  f.face = "MS Sans Serif";
  f.height = -11;
  f.weight = bold ? 700 : 400;
  return f;
}

using Positions = std::array<int, kPlaylistColumns>;
// The operator can drag columns, so a column id is not its place in the grid. The map goes from id
// to present position and holds only until the next column move.
Positions CurrentPositions() {
  Positions pos{};
  for (int c = 0; c < kPlaylistColumns; ++c) pos[c] = Playlist_ColumnPosition(c);
  return pos;
}

// 255 stands for "no value" and is shown as the given blank. Playlist_StoreCell passes the same
// number of spaces to the parser for the same column, so the two must be changed together.
std::string ByteCell(int value, const char* blank) {
  return value == 255 ? std::string(blank) : std::to_string(value);
}

// Needs g_form to exist; the callers test it. Row 0 is the header, row 1 BEGIN and the last row
// END, so page p sits on row p + 2. With 10 pages there are 13 rows: page 9 goes to row 11, while
// page 10 would hit END on row 12 and is refused.
void FillRowAt(int page, const Positions& pos) {
  TFFormPlaylist& f = *g_form;
  plat::ui::StringGrid& g = *f.StringGrid1;
  const int r = page + 2;
  if (page < 0 || r >= g.row_count() - 1) return;
  auto set = [&](int id, std::string text) { g.SetCellText(pos[id], r, std::move(text)); };
  using PS = PageSection;
  using PF = PageField;
  set(plcol::kPlus, "+");
  set(plcol::kNumber, std::to_string(page + 1));
  set(plcol::kName, Page_GetText(page, PS::Header, 0, PF::PageName));
  set(plcol::kTitle, Page_GetText(page, PS::Header, 0, PF::Note));
  set(plcol::kMtc, Timecode_Format(static_cast<PackedTimecode>(
                       Page_GetHeaderLong(page, PS::Header, 0, PF::TimecodeTrigger))));
  set(plcol::kChain, Page_Get(page, PS::Header, 0, PF::ChainOff) == 0 ? "CHAIN" : "");
  set(plcol::kFade, Playlist_FormatFade(Page_GetHeaderLong(page, PS::Header, 0, PF::FadeTime)));
  set(plcol::kChannel, ByteCell(Page_Get(page, PS::Header, 0, PF::MidiProgram), "  "));
  set(plcol::kProgram, ByteCell(Page_Get(page, PS::Header, 0, PF::MidiBank), "   "));
  // The sixteen MIDI output columns have consecutive ids from kMidiOut on, and the offset k is
  // also the index of the byte in the page header.
  for (int k = 0; k < 16; ++k)
    set(plcol::kMidiOut + k, ByteCell(Page_Get(page, PS::Header, 0, PF::MidiOutByte, k), "   "));
}

// The mix screen, also while it is being entered again (a core or the link came or went):
// for that pass no screen is current, and the play list stays over it.
bool OnMixScreen() {
  const ScreenState& s = Screen_State();
  return s.current == kScreenMix || (s.current == kScreenNone && s.wanted == kScreenMix);
}

// Strict on all four sides: a point exactly on an edge counts as outside.
bool Inside(const plat::ui::Rect& w, int x, int y) {
  return w.left < x && x < w.right && w.top < y && y < w.bottom;
}
}  // namespace

// ---- The form ----

TFFormPlaylist::TFFormPlaylist() {
  SetCaption("Play list");
  SetColor(plat::gfx::kBlack);
  SetStayOnTop(true);
  SetBorderIcons(true);
  SetBorderStyle(plat::ui::BorderStyle::Sizeable);
  position = plat::ui::Position::Default;
  SetAnchors(plat::ui::anchors::kAll);
  SetBounds(plat::ui::Rect{0, 0, 455, 301});
  double_buffered = true;

  // The controls are held as raw pointers and deleted in the destructor. Their handlers capture
  // this, so they must not outlive the form.
  ScrollBar = new plat::ui::ScrollBarControl(this, plat::ui::ScrollBarKind::Vertical);
  Form_NameControl(ScrollBar, "ScrollBar");
  ScrollBar->SetAlign(plat::ui::Align::Right);
  ScrollBar->SetWidth(16);
  // A starting range only; Playlist_Tick sets it from the page count when it first follows a page.
  ScrollBar->SetRange(1, 100);
  ScrollBar->SetPosition(1);
  ScrollBar->on_scroll = [this](int code, int& pos) { ScrollBarScroll(code, pos); };

  StringGrid1 = new plat::ui::StringGrid(this);
  Form_NameControl(StringGrid1, "StringGrid1");
  StringGrid1->SetAlign(plat::ui::Align::Client);
  StringGrid1->SetColor(plat::gfx::kBlack);
  StringGrid1->SetFont(GridFont(false));
  StringGrid1->double_buffered = true;
  StringGrid1->fixed_color = kFixedColour;
  StringGrid1->SetDefaultColWidth(15);
  StringGrid1->SetDefaultRowHeight(kPlaylistRowHeight);
  StringGrid1->SetColCount(kPlaylistColumns);
  // Four rows are the header, BEGIN, one page and END, the same count that Playlist_Refresh gives
  // for a single page.
  StringGrid1->SetRowCount(4);
  StringGrid1->SetFixedCols(1);
  StringGrid1->SetFixedRows(1);
  StringGrid1->row_sizing = true;
  StringGrid1->col_sizing = true;
  StringGrid1->row_moving = true;
  StringGrid1->col_moving = true;
  StringGrid1->popup_menu = &PopupMenu1;
  // No column has been moved yet, so the index c serves both as column id and as grid position.
  for (int c = 0; c < kPlaylistColumns; ++c) StringGrid1->SetColWidth(c, Playlist_Column_Table[c].default_width);
  StringGrid1->on_draw_cell = [this](plat::gfx::Canvas& c, int col, int row, const plat::ui::Rect& r,
                                     unsigned state) { StringGrid1DrawCell(c, col, row, r, state); };
  StringGrid1->on_key_down = [this](int& key, unsigned shift) { StringGrid1KeyDown(key, shift); };
  StringGrid1->on_mouse_down = [this](plat::ui::Button b, unsigned s, plat::ui::Point p) {
    StringGrid1MouseDown(b, s, p);
  };
  StringGrid1->on_mouse_up = [this](plat::ui::Button b, unsigned s, plat::ui::Point p) {
    StringGrid1MouseUp(b, s, p);
  };
  StringGrid1->on_select_cell = [this](int col, int row, bool& can) { StringGrid1SelectCell(col, row, can); };
  StringGrid1->on_top_left_changed = [this] { StringGrid1TopLeftChanged(); };
  StringGrid1->on_column_moved = [this](int from, int to) { StringGrid1ColumnMoved(from, to); };
  StringGrid1->on_row_moved = [this](int from, int to) { StringGrid1RowMoved(from, to); };
  StringGrid1->on_dbl_click = [this] { StringGrid1DblClick(); };

  Memo1 = new plat::ui::Memo(this);
  Form_NameControl(Memo1, "Memo1");
  Memo1->SetVisible(false);
  Memo1->max_length = 765;
  Memo1->want_return = false;
  Memo1->SetScrollBars(false, false);
  Memo1->on_exit = [this] { Memo1Exit(); };
  Memo1->on_key_down = [this](int& key, unsigned shift) { Memo1KeyDown(key, shift); };

  Edit1 = new plat::ui::MaskEdit(this);
  Form_NameControl(Edit1, "Edit1");
  Edit1->SetVisible(false);
  Edit1->SetMaxLength(255);
  Edit1->on_exit = [this] { Edit1Exit(); };
  Edit1->on_key_down = [this](int& key, unsigned shift) { Edit1KeyDown(key, shift); };
  // A key the cell cannot take is heard, not lost without a sign.
  Edit1->on_refused = [] { Util_Beep(); };

  PopupMenu1.items.Add("LOAD", plmenu::kLoad);
  PopupMenu1.items.Add("GOTO", plmenu::kGoto);
  PopupMenu1.items.Add("PREVIEW", plmenu::kPreview);
  PopupMenu1.items.Add("INSERT NEW", plmenu::kInsertNew);
  PopupMenu1.items.Add("INSERT NEXT AS", plmenu::kInsertNext);
  PopupMenu1.items.Add("REMOVE", plmenu::kRemove);
  PopupMenu1.items.Add("COPY", plmenu::kCopy);
  PopupMenu1.items.Add("PASTE CLIPBOARD", plmenu::kPaste, false, false);
  PopupMenu1.items.Add("INSERT CLIPBOARD", plmenu::kInsertClip);
  PopupMenu1.items.Add("SETTINGS", plmenu::kDisplay);
  PopupMenu1.on_popup = [this] { PopupMenu1Popup(); };
  PopupMenu1.on_command = [this](unsigned command) {
    switch (command) {
      case plmenu::kLoad: menuLOADClick(); break;
      case plmenu::kGoto: menuGOTOClick(); break;
      case plmenu::kPreview: menuPREVIEWClick(); break;
      case plmenu::kInsertNew: INSERTNEWClick(); break;
      case plmenu::kInsertNext: INSERTNEXTClick(); break;
      case plmenu::kRemove: REMOVEClick(); break;
      case plmenu::kCopy: COPYClick(); break;
      case plmenu::kPaste: PASTEClick(); break;
      case plmenu::kInsertClip: INSERTCLIPClick(); break;
      case plmenu::kDisplay: DISPLAYClick(); break;
      default: break;
    }
  };

  on_can_resize = [this](int& w, int& h, bool& allow) { FormCanResize(w, h, allow); };
  on_close = [this](bool& hide) { FormClose(hide); };
  // Keys that reach the form itself go to the same handler as those of the grid, so the shortcuts
  // do not depend on which of the two has the focus.
  on_key_down = [this](int& key, unsigned shift) { StringGrid1KeyDown(key, shift); };
  on_show = [this] { FormShow(); };
  // The layer sends these after the change, so the bounds stored are the new ones.
  on_message = [this](unsigned m, plat::ui::WParam, plat::ui::LParam, plat::ui::LResult&) {
    if (m == plat::ui::msg::kMove || m == plat::ui::msg::kSize) FormResize();
    return false;
  };
}

TFFormPlaylist::~TFFormPlaylist() {
  // The handlers are cut off before anything is deleted. An editor that loses the focus while it
  // is destroyed would otherwise run its exit handler on a form that is half gone.
  on_message = nullptr;
  Edit1->on_exit = nullptr;
  Memo1->on_exit = nullptr;
  delete Edit1;
  delete Memo1;
  delete StringGrid1;
  delete ScrollBar;
}

// While the memo is open, every change of size is refused.
void TFFormPlaylist::FormCanResize(int&, int&, bool& allow) { allow = !Memo1->visible(); }

// Clearing the stored show setting is what keeps the window closed: Playlist_Tick compares that
// setting with the visibility and would show the form again on the next pass. The pending re-show
// is cancelled for the same reason. The form is hidden, not destroyed, so g_form stays valid.
void TFFormPlaylist::FormClose(bool& hide) {
  // Off the mix screen too: the close box always closes.
  ShowCfg_Set(ShowCfgKey::PlaylistShow, 0);
  KillReshowTimer();
  DropEdit();
  hide = true;
}

// Stores left, top, width and height under indexes 0 to 3. Maximized and minimized bounds are
// skipped, so the last normal placement survives; the window state itself is stored by
// Playlist_Tick.
void TFFormPlaylist::FormResize() {
  // Placing a hidden window before it shows is no move of the operator's.
  if (!visible() || window_state != plat::ui::WindowState::Normal) return;
  const plat::ui::Rect& b = bounds();
  ShowCfg_Set(ShowCfgKey::PlaylistBounds, 0, b.left);
  ShowCfg_Set(ShowCfgKey::PlaylistBounds, 1, b.top);
  ShowCfg_Set(ShowCfgKey::PlaylistBounds, 2, b.Width());
  ShowCfg_Set(ShowCfgKey::PlaylistBounds, 3, b.Height());
}

// The layout comes first because the refresh stores the column order and then fills the cells by
// the positions in force.
void TFFormPlaylist::FormShow() {
  Playlist_ApplyLayout();
  Playlist_Refresh();
}

// Called for one cell at a time. Fixed cells and the BEGIN and END rows are finished early; a page
// row gets its one-line cell, then the red lines if it is framed, then the text band if the row is
// tall.
void TFFormPlaylist::StringGrid1DrawCell(plat::gfx::Canvas& c, int col, int row, const plat::ui::Rect& r,
                                         unsigned) {
  plat::ui::StringGrid& g = *StringGrid1;
  const int last = g.row_count() - 1;
  c.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  if (row == 0 || col == 0) {
    // BEGIN and END are held to the one-line height even after their border has been dragged. The
    // test before the call keeps a paint from setting the height, and so asking for another paint,
    // when nothing differs.
    if (row == 1 || row == last) {
      if (g.RowHeight(row) != kPlaylistRowHeight) g.SetRowHeight(row, kPlaylistRowHeight);
    }
    c.FillRect(r, kFixedColour);
    c.SetFont(GridFont(true));
    c.SetTextColor(plat::gfx::kWhite);
    c.TextOut(r.left + 4, r.top + 1, g.Cell(col, row));
    c.SetFont(GridFont(false));
    return;
  }
  // BEGIN and END: one band over the columns right of column 0.
  if (row == 1 || row == last) {
    if (g.RowHeight(row) != kPlaylistRowHeight) g.SetRowHeight(row, kPlaylistRowHeight);
    // The word is placed relative to the whole band, not to the cell, so each cell of the row
    // draws its own slice of the same text. With band_left 20 and a client width of 455 the band
    // is 435 wide and BEGIN starts at 20 + 217 - 15 = 222.
    const int band_left = g.CellRect(0, row).right + g.grid_line_width;
    const int band_width = g.ClientRect().Width() - band_left;
    c.FillRect(r, kFixedColour);
    c.SetFont(GridFont(false));
    c.SetTextColor(plat::gfx::kWhite);
    if (row == 1) c.TextOut(band_left + band_width / 2 - 15, r.top + 1, "BEGIN");
    else c.TextOut(band_left + band_width / 2 - 10, r.top + 1, "END");
    return;
  }
  const bool preview = Playlist_GetPreviewForm() != nullptr;
  // During a preview the previewed page is highlighted instead of the current one. The highlight
  // also wins over the selection colours when both fall on the same row.
  const int highlighted = (preview ? Sel_GetPreviewPage() : Sel_GetPage()) + 2;
  plat::gfx::Rgb back = plat::gfx::kBlack, text = plat::gfx::kWhite;
  if (row == highlighted) {
    back = kHighlight;
  } else if (row == selected_row) {
    back = plat::gfx::kWhite;
    text = plat::gfx::kBlack;
  }
  const int tall_from = r.top + kPlaylistRowHeight;
  // Limits the fill to the first line of the row. In a tall row the rest is painted further down
  // as the text band.
  const plat::ui::Rect cell{r.left, r.top, r.right, std::min(r.bottom, tall_from)};
  c.FillRect(cell, back);
  c.SetFont(GridFont(false));
  c.SetTextColor(text);
  c.TextOut(r.left + 2, r.top + 2, g.Cell(col, row));

  // The red line lies on the upper edge of a row, so framing the next row as well closes the
  // current page from below. With page 3 current, the lines run above rows 5 and 6; in a preview
  // there is just the one above the previewed page.
  const bool framed = preview ? row == highlighted : (row == highlighted || row == highlighted + 1);
  if (framed) {
    // The lines sit over the grid line above the cell.
    c.SetClipRect(plat::ui::Rect{r.left - 1, r.top - 2, r.right + 1, r.bottom});
    c.FillRect(plat::ui::Rect{r.left - 1, r.top - 1, r.right + 1, r.top}, kRed);
    c.FillRect(plat::ui::Rect{r.left - 1, r.top - 2, r.right + 1, r.top - 1}, kRed);
    // Puts the clip back to the cell, so that the text drawn next cannot run into the neighbours.
    c.SetClipRect(r);
  }
  if (r.Height() > kPlaylistRowHeight) {
    // As with BEGIN and END, the text starts at the left of the band whatever the column, and the
    // cells show adjoining slices of it. A column moved or resized therefore does not break the
    // lines.
    const int band_left = g.CellRect(0, row).right + g.grid_line_width;
    const plat::ui::Rect band{r.left, tall_from, r.right, r.bottom};
    c.FillRect(band, plat::gfx::kBlack);
    c.FillRect(plat::ui::Rect{band.left, band.top, band.right, band.top + 1}, kSilver);
    if (Playlist_IsPageRow(row)) {
      c.SetTextColor(plat::gfx::kWhite);
      // The three lines stand 13 pixels apart, at 3, 16 and 29 below the top of the band. They are
      // read from the page at paint time and are not kept in the grid's cells.
      for (int line = 0; line < 3; ++line)
        c.TextOut(band_left + 2, band.top + 3 + 13 * line,
                  Page_GetText(row - 2, PageSection::Header, line, PageField::PageText));
    }
  }
}

// ---- Creation ----

TFFormPlaylist& FFormPlaylist() {
  // Creates the form on first use, so this call cannot serve as a test for its existence;
  // Playlist_Exists does that.
  if (!g_form) Playlist_CreateForm();
  return *g_form;
}

void Playlist_CreateForm() {
  if (!g_form) g_form = std::make_unique<TFFormPlaylist>();
}

// The timer is stopped first, so that no re-show is left over for a form created later. The
// preview form is not deleted here.
void Playlist_DestroyForm() {
  KillReshowTimer();
  g_form.reset();
  g_preview = nullptr;
  g_autohide_suspended = false;
}

// ---- What the rest of the console calls ----

bool Playlist_Exists() { return g_form != nullptr; }
bool Playlist_IsVisible() { return g_form && g_form->visible(); }
int Playlist_GetLeft() { return g_form ? g_form->Left() : 0; }

// A visible window in its normal state also gets its new place stored, since the move comes back
// as a message to FormResize.
void Playlist_MoveBy(int dx, int dy) {
  if (!g_form) return;
  g_form->SetBounds(g_form->bounds().Offset(dx, dy));
}

void Playlist_EndCellEdit() {
  if (!g_form || !g_form->visible()) return;
  // The grid is switched off and straight on again: the first step ends the edit, the second
  // leaves the list usable.
  g_form->StringGrid1->SetEnabled(false);
  g_form->StringGrid1->SetEnabled(true);
}

bool Playlist_IsActiveForm() {
  // The handle is tested on its own because a form without a window would otherwise compare equal
  // to "no active window".
  return g_form && g_form->Handle() != plat::ui::kNoWindow && plat::ui::GetActiveWindow() == g_form->Handle();
}

// Changes the setting and leaves the showing or hiding to the next Playlist_Tick. Outside the mix
// screen the setting stays as it is, but a pending re-show is dropped there too.
void Playlist_ToggleVisible() {
  if (OnMixScreen())
    ShowCfg_Set(ShowCfgKey::PlaylistShow, ShowCfg_Get(ShowCfgKey::PlaylistShow) != 0 ? 0 : 1);
  KillReshowTimer();
}

plat::ui::Form* Playlist_GetPreviewForm() { return g_preview; }
void Playlist_SetPreviewForm(plat::ui::Form* form) { g_preview = form; }

void Playlist_SuspendAutoHide(int on) { g_autohide_suspended = on != 0; }
bool Playlist_IsAutoHideSuspended() { return g_autohide_suspended; }

// Runs on the timer's thread, so it touches nothing but the atomic flag; the form and the settings
// are left to Playlist_Tick.
void Playlist_ReshowTimer() { g_reshow = true; }
// True while the time is running and also after it has run out, until Playlist_Tick has taken the
// flag.
bool Playlist_ReshowPending() { return ReshowTimer().pending() || g_reshow; }

// Takes two opposite corners in client coordinates of the main window and moves them to screen
// coordinates, in which the form's bounds are kept. With the client origin at (100, 50), corner
// (10, 20) is tested as (110, 70). Either corner inside is a hit.
void Playlist_CheckAutoHide(int x1, int y1, int x2, int y2) {
  if (!g_form || g_autohide_suspended) return;
  TFFormPlaylist& f = *g_form;
  // Every painted rectangle comes here, and nearly all miss the window: that is asked first.
  plat::ui::Point origin{0, 0};
  if (plat::ui::Form* main = Window_Port().main_form()) origin = main->ClientToScreenPoint(origin);
  const plat::ui::Rect& w = f.bounds();
  if (!Inside(w, x1 + origin.x, y1 + origin.y) && !Inside(w, x2 + origin.x, y2 + origin.y)) return;
  // After a page change the screens repaint before the list has followed. Until Playlist_Tick has
  // brought followed_page up to date, that drawing does not hide the list.
  if (!f.visible() || Sel_GetPage() != f.followed_page) return;
  // Already on its way out: the first hit of a frame arms the timer.
  if (ShowCfg_Get(ShowCfgKey::PlaylistAutoHide2) == 0 || ShowCfg_Get(ShowCfgKey::PlaylistShow) == 0) return;
  ShowCfg_Set(ShowCfgKey::PlaylistShow, 0);
  // Clears a leftover flag as well as the timer: a stale one would set the show setting back to 1
  // on the next pass and undo the hiding.
  KillReshowTimer();
  const int seconds = ShowCfg_Get(ShowCfgKey::PlaylistAutoHide);
  // The setting is in seconds: 3 starts a timer of 3000 ms.
  ReshowTimer().Start(std::chrono::milliseconds(seconds * 1000), [] { Playlist_ReshowTimer(); });
}

// ---- Rows ----

void Playlist_FillRow(int page) {
  if (!g_form) return;
  FillRowAt(page, CurrentPositions());
}

void Playlist_Refresh() {
  if (!g_form) return;
  // Noted so that Playlist_Tick does not take the same generation for a change and refresh a
  // second time.
  g_form->filled_generation = PageFile_Generation();
  Playlist_StoreColumnOrder();
  const int n = PageCount();
  // The rows must exist before they are filled, since FillRowAt refuses a page whose row is not
  // above END. The three extra rows are the header, BEGIN and END.
  g_form->StringGrid1->SetRowCount(n + 3);
  const Positions pos = CurrentPositions();
  for (int r = 2; r <= n + 1; ++r) FillRowAt(r - 2, pos);
}

// Takes a column id, not a grid position, and writes the cell's text into page row - 2. Text that
// the parser refuses leaves the model unchanged, and the cell is not refilled here.
void Playlist_StoreCell(int row, int id) {
  if (!g_form || !Playlist_IsPageRow(row)) return;
  Playlist_StoreColumnOrder();
  const std::string text = g_form->StringGrid1->Cell(Playlist_ColumnPosition(id), row);
  const int p = row - 2;
  using PS = PageSection;
  using PF = PageField;
  // Stored only when it differs, so that an edit that changes nothing marks nothing.
  auto store_byte = [&](PF field, int sub, int max, int min, const char* blank) {
    bool accepted = false;
    const int v = Playlist_ParseByte(text, max, min, blank, accepted);
    if (accepted && v != Page_Get(p, PS::Header, 0, field, sub)) Page_Set(p, PS::Header, 0, field, sub, 0, v);
  };
  switch (id) {
    case plcol::kTitle:
      if (text != Page_GetText(p, PS::Header, 0, PF::Note)) Page_SetText(p, PS::Header, 0, PF::Note, 0, 0, text);
      break;
    case plcol::kMtc: {
      // The "no timecode" value passes although it is no valid time; that is how a cue is removed.
      // Other invalid input is ignored.
      const PackedTimecode cue = Timecode_Parse(text);
      if ((Timecode_IsValid(cue) || cue == kNoTimecode) &&
          static_cast<std::int32_t>(cue) != Page_GetHeaderLong(p, PS::Header, 0, PF::TimecodeTrigger))
        Page_SetHeaderLong(p, PS::Header, 0, PF::TimecodeTrigger, 0, 0, static_cast<std::int32_t>(cue));
      break;
    }
    case plcol::kFade: {
      // Unlike the byte columns, this parser reports no refusal, so whatever it returns is stored
      // if it differs.
      const std::int32_t fade = Playlist_ParseFade(text);
      if (fade != Page_GetHeaderLong(p, PS::Header, 0, PF::FadeTime))
        Page_SetHeaderLong(p, PS::Header, 0, PF::FadeTime, 0, 0, fade);
      break;
    }
    // The program column keeps its value in MidiBank and the channel column in MidiProgram.
    // FillRowAt reads them by the same pairing, so a change on one side alone would swap the two
    // columns.
    case plcol::kProgram: store_byte(PF::MidiBank, 0, 127, 0, "   "); break;
    case plcol::kChannel: store_byte(PF::MidiProgram, 0, 16, 1, "  "); break;
    default:
      if (id >= plcol::kMidiOut && id < plcol::kMidiOut + 16)
        store_byte(PF::MidiOutByte, id - plcol::kMidiOut, 127, 0, "   ");
      break;
  }
}

// ---- Every pass ----

void Playlist_Tick() {
  if (!g_form || g_in_tick) return;
  g_in_tick = true;
  // Clears the guard on every way out, including the early returns below; without it one such
  // return would stop all later passes.
  struct Leave {
    ~Leave() { g_in_tick = false; }
  } leave;
  TFFormPlaylist& f = *g_form;
  // Reading and clearing is one atomic step, so a signal from the timer's thread cannot get lost
  // between the two.
  if (g_reshow.exchange(false)) ShowCfg_Set(ShowCfgKey::PlaylistShow, 1);

  const bool wanted = ShowCfg_Get(ShowCfgKey::PlaylistShow) != 0;
  bool shown = wanted && OnMixScreen();
  if (wanted && !shown) {
    // Wholly right of the main window, as on a second monitor.
    if (plat::ui::Form* main = Window_Port().main_form()) shown = main->Left() + main->Width() < f.Left();
  }
  // Acts on a difference only, so Show and the refill that comes with it do not run on every pass.
  if (shown != f.visible()) {
    if (shown) {
      f.Show();
    } else {
      // The editor would store what is half typed as it loses the focus.
      f.DropEdit();
      f.Hide();
    }
  }
  // Stored as 0 for normal, 1 for minimized and 2 for maximized.
  const int state = f.window_state == plat::ui::WindowState::Maximized   ? 2
                    : f.window_state == plat::ui::WindowState::Minimized ? 1
                                                                         : 0;
  if (ShowCfg_Get(ShowCfgKey::PlaylistState) != state) ShowCfg_Set(ShowCfgKey::PlaylistState, state);

  const int count = PageCount();
  // Pages named, loaded or replaced outside the list are shown as they are now.
  if (count != f.last_page_count || PageFile_Generation() != f.filled_generation) {
    f.last_page_count = count;
    Playlist_Refresh();
  }
  // The last remaining page cannot be removed from the menu.
  f.PopupMenu1.items.Enable(plmenu::kRemove, count != 1);
  f.PopupMenu1.items.Check(plmenu::kPreview, false);
  const int current = Sel_GetPage();
  if (Playlist_GetPreviewForm() != nullptr) {
    f.PopupMenu1.items.Check(plmenu::kPreview, true);
    // Zoom and page are noted as already followed, so the list keeps its scroll position during
    // the preview and does not jump when it ends.
    f.applied_zoom = f.zoom_mode;
    f.followed_page = current;
    return;
  }
  if (f.zoom_mode == f.applied_zoom && current == f.followed_page) return;
  f.ScrollBar->SetEnabled(false);
  f.applied_zoom = f.zoom_mode;
  if (current != f.followed_page) {
    // A page change drops an open edit.
    f.DropEdit();
  }
  f.followed_page = current;
  plat::ui::StringGrid& g = *f.StringGrid1;
  // Hidden while the heights and the scroll position change, so that the steps in between are not
  // painted.
  g.SetVisible(false);
  for (int r = 1; r <= g.row_count() - 2; ++r) {
    // Mode 2 makes all rows of the loop tall, mode 1 the current page and the one after it, other
    // modes none. With page 4 current, mode 1 enlarges rows 6 and 7. The loop stops short of END.
    const bool tall = f.zoom_mode == 2 || (f.zoom_mode == 1 && (r == current + 2 || r == current + 3));
    g.SetRowHeight(r, tall ? kPlaylistTallRow : kPlaylistRowHeight);
  }
  f.ScrollBar->SetRange(1, std::max(1, count + 1));
  // The bar counts from 1, so page 0 is position 1.
  f.ScrollBar->SetPosition(current + 1);
  const int row = std::clamp(current + 2, 1, std::max(1, g.row_count() - 1));
  // The selected column is kept, but is at least 1 because column 0 is fixed.
  g.SetCell(std::max(g.col(), 1), row);
  // Scrolls to the row before the current one, so that the previous page stays in view. For page 4
  // on row 6 the top row is 5, which is page 3; for page 0 it is BEGIN.
  g.SetTopRow(std::max(1, current + 1));
  g.SetVisible(true);
  f.ScrollBar->SetEnabled(true);
}

namespace {
// The model brings the play-list up to date through its screen port.
const bool g_model_port_here = [] {
  // Runs during static initialisation, before any form exists. That works because the refresh and
  // fill functions return at once without a form. The constant serves only to make the lambda run.
  ScreenPort& port = Screen_Port();
  port.playlist_refresh = Playlist_Refresh;
  port.playlist_fill_row = Playlist_FillRow;
  port.preview_showing = [] { return Playlist_GetPreviewForm() != nullptr; };
  // Forgets the pointer without closing or deleting the preview form.
  port.forget_preview = [] { Playlist_SetPreviewForm(nullptr); };
  return true;
}();
// The list hides itself when the screens draw under it.
const bool g_toolkit_port_here = [] {
  // From here on the painted rectangles reach Playlist_CheckAutoHide, which ignores them while
  // there is no form.
  Window_Port().painted = Playlist_CheckAutoHide;
  return true;
}();
}  // namespace
