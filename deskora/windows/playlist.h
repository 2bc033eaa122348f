#pragma once

// The play-list window.

// Writes the default layout into show-configuration keys 45..52.
void Playlist_ResetLayout();

// Redraws the play list's rows from the pages.
void Playlist_Refresh();
