/*
 * Keeps one small popup text box that all controls share, with its state in a single static
 * record. The box must be created first; until then, and after it is destroyed, showing, changing
 * and releasing it do nothing. Showing places the box and starts a timer, while releasing only
 * sets a mark. The timer message does the hiding, once the mark is set and enough ticks have
 * passed since the last show.
 */
#include "plugins/framework/zr2ctl_info.h"

#include <cstring>

#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl_draw.h"
#include "plugins/framework/zr2ctl_state.h"

namespace ui = plat::ui;

namespace {

constexpr int kWidth = 80, kHeight = 20;
constexpr int kTickMs = 100;
// The test is "more than 20", so the box hides at the 21st tick at the earliest, about 2.1 seconds
// after the last show.
constexpr int kHideAfterTicks = 20;

struct InfoRecord {
  ZR2CTL_Window owner = ui::kNoWindow;
  ZR2CTL_Window self = ui::kNoWindow;
  char text[256] = {};
  bool hidden = true;
  // Screen coordinates of the last show, compared with the next one to tell whether the box has to
  // move.
  int last_x = -1, last_y = -1;
  bool timer = false;
  bool release_pending = false;
  int ticks = 0;
};

InfoRecord& Info() {
  static InfoRecord info;
  return info;
}

// The handle alone is not enough, since the window may have been destroyed without passing through
// DestroyInfoBox.
bool Exists() { return Info().self != ui::kNoWindow && ui::IsWindow(Info().self); }

void CopyText(const char* text) {
  // strncpy adds no terminator when the source fills the space, hence the explicit one below.
  // Longer text is cut to 255 characters, and null becomes empty.
  std::strncpy(Info().text, text ? text : "", sizeof Info().text - 1);
  Info().text[sizeof Info().text - 1] = '\0';
}

}  // namespace

namespace zr2ctl {

void CreateInfoBox() {
  // The record starts out as hidden, which matches a window created without the visible style.
  Info() = InfoRecord{};
  ui::CreateParams p;
  p.class_name = ZR2CTL_kClassInfo;
  p.style = ui::style::kPopup | ui::style::kBorder | ui::style::kTopmost | ui::style::kNoActivate;
  p.rect = plat::gfx::Rect{0, 0, kWidth, kHeight};
  ZR2CTL_Window w = ui::CreateWindowFor(Lib().module, p);
  Info().self = w;
  Lib().info_box = w;
}

void DestroyInfoBox() {
  // The window goes before the record is reset, because its destroy handler still needs the handle
  // and the timer flag to stop the timer.
  if (Exists()) ui::DestroyWindow(Info().self);
  Info() = InfoRecord{};
  Lib().info_box = ui::kNoWindow;
}

}  // namespace zr2ctl

ZR2CTL_Window ZR2CTL_InfoWindow() { return Exists() ? Info().self : ui::kNoWindow; }

void ZR2CTL_InfoShow(ZR2CTL_Window control, int x, int y, const char* text) {
  if (!Exists()) return;
  InfoRecord& info = Info();
  // A new show withdraws an earlier release and restarts the count, so moving from control to
  // control keeps the box up.
  info.release_pending = false;
  info.ticks = 0;
  CopyText(text);
  ui::SetWindowText(info.self, info.text);
  const ui::Point s = ui::ClientToScreen(control, ui::Point{x, y});
  // Remembered so that the focus can be given back below if showing the box took it away.
  const ZR2CTL_Window focus = ui::GetFocus();
  // A new place or a new owner moves the box, keeping its size, and shows it. At the same place it
  // is shown again only if it was hidden, and otherwise just repainted.
  if (s.x != info.last_x || s.y != info.last_y || control != info.owner) {
    const plat::gfx::Rect r = ui::GetWindowRect(info.self);
    ui::MoveWindow(info.self, plat::gfx::Rect{s.x, s.y, s.x + r.Width(), s.y + r.Height()});
    ui::ShowWindow(info.self, ui::Show::ShowNoActivate);
    ui::Invalidate(info.self);
  } else if (info.hidden) {
    ui::ShowWindow(info.self, ui::Show::ShowNoActivate);
    ui::Invalidate(info.self);
  } else {
    ui::Invalidate(info.self);
  }
  info.hidden = false;
  // The box counts its ticks only while it is up: a hidden box's timer would wake the host's
  // loop ten times a second for nothing.
  if (!info.timer) info.timer = ui::SetTimer(info.self, zr2ctl::kTimerInfo, kTickMs);
  if (ui::GetFocus() != focus && ui::IsWindow(focus)) ui::SetFocus(focus);
  info.owner = control;
  info.last_x = s.x;
  info.last_y = s.y;
}

void ZR2CTL_InfoSetText(const char* text) {
  if (!Exists() || Info().hidden) return;
  CopyText(text);
  ui::SetWindowText(Info().self, Info().text);
  ui::Invalidate(Info().self);
  // Paints at once, so the new text appears even if the caller does not get back to its message
  // loop for a while.
  ui::UpdateWindow(Info().self);
}

void ZR2CTL_InfoRelease() {
  if (!Exists() || Info().hidden) return;
  // Hiding is left to the timer. Released at tick 5, the box stays until tick 21; released at tick
  // 50, it goes at the next one.
  Info().release_pending = true;
}

ui::LResult ZR2CTL_InfoProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp) {
  switch (m) {
    case ui::msg::kTimer:
      if (wp != zr2ctl::kTimerInfo || w != Info().self) return 0;
      ++Info().ticks;
      if (Info().release_pending && Info().ticks > kHideAfterTicks) {
        Info().release_pending = false;
        Info().hidden = true;
        ui::ShowWindow(w, ui::Show::Hide);
        ui::KillTimer(w, zr2ctl::kTimerInfo);
        Info().timer = false;
      }
      return 0;
    // Claims the background as erased: painting covers the whole client area anyway, and a
    // separate erase would flicker.
    case ui::msg::kEraseBackground: return 1;
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      if (ps.canvas) {
        plat::gfx::Canvas& dc = *ps.canvas;
        // Declared inside this block so that the canvas is restored before EndPaint.
        zr2ctl::SavedCanvas saved(dc);
        dc.SetPen(ZR2CTL_GetPen(14));
        dc.SetBrush(ZR2CTL_GetBrush(14));
        dc.Rectangle(ui::GetClientRect(w));
        dc.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
        dc.SetTextColor(ZR2CTL_GetColor(0));
        dc.SetFont(ZR2CTL_GetFont(7));
        dc.TextOut(3, 1, w == Info().self ? Info().text : "");
      }
      ui::EndPaint(w);
      return 0;
    }
    case ui::msg::kDestroy:
      if (w == Info().self && Info().timer) ui::KillTimer(w, zr2ctl::kTimerInfo);
      return 0;
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}
