/*
 * Carries a bypass change from the mini view to the context, the host and the main view, and gives
 * plug-ins shared helpers for controls, remote texts and drawing. Buttons and knobs are built from
 * specs, with pictures from the library's cache and the object as the user pointer of their
 * callbacks. Control helpers skip a window that is not there, so they can be called while a view
 * is closed.
 */
#include "plugins/framework/fxplug_variants.h"

#include <cstdio>

#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl.h"

namespace ui = plat::ui;

namespace {

// Handles three events of one control: touch, release and value. Codes with any of the low twelve
// bits set are ignored. The flag decides whether a touch also marks remote row 0, stored as 1, as
// last touched.
void MiniBypass(void* user, unsigned code, float value, bool touch_row) {
  auto* o = static_cast<FxObject*>(user);
  if (!o || (code & 0xFFF) != 0) return;
  if (code & ZR2CTL_NOTIFY_TOUCH) {
    if (touch_row) o->last_touched = 1;
    FXPLUG_NotifyAutoTouch(*o, 0);
  } else if (code & ZR2CTL_NOTIFY_RELEASE) {
    FXPLUG_NotifyAutoRelease(*o, 0);
  } else {
    // The word is written first, since the block sent next is computed from the context.
    o->SetWord(0, value != 0.0f ? 1 : 0);
    FXPLUG_ParametersChanged(*o, 0);
    FXPLUG_NotifyAutoValue(*o, 0, value != 0.0f ? 1.0f : 0.0f);
    FXPLUG_SyncMainBypass(*o);
    FXPLUG_InvalidateMiniMeter(*o);
    o->remote_changed = 1;
  }
}

}  // namespace

void FXPLUG_MiniBypassCallback(void* user, unsigned code, float value) { MiniBypass(user, code, value, true); }

void FXPLUG_MiniBypassCallbackAutomationTouch(void* user, unsigned code, float value) {
  MiniBypass(user, code, value, false);
}

void FXPLUG_SetControl(ZR2CTL_Window control, float value) {
  // The command carries the float as its bit pattern, not as a rounded integer.
  if (control != ui::kNoWindow) ZR2CTL_SendCommand(control, ZR2CTL_CMD_SETVALUE, ZR2CTL_FloatBits(value));
}

void FXPLUG_InvalidateIf(ZR2CTL_Window w, bool erase) {
  if (w != ui::kNoWindow) ui::Invalidate(w, nullptr, erase);
}

// The hook runs even when the control does not exist, so a value still takes effect with the view
// closed.
void FXPLUG_ApplyThroughControl(FxObject& o, ZR2CTL_Window control, FxGroup group, unsigned id, float value) {
  FXPLUG_SetControl(control, value);
  const FxPlugHooks& hooks = FXPLUG_Definition().hooks;
  const auto callback = group == FxGroup::A ? hooks.control_a : hooks.control_b;
  if (callback) callback(o, id, value);
}

ZR2CTL_Window FXPLUG_CreateButton(FxObject& o, ZR2CTL_Window view, const FxButtonSpec& b) {
  return ZR2CTL_CreateI2p(view, b.id, b.x, b.y, b.style, FXPLUG_Bitmap(b.image0), FXPLUG_Bitmap(b.image1), nullptr,
                          b.group_b ? FXPLUG_ControlCallbackB : FXPLUG_ControlCallback, &o);
}

// Knobs are square: one size serves as width and height, and one centre for both axes. All made
// here share picture 500.
ZR2CTL_Window FXPLUG_CreateKnob(FxObject& o, ZR2CTL_Window view, const FxKnobSpec& k) {
  return ZR2CTL_CreateRotatif(view, k.id, k.x, k.y, k.size, k.size, k.style, FXPLUG_Bitmap(500), k.centre, k.centre,
                              k.start_angle, k.end_angle, k.pointer_length, k.pointer_width, k.pointer_start,
                              k.minimum, k.maximum, k.default_value, k.step,
                              k.group_b ? FXPLUG_ControlCallbackB : FXPLUG_ControlCallback, &o);
}

// The format must take exactly one double; text too long for the field is cut.
void FXPLUG_RemoteText(GenericRemoteValue* out, const char* format, double value, double position) {
  std::snprintf(out->text, sizeof out->text, format, value);
  out->position = static_cast<float>(position);
}

// The text goes through a fixed format, so a percent sign in it is printed as it stands.
void FXPLUG_RemoteString(GenericRemoteValue* out, const std::string& text, double position) {
  std::snprintf(out->text, sizeof out->text, "%s", text.c_str());
  out->position = static_cast<float>(position);
}

void FXPLUG_RemoteSwitch(GenericRemoteValue* out, bool on, const char* on_text, const char* off_text) {
  std::snprintf(out->text, sizeof out->text, "%s", on ? on_text : off_text);
  out->position = on ? 1.0f : 0.0f;
}

// Results are cut at 63 characters.
std::string FXPLUG_Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void FXPLUG_DrawTextIn(plat::gfx::Canvas& dc, plat::gfx::Rect r, unsigned font, unsigned colour, const std::string& text,
                       unsigned flags) {
  namespace tf = plat::gfx::text_flags;
  dc.SetFont(ZR2CTL_GetFont(font));
  // A centred line too wide for its box ("0.300Hz", "3017ms") takes the next smaller size of
  // its font (two entries down), keeping a pixel clear on each side.
  if ((flags & tf::kCenter) && (flags & tf::kSingleLine)) {
    // In a box 40 wide, text wider than 38 shrinks: font 5 goes to 3, then 1, where the loop
    // stops, so the number cannot drop below 0.
    while (font >= 2 && dc.TextWidth(text) > r.Width() - 2) {
      font -= 2;
      dc.SetFont(ZR2CTL_GetFont(font));
    }
  }
  dc.SetTextColor(ZR2CTL_GetColor(colour));
  dc.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  // A centred line still wider than its box starts at the box's left edge instead, so that
  // its beginning (a value's sign) stays in view.
  if ((flags & tf::kCenter) && (flags & tf::kSingleLine) && dc.TextWidth(text) > r.Width()) flags &= ~tf::kCenter;
  dc.DrawText(r, text, flags | tf::kNoPrefix);
}
