#pragma once

// Template variants that a plug-in opts into, first used by the dynamics effects and
// reused by later ones:
// - the mini view's bypass callback in the form where the main view's bypass sync and the
//   mini display follow (FxPlugDefinition::mini_bypass_callback);
// - a remote step applied "through a control": the control is set without notification,
//   then the group's control callback runs with the value, as if the user had set it;
// - setting a control's value or a switch from the context.
// GUI thread only, like every plug-in function.

#include <string>

#include "plugins/framework/fxplug.h"
#include "plugins/framework/fxplug_layout.h"

// Value of control 0: bypass = (v != 0); parameters changed; automation value of row 0;
// FXPLUG_SyncMainBypass; the mini display invalidated; the remote-changed flag set.
// Touch: last-touched remote row 1 and the automation touch of row 0. Release: the
// automation release of row 0. Other controls: nothing.
void FXPLUG_MiniBypassCallback(void* user, unsigned code, float value);
// The same, except that a touch sends only the automation touch (no last-touched row).
void FXPLUG_MiniBypassCallbackAutomationTouch(void* user, unsigned code, float value);

enum class FxGroup { A, B };

// Sets the control (when it exists) with ZR2CTL_CMD_SETVALUE, then hands the value to the
// group's control callback as the value code of `id`.
void FXPLUG_ApplyThroughControl(FxObject& o, ZR2CTL_Window control, FxGroup group, unsigned id, float value);

// ZR2CTL_CMD_SETVALUE on a control that exists; a switch as 1.0 or 0.0.
void FXPLUG_SetControl(ZR2CTL_Window control, float value);
inline void FXPLUG_SetSwitch(ZR2CTL_Window control, bool on) { FXPLUG_SetControl(control, on ? 1.0f : 0.0f); }
// Invalidates a window that exists.
void FXPLUG_InvalidateIf(ZR2CTL_Window w, bool erase);

// The main view's controls from their layout records; the knob over bitmap 500. The
// callback is the group's, the user the object.
ZR2CTL_Window FXPLUG_CreateButton(FxObject& o, ZR2CTL_Window view, const FxButtonSpec& b);
ZR2CTL_Window FXPLUG_CreateKnob(FxObject& o, ZR2CTL_Window view, const FxKnobSpec& k);

// A console-remote text of one value ("%..." with one double) and its position; a switch
// as its on or off text with position 1.0 or 0.0. Bounded to the record's text.
void FXPLUG_RemoteText(GenericRemoteValue* out, const char* format, double value, double position);
void FXPLUG_RemoteString(GenericRemoteValue* out, const std::string& text, double position);
void FXPLUG_RemoteSwitch(GenericRemoteValue* out, bool on, const char* on_text = "On", const char* off_text = "Off");

// A view's text: one double through a format (bounded), and text in a rectangle with the
// control library's font and palette colour, transparent. A centred single line that does
// not fit its box takes the font's smaller sizes; one that fits in none is drawn from the
// box's left edge (its start stays readable).
std::string FXPLUG_Format(const char* format, double value);
void FXPLUG_DrawTextIn(plat::gfx::Canvas& dc, plat::gfx::Rect r, unsigned font, unsigned colour, const std::string& text,
                       unsigned flags);
