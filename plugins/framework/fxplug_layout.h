#pragma once

// How an effect lays out its main view's buttons and knobs: one constant record per control,
// in the effect's layout header, which both the plug-in (FXPLUG_CreateButton,
// FXPLUG_CreateKnob) and the skin generator read.

#include <cstdint>

// An I2p button: images 0 (off) and 1 (on) are skin bitmap numbers.
struct FxButtonSpec {
  unsigned id;
  int x, y;
  std::uint32_t style;
  int image0, image1;
  bool group_b;  // FXPLUG_ControlCallbackB, else FXPLUG_ControlCallback
};

// A knob over the main background (bitmap 500): square, its pointer turning about
// (centre, centre); angles in degrees; values in the context's units.
struct FxKnobSpec {
  unsigned id;
  int x, y, size;
  float minimum, maximum, default_value, step;
  std::uint32_t style;
  int centre, start_angle, end_angle, pointer_length, pointer_width, pointer_start;
  bool group_b;
};
