#pragma once

// The play-list window.
#include <cstdint>
#include <optional>
#include <string>

#include "deskora/model/timecode.h"

#include "platform/ui/bars.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/scroll_bar_control.h"
#include "platform/ui/text.h"

// Writes the default layout into show-configuration keys 45..52.
void Playlist_ResetLayout();

// Redraws the play list's rows from the pages.
void Playlist_Refresh();
// Redraws one row from its page.
void Playlist_FillRow(int row);

// The preview form of the OFF LINE preview mode; null when the preview is not open.
plat::ui::Form* Playlist_GetPreviewForm();
// Sets it (null ends it).
void Playlist_SetPreviewForm(plat::ui::Form* form);

// Called by the drawing toolkit with each rectangle it painted: hides the floating play
// list (and arms its re-show) when the screen draws under it.
void Playlist_CheckAutoHide(int left, int top, int right, int bottom);
// 1 suspends that test while the meters and the status bar's crossfade, timecode and clock
// fields repaint; 0 ends the suspension.
void Playlist_SuspendAutoHide(int on);
bool Playlist_IsAutoHideSuspended();

// Suspends the auto-hide test for its lifetime: drawing that runs every pass (meters, the
// status bar's live fields) must not hide the play list.
class PlaylistAutoHideSuspended {
 public:
  PlaylistAutoHideSuspended() : was_(Playlist_IsAutoHideSuspended()) { Playlist_SuspendAutoHide(1); }
  ~PlaylistAutoHideSuspended() { Playlist_SuspendAutoHide(was_ ? 1 : 0); }
  PlaylistAutoHideSuspended(const PlaylistAutoHideSuspended&) = delete;
  PlaylistAutoHideSuspended& operator=(const PlaylistAutoHideSuspended&) = delete;

 private:
  bool was_;  // nested guards end where they began
};

// Applies the play list's stored layout.
void Playlist_ApplyLayout();
// The play list's per-pass routine.
void Playlist_Tick();
// Whether the play-list form exists.
bool Playlist_Exists();

// Whether the play-list form is shown, and its left edge (screen pixels).
bool Playlist_IsVisible();
int Playlist_GetLeft();
// Moves the play-list form by an offset (it follows the main window).
void Playlist_MoveBy(int dx, int dy);
// Ends an in-place edit of the play list's grid.
void Playlist_EndCellEdit();
// Whether the play list window is the active form.
bool Playlist_IsActiveForm();
// Shows or hides the play list window (PLAYLIST).
void Playlist_ToggleVisible();

// ---- The form and its parts ----

inline constexpr int kPlaylistColumns = 25;
inline constexpr int kPlaylistRowHeight = 15;
inline constexpr int kPlaylistTallRow = 60;

// Column ids.
namespace plcol {
inline constexpr int kPlus = 0;
inline constexpr int kNumber = 1;
inline constexpr int kName = 2;
inline constexpr int kTitle = 3;
inline constexpr int kMtc = 4;
inline constexpr int kChannel = 5;
inline constexpr int kProgram = 6;
inline constexpr int kMidiOut = 7;  // 7..22: MIDI OUT 01..16
inline constexpr int kFade = 23;
inline constexpr int kChain = 24;
}  // namespace plcol

struct PlaylistColumn {
  char title[100];
  std::int32_t default_width;
  char mask[255];
  char initial[255];
  std::int32_t max_length;
  std::uint8_t editable;
};
extern const PlaylistColumn Playlist_Column_Table[kPlaylistColumns];

// Popup-menu commands.
namespace plmenu {
inline constexpr unsigned kLoad = 1, kGoto = 2, kPreview = 3, kInsertNew = 4, kInsertNext = 5, kRemove = 6,
                          kCopy = 7, kPaste = 8, kInsertClip = 9, kDisplay = 10;
}

class TFFormPlaylist : public plat::ui::Form {
 public:
  TFFormPlaylist();
  ~TFFormPlaylist() override;

  void FormCanResize(int& width, int& height, bool& allow);
  void FormClose(bool& hide);
  void FormResize();
  void FormShow();
  void StringGrid1KeyDown(int& key, unsigned shift);
  void StringGrid1DrawCell(plat::gfx::Canvas& c, int col, int row, const plat::ui::Rect& r, unsigned state);
  void StringGrid1MouseDown(plat::ui::Button b, unsigned shift, plat::ui::Point p);
  void StringGrid1SelectCell(int col, int row, bool& can_select);
  void StringGrid1MouseUp(plat::ui::Button b, unsigned shift, plat::ui::Point p);
  void ScrollBarScroll(int code, int& pos);
  void StringGrid1TopLeftChanged();
  void StringGrid1ColumnMoved(int from, int to);
  void StringGrid1DblClick();
  void Edit1Exit();
  void Memo1Exit();
  void Edit1KeyDown(int& key, unsigned shift);
  void Memo1KeyDown(int& key, unsigned shift);
  void StringGrid1RowMoved(int from, int to);
  void PopupMenu1Popup();
  void menuLOADClick();
  void menuGOTOClick();
  void menuPREVIEWClick();
  void INSERTNEXTClick();
  void INSERTNEWClick();
  void REMOVEClick();
  void COPYClick();
  void PASTEClick();
  void INSERTCLIPClick();
  void DISPLAYClick();

  plat::ui::StringGrid* StringGrid1;
  plat::ui::Memo* Memo1;
  plat::ui::MaskEdit* Edit1;
  plat::ui::ScrollBarControl* ScrollBar;
  plat::ui::MenuComponent PopupMenu1;

  // Run-time state.
  int selected_row = 0;
  int selected_col = 0;
  int followed_page = -1;
  int last_page_count = -1;
  int zoom_mode = 0;
  int applied_zoom = 0;
  bool clipboard_filled = false;
  bool edit_cancelled = false;
  bool comment_area = false;
  bool keyboard_continuation = false;
  bool renaming = false;
  // The cell or comment band the open editor stands for.
  int edit_row = -1;
  int edit_col = -1;
  // The pages' generation the rows were last filled from.
  unsigned filled_generation = 0;

  // Closes an open editor without storing it.
  void DropEdit();

 private:
  // The double click of a keyboard move: opens the editor on the selected cell.
  void OpenEditor();
  void MoveEditorRight(int direction);
  void ScrollSelectedIntoView();
};

// The form (created on first use when start-up has not made it).
TFFormPlaylist& FFormPlaylist();
void Playlist_CreateForm();
void Playlist_DestroyForm();

bool Playlist_IsPageRow(int row);
std::string Playlist_ColumnTitle(int id);
void Playlist_StoreColumnOrder();
int Playlist_ColumnPosition(int id);
// Stores one cell of a page row (not NAME: a rename saves the page) into the page the row
// stands for, when its text reads as a value of the field.
void Playlist_StoreCell(int row, int id);
// value 255 for the blank text; accepted when min <= value <= max.
int Playlist_ParseByte(const std::string& text, int max, int min, const std::string& blank, bool& accepted);
std::string Playlist_FormatFade(std::int32_t tenths);
std::int32_t Playlist_ParseFade(const std::string& text);
// What the fade and cue editors hold, read as typed: in each field between the dots the
// digits stand together, blanks only around them. The fade in tenths (blank: 0); the cue
// with every field given (all blank: no timecode) and a valid time. nullopt for anything
// else, which is never stored.
std::optional<std::int32_t> Playlist_ReadTypedFade(const std::string& text);
std::optional<PackedTimecode> Playlist_ReadTypedCue(const std::string& text);
// For the page of the selected row; 1 accepted.
int Playlist_CheckPageName(const std::string& name);
int Playlist_CheckPageNameFor(int page, const std::string& name);
bool Playlist_CueInOrder(std::int32_t cue, int page);
void Playlist_ReshowTimer();
// Whether the re-show timer is waiting.
bool Playlist_ReshowPending();
