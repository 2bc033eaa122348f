// The sibilon plug-in library: the de-esser's context, computation and check hook on the
// framework's protocol, with its control callbacks, automation and console-remote rows.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"
#include "plugins/sibilon/sibilon_view.h"

namespace sibilon {

namespace {

using namespace layout;

// A row's position is its automation index: 0 for Bypass and 1 for Gain Out. ControlA and the
// auto_set hook use these numbers, so rows cannot be reordered alone.
const AutoParameterDesc kAutoRows[] = {
    {0x1000, "Bypass", "On/Off", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 0},
    {0x4000, "Gain Out", "db", -24.0f, 24.0f, 0.0f, 0.0f, 1.0f, 0.1f, 2, 0},
};

// The two numbers after the short name are the type and kind on which RemoteSend and RemoteGet
// switch: type 1 for values, type 2 for switches. The row's position counted from 1 is what the
// callbacks write to last_touched, so Threshold, the eighth row, is 8. Moving a row means changing
// those numbers too.
const GenericRemoteDesc kRemoteRows[] = {
    {0, "Bypass", "-", "Byp.", 2, 0, {}},
    {0, "External Ctrl", "-", "Ext.", 2, 1, {}},
    {0, "Listen Ctrl", "-", "Lis.", 2, 2, {}},
    {0, "Envelope type (Preset)", "-", "Env.", 2, 3, {}},
    {0, "Sidechain EQ Type", "-", "Type", 2, 4, {}},
    {0, "Sidechain Frequency", "Hz", "Freq", 1, 0, {}},
    {0, "Sidechain gain (Boost)", "db", "Boost", 1, 1, {}},
    {0, "Threshold", "db", "Thre", 1, 2, {}},
    {0, "Ratio", "-", "Ratio", 1, 3, {}},
    {0, "Output gain", "db", "out", 1, 4, {}},
};

void SetModeBit(FxObject& o, std::uint32_t bit, float v) { fxplug::SetBits(o, ctx::kMode, bit, v != 0.0f); }

// Handles the group A controls. The low 12 bits of the code are the control id and higher bits
// mark a touch or release. Those two report the gesture and return early, without changing a
// parameter.
void ControlA(FxObject& o, unsigned code, float v) {
  const unsigned id = code & 0xFFF;
  if (code & ZR2CTL_NOTIFY_TOUCH) {
    if (id == id::kBypass || id == id::kOutput) {
      o.last_touched = id == id::kBypass ? 1 : 10;
      FXPLUG_NotifyAutoTouch(o, id == id::kBypass ? 0 : 1);
    } else if (id == id::kExternal || id == id::kListen) {
      o.last_touched = id == id::kExternal ? 2 : 3;
    }
    return;
  }
  // External and Listen have no automation row, so their release needs no notice.
  if (code & ZR2CTL_NOTIFY_RELEASE) {
    if (id == id::kBypass || id == id::kOutput) FXPLUG_NotifyAutoRelease(o, id == id::kBypass ? 0 : 1);
    return;
  }
  // Switches on the whole code, not the masked id, so a code with some other flag set falls to
  // default and changes nothing.
  switch (code) {
    case id::kBypass:
      // The context is written before FXPLUG_ParametersChanged, here and in the other cases, so
      // that the new value is in place when the change is announced.
      fxplug::SetU32(o, ctx::kBypass, v != 0.0f ? 1 : 0);
      FXPLUG_ParametersChanged(o, 0);
      FXPLUG_NotifyAutoValue(o, 0, v != 0.0f ? 1.0f : 0.0f);
      FXPLUG_SyncMiniBypass(o);
      FXPLUG_InvalidateMiniMeter(o);
      break;
    case id::kOutput:
      fxplug::SetF32(o, ctx::kOutputGain, v);
      FXPLUG_ParametersChanged(o, 0);
      FXPLUG_NotifyAutoValue(o, 1, v);
      break;
    case id::kExternal:
      SetModeBit(o, mode::kExternal, v);
      FXPLUG_ParametersChanged(o, 0);
      break;
    case id::kListen:
      SetModeBit(o, mode::kListen, v);
      FXPLUG_ParametersChanged(o, 0);
      FXPLUG_InvalidateMiniMeter(o);
      break;
    // Leaves before remote_changed is set, since nothing was altered.
    default: return;
  }
  o.remote_changed = 1;
}

// Group B has its own callback because ids repeat between the groups: 10 is External in group A
// but Threshold here, and 11 is Listen there but Ratio here.
void ControlB(FxObject& o, unsigned code, float v) {
  const unsigned id = code & 0xFFF;
  // The four preset buttons have consecutive ids, 30 to 33, which lets one range test and one
  // subtraction serve them.
  const bool preset = id >= id::kPreset0 && id < id::kPreset0 + 4;
  if (code & ZR2CTL_NOTIFY_TOUCH) {
    if (preset) o.last_touched = 4;
    else if (id == id::kFilterType) o.last_touched = 5;
    else if (id == id::kFrequency) o.last_touched = 6;
    else if (id == id::kBoost) o.last_touched = 7;
    else if (id == id::kThreshold) o.last_touched = 8;
    else if (id == id::kRatio) o.last_touched = 9;
    return;
  }
  // No group B control has an automation row, so a release has nothing to report.
  if (code & ZR2CTL_NOTIFY_RELEASE) return;
  ViewState& st = State(o);
  switch (code) {
    case id::kThreshold:
      fxplug::SetF32(o, ctx::kThreshold, v);
      FXPLUG_ParametersChanged(o, 0);
      InvalidateReadout(o, id::kThreshold);
      // The pointer beside the detector meter marks the threshold, so it is redrawn along with the
      // readout.
      FXPLUG_InvalidateIf(st.pointer, true);
      break;
    case id::kRatio:
      fxplug::SetF32(o, ctx::kRatio, v);
      FXPLUG_ParametersChanged(o, 0);
      InvalidateReadout(o, id::kRatio);
      break;
    case id::kFrequency:
      fxplug::SetF32(o, ctx::kFrequency, v);
      FXPLUG_ParametersChanged(o, 0);
      InvalidateReadout(o, id::kFrequency);
      FXPLUG_InvalidateMiniMeter(o);
      break;
    case id::kFilterType:
      fxplug::SetU32(o, ctx::kFilterType, v != 0.0f ? 1 : 0);
      FXPLUG_ParametersChanged(o, 0);
      break;
    case id::kBoost:
      fxplug::SetF32(o, ctx::kBoost, v);
      FXPLUG_ParametersChanged(o, 0);
      InvalidateReadout(o, id::kBoost);
      break;
    default:
      if (!preset) return;
      // A radio group: the others go dark; the preset is the button's, whatever its value.
      for (unsigned k = 0; k < 4; ++k)
        if (id::kPreset0 + k != id) FXPLUG_SetControl(st.presets[k], 0.0f);
      // Button 32 stores preset 2.
      fxplug::SetU32(o, ctx::kPreset, id - id::kPreset0);
      FXPLUG_ParametersChanged(o, 0);
      break;
  }
  o.remote_changed = 1;
}

// Applies a turn or press from the remote, returning 0 when the row is handled and -1 otherwise.
// Steps are added to the computing copy, so a stored value out of range, or NaN, is first brought
// to a usable one.
int RemoteSend(FxObject& o, int type, int kind, float steps) {
  ViewState& st = State(o);
  const Settings s = Copy(o);
  const double v = steps;
  // Limits the new value to the control's range, then sends it through the control with its group
  // and id, so it takes the same route as a change made in the view.
  auto knob = [&](ZR2CTL_Window control, FxGroup group, unsigned id, double value, float lo, float hi) {
    FXPLUG_ApplyThroughControl(o, control, group, id, std::clamp(static_cast<float>(value), lo, hi));
    return 0;
  };
  if (type == 1) {
    switch (kind) {
      case 0: {
        // The range 200 to 18000 Hz is a factor of 90, so frequency moves by ratio rather than by
        // a fixed amount. One slow step multiplies by about 1.009, taking 8000 to about 8072 Hz,
        // and 500 of them cross the range. From two steps at once the finer base gives way to
        // 90^0.005, which crosses it in 200. Negative steps divide.
        const double base = std::pow(90.0, std::abs(v) < 2.0 ? 0.002 : 0.005);
        return knob(st.frequency, FxGroup::B, id::kFrequency, s.frequency * std::pow(base, v), 200, 18000);
      }
      case 1: return knob(st.boost, FxGroup::B, id::kBoost, s.boost + 0.5 * v, 0, 24);
      case 2: return knob(st.threshold, FxGroup::B, id::kThreshold, s.threshold + 0.5 * v, -30, -3);
      case 3: return knob(st.ratio, FxGroup::B, id::kRatio, s.ratio + 0.1 * v, 1, 8);
      case 4: return knob(st.output, FxGroup::A, id::kOutput, s.output_gain + 0.5 * v, -24, 24);
      default: return -1;
    }
  }
  if (type == 2) {
    switch (kind) {
      case 1:
        // A switch takes the opposite of its current state; the number of steps plays no part.
        FXPLUG_ApplyThroughControl(o, st.external, FxGroup::A, id::kExternal, (s.mode & mode::kExternal) ? 0.0f : 1.0f);
        return 0;
      case 2:
        FXPLUG_ApplyThroughControl(o, st.listen, FxGroup::A, id::kListen, (s.mode & mode::kListen) ? 0.0f : 1.0f);
        return 0;
      case 3: {
        // Steps through 0, 1, 2, 3 and back to 0. A stored number above 3 also leads to 0.
        const std::uint32_t next = s.preset >= 3 ? 0 : s.preset + 1;
        // The preset is one word shown by four buttons, so it is written directly and
        // SetPresetButtons then updates the buttons to match.
        fxplug::SetU32(o, ctx::kPreset, next);
        SetPresetButtons(o, next);
        FXPLUG_ParametersChanged(o, 0);
        return 0;
      }
      case 4:
        FXPLUG_ApplyThroughControl(o, st.filter_type, FxGroup::B, id::kFilterType, s.filter_type != 0 ? 0.0f : 1.0f);
        return 0;
      default: return -1;
    }
  }
  return -1;
}

// Writes the text for a row and, for type 1, a position between 0 and 1 within the control's
// range. Values come from the computing copy, so the position cannot leave that span by more than
// rounding.
int RemoteGet(FxObject& o, int type, int kind, GenericRemoteValue* out) {
  const Settings s = Copy(o);
  if (type == 1) {
    switch (kind) {
      case 0: {
        const double f = s.frequency;
        // Reduces to log(f / 200) / log(90), the inverse of the stepping in RemoteSend. 200 Hz
        // gives 0, 18000 Hz gives 1, and the middle lies near 1897 Hz.
        const double position = std::log(f * 0.005) / std::log(std::pow(90.0, 0.005)) * 0.005;
        if (f < 1000.0) FXPLUG_RemoteText(out, "%0.0fHz", f, position);
        else FXPLUG_RemoteText(out, "%0.1fkHz", f * 0.001, position);
        return 0;
      }
      // The factors here and below are one over the width of each range: 24, 27, 7 and 48. A
      // threshold of -12 dB gives 18 / 27, about 0.667, and an output gain of 0 dB gives 0.5.
      case 1: FXPLUG_RemoteText(out, "%0.1fdb", s.boost, s.boost * 0.041666668); return 0;
      case 2: FXPLUG_RemoteText(out, "%0.1fdb", s.threshold, (s.threshold + 30.0) * 0.037037037); return 0;
      case 3: FXPLUG_RemoteText(out, ":%0.1f", s.ratio, (s.ratio - 1.0) * 0.14285715); return 0;
      case 4: FXPLUG_RemoteText(out, "%0.1fdb", s.output_gain, (s.output_gain + 24.0) * 0.020833334); return 0;
      default: return -1;
    }
  }
  if (type == 2) {
    switch (kind) {
      case 1: FXPLUG_RemoteSwitch(out, s.mode & mode::kExternal); return 0;
      case 2: FXPLUG_RemoteSwitch(out, s.mode & mode::kListen); return 0;
      case 3: FXPLUG_RemoteSwitch(out, false, "Up", "Up"); return 0;  // a selection key: a fixed text
      case 4: FXPLUG_RemoteSwitch(out, s.filter_type != 0, "BP", "HPF"); return 0;
      default: return -1;
    }
  }
  return -1;
}

void LoadBitmaps() {
  // Covers the layout's bitmap numbers from kPicture to kReductionDark, including unassigned ones
  // in between such as 502. A bitmap numbered outside this span needs the loop widened.
  for (int n = 498; n <= 537; ++n) FXPLUG_Bitmap(n);
}

void Views(FxPlugDefinition& x) {
  // The view code reaches its ViewState through State(o), so this hook and the destroying one
  // below must name the same type.
  x.hooks.created = fxplug::CreateState<ViewState>;
  x.hooks.destroyed = fxplug::DestroyState<ViewState>;
  x.hooks.load_bitmaps = LoadBitmaps;
  x.hooks.create_main_controls = CreateMainControls;
  x.hooks.push_context_to_main = PushContextToMainView;
  x.hooks.main_closing = ForgetMainControls;
  x.hooks.paint_mini_display = PaintMiniDisplay;
  x.hooks.rt_values = TakeRealTimeValues;
  x.hooks.control_a = ControlA;
  x.hooks.control_b = ControlB;
  x.hooks.mini_bypass_synced = FXPLUG_InvalidateMiniMeter;
  x.hooks.remote_send = RemoteSend;
  x.hooks.remote_get = RemoteGet;
  // Writes row 1, Gain Out, and leaves the context alone for other indices. The matching auto_get
  // ignores its index and returns the range-limited output gain.
  x.hooks.auto_set = [](FxObject& o, int index, float value) {
    if (index == 1) fxplug::SetF32(o, ctx::kOutputGain, value);
  };
  x.hooks.auto_get = [](const FxObject& o, int) { return Copy(o).output_gain; };
  x.auto_rows = kAutoRows;
  // Taken from the array itself, so adding a row needs no separate count.
  x.auto_count = static_cast<int>(std::size(kAutoRows));
  x.remote_rows = kRemoteRows;
  x.remote_count = static_cast<int>(std::size(kRemoteRows));
  x.logo = plat::gfx::Rect{kLogoLeft, kLogoTop, kLogoRight, kLogoBottom};
  x.mini_bypass = {kMiniBypassX, kMiniBypassY};
  x.mini_lamp = {kMiniLampX, kMiniLampY};
  x.bypass_bitmaps = {bmp::kMiniBypassOff, bmp::kMiniBypassOn};
  // The rectangle takes right and bottom edges, not a size: 190 + 65 gives 255 and 5 + 52 gives
  // 57.
  x.mini_display = plat::gfx::Rect{kMiniDisplayX, kMiniDisplayY, kMiniDisplayX + kMiniDisplayW,
                                   kMiniDisplayY + kMiniDisplayH};
  x.mini_bypass_callback = FXPLUG_MiniBypassCallbackAutomationTouch;
  x.takes_return_factor = true;
  x.about.credits = {"De-esser for the effects boards", nullptr};
  x.about.web = "www.qandor.example";
  x.about.web_y = 215;
}

}  // namespace

}  // namespace sibilon

const FxPlugDefinition& FXPLUG_Definition() {
  using namespace sibilon;
  // The context and block types and the three functions are fixed as template arguments, while
  // kInfo and Views are passed at run time. Views fills in the hooks, tables and positions of the
  // definition.
  return fxplug::EffectPlugin<Context, Block, DefaultContext, ComputeBlock, ValidateContext>(kInfo, Views);
}
