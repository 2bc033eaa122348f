#pragma once

// The precision popup ("Precision Tri Slider"): three vertical tape scales, coarse, medium
// and fine, that set the value of the knob or slider the operator last worked with. One
// per library; it follows the controls as they hand it over, writes the value back into
// its control (ZR2CTL_CMD_SETVALUE) and notifies the control's owner itself.

#include <cstdint>

#include "platform/gfx/image.h"
#include "plugins/framework/zr2ctl_control.h"
#include "plugins/framework/zr2ctl_window_drag.h"

struct ZR2CTL_AdjustPopup {
  int x = 0, y = 0, width = 0, height = 0;
  ZR2CTL_Window window = plat::ui::kNoWindow;
  unsigned close_command = ZR2CTL_CMD_ADJUST_CLOSED;
  ZR2CTL_Window control = plat::ui::kNoWindow;  // the control it belongs to
  // The control's own records; the control closes the popup before they go.
  const ZR2CTL_NotifyTarget* target = nullptr;
  std::uint32_t style = 0;
  const ZR2CTL_ValueModel* model = nullptr;
  unsigned id = 0;
  float value = 0.0f, minimum = 0.0f, maximum = 0.0f, range = 0.0f;  // dB with ZR2CTL_STYLE_DB
  float coarse = 0.0f, medium = 0.0f, fine = 0.0f;                    // units per pixel row
  int second_x = 0, third_x = 0, scale_width = 0, scale_height = 0, centre = 0;
  ZR2CTL_Window capture_before = plat::ui::kNoWindow;
  int held = 0;  // the scale being dragged: 0 none, 1 coarse, 2 medium, 3 fine
  int last_x = 0, last_y = 0;
  plat::gfx::Image scales;
  ZR2CTL_WindowDrag drag;
  int decimals = 1;  // of the scale labels, 1..5
  ZR2CTL_Window button = plat::ui::kNoWindow;  // "Inverse mousemove mode"
  bool setting = false;  // the popup itself is setting its control's value
};

inline constexpr int ZR2CTL_kAdjustButtonId = 100;

// Opens the popup at the screen point for the control (or takes it over when open).
void ZR2CTL_AdjustOpen(ZR2CTL_Window parent, ZR2CTL_Window control, std::uint32_t style, int x, int y,
                       unsigned close_command, const ZR2CTL_NotifyTarget* target, unsigned id,
                       const ZR2CTL_ValueModel* model);
// The control was worked with: the popup follows it (nothing when no popup is open).
void ZR2CTL_AdjustHandOver(ZR2CTL_Window control, std::uint32_t style, unsigned close_command,
                           const ZR2CTL_NotifyTarget* target, unsigned id, const ZR2CTL_ValueModel* model);
// The control's value was set: the popup follows only when it belongs to the control.
void ZR2CTL_AdjustRefresh(ZR2CTL_Window control, std::uint32_t style, unsigned close_command,
                          const ZR2CTL_NotifyTarget* target, unsigned id, const ZR2CTL_ValueModel* model);
// Closes the popup when it belongs to the control.
void ZR2CTL_AdjustCloseFor(ZR2CTL_Window control);
bool ZR2CTL_AdjustBelongsTo(ZR2CTL_Window control);

// The open popup and its record, or none.
ZR2CTL_Window ZR2CTL_AdjustWindow();
const ZR2CTL_AdjustPopup* ZR2CTL_AdjustState();
