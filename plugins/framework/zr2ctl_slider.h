#pragma once

// The slider control ("C_ZR2CTL_Slide_00©Qandor"): a thumb picture moving along a track
// picture, vertical (minimum at the bottom) or horizontal (minimum at the left), mapped
// linearly. A dual slider carries a second cursor; its thumbs move only when the plug-in
// sets the values (ZR2CTL_Slide_SetValues). Input, menu, typed entry and the precision
// popup work as on the knob.

#include <cstdint>

#include "plugins/framework/zr2ctl_control.h"

// The slider's window record, fields in their fixed order.
struct ZR2CTL_SlideRecord {
  ZR2CTL_Window parent = plat::ui::kNoWindow;
  ZR2CTL_Window self = plat::ui::kNoWindow;
  int x = 0, y = 0;  // the creation position
  std::uint16_t id = 0;
  std::int32_t active = 1;
  std::int32_t focus = 0;
  std::int32_t pressed = 0;
  // Geometry, from the track picture.
  int width = 0, height = 0;
  ZR2CTL_Bitmap track = nullptr;
  std::uint16_t margin_min = 0, margin_max = 0;  // pixels at the minimum's and the maximum's end
  std::uint32_t style = 0;
  int cross = 0;  // the thumb's x on a vertical slider, its y on a horizontal one
  ZR2CTL_NotifyTarget target;
  ZR2CTL_ValueModel model;   // the cursor
  ZR2CTL_ValueModel model2;  // the second cursor of a dual slider
  // The thumb.
  ZR2CTL_Bitmap thumb = nullptr;
  ZR2CTL_Bitmap thumb2 = nullptr;
  int thumb_width = 0, thumb_height = 0;
  std::uint16_t pen = 0, brush = 0;
  float position = 0.0f, position2 = 0.0f;  // the thumbs' left or top edge along the track
  int last_x = 0, last_y = 0;
  unsigned timer = 0;  // timer 110 while it runs
  std::int32_t armed = 1;
  std::int32_t ticks = 0;
  std::int32_t direction = 0;
};

// Null when the window cannot be made or the range cannot be mapped (maximum equal to
// minimum, or no room for the thumb between the margins). ZR2CTL_STYLE_DB sets 1 decimal.
// The pictures must outlive the slider.
ZR2CTL_Window ZR2CTL_CreateSlide(ZR2CTL_Window parent, unsigned id, int x, int y, ZR2CTL_ControlStyle style,
                                 ZR2CTL_Bitmap track, ZR2CTL_Bitmap thumb, float minimum, float maximum,
                                 float default_value, float step, int decimals, int margin_min, int margin_max,
                                 int cross, ZR2CTL_ControlCallback callback, void* user);

// The second cursor's picture.
void ZR2CTL_Slide_SetExtraBitmap(ZR2CTL_Window slider, ZR2CTL_Bitmap picture);
// Each value is taken when it lies in its cursor's range; the thumbs follow. No notification.
void ZR2CTL_Slide_SetValues(ZR2CTL_Window slider, float a, float b);
// A new track and range for both cursors (values kept); closes the slider's popup.
void ZR2CTL_Slide_SetRange(ZR2CTL_Window slider, ZR2CTL_Bitmap track, float minimum, float maximum);

// The slider's record (null for another window).
const ZR2CTL_SlideRecord* ZR2CTL_SlideGet(ZR2CTL_Window slider);

plat::ui::LResult ZR2CTL_SlideProc(ZR2CTL_Window window, unsigned message, plat::ui::WParam w,
                                   plat::ui::LParam l);
