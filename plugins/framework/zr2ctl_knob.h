#pragma once

// The knob control ("C_ZR2CTL_Rotatif_00©Qandor"): a value between a minimum and a maximum
// shown as a pointer's angle over the view's own background picture. Mouse drags in three
// modes, the wheel, arrow keys, typed entry, the precision popup, predefined values and a
// context menu; a stepping control with repeat in console mode. It keeps its own copy of
// the value (ZR2CTL_CMD_GETVALUE / ZR2CTL_CMD_SETVALUE) and reports every change to its
// owner.

#include <cstdint>

#include "plugins/framework/zr2ctl_control.h"

inline constexpr int ZR2CTL_kMaxPredefined = 16;

// The knob's window record, fields in their fixed order.
struct ZR2CTL_RotatifRecord {
  ZR2CTL_Window parent = plat::ui::kNoWindow;
  ZR2CTL_Window self = plat::ui::kNoWindow;
  int x = 0, y = 0;  // in the parent, kept up to date on every move
  std::uint16_t id = 0;
  std::int32_t active = 1;
  std::int32_t focus = 0;
  std::int32_t pressed = 0;  // a drag in progress
  // Geometry.
  int width = 0, height = 0;
  ZR2CTL_Bitmap picture = nullptr;  // the view's background
  int centre_x = 0, centre_y = 0;
  std::uint16_t start_degrees = 0, end_degrees = 0;
  std::uint32_t style = 0;
  ZR2CTL_NotifyTarget target;
  ZR2CTL_ValueModel model;
  // The pointer.
  int pointer_length = 0, pointer_width = 0, pointer_start = 0;
  std::uint16_t pen = 0, brush = 0;
  float angle = 0.0f;      // radians
  float sweep = 0.0f;      // start - end, within one turn
  float dead_middle = 0.0f;
  float reference = 0.0f;  // the default's angle
  int last_x = 0, last_y = 0;
  std::uint16_t predefined_count = 0;
  ZR2CTL_PredefinedValue predefined[ZR2CTL_kMaxPredefined] = {};
  unsigned timer = 0;       // timer 109 while it runs
  std::int32_t armed = 0;   // mouse moves are applied
  std::int32_t ticks = 0;   // console repeat
  std::int32_t direction = 0;
};

// Null when the window cannot be made or the range cannot be shown (a logarithmic knob
// with a bound of 0 or below, or maximum equal to minimum). Width 0 takes the size of the
// picture. Angles in degrees, counter-clockwise from three o'clock. The picture must
// outlive the knob.
ZR2CTL_Window ZR2CTL_CreateRotatif(ZR2CTL_Window parent, unsigned id, int x, int y, int width, int height,
                                   ZR2CTL_ControlStyle style, ZR2CTL_Bitmap picture, int centre_x, int centre_y,
                                   int start_angle, int end_angle, int pointer_length, int pointer_width,
                                   int pointer_start, float minimum, float maximum, float default_value,
                                   float step, ZR2CTL_ControlCallback callback, void* user);

// Adds an entry to the knob's "Predefined value(s)" menu column; nothing for a null knob
// or label, a value outside the range, or a 17th entry. The label is cut at 127 characters.
void ZR2CTL_Rotatif_AddPredefined(ZR2CTL_Window knob, const char* label, float value);

// The knob's record (null for another window).
const ZR2CTL_RotatifRecord* ZR2CTL_RotatifGet(ZR2CTL_Window knob);

// Value and angle arithmetic of a record (radians).
float ZR2CTL_RotatifAngleOf(const ZR2CTL_RotatifRecord& r, float value);
float ZR2CTL_RotatifValueOf(const ZR2CTL_RotatifRecord& r, float angle);

plat::ui::LResult ZR2CTL_KnobProc(ZR2CTL_Window window, unsigned message, plat::ui::WParam w,
                                  plat::ui::LParam l);
