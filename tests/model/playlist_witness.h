#pragma once
// The play list as the witness of the refreshes the model asks of it: its title row is
// cleared and its rows cut to three, so that a layout applied writes the titles again and a
// refresh gives back one row per page.
#include <string>

#include "deskora/model/console_state.h"
#include "deskora/windows/playlist.h"

class PlaylistWitness {
 public:
  PlaylistWitness() {
    Playlist_DestroyForm();
    Arm();
  }
  ~PlaylistWitness() { Playlist_DestroyForm(); }
  PlaylistWitness(const PlaylistWitness&) = delete;
  PlaylistWitness& operator=(const PlaylistWitness&) = delete;

  void Arm() {
    plat::ui::StringGrid& g = *FFormPlaylist().StringGrid1;
    for (int c = 0; c < kPlaylistColumns; ++c) g.SetCellText(c, 0, "");
    g.SetRowCount(3);
  }
  static bool LayoutApplied() {
    const plat::ui::StringGrid& g = *FFormPlaylist().StringGrid1;
    for (int c = 0; c < kPlaylistColumns; ++c)
      if (!g.Cell(c, 0).empty()) return true;
    return false;
  }
  static bool Refreshed() {
    return FFormPlaylist().StringGrid1->row_count() == State_Get(StateKey::PageCount) + 3;
  }
};
