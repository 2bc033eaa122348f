// Editing the play list in place: selection, the cell and comment editors and their keys,
// row moves and the popup menu's commands.
#include <algorithm>
#include <optional>
#include <string>

#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/files.h"
#include "deskora/model/lock.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_defaults.h"
#include "deskora/model/page_files.h"
#include "deskora/model/page_nav.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/show_file.h"
#include "deskora/model/timecode.h"
#include "deskora/toolkit/base_forms.h"
#include "deskora/screens/file_screens.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/toolkit/window_port.h"
#include "deskora/windows/playlist.h"
#include "deskora/windows/playlist_settings.h"
#include "deskora/windows/text_entry.h"
#include "platform/ui/ui_types.h"
#include "platform/ui/window.h"

namespace {
constexpr int kKeyTab = 136;
constexpr int kKeyShiftTab = 137;

int PageCount() { return State_Get(StateKey::PageCount); }
std::string ShowName() { return State_GetName(StateKey::ShowName, 0); }

// The column shown at a grid position.
int ColumnAt(int position) {
  for (int c = 0; c < kPlaylistColumns; ++c)
    if (Playlist_ColumnPosition(c) == position) return c;
  return -1;
}

bool EditablePosition(int position) {
  const int id = ColumnAt(position);
  return id >= 0 && Playlist_Column_Table[id].editable != 0 &&
         ShowCfg_Get(ShowCfgKey::PlaylistColumnShown, id) != 0;
}

int FirstEditablePosition() {
  for (int g = 0; g < kPlaylistColumns; ++g)
    if (EditablePosition(g)) return g;
  return 1;
}

std::string Upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

bool NameTaken(const std::string& name, int except) {
  for (int p = 0; p < PageCount(); ++p)
    if (p != except && Upper(Page_GetText(p, PageSection::Header, 0, PageField::PageName)) == Upper(name)) return true;
  return false;
}

void ClearCueOutOfOrder(int page) {
  const std::int32_t cue = Page_GetHeaderLong(page, PageSection::Header, 0, PageField::TimecodeTrigger);
  if (!Playlist_CueInOrder(cue, page))
    Page_SetHeaderLong(page, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, Timecode_None());
}

// Guards an editor's exit against the focus moves it makes itself.
bool g_in_exit = false;
bool g_edit_open = false;
bool g_memo_open = false;
int g_select_last = -1;
plat::ui::Point g_last_down{-1, -1};
}  // namespace

// ---- Mouse and selection ----

void TFFormPlaylist::StringGrid1MouseDown(plat::ui::Button, unsigned, plat::ui::Point p) {
  g_last_down = p;
  int col = -1, row = -1;
  if (!StringGrid1->MouseToCell(p, col, row)) return;
  const int before = selected_row;
  selected_col = col;
  selected_row = row;
  comment_area = p.y > StringGrid1->CellRect(col, row).top + kPlaylistRowHeight;
  if (row != before) StringGrid1->Invalidate();
}

void TFFormPlaylist::StringGrid1SelectCell(int, int row, bool&) {
  selected_row = row;
  if (row != g_select_last) {
    g_select_last = row;
    if (Playlist_GetPreviewForm() != nullptr && row > 1) Sel_GotoPage(row - 2);
    StringGrid1->Invalidate();
  }
  ScrollBar->SetPosition(selected_row + 1);
}

void TFFormPlaylist::StringGrid1MouseUp(plat::ui::Button, unsigned, plat::ui::Point) {
  plat::ui::StringGrid& g = *StringGrid1;
  for (int r = 0; r < g.row_count(); ++r)
    if (g.RowHeight(r) > kPlaylistTallRow) g.SetRowHeight(r, kPlaylistTallRow);
  for (int c = 0; c < kPlaylistColumns; ++c) {
    if (ShowCfg_Get(ShowCfgKey::PlaylistColumnShown, c) == 0) continue;
    ShowCfg_Set(ShowCfgKey::PlaylistColumnWidth, c, g.ColWidth(Playlist_ColumnPosition(c)));
  }
}

void TFFormPlaylist::ScrollBarScroll(int, int& pos) {
  plat::ui::StringGrid& g = *StringGrid1;
  if (pos != g.top_row()) {
    if (pos < g.top_row()) g.SetTopRow(pos);
    else if (pos > g.top_row() + g.VisibleRowCount()) g.SetTopRow(pos - g.VisibleRowCount());
  }
  g.SetFocus();
}

void TFFormPlaylist::StringGrid1TopLeftChanged() { StringGrid1->Invalidate(); }

void TFFormPlaylist::StringGrid1ColumnMoved(int, int) { Playlist_StoreColumnOrder(); }

// ---- Opening an editor ----

void TFFormPlaylist::StringGrid1DblClick() {
  plat::ui::StringGrid& g = *StringGrid1;
  int col = selected_col, row = selected_row;
  if (!keyboard_continuation) g.MouseToCell(g_last_down, col, row);
  if (col == 0 && row == 0) {
    zoom_mode = (zoom_mode + 1) % 3;
    Playlist_Tick();
  } else if (col == 0 && row > 1) {
    g.SetRowHeight(row, g.RowHeight(row) > kPlaylistRowHeight ? kPlaylistRowHeight : kPlaylistTallRow);
  } else if ((row == selected_row || keyboard_continuation) && selected_col > 0 && Playlist_IsPageRow(selected_row)) {
    OpenEditor();
  }
  keyboard_continuation = false;
}

void TFFormPlaylist::OpenEditor() {
  plat::ui::StringGrid& g = *StringGrid1;
  const int page = selected_row - 2;
  const bool current = page == Sel_GetPage();
  const plat::gfx::Rgb back = current ? plat::gfx::kWhite : plat::gfx::kBlack;
  const plat::gfx::Rgb text = current ? plat::gfx::kBlack : plat::gfx::kWhite;
  edit_cancelled = false;
  edit_row = selected_row;
  edit_col = selected_col;
  const plat::ui::Rect cell = g.CellRect(selected_col, selected_row);
  const plat::ui::Rect grid = g.bounds();
  if (comment_area) {
    const plat::ui::Rect row_rect = g.CellRect(0, selected_row);
    const int left = grid.left + g.ColWidth(0);
    const int top = grid.top + row_rect.top + 16;
    const int right = ScrollBar->visible() ? ScrollBar->Left() : ClientRect().Width();
    const int height = g.RowHeight(selected_row) - 16;
    if (row_rect.Empty() || height <= 0) return;
    // The grid stays where it is while the memo is over it.
    g.SetAlign(plat::ui::Align::None);
    g.SetBounds(grid);
    Memo1->SetColor(back);
    Memo1->text_color = text;
    plat::gfx::Font font = Memo1->font();
    font.face = "MS Sans Serif";
    Memo1->SetFont(font);
    Memo1->SetBounds(plat::ui::Rect{left, top, std::max(left + 1, right), top + height});
    std::vector<std::string> lines;
    for (int k = 0; k < 3; ++k) lines.push_back(Page_GetText(page, PageSection::Header, k, PageField::PageText));
    Memo1->SetLines(std::move(lines));
    Memo1->SetCaretPos(plat::ui::Point{0, 0});
    Memo1->SetEnabled(true);
    Memo1->SetVisible(true);
    g_memo_open = true;
    Memo1->SetFocus();
    return;
  }
  const int id = ColumnAt(selected_col);
  if (id < 0 || cell.Empty()) return;
  if (id == plcol::kChain) {
    const int now = Page_Get(page, PageSection::Header, 0, PageField::ChainOff);
    Page_Set(page, PageSection::Header, 0, PageField::ChainOff, 0, 0, now == 0 ? 1 : 0);
    Playlist_Refresh();
    return;
  }
  if (Playlist_Column_Table[id].editable == 0) return;
  const PlaylistColumn& column = Playlist_Column_Table[id];
  renaming = id == plcol::kName;
  Edit1->SetColor(back);
  Edit1->text_color = text;
  Edit1->SetMask(column.mask);
  Edit1->SetMaxLength(column.max_length);
  Edit1->SetText(column.initial);
  Edit1->SetText(g.Cell(selected_col, selected_row));
  Edit1->SetBounds(plat::ui::Rect{grid.left + cell.left, grid.top + cell.top, grid.left + cell.right,
                                  grid.top + cell.top + std::min(cell.Height(), kPlaylistRowHeight)});
  Edit1->SetEnabled(true);
  Edit1->SetVisible(true);
  g_edit_open = true;
  Edit1->SetFocus();
  // What is typed at once replaces the value shown; a caret moved first edits it.
  Edit1->SetSelection(0, static_cast<int>(Edit1->Text().size()));
}

// ---- Ending an edit ----

void TFFormPlaylist::Edit1Exit() {
  if (!g_edit_open || g_in_exit) return;
  g_in_exit = true;
  g_edit_open = false;
  Edit1->SetVisible(false);
  Edit1->SetEnabled(false);
  bool ok = true;
  const std::string text = Edit1->Text();
  std::string shown = text;
  const int page = edit_row - 2;
  const int id = ColumnAt(edit_col);
  // Only the cell edited is stored, into the page its row stands for now.
  if (!edit_cancelled && Playlist_IsPageRow(edit_row) && id >= 0) {
    if (id == plcol::kName) {
      // The save stores the name; a refused one keeps the old name, and a rename leaves no
      // file under the old one.
      if (Playlist_CheckPageNameFor(page, text) != 0) PageFile_SaveRenamed(page, text);
      ok = false;
    } else if (id == plcol::kMtc) {
      // A time read otherwise than it was typed is never stored: the form is shown instead.
      const std::optional<PackedTimecode> cue = Playlist_ReadTypedCue(text);
      if (!cue) {
        MsgBox_Ok("Type the timecode as 00.00.00.00", 0);
        ok = false;
      } else if (*cue == kNoTimecode) {
        shown.clear();
      } else {
        ok = Playlist_CueInOrder(static_cast<std::int32_t>(*cue), page);
        shown = Timecode_Format(*cue);
      }
    } else if (id == plcol::kFade) {
      const std::optional<std::int32_t> fade = Playlist_ReadTypedFade(text);
      if (!fade) {
        MsgBox_Ok("Type the fade time as 000.0", 0);
        ok = false;
      } else {
        shown = Playlist_FormatFade(*fade);
      }
    }
    if (ok) {
      StringGrid1->SetCellText(edit_col, edit_row, shown);
      Playlist_StoreCell(edit_row, id);
    }
  }
  // The row shows what its page holds: a value refused, or dropped, shows the stored one.
  if (Playlist_IsPageRow(edit_row)) Playlist_FillRow(page);
  renaming = false;
  g_in_exit = false;
}

void TFFormPlaylist::Memo1Exit() {
  if (!g_memo_open || g_in_exit) return;
  g_in_exit = true;
  g_memo_open = false;
  Memo1->SetVisible(false);
  Memo1->SetEnabled(false);
  StringGrid1->SetAlign(plat::ui::Align::Client);
  const int page = edit_row - 2;
  if (!edit_cancelled && Playlist_IsPageRow(edit_row)) {
    const auto& lines = Memo1->Lines();
    for (int k = 0; k < 3; ++k) {
      const std::string line = k < static_cast<int>(lines.size()) ? lines[k] : std::string();
      // The field holds 250 characters; only a change marks the page.
      if (Page_GetText(page, PageSection::Header, k, PageField::PageText) != line.substr(0, 250))
        Page_SetText(page, PageSection::Header, k, PageField::PageText, 0, 0, line);
    }
  }
  Invalidate();
  g_in_exit = false;
}

void TFFormPlaylist::DropEdit() {
  edit_cancelled = true;
  Edit1Exit();
  Memo1Exit();
  // Neither was open as far as its exit knows: hidden all the same.
  Edit1->SetVisible(false);
  Memo1->SetVisible(false);
}

// ---- Keys ----

void TFFormPlaylist::ScrollSelectedIntoView() {
  plat::ui::StringGrid& g = *StringGrid1;
  if (selected_row < g.top_row()) g.SetTopRow(selected_row);
  else if (selected_row >= g.top_row() + g.VisibleRowCount()) g.SetTopRow(selected_row - g.VisibleRowCount() + 1);
  const int col = std::clamp(selected_col, 1, g.col_count() - 1);
  if (col < g.left_col()) g.SetLeftCol(col);
  else if (col >= g.left_col() + g.VisibleColCount()) g.SetLeftCol(col - g.VisibleColCount() + 1);
}

namespace {
void CloseEditor(TFFormPlaylist& f) {
  f.StringGrid1->SetFocus();
  // Without a focus change (the grid hidden) the exits run here.
  f.Edit1Exit();
  f.Memo1Exit();
}
}  // namespace

void TFFormPlaylist::MoveEditorRight(int direction) {
  int g = selected_col + direction;
  while (g >= 1 && g < kPlaylistColumns && !EditablePosition(g)) g += direction;
  if (g < 1 || g >= kPlaylistColumns) return;
  CloseEditor(*this);
  selected_col = g;
  comment_area = false;
  ScrollSelectedIntoView();
  keyboard_continuation = true;
  StringGrid1DblClick();
}

void TFFormPlaylist::Edit1KeyDown(int& key, unsigned shift) {
  const plat::ui::StringGrid& g = *StringGrid1;
  const int caret = Edit1->SelStart();
  const int length = static_cast<int>(Edit1->Text().size());
  switch (key) {
    case plat::ui::key::kReturn:
      key = 0;
      CloseEditor(*this);
      return;
    case plat::ui::key::kEscape:
      key = 0;
      edit_cancelled = true;
      CloseEditor(*this);
      return;
    case plat::ui::key::kDown:
      key = 0;
      if (g.RowHeight(selected_row) > kPlaylistRowHeight) {
        CloseEditor(*this);
        comment_area = true;
      } else if (selected_row < g.row_count() - 2) {
        CloseEditor(*this);
        ++selected_row;
        comment_area = false;
        ScrollSelectedIntoView();
      } else {
        return;
      }
      keyboard_continuation = true;
      StringGrid1DblClick();
      return;
    case plat::ui::key::kUp:
      key = 0;
      if (selected_row <= 2) return;
      CloseEditor(*this);
      comment_area = g.RowHeight(selected_row - 1) > kPlaylistRowHeight;
      --selected_row;
      ScrollSelectedIntoView();
      keyboard_continuation = true;
      StringGrid1DblClick();
      return;
    default: break;
  }
  // With the value selected, an arrow only ends the selection.
  const bool selection = Edit1->SelLength() > 0;
  if ((key == plat::ui::key::kRight && !selection && caret >= length) || key == kKeyTab) {
    key = 0;
    MoveEditorRight(1);
  } else if ((key == plat::ui::key::kLeft && !selection && caret == 0) || key == kKeyShiftTab) {
    key = 0;
    MoveEditorRight(-1);
  }
  (void)shift;
}

void TFFormPlaylist::Memo1KeyDown(int& key, unsigned shift) {
  const plat::ui::StringGrid& g = *StringGrid1;
  const auto& lines = Memo1->Lines();
  auto len = [&](int k) { return k < static_cast<int>(lines.size()) ? static_cast<int>(lines[k].size()) : 0; };
  const plat::ui::Point caret = Memo1->CaretPos();
  int position = caret.x;
  for (int k = 0; k < caret.y; ++k) position += len(k);
  if (key == plat::ui::key::kReturn && (shift & plat::ui::shift::kCtrl) == 0) {
    key = 0;
    CloseEditor(*this);
  } else if (key == plat::ui::key::kEscape) {
    key = 0;
    edit_cancelled = true;
    CloseEditor(*this);
  } else if (key == plat::ui::key::kDown && position >= len(0) + len(1) && selected_row < g.row_count() - 2) {
    key = 0;
    CloseEditor(*this);
    comment_area = false;
    ++selected_row;
    selected_col = FirstEditablePosition();
    if (Playlist_GetPreviewForm() != nullptr) Sel_GotoPage(selected_row - 2);
    ScrollSelectedIntoView();
    keyboard_continuation = true;
    StringGrid1DblClick();
  } else if (key == plat::ui::key::kUp && position <= len(0)) {
    key = 0;
    CloseEditor(*this);
    selected_col = FirstEditablePosition();
    comment_area = false;
    keyboard_continuation = true;
    StringGrid1DblClick();
  }
}

void TFFormPlaylist::StringGrid1KeyDown(int& key, unsigned shift) {
  using namespace plat::ui::key;
  if (key == kLeft || key == kRight || key == kUp || key == kDown) {
    StringGrid1->SetFocus();
    return;
  }
  if (key == 0) return;
  // Alt+F4 is the window's own: it closes the play list as its close box does.
  if (key == kF4 && plat::ui::IsKeyDown(kAlt)) return;
  // The console's keyboard commands work while the play list has the focus. A modifier alone
  // leaves the focus here: the key it modifies may be the window's own.
  const bool modifier = key == kAlt || key == kShift || key == kControl;
  if (plat::ui::Form* main = Window_Port().main_form(); main != nullptr && !modifier) main->SetFocus();
  int k = key;
  key = 0;
  Window_Port().key_down(k, static_cast<int>(shift));
}

// ---- Row moves ----

void TFFormPlaylist::StringGrid1RowMoved(int from, int to) {
  if (!Playlist_IsPageRow(from) || !Playlist_IsPageRow(to)) {
    MsgBox_Ok("Drop is not available here", 0);
    Playlist_Refresh();
    return;
  }
  // A move changes the show's order, never a page file: the page keeps its bytes, cues
  // included, its change state and whatever holds or marks it, and the console stays on the
  // page it plays.
  const int target = to - 2;
  PageBuf_MovePage(from - 2, target);
  StringGrid1->SetCell(StringGrid1->left_col(), std::min(to, StringGrid1->row_count() - 1));
  selected_row = to;
  // A cue out of order at the new place is cleared as an edit of its cell clears it: in the
  // page, for its save.
  ClearCueOutOfOrder(target);
  Playlist_Refresh();
}

// ---- Popup menu ----

void TFFormPlaylist::PopupMenu1Popup() {
  auto& m = PopupMenu1.items;
  const bool writable = Lock_IsCurrentShowLocked() == 0;
  const bool clip = clipboard_filled && writable;
  const unsigned editing[] = {plmenu::kLoad,   plmenu::kGoto, plmenu::kPreview, plmenu::kInsertNew, plmenu::kInsertNext,
                              plmenu::kRemove, plmenu::kCopy, plmenu::kPaste,   plmenu::kInsertClip};
  if (Playlist_IsPageRow(selected_row)) {
    for (unsigned c : editing) m.Enable(c, writable);
    if (PageCount() == 1) m.Enable(plmenu::kRemove, false);
    m.Enable(plmenu::kPaste, clip);
    m.Enable(plmenu::kInsertClip, clip);
    m.Enable(plmenu::kLoad, true);
    m.Enable(plmenu::kGoto, true);
    m.Enable(plmenu::kPreview, true);
  } else {
    for (unsigned c : editing) m.Enable(c, false);
    if (selected_row == 1) {
      m.Enable(plmenu::kInsertNew, writable);
      m.Enable(plmenu::kInsertClip, clip);
    }
    m.Enable(plmenu::kPreview, Playlist_GetPreviewForm() != nullptr);
  }
  m.Enable(plmenu::kDisplay, true);
}

void TFFormPlaylist::menuLOADClick() {
  if (!Playlist_IsPageRow(selected_row)) return;
  // As PAGE Load: a change of the page is offered for saving before its file is read.
  Page_LoadAgain(PageBuf_IdOf(selected_row - 2),
                 StringGrid1->Cell(Playlist_ColumnPosition(plcol::kName), selected_row));
}

void TFFormPlaylist::menuGOTOClick() {
  if (selected_row > 1) Sel_GotoPage(selected_row - 2);
}

void TFFormPlaylist::menuPREVIEWClick() {
  if (Playlist_GetPreviewForm() != nullptr) {
    Page_TogglePreview();
    return;
  }
  Playlist_SetPreviewForm(this);
  Page_TogglePreview();
  if (selected_row > 1) Sel_GotoPage(selected_row - 2);
}

void TFFormPlaylist::INSERTNEXTClick() {
  if (Playlist_IsPageRow(selected_row)) Page_InsertNextAs(selected_row - 2, 0);
}

void TFFormPlaylist::INSERTNEWClick() {
  if (Playlist_IsPageRow(selected_row) || selected_row == 1) Page_InsertNew(selected_row - 2, 0);
}

void TFFormPlaylist::REMOVEClick() {
  if (!Playlist_IsPageRow(selected_row)) return;
  // EDIT's REMOVE: the page on air under OFF LINE stays.
  const int page = selected_row - 2;
  Page_Remove(Page_GetText(page, PageSection::Header, 0, PageField::PageName), page);
}

void TFFormPlaylist::COPYClick() {
  if (!Playlist_IsPageRow(selected_row)) return;
  // The page as stored, without a fade's values or the outputs the lock plays on it.
  PageBuf_Copy(PageBuf_StoredBuffer(selected_row - 2), PageBuf_PageClipboard());
  clipboard_filled = true;
  PopupMenu1.items.Enable(plmenu::kPaste, true);
}

void TFFormPlaylist::PASTEClick() {
  if (!Playlist_IsPageRow(selected_row)) return;
  const int page = selected_row - 2;
  // Pasted over the page a fade is leaving, it would be lost at the fade's end: the fade
  // ends on its target first.
  if (page == Sel_GetPage()) Xfade_EndAtTarget();
  // The row keeps its own name and cues: two pages of one name would share one file, and two
  // of one program or time code would answer one cue.
  const std::string name = Page_GetText(page, PageSection::Header, 0, PageField::PageName);
  const int channel = Page_Get(page, PageSection::Header, 0, PageField::MidiProgram);
  const int program = Page_Get(page, PageSection::Header, 0, PageField::MidiBank);
  const std::int32_t cue = Page_GetHeaderLong(page, PageSection::Header, 0, PageField::TimecodeTrigger);
  {
    // Pasted over the page on stage under the outputs lock, the clipboard's outputs are the
    // page's own: the board goes on with the lock's.
    std::optional<PageBuf_AsRecalled> recalled;
    if (page == Sel_GetPage()) recalled.emplace();
    PageBuf_Copy(PageBuf_PageClipboard(), page);
  }
  Page_SetText(page, PageSection::Header, 0, PageField::PageName, 0, 0, name);
  Page_Set(page, PageSection::Header, 0, PageField::MidiProgram, 0, 0, channel);
  Page_Set(page, PageSection::Header, 0, PageField::MidiBank, 0, 0, program);
  Page_SetHeaderLong(page, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, cue);
  Playlist_Refresh();
}

void TFFormPlaylist::INSERTCLIPClick() {
  if (!Playlist_IsPageRow(selected_row) && selected_row != 1) return;
  // The page the new one follows, held by what it is: the name box runs passes. The first
  // band inserts before every page.
  const PageId after = selected_row > 1 ? PageBuf_IdOf(selected_row - 2) : kNoPageId;
  const std::string after_name = selected_row > 1 ? Page_GetText(selected_row - 2, PageSection::Header, 0, PageField::PageName) : "";
  const int clip = PageBuf_PageClipboard();
  const std::string show = ShowName();
  const std::string clip_name = Page_GetText(clip, PageSection::Header, 0, PageField::PageName);
  std::string name = clip_name;
  while (NameTaken(name, -1)) {
    std::string typed = name;
    if (Popup_EnterFileName("Enter page name", typed, 8, 1) != 1) return;
    if (Playlist_CheckPageNameFor(-1, typed) != 0) name = typed;
  }
  const int n = after == kNoPageId ? 0 : PageBuf_RowOf(after) + 1;
  if (n == 0 && after != kNoPageId) {
    MsgBox_Ok(after_name + " left the show while the question stood: no page is inserted", kMsgIconWarning);
    return;
  }
  const int count = PageCount();
  {
    // The clipboard's page takes the new place: no screen is asked for a page made there.
    PageInit_ScreenHold hold;
    PageBuf_InsertPage(show, show, clip_name, name, n, -1);
  }
  if (PageCount() != count + 1) return;
  PageBuf_Copy(clip, n);
  Page_SetText(n, PageSection::Header, 0, PageField::PageName, 0, 0, name);
  // A copy answers no program change: the page copied may still answer it.
  Page_Set(n, PageSection::Header, 0, PageField::MidiBank, 0, 0, 255);
  Page_Set(n, PageSection::Header, 0, PageField::MidiProgram, 0, 0, 255);
  ClearCueOutOfOrder(n);
  PageFile_Save(n, kRootProgram, show, name);
}

void TFFormPlaylist::DISPLAYClick() { PlaylistSettings_ShowModal(); }
