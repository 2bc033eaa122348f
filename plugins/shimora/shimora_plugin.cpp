// The shimora plug-in library: the chorus's context, defaults and block computation on the
// framework's protocol, with its views, control callback, meters and console-remote rows.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "plugins/common/delay_texts.h"
#include "plugins/framework/fxplug_displays.h"
#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"
#include "plugins/shimora/shimora_view.h"

namespace shimora {

namespace {

using namespace layout;

// The two numbers after the short name are the type and kind that RemoteSend and RemoteGet switch
// on: Delay is type 1, kind 2. Position matters as well, because TouchedRow returns rows counted
// from 1, so inserting a row means renumbering there.
const GenericRemoteDesc kRemoteRows[] = {
    {0, "Bypass", "-", "Byp.", 2, 0, {}},
    {0, "Preset Select", "-", "Pres", 2, 1, {}},
    {0, "Balance Left", "-", "Ba.L", 1, 0, {}},
    {0, "Balance Right", "-", "Ba.R", 1, 1, {}},
    {0, "Delay", "ms", "Del", 1, 2, {}},
    {0, "Filter", "%%", "Filter", 1, 3, {}},
    {0, "Depth", "ms", "Depth", 1, 4, {}},
    {0, "Frequency", "Hz", "Freq", 1, 5, {}},
    {0, "Width", "\xB0", "Width", 1, 6, {}},
    {0, "Modulation type", "-", "ModT", 2, 2, {}},
    {0, "Feedback", "%%", "Feed", 1, 7, {}},
    {0, "Cross Feedback", "-", "Cross", 2, 3, {}},
    {0, "Reverse Phase", "-", "Phase", 2, 4, {}},
    {0, "Dry Gain", "db", "Dry", 1, 8, {}},
    {0, "Wet Gain", "db", "Wet", 1, 9, {}},
};

// Bypass is the only automated parameter. Control reports its touch, value and release under index
// 0, this row.
const AutoParameterDesc kAutoRows[] = {
    {0x1000, "Bypass", "On/Off", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 0},
};

// The remote row (counted from 1) that grabbing a control makes the last touched one.
int TouchedRow(unsigned id) {
  // Row 2, the preset selector, is never returned, as no id here stands for it. Zero means no row,
  // and Control then leaves last_touched alone.
  switch (id) {
    case id::kBypass: return 1;
    case id::kBalanceLeft: return 3;
    case id::kBalanceRight: return 4;
    case id::kDelay: return 5;
    case id::kFilter: return 6;
    case id::kDepth: return 7;
    case id::kFrequency: return 8;
    case id::kWidth: return 9;
    case id::kSinus:
    case id::kTriangle: return 10;
    case id::kFeedback: return 11;
    case id::kCross: return 12;
    case id::kPhase: return 13;
    case id::kDry: return 14;
    case id::kWet: return 15;
    default: return 0;
  }
}

std::size_t KnobField(unsigned id) {
  // Indexed directly by knob id, so id 3 gives ctx::kDelay. Entry 0 only fills the slot below the
  // first knob. There is no bounds check: callers must pass 1 to 10.
  static constexpr std::size_t kFields[11] = {0,           ctx::kBalanceLeft, ctx::kBalanceRight, ctx::kDelay,
                                              ctx::kFilter, ctx::kDepth,       ctx::kFrequency,    ctx::kWidth,
                                              ctx::kFeedback, ctx::kDry,       ctx::kWet};
  return kFields[id];
}

// Stores the wave, then switches off the other button only, as this runs for a press on the chosen
// one. The -1 leaves no factory preset current, since the settings no longer follow one.
void SetModulation(FxObject& o, bool triangle) {
  fxplug::SetU32(o, ctx::kModulation, triangle ? 1 : 0);
  FXPLUG_ParametersChanged(o, 0);
  FXPLUG_SetSwitch(triangle ? State(o).sinus : State(o).triangle, false);
  SetPreset(o, -1);
}

void Control(FxObject& o, unsigned code, float v) {
  // The low 12 bits carry the control id; the touch and release flags are tested on the whole
  // code. Both notifications return before the switch, so they never change a setting.
  const unsigned id = code & 0xFFF;
  if (code & ZR2CTL_NOTIFY_TOUCH) {
    if (const int row = TouchedRow(id)) o.last_touched = row;
    if (id == id::kBypass) FXPLUG_NotifyAutoTouch(o, 0);
    return;
  }
  if (code & ZR2CTL_NOTIFY_RELEASE) {
    if (id == id::kBypass) FXPLUG_NotifyAutoRelease(o, 0);
    return;
  }
  switch (id) {
    case id::kBypass:
      fxplug::SetU32(o, ctx::kBypass, v != 0.0f ? 1 : 0);
      FXPLUG_ParametersChanged(o, 0);
      FXPLUG_NotifyAutoValue(o, 0, v != 0.0f ? 1.0f : 0.0f);
      FXPLUG_SyncMiniBypass(o);
      FXPLUG_InvalidateMiniMeter(o);
      break;
    // The value v is ignored for these two: each button selects its own wave whatever arrives.
    case id::kSinus: SetModulation(o, false); break;
    case id::kTriangle: SetModulation(o, true); break;
    case id::kCross:
      fxplug::SetU32(o, ctx::kCross, v != 0.0f ? 1 : 0);
      FXPLUG_ParametersChanged(o, 0);
      SetPreset(o, -1);
      break;
    case id::kPhase:
      // Changes bit 0 alone and keeps the other option bits.
      fxplug::SetBits(o, ctx::kOptions, 1u, v != 0.0f);
      FXPLUG_ParametersChanged(o, 0);
      SetPreset(o, -1);
      break;
    default:
      // Knob ids go on to KnobValue, which sets remote_changed itself, hence the return. An id
      // that is neither a knob nor a listed switch leaves without touching the flag.
      if (id < id::kBalanceLeft || id > id::kWet) return;
      KnobValue(o, id, v);
      return;
  }
  o.remote_changed = 1;
}

// Applies a console step to one parameter and returns 0, or -1 for a type and kind it does not
// handle. Type 1 moves a knob relative to its current value; type 2 steps the preset or flips a
// switch. Current values come from a copy taken on entry.
int RemoteSend(FxObject& o, int type, int kind, float step) {
  ViewState& st = State(o);
  const Context c = Copy(o);
  const double v = step;
  // Clamps first, so a step past the end stops at the limit: 49.8 ms plus 0.5 ms gives 50 ms. The
  // value is then handed to the control with its id, not written to the context here.
  auto knob = [&](unsigned id, double value, float lo, float hi) {
    FXPLUG_ApplyThroughControl(o, st.knobs[id], FxGroup::A, id, std::clamp(float(value), lo, hi));
    return 0;
  };
  auto x = [&](unsigned id) { return double(c.F32(KnobField(id))); };
  if (type == 1) {
    switch (kind) {
      case 0: return knob(id::kBalanceLeft, x(id::kBalanceLeft) + 2.0 * v, -100, 100);
      case 1: return knob(id::kBalanceRight, x(id::kBalanceRight) + 2.0 * v, -100, 100);
      case 2: return knob(id::kDelay, x(id::kDelay) + 0.0005 * v, 0.0f, 0.05f);
      case 3: return knob(id::kFilter, x(id::kFilter) + 2.0 * v, -100, 100);
      case 4: return knob(id::kDepth, x(id::kDepth) + 0.0005 * v, 0.0f, 0.05f);
      case 5: {
        // Steps are ratios over the whole range of about a million to one. One step multiplies by
        // about 1.014, so 1 Hz becomes 1.014 Hz. From two steps up the exponent is five times
        // larger: three steps multiply by about 1.23.
        const double e = std::abs(v) < 2.0 ? 0.001 : 0.005;
        return knob(id::kFrequency, x(id::kFrequency) * std::pow(std::pow(999999.952502551, e), v), 0.001f, 1000.0f);
      }
      case 6: return knob(id::kWidth, x(id::kWidth) + 2.0 * v, 0, 180);
      case 7: return knob(id::kFeedback, x(id::kFeedback) + 2.0 * v, -100, 100);
      case 8: return knob(id::kDry, x(id::kDry) + 0.02 * v, fx::kLinearGainMin, fx::kLinearGainMax);
      case 9: return knob(id::kWet, x(id::kWet) + 0.02 * v, fx::kLinearGainMin, fx::kLinearGainMax);
      default: return -1;
    }
  }
  if (type == 2) {
    switch (kind) {
      case 1: {
        // After preset 9, or with none current, preset 1.
        const int next = st.preset < 0 || st.preset >= kPresets - 1 ? 0 : st.preset + 1;
        // The flag is saved and put back around ChoosePreset, so a preset step from the console
        // leaves it as it was.
        const int changed = o.remote_changed;
        ChoosePreset(o, next);
        o.remote_changed = changed;
        return 0;
      }
      case 2: {
        // No button was pressed here, so both switches are set explicitly, unlike in
        // SetModulation. A stored 0 becomes triangle and anything else becomes sine.
        const bool triangle = c.I32(ctx::kModulation) == 0;
        fxplug::SetU32(o, ctx::kModulation, triangle ? 1 : 0);
        FXPLUG_SetSwitch(st.sinus, !triangle);
        FXPLUG_SetSwitch(st.triangle, triangle);
        FXPLUG_ParametersChanged(o, 0);
        SetPreset(o, -1);
        return 0;
      }
      case 3:
        // Sends the opposite of the stored state, so each call flips the switch whatever the step
        // size.
        FXPLUG_ApplyThroughControl(o, st.cross, FxGroup::A, id::kCross, c.I32(ctx::kCross) != 0 ? 0.0f : 1.0f);
        return 0;
      case 4:
        FXPLUG_ApplyThroughControl(o, st.phase, FxGroup::A, id::kPhase, (c.U32(ctx::kOptions) & 1u) ? 0.0f : 1.0f);
        return 0;
      default: return -1;
    }
  }
  return -1;
}

// Gives the console a text and a position for one parameter, using the same type and kind numbers
// as RemoteSend. The two switches must stay in step, or the console would show one parameter while
// moving another.
int RemoteGet(FxObject& o, int type, int kind, GenericRemoteValue* out) {
  const Context c = Copy(o);
  auto x = [&](unsigned id) { return c.F32(KnobField(id)); };
  if (type == 1) {
    switch (kind) {
      case 0:
      case 1: {
        const float b = x(kind == 0 ? id::kBalanceLeft : id::kBalanceRight);
        FXPLUG_RemoteString(out, fx::BalanceRemoteText(b), fx::PercentPosition(b));
        return 0;
      }
      case 2:
      case 4: {
        const float s = x(kind == 2 ? id::kDelay : id::kDepth);
        // Seconds times 20 maps the 0 to 0.05 range to 0 to 1: 10 ms shows as "10.0ms" at position
        // 0.2.
        FXPLUG_RemoteText(out, "%0.1fms", double(s) * 1000.0, double(s) * 20.0);
        return 0;
      }
      case 3:
      case 7: {
        const float p = x(kind == 3 ? id::kFilter : id::kFeedback);
        FXPLUG_RemoteText(out, "%0.0f%%", p, fx::PercentPosition(p));
        return 0;
      }
      case 5: {
        const float f = x(id::kFrequency);
        // Logarithmic position, matching the ratio steps in RemoteSend: 0.001 Hz lies at about 0,
        // 1 Hz at 0.5 and 1000 Hz at about 1.
        const double position = std::log(999.99994 * double(f)) / std::log(999999.952502551);
        // Three decimals below 10 Hz, one from there up. The shift for small values moves strlen
        // bytes starting at the second character, which includes the terminator; the ranges
        // overlap, so it has to be memmove.
        if (f < 10.0f) {
          FXPLUG_RemoteText(out, "%0.3fHz", f, position);
          // Below 0.1 Hz the leading zero goes: ".050Hz".
          if (f < 0.1f) std::memmove(out->text, out->text + 1, std::strlen(out->text));
        } else {
          FXPLUG_RemoteText(out, "%0.1fHz", f, position);
        }
        return 0;
      }
      case 6: FXPLUG_RemoteText(out, "%0.0f\xB0", x(id::kWidth), double(x(id::kWidth)) * 0.0055555557); return 0;
      case 8:
      case 9: {
        const float g = x(kind == 8 ? id::kDry : id::kWet);
        FXPLUG_RemoteString(out, fx::GainRemoteText(g), fx::GainPosition(g));
        return 0;
      }
      default: return -1;
    }
  }
  if (type == 2) {
    switch (kind) {
      // Stepping the preset has no on or off state, so both labels read the same.
      case 1: FXPLUG_RemoteSwitch(out, false, "Up", "Up"); return 0;
      case 2: {
        FXPLUG_RemoteSwitch(out, c.I32(ctx::kModulation) != 0, "Triangle", "Sinus");
        // Set after the switch call so that the position is 0 for either wave; only the text tells
        // them apart.
        out->position = 0.0f;
        return 0;
      }
      case 3: FXPLUG_RemoteSwitch(out, c.I32(ctx::kCross) != 0); return 0;
      case 4: FXPLUG_RemoteSwitch(out, c.U32(ctx::kOptions) & 1u); return 0;
      default: return -1;
    }
  }
  return -1;
}

void LoadBitmaps() {
  // The range takes in every number in layout::bmp and also some that have no constant there.
  for (int n = 498; n <= 533; ++n) FXPLUG_Bitmap(n);
}

// The peak holds live in the object's ViewState, so instances do not share them.
void TakeRealTimeValues(FxObject& o, const float* values, const std::uint8_t* fresh, int count) {
  PeakMeterBars(o, FxPeakBars{kBarLeftX, kBarRightX, kBarTopY, bmp::kBarLit, bmp::kBarDark}, State(o).holds, values,
                fresh, count);
}

void Views(FxPlugDefinition& x) {
  // These two hooks are a pair: the first creates the ViewState that State(o) reaches in the other
  // callbacks, the second destroys it.
  x.hooks.created = fxplug::CreateState<ViewState>;
  x.hooks.destroyed = fxplug::DestroyState<ViewState>;
  x.hooks.load_bitmaps = LoadBitmaps;
  x.hooks.create_main_controls = CreateMainControls;
  x.hooks.push_context_to_main = PushContextToMainView;
  x.hooks.main_closing = ForgetMainControls;
  x.hooks.paint_mini_display = PaintMiniDisplay;
  x.hooks.rt_values = TakeRealTimeValues;
  x.hooks.control_a = Control;
  x.hooks.remote_send = RemoteSend;
  x.hooks.remote_get = RemoteGet;
  x.auto_rows = kAutoRows;
  // Written by hand, so it must follow the length of kAutoRows; remote_count below is taken from
  // its array.
  x.auto_count = 1;
  x.remote_rows = kRemoteRows;
  x.remote_count = static_cast<int>(std::size(kRemoteRows));
  x.logo = plat::gfx::Rect{0, 0, kLogoRight, kLogoBottom};
  x.mini_bypass = {kMiniBypassX, kMiniBypassY};
  x.mini_lamp = {kMiniLampX, kMiniLampY};
  x.bypass_bitmaps = {bmp::kMiniBypassOff, bmp::kMiniBypassOn};
  x.lamp_bitmaps = {bmp::kLampLit, bmp::kLampDark};
  x.mini_display = plat::gfx::Rect{kMiniDisplayX, kMiniDisplayY, kMiniDisplayX + kMiniDisplayW,
                                   kMiniDisplayY + kMiniDisplayH};
  x.bypass_sync = FxBypassSync::OnOne;
}

}  // namespace

// Stores a knob's value and refreshes what depends on it. The field is written before the
// notification and the redraws, so they see the new value. The id must be 1 to 10, because
// KnobField does not check it.
void KnobValue(FxObject& o, unsigned id, float v) {
  fxplug::SetF32(o, KnobField(id), v);
  FXPLUG_ParametersChanged(o, 0);
  InvalidateReadout(o, int(id));
  // Moving a balance knob keeps the current preset, while any other knob, dry and wet included,
  // clears it.
  if (id != id::kBalanceLeft && id != id::kBalanceRight) SetPreset(o, -1);
  FXPLUG_SetCurrentDisplay(o, int(id));
  if (id == id::kDepth || id == id::kFrequency) FXPLUG_InvalidateMiniMeter(o);
  o.remote_changed = 1;
}

}  // namespace shimora

// Gives the framework the plug-in's definition: the template arguments bind the context and block
// types to their default and compute functions, and Views fills in the hooks and tables.
const FxPlugDefinition& FXPLUG_Definition() {
  using namespace shimora;
  return fxplug::EffectPlugin<Context, Block, DefaultContext, ComputeBlock>(kInfo, Views);
}
