#pragma once

// The play-list window.

// Writes the default layout into show-configuration keys 45..52.
void Playlist_ResetLayout();

// Redraws the play list's rows from the pages.
void Playlist_Refresh();
// Redraws one row from its page.
void Playlist_FillRow(int row);

namespace plat::ui {
class Form;
}

// The preview form of the OFF LINE preview mode; null when the preview is not open.
plat::ui::Form* Playlist_GetPreviewForm();
// Sets it (null ends it).
void Playlist_SetPreviewForm(plat::ui::Form* form);

// Called by the drawing toolkit with each rectangle it painted: hides the floating play
// list (and arms its re-show) when the screen draws under it.
void Playlist_CheckAutoHide(int left, int top, int right, int bottom);
// 1 suspends that test while the status bar repaints its crossfade, timecode and clock
// fields; 0 ends the suspension.
void Playlist_SuspendAutoHide(int on);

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
