/*
 * Runs one popup with a coarse, a medium and a fine scale on which a control's value is dragged.
 * Its record hangs in the library state: ZR2CTL_AdjustOpen puts it there before the dialog exists,
 * AdjustProc works on it, and the destroy message deletes it. A drag goes through Press, Move and
 * Release; Move sets the control first and then notifies the target. Changes made by the control
 * come back through ZR2CTL_AdjustRefresh, which the setting flag shuts out while the popup itself
 * is setting the value.
 */
#include "plugins/framework/zr2ctl_adjust.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl_button.h"
#include "plugins/framework/zr2ctl_draw.h"
#include "plugins/framework/zr2ctl_state.h"
#include "plugins/framework/zr2ctl_value.h"

namespace ui = plat::ui;
using plat::gfx::Point;

namespace {

constexpr int kWidth = 231, kHeight = 320;
constexpr int kStrip = 20;  // the title strip and the bottom strip drag the popup
// Stands for a gain of zero or less, which has no logarithm.
constexpr float kSilentDb = -500.0f;

struct ScaleMarks {
  int label_every, tick_every;
};
// Counted in steps from the minimum, for the coarse, medium and fine scale in turn. Each label
// distance is a multiple of its tick distance, so a labelled row also gets a tick.
constexpr ScaleMarks kScales[3] = {{50, 10}, {25, 5}, {20, 4}};

ZR2CTL_AdjustPopup*& Popup() { return zr2ctl::Lib().adjust; }

bool IsDb(const ZR2CTL_AdjustPopup& a) { return (a.style & ZR2CTL_STYLE_DB) != 0; }

float Db(float gain) { return gain > 0.0f ? 20.0f * std::log10(gain) : kSilentDb; }

// The exponent p of the power of ten that covers the range: rounded up above 1, down
// below it; exact powers of ten give their own exponent.
int Exponent(double range) {
  // The range must be finite and above zero, which Initialise ensures. Rounding in log10 can miss
  // by one at exact powers, so the loops correct the estimate. A range of 1000 gives 3, 1500 gives
  // 4 and 0.05 gives -2.
  int p = static_cast<int>(std::floor(std::log10(range)));
  while (std::pow(10.0, p + 1) <= range) ++p;
  while (p > -300 && std::pow(10.0, p) > range) --p;
  // Now 10^p <= range < 10^(p+1).
  if (range >= 1.0 && std::pow(10.0, p) < range) ++p;
  return p;
}

// Takes value and limits afresh from the model, which must therefore stay alive while the record
// points to it. In dB the limits lose their fraction: gains 0 to 4 become -500 to 12, although 4
// is about 12.04 dB. Steps and decimals are left as they were.
void ReadValues(ZR2CTL_AdjustPopup& a) {
  float v = a.model->value, lo = a.model->minimum, hi = a.model->maximum;
  if (hi < lo) std::swap(lo, hi);
  if (IsDb(a)) {
    v = Db(v);
    lo = std::trunc(Db(lo));
    hi = std::trunc(Db(hi));
  }
  a.value = v;
  a.minimum = lo;
  a.maximum = hi;
  a.range = hi - lo;
}

void Initialise(ZR2CTL_AdjustPopup& a, ZR2CTL_Window control, std::uint32_t style, unsigned close_command,
                const ZR2CTL_NotifyTarget* target, unsigned id, const ZR2CTL_ValueModel* model) {
  a.control = control;
  a.style = style;
  a.close_command = close_command;
  a.target = target;
  a.id = id;
  a.model = model;
  a.held = 0;
  ReadValues(a);
  const double range = std::isfinite(a.range) && a.range > 0.0f ? a.range : 1.0;
  const int p = Exponent(range);
  const float c = static_cast<float>(std::pow(10.0, p));
  // A step is what one pixel of dragging changes. A range of 1000 gives steps of 1, 0.01 and
  // 0.0001 and three decimals; a dB range of 512 is rounded up to the same power and gets the
  // same.
  a.coarse = c * 0.001f;
  a.medium = c * 0.00001f;
  a.fine = c * 0.0000001f;
  a.decimals = std::clamp(6 - p, 1, 5);
}

float StepOf(const ZR2CTL_AdjustPopup& a, int scale) {
  return scale == 1 ? a.coarse : scale == 2 ? a.medium : a.fine;
}

void DrawScale(plat::gfx::Canvas& dc, const ZR2CTL_AdjustPopup& a, int xo, int scale) {
  const int w = a.scale_width, h = a.scale_height;
  const float q = StepOf(a, scale);
  const ScaleMarks marks = kScales[scale - 1];
  ZR2CTL_DrawFrame(dc, 0xEE, xo + 1, 1, xo + w, h);
  // The bounds keep the conversion to an integer defined when a tiny step meets a huge range.
  const double rows = std::clamp(static_cast<double>((a.value - a.minimum) / q), -1e9, 1e9);
  // Rows count downwards from the top, so larger values stand higher. With centre 140 and a value
  // 50 steps above the minimum, base is 190: the first row shows step 190 and the row at i = 141
  // shows step 50, the current value.
  const long long base = a.centre + static_cast<long long>(std::trunc(rows));
  for (int i = 1; i <= h - 2; ++i) {
    const long long n = base - (i - 1);
    const float v = a.minimum + static_cast<float>(static_cast<double>(n) * q);
    if (zr2ctl::InRange(v, a.minimum, a.maximum)) {
      if (n % marks.label_every == 0) {
        ZR2CTL_DrawLine(dc, 10, xo + 2, i, xo + 6, i);
        const std::string label = ZR2CTL_FormatValue(v, a.decimals, 0, 0);
        ZR2CTL_DrawText(dc, v > 0.0f ? 0x400 : 0x40C, xo + 9, i - 8, label.c_str());
      }
      if (n % marks.tick_every == 0) ZR2CTL_DrawLine(dc, 11, xo + w - 4, i, xo + w, i);
    } else if (n % 2 == 0) {
      ZR2CTL_DrawLine(dc, 13, xo + 2, i, xo + w, i);
    }
  }
  ZR2CTL_DrawFrame(dc, 0x800000D0u, xo + 1, a.centre - 10, xo + w - 1, a.centre + 10);
  const std::string text = ZR2CTL_FormatValue(a.value, a.decimals, 0, 1);
  ZR2CTL_DrawText(dc, 0x600, xo + 5, a.centre - 8, text.c_str());
  ZR2CTL_DrawBorder(dc, 0x80000000u, xo, 0, xo + w, h - 1);
}

// Draws the three scales into their picture and puts it on the popup at once.
void RepaintScales(ZR2CTL_AdjustPopup& a) {
  if (a.scales.empty()) return;
  {
    plat::gfx::Canvas pc(a.scales);
    DrawScale(pc, a, 0, 1);
    DrawScale(pc, a, a.second_x, 2);
    DrawScale(pc, a, a.third_x, 3);
  }
  if (ui::IsWindow(a.window)) ZR2CTL_BlitBitmap(ui::WindowCanvas(a.window), 0, kStrip, &a.scales);
}

void Layout(ZR2CTL_AdjustPopup& a) {
  const ui::Rect c = ui::GetClientRect(a.window);
  const int w = c.Width(), h = c.Height();
  a.second_x = w / 3;
  a.third_x = 2 * w / 3;
  a.scale_width = w / 3 - 1;
  // Leaves out the two strips of kStrip each. At least 3 rows keep one drawable line between the
  // frame's edges.
  a.scale_height = std::max(3, h - 40);
  a.centre = a.scale_height / 2;
  a.scales = plat::gfx::Image(std::max(1, w), a.scale_height);
  a.button = ZR2CTL_CreateButton(a.window, ZR2CTL_kAdjustButtonId, w - 30, h - 18, 0);
  ZR2CTL_SendCommand(a.button, ZR2CTL_CMD_SETVALUE, ZR2CTL_FloatBits(ZR2CTL_GetOptions().a_imode == 1 ? 1.0f : 0.0f));
}

// Undoes Db for the control, which works in gain: 20 dB becomes 10. The floor of -500 dB becomes a
// tiny positive gain, not 0.
float Linear(const ZR2CTL_AdjustPopup& a, float v) { return IsDb(a) ? std::pow(10.0f, v * 0.05f) : v; }

void Press(ZR2CTL_AdjustPopup& a, Point p, ui::WParam flags) {
  const ui::Rect c = ui::GetClientRect(a.window);
  const int w = c.Width(), h = c.Height();
  if (p.x > w - 30 && p.x < w - 6 && p.y > h - 30 && p.y < h - 5) {
    const Point b = ui::ScreenToClient(a.button, ui::ClientToScreen(a.window, p));
    ui::SendMessage(a.button, ui::msg::kLButtonDown, flags, ui::PointParam(b.x, b.y));
    ui::SendMessage(a.button, ui::msg::kLButtonUp, flags, ui::PointParam(b.x, b.y));
    return;
  }
  if (p.y < kStrip || p.y > h - kStrip) {
    ZR2CTL_WindowDragStart(&a.drag, p.x, p.y);
    return;
  }
  // A drag keeps the scale it began on, even when the mouse crosses into another third; at a width
  // of 231 the borders are x 77 and 154.
  a.held = p.x < w / 3 ? 1 : p.x < 2 * w / 3 ? 2 : 3;
  a.capture_before = ui::SetCapture(a.window);
  if (a.capture_before == a.window) a.capture_before = ui::kNoWindow;
  a.last_x = p.x;
  a.last_y = p.y;
  if (a.target) zr2ctl::NotifyTouch(*a.target, a.style);
}

void Move(ZR2CTL_AdjustPopup& a, Point p) {
  if (ZR2CTL_WindowDragIsDragging(&a.drag)) {
    ZR2CTL_WindowDragMove(&a.drag, p.x, p.y);
    return;
  }
  if (a.held == 0) return;
  const int dx = p.x - a.last_x, dy = p.y - a.last_y;
  a.last_x = p.x;
  a.last_y = p.y;
  // The axis with the larger movement counts, and a tie goes to the horizontal one. Moving 2 right
  // and 5 down gives 5 steps up, so the scale follows the mouse downwards; the inverse option
  // turns this round.
  int d = std::abs(dx) < std::abs(dy) ? dy : dx;
  if (ZR2CTL_GetOptions().a_imode == 1) d = -d;
  if (d == 0) return;
  a.value = std::clamp(a.value + StepOf(a, a.held) * static_cast<float>(d), a.minimum, a.maximum);
  RepaintScales(a);
  const float v = Linear(a, a.value);
  // The control's own set rule decides; the popup keeps what it computed.
  a.setting = true;
  // If the control answers by calling ZR2CTL_AdjustRefresh, the flag makes that call return, so
  // the model's value does not replace the finer one computed here.
  ZR2CTL_SendCommand(a.control, ZR2CTL_CMD_SETVALUE, ZR2CTL_FloatBits(v));
  a.setting = false;
  if (a.target) ZR2CTL_Notify(*a.target, a.id, v);
}

void Release(ZR2CTL_AdjustPopup& a, Point p) {
  if (ZR2CTL_WindowDragIsDragging(&a.drag)) {
    ZR2CTL_WindowDragEnd(&a.drag, p.x, p.y);
    return;
  }
  if (a.held == 0) return;
  // Cleared before the rest, so a further button-up or cancel message finds nothing held and the
  // target hears one release for each touch.
  a.held = 0;
  if (ui::GetCapture() == a.window) ui::ReleaseCapture();
  if (a.capture_before != ui::kNoWindow && ui::IsWindow(a.capture_before)) ui::SetCapture(a.capture_before);
  a.capture_before = ui::kNoWindow;
  if (a.target) zr2ctl::NotifyRelease(*a.target, a.style);
}

void Paint(ZR2CTL_AdjustPopup& a) {
  ui::PaintSession ps = ui::BeginPaint(a.window);
  if (ps.canvas) {
    const ui::Rect c = ui::GetClientRect(a.window);
    ZR2CTL_DrawText(*ps.canvas, 0x80000700u, 5, 2, "Adjust Value");
    // The caption ends left of its check box (at w - 30), whatever the font's width.
    static const char* const kInverse = "Inverse mousemove mode";
    constexpr std::uint32_t kInverseStyle = 0x80000600u;
    // The width has to be measured in the font that the style names, here index 6. At a width of
    // 231 a text 160 wide starts at x 37, a narrow one at 45.
    ps.canvas->SetFont(ZR2CTL_GetFont((kInverseStyle >> 8) & 0x1F));
    const int x = std::min(c.Width() - 186, c.Width() - 30 - 4 - ps.canvas->TextWidth(kInverse));
    ZR2CTL_DrawText(*ps.canvas, kInverseStyle, x, c.Height() - 18, kInverse);
    ZR2CTL_BlitBitmap(*ps.canvas, 0, kStrip, &a.scales);
  }
  ui::EndPaint(a.window);
}

ui::LResult AdjustProc(ZR2CTL_Window d, unsigned m, ui::WParam wp, ui::LParam lp) {
  ZR2CTL_AdjustPopup* a = Popup();
  if (m == ui::msg::kInitDialog) {
    if (!a) return 0;
    a->window = d;
    ZR2CTL_WindowDragInit(&a->drag, d);
    Layout(*a);
    return 0;
  }
  if (!a || a->window != d) return 0;
  switch (m) {
    case ui::msg::kEraseBackground:
      ZR2CTL_BlitTiled(d, ui::WindowCanvas(d), 0, 0, nullptr);
      return 1;
    case ui::msg::kPaint: Paint(*a); return 1;
    case ui::msg::kLButtonDown: Press(*a, ui::ParamPoint(lp), wp); return 1;
    case ui::msg::kMouseMove: Move(*a, ui::ParamPoint(lp)); return 1;
    case ui::msg::kLButtonUp: Release(*a, ui::ParamPoint(lp)); return 1;
    // A cancel message carries no mouse position, so the cursor's is used.
    case ui::msg::kCancelMode: Release(*a, ui::ScreenToClient(d, ui::GetCursorPos())); return 1;
    case ui::msg::kCommand: {
      const int id = ui::CommandId(wp);
      if (id == ZR2CTL_kAdjustButtonId)
        ZR2CTL_SetOption(ZR2CTL_Option::AImode, ZR2CTL_GetOptions().a_imode == 1 ? 0 : 1);
      else if (id == ui::kIdCancel && ui::CommandCode(wp) == 0)
        ui::DestroyWindow(d);
      return 1;
    }
    case ui::msg::kClose: ui::DestroyWindow(d); return 1;
    case ui::msg::kMove: {
      const ui::Rect r = ui::GetWindowRect(d);
      a->x = r.left;
      a->y = r.top;
      return 0;
    }
    case ui::msg::kDestroy: {
      // The record goes with the window; the control hears of it last.
      Popup() = nullptr;
      if (a->capture_before != ui::kNoWindow && ui::GetCapture() == d) ui::ReleaseCapture();
      // Copied out because the record is deleted before the command is sent. By then Popup() is
      // null, so a control that reacts by opening the popup again gets a new one.
      const ZR2CTL_Window control = a->control;
      const unsigned command = a->close_command;
      delete a;
      if (ZR2CTL_IsActive() && ui::IsWindow(control)) ZR2CTL_SendCommand(control, command, 0);
      return 0;
    }
    default: return 0;
  }
}

}  // namespace

void ZR2CTL_AdjustOpen(ZR2CTL_Window parent, ZR2CTL_Window control, std::uint32_t style, int x, int y,
                       unsigned close_command, const ZR2CTL_NotifyTarget* target, unsigned id,
                       const ZR2CTL_ValueModel* model) {
  if (!model) return;
  // An open popup is taken over and stays where it is: x, y and parent are ignored, and the
  // control it served before gets no close command.
  if (ZR2CTL_AdjustPopup* a = Popup()) {
    Initialise(*a, control, style, close_command, target, id, model);
    RepaintScales(*a);
    ui::BringToFront(a->window);
    return;
  }
  auto* a = new (std::nothrow) ZR2CTL_AdjustPopup;
  if (!a) return;
  Initialise(*a, control, style, close_command, target, id, model);
  // Has to come before CreateDialog, because the init message looks the record up here.
  Popup() = a;
  int frame = 0;
  ZR2CTL_GetFrameMetrics(&frame, nullptr, nullptr);
  ui::DialogTemplate t;
  t.style = ui::style::kPopup | ui::style::kCaption;
  t.caption = "Precision Tri Slider";
  t.centered = false;
  t.position = Point{x, y};
  t.size = plat::gfx::Size{kWidth + 2 * frame, kHeight + 2 * frame};
  const ZR2CTL_Window w = ui::CreateDialog(t, parent, AdjustProc, 0);
  if (w == ui::kNoWindow) {
    // The destroy message may already have deleted the record; only one still registered is
    // deleted here.
    if (Popup() == a) {
      Popup() = nullptr;
      delete a;
    }
    return;
  }
  ZR2CTL_FitToWorkArea(w);
  const ui::Rect r = ui::GetWindowRect(w);
  a->x = r.left;
  a->y = r.top;
  a->width = r.Width();
  a->height = r.Height();
  RepaintScales(*a);
}

bool ZR2CTL_AdjustBelongsTo(ZR2CTL_Window control) {
  const ZR2CTL_AdjustPopup* a = Popup();
  return a && control != ui::kNoWindow && a->control == control;
}

void ZR2CTL_AdjustHandOver(ZR2CTL_Window control, std::uint32_t style, unsigned close_command,
                           const ZR2CTL_NotifyTarget* target, unsigned id, const ZR2CTL_ValueModel* model) {
  ZR2CTL_AdjustPopup* a = Popup();
  if (!a || !model) return;
  // For the same control and target only the values are read again, so a drag in progress and its
  // step sizes survive. Otherwise the record starts anew and held is reset.
  if (a->control == control && a->target == target) ReadValues(*a);
  else Initialise(*a, control, style, close_command, target, id, model);
  RepaintScales(*a);
  ui::BringToFront(a->window);
}

void ZR2CTL_AdjustRefresh(ZR2CTL_Window control, std::uint32_t style, unsigned close_command,
                          const ZR2CTL_NotifyTarget* target, unsigned id, const ZR2CTL_ValueModel* model) {
  const ZR2CTL_AdjustPopup* a = Popup();
  if (!a || a->setting || a->control != control) return;
  ZR2CTL_AdjustHandOver(control, style, close_command, target, id, model);
}

// The message is sent, not posted, so the record is gone and the control has had its close command
// when this returns.
void ZR2CTL_AdjustCloseFor(ZR2CTL_Window control) {
  if (ZR2CTL_AdjustBelongsTo(control)) ui::SendMessage(Popup()->window, ui::msg::kClose);
}

ZR2CTL_Window ZR2CTL_AdjustWindow() { return Popup() ? Popup()->window : ui::kNoWindow; }
const ZR2CTL_AdjustPopup* ZR2CTL_AdjustState() { return Popup(); }
