#pragma once
// The floating play list as the witness of what the drawing toolkit paints: shown, following
// the current page, with auto-hide on, placed over main-window client pixels. A painted
// rectangle with a corner strictly inside it hides it (key 52 cleared).
#include <functional>

#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/app/main_window.h"
#include "deskora/windows/playlist.h"

class AutoHideProbe {
 public:
  // A form left by an earlier test may belong to a window system since reset.
  AutoHideProbe() { Playlist_DestroyForm(); }
  ~AutoHideProbe() { Playlist_DestroyForm(); }
  AutoHideProbe(const AutoHideProbe&) = delete;
  AutoHideProbe& operator=(const AutoHideProbe&) = delete;

  // The play list over client pixels left..right x top..bottom (edges included).
  void Place(int left, int top, int right, int bottom) {
    TFFormPlaylist& f = FFormPlaylist();
    if (!f.visible()) f.Show();
    plat::ui::Point origin{0, 0};
    if (plat::ui::Form* main = MainWindow_Form()) origin = main->ClientToScreenPoint(origin);
    // Strictly inside: one pixel of frame on every side.
    f.SetBounds(plat::ui::Rect{origin.x + left - 1, origin.y + top - 1, origin.x + right + 1, origin.y + bottom + 1});
    f.followed_page = Sel_GetPage();
    ShowCfg_Set(ShowCfgKey::PlaylistAutoHide2, 1);
    ShowCfg_Set(ShowCfgKey::PlaylistShow, 1);
  }
  static bool Hidden() { return ShowCfg_Get(ShowCfgKey::PlaylistShow) == 0; }

  // Whether `draw` paints a rectangle with a corner at (x, y).
  bool CornerAt(const std::function<void()>& draw, int x, int y) {
    Place(x, y, x, y);
    draw();
    return Hidden();
  }
  // Whether `draw` paints exactly a rectangle with these corners: both corners hit, the
  // pixels just outside them do not.
  bool Reports(const std::function<void()>& draw, int left, int top, int right, int bottom) {
    return CornerAt(draw, left, top) && CornerAt(draw, right, bottom) && !CornerAt(draw, left - 1, top - 1) &&
           !CornerAt(draw, right + 1, bottom + 1);
  }
  // Whether `draw` paints a rectangle with a corner in column x.
  bool CornerInColumn(const std::function<void()>& draw, int x) {
    Place(x, 0, x, 1000);
    draw();
    return Hidden();
  }
  // Whether `draw` paints anything at all.
  bool DrawsAnything(const std::function<void()>& draw) {
    Place(0, 0, 1000, 1000);
    draw();
    return Hidden();
  }
};
