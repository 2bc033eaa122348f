#pragma once

// Where the screen image stands in the display's window, and the way back for the mouse.
// Pure arithmetic, so that it is tested without a display.

#include <chrono>
#include <cstdint>

#include "platform/api.h"
#include "platform/gfx/image.h"
#include "platform/ui/ui_types.h"

namespace plat::ui::present {

struct Layout {
  Size screen;     // the screen image
  Size window;     // the window's drawable area
  int scale = 1;   // each screen pixel is scale x scale window pixels
  Point offset;    // window pixel of the screen's top-left corner
  friend bool operator==(const Layout&, const Layout&) = default;
};

// A window of its own: the largest integer scale whose window fits `usable` (the display's
// area for windows, less what a frame takes), at least 1.
PLAT_API Layout WindowLayout(Size screen, Size usable);
// The whole display: the largest integer scale that fits, centred; the rest stays black.
// Falls back to scale 1 at the top-left when even that does not fit.
PLAT_API Layout FullScreenLayout(Size screen, Size display);

// A window pixel to the screen pixel under it. Points outside the image map outside the
// screen (the captured mouse keeps coming from there).
PLAT_API Point WindowToScreen(const Layout& l, Point window);
// The centre of a screen pixel in the window (where the pointer goes when warped).
PLAT_API Point ScreenToWindow(const Layout& l, Point screen);

// Scales `src` (l.screen) into a 32-bit window buffer of l.window with `pitch` bytes a row;
// the border around the image is made black. Only window rows from `first_row` up to
// `end_row` are written, and of them the columns from `first_col` up to `end_col`.
PLAT_API void ScaleInto(const gfx::Image& src, const Layout& l, std::uint32_t* dst, int pitch, int first_row = 0,
                        int end_row = 1 << 30, int first_col = 0, int end_col = 1 << 30);

// Shows the screen at most once per display refresh, and only when it changed.
class PLAT_API PresentPacer {
 public:
  using Clock = std::chrono::steady_clock;
  explicit PresentPacer(int refresh_hz = 60);
  void SetRefresh(int refresh_hz);  // 0 or less: 60
  // The screen changed (or must be shown again).
  void Changed() { pending_ = true; }
  bool pending() const { return pending_; }
  // Whether to show it now; when it says yes it counts as shown at `now`.
  bool Due(Clock::time_point now);
  // Shown at `now` without waiting for the refresh.
  void ShownNow(Clock::time_point now) {
    pending_ = false;
    shown_ = true;
    last_ = now;
  }
  // Milliseconds until a pending showing falls due (rounded up); -1 when none is pending.
  int WaitMs(Clock::time_point now) const;

 private:
  Clock::duration interval_;
  Clock::time_point last_{};
  bool shown_ = false;
  bool pending_ = false;
};

}  // namespace plat::ui::present
