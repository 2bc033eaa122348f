// The bastion plug-in library: the compressor's context, computation and check hook on the
// framework's protocol, with its control callbacks, automation and console-remote rows.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plugins/bastion/bastion_view.h"
#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"

namespace bastion {

namespace {

using namespace layout;

// The position of a row is its automation index. AutomationIndex, AutoSet, AutoGet and the literal
// indices in ControlA all rely on this order, so a new row belongs at the end.
const AutoParameterDesc kAutoRows[] = {
    {0x1000, "Bypass", "On/Off", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 0},
    {0x3000, "Gain In", "db", -24.0f, 24.0f, 0.0f, 0.0f, 1.0f, 0.1f, 2, 0},
    {0x4000, "Gain Out", "db", -24.0f, 24.0f, 0.0f, 0.0f, 1.0f, 0.1f, 2, 0},
};

// The two numbers after the short name are the type (1 for a value, 2 for a switch) and the kind
// that RemoteSend and RemoteGet select by. The position in the table matters too, since TouchRow
// returns it counted from 1. Moving a row means changing TouchRow; changing a kind means changing
// both remote functions.
const GenericRemoteDesc kRemoteRows[] = {
    {0, "Bypass", "-", "Byp.", 2, 0, {}},
    {0, "External Ctrl", "-", "Ext.", 2, 1, {}},
    {0, "Listen Ctrl", "-", "Lis.", 2, 2, {}},
    {0, "Envelope type (Hard Soft)", "-", "Env.", 2, 3, {}},
    {0, "Auto Make Up", "-", "Auto", 2, 4, {}},
    {0, "Input gain", "db", "In", 1, 0, {}},
    {0, "Threshold", "db", "Thre", 1, 1, {}},
    {0, "Ratio", "-", "Ratio", 1, 2, {}},
    {0, "Knee curve", "%%", "Knee", 1, 3, {}},
    {0, "Attack time", "ms", "Atck", 1, 4, {}},
    {0, "Release time", "ms", "Rel.", 1, 5, {}},
    {0, "Output gain", "db", "out", 1, 6, {}},
    {0, "Mode Limiter", "-", "Mode", 2, 5, {}},
    {0, "LPF on (Sidechain)", "-", "LPF", 2, 6, {}},
    {0, "HPF on (Sidechain)", "-", "HPF", 2, 7, {}},
    {0, "HPF Frequency (Sidechain)", "Hz", "HPFf", 1, 7, {}},
    {0, "LPF Frequency (Sidechain)", "Hz", "LPFf", 1, 8, {}},
    {0, "Gain (Sidechain)", "db", "SiCh", 1, 9, {}},
};

// The remote row (counted from 1) each control stands for, by group.
int TouchRow(unsigned id, bool group_b) {
  // The group must be tested first because the same id can mean two controls: id 2 is row 12, the
  // output gain, in group A but row 10, the attack, in group B. A result of 0 means the control
  // has no remote row, as with the display mode button.
  if (!group_b) {
    switch (id) {
      case id::kBypass: return 1;
      case id::kExternal: return 2;
      case id::kListen: return 3;
      case id::kInput: return 6;
      case id::kOutput: return 12;
      case id::kLimiter: return 13;
      case id::kLowPassOn: return 14;
      case id::kHighPassOn: return 15;
      default: return 0;
    }
  }
  switch (id) {
    case id::kEnvelope: return 4;
    case id::kAutoMakeUp: return 5;
    case id::kThreshold: return 7;
    case id::kRatio: return 8;
    case id::kKnee: return 9;
    case id::kAttack: return 10;
    case id::kRelease: return 11;
    case id::kHighPass: return 16;
    case id::kLowPass: return 17;
    case id::kSideChainGain: return 18;
    default: return 0;
  }
}

// Automation rows of the group A controls.
int AutomationIndex(unsigned id) {
  switch (id) {
    case id::kBypass: return 0;
    case id::kInput: return 1;
    case id::kOutput: return 2;
    default: return -1;
  }
}

// Shared by the two switches of group B, which have no readout to update.
void Changed(FxObject& o) {
  FXPLUG_ParametersChanged(o, 0);
  o.remote_changed = 1;
}

// Touch and release codes common to both groups; true when the code was one.
bool TouchOrRelease(FxObject& o, unsigned code, bool group_b) {
  // The low 12 bits carry the control id and the notification flags lie above them.
  const unsigned id = code & 0xFFF;
  // Group B has no automated controls. Without this test its attack knob, id 2, would be reported
  // as the automated output gain.
  const int index = group_b ? -1 : AutomationIndex(id);
  if (code & ZR2CTL_NOTIFY_TOUCH) {
    // A control without a remote row leaves the last touched row as it was.
    if (const int row = TouchRow(id, group_b)) o.last_touched = row;
    if (index >= 0) FXPLUG_NotifyAutoTouch(o, index);
    return true;
  }
  if (code & ZR2CTL_NOTIFY_RELEASE) {
    if (index >= 0) FXPLUG_NotifyAutoRelease(o, index);
    return true;
  }
  return false;
}

// The external, listen, limiter and filter switches share one mode word, so each change must touch
// its own bit and leave the others alone.
void SetModeBit(FxObject& o, std::uint32_t bit, float v) { fxplug::SetBits(o, ctx::kMode, bit, v != 0.0f); }

}  // namespace

// Once touch and release codes are filtered out, the code is the bare control id. Each parameter
// case stores its field before it calls FXPLUG_ParametersChanged, so the new value is in place
// when the change is announced. Cases that end in break also flag the change for the remote; an
// unknown id returns without doing so.
void ControlA(FxObject& o, unsigned code, float v) {
  if (TouchOrRelease(o, code, false)) return;
  ViewState& st = State(o);
  switch (code) {
    case id::kBypass:
      fxplug::SetU32(o, ctx::kBypass, v != 0.0f ? 1 : 0);
      FXPLUG_ParametersChanged(o, 0);
      FXPLUG_NotifyAutoValue(o, 0, v != 0.0f ? 1.0f : 0.0f);
      InvalidateDisplay(o, false);
      FXPLUG_SyncMiniBypass(o);
      FXPLUG_InvalidateMiniMeter(o);
      break;
    case id::kOutput:
      fxplug::SetF32(o, ctx::kOutputGain, v);
      FXPLUG_ParametersChanged(o, 0);
      FXPLUG_NotifyAutoValue(o, 2, v);
      break;
    case id::kInput:
      fxplug::SetF32(o, ctx::kInputGain, v);
      FXPLUG_ParametersChanged(o, 0);
      // Readout 6 is the input gain. The output slider above has no readout among the nine, so its
      // case makes none current.
      MakeCurrent(o, 6);
      FXPLUG_NotifyAutoValue(o, 1, v);
      break;
    case id::kExternal:
      SetModeBit(o, mode::kExternal, v);
      FXPLUG_ParametersChanged(o, 0);
      InvalidateDisplay(o, false);
      break;
    case id::kListen:
      SetModeBit(o, mode::kListen, v);
      FXPLUG_ParametersChanged(o, 0);
      InvalidateDisplay(o, false);
      FXPLUG_InvalidateMiniMeter(o);
      break;
    case id::kLimiter:
      SetModeBit(o, mode::kLimiter, v);
      // The limiter fixes the ratio at 16 and clears the attack coefficient, so both knobs lose
      // their highlight and their readouts, 5 and 2, are redrawn. The stored ratio and attack are
      // not changed and apply again when the limiter is switched off.
      ZR2CTL_SetHighlight(st.ratio, v != 0.0f ? 0 : 1);
      ZR2CTL_SetHighlight(st.attack, v != 0.0f ? 0 : 1);
      FXPLUG_ParametersChanged(o, 0);
      InvalidateReadout(o, 5);
      InvalidateReadout(o, 2);
      InvalidateDisplay(o, false);
      FXPLUG_InvalidateMiniMeter(o);
      break;
    case id::kLowPassOn:
    case id::kHighPassOn:
      SetModeBit(o, code == id::kLowPassOn ? mode::kLowPass : mode::kHighPass, v);
      FXPLUG_ParametersChanged(o, 0);
      InvalidateDisplay(o, false);
      break;
    case id::kDisplayMode:
      // Kept in the view state and not in the context, so the block is not recomputed. DrawMain
      // reads it to decide whether the bars over the curve are drawn.
      st.display_mode = v != 0.0f ? 1 : 0;
      InvalidateDisplay(o, true);
      return;  // a view setting: nothing for the remote
    default: return;
  }
  o.remote_changed = 1;
}

// Knob cases only choose the context field and share the code after the switch, while the two
// buttons store a 0 or 1 word and return early. A new knob needs a case here and an id equal to
// its readout number.
void ControlB(FxObject& o, unsigned code, float v) {
  if (TouchOrRelease(o, code, true)) return;
  std::size_t field = 0;
  switch (code) {
    case id::kKnee: field = ctx::kKnee; break;
    case id::kLowPass: field = ctx::kLowPassFreq; break;
    case id::kHighPass: field = ctx::kHighPassFreq; break;
    case id::kSideChainGain: field = ctx::kSideChainGain; break;
    case id::kAttack: field = ctx::kAttack; break;
    case id::kRelease: field = ctx::kRelease; break;
    case id::kThreshold: field = ctx::kThreshold; break;
    case id::kRatio: field = ctx::kRatio; break;
    case id::kAutoMakeUp:
      fxplug::SetU32(o, ctx::kAutoMakeUp, v != 0.0f ? 1 : 0);
      Changed(o);
      return;
    case id::kEnvelope:
      fxplug::SetU32(o, ctx::kEnvelopeType, v != 0.0f ? 1 : 0);
      Changed(o);
      InvalidateDisplay(o, false);
      return;
    default: return;
  }
  // Knobs: the field, the block, the knob's readout (its number is the knob's id).
  fxplug::SetF32(o, field, v);
  FXPLUG_ParametersChanged(o, 0);
  MakeCurrent(o, static_cast<int>(code));
  // Attack and release shape neither the transfer curve nor the side-chain response, so the
  // display is left alone for them.
  if (code != id::kAttack && code != id::kRelease) InvalidateDisplay(o, false);
  // The mini curve is built from the threshold point and the end point, so of these knobs only
  // threshold and ratio can move it.
  if (code == id::kThreshold || code == id::kRatio) FXPLUG_InvalidateMiniMeter(o);
  o.remote_changed = 1;
}

namespace {

// Moves a parameter by a number of remote steps, starting from the computing copy so that a stored
// value out of range cannot upset the sum. The result goes through the on-screen control's path
// with its group and id and is not written to the context here. Returns 0 when the row is handled
// and -1 for an unknown type or kind.
int RemoteSend(FxObject& o, int type, int kind, float steps) {
  ViewState& st = State(o);
  const Settings s = Copy(o);
  const double v = steps;
  // The limits passed in must match those of ComputingCopy, or the remote could set a value that
  // the block then computes differently.
  auto knob = [&](ZR2CTL_Window control, FxGroup group, unsigned id, double value, float lo, float hi) {
    FXPLUG_ApplyThroughControl(o, control, group, id, std::clamp(static_cast<float>(value), lo, hi));
    return 0;
  };
  // The step count is ignored: a step in either direction flips the switch from its present state.
  auto toggle = [&](ZR2CTL_Window button, FxGroup group, unsigned id, bool on) {
    FXPLUG_ApplyThroughControl(o, button, group, id, on ? 0.0f : 1.0f);
    return 0;
  };
  // Frequencies move by a constant ratio, with 200 steps from 20 Hz to 20000 Hz. One step is a
  // factor of about 1.035, so 1000 Hz goes to about 1035 Hz; negative steps divide by the same
  // factor.
  const double log_step = std::pow(std::pow(1000.0, 0.005), v);
  if (type == 1) {
    switch (kind) {
      case 0: return knob(st.input, FxGroup::A, id::kInput, s.input_gain + 0.5 * v, -24, 24);
      case 1: return knob(st.threshold, FxGroup::B, id::kThreshold, s.threshold + 0.5 * v, -30, -3);
      case 2: return knob(st.ratio, FxGroup::B, id::kRatio, s.ratio + 0.1 * v, 1, 8);
      case 3: return knob(st.knee, FxGroup::B, id::kKnee, s.knee + v, 0, 100);
      // Times are held in seconds, so a step is 1 ms for attack and 5 ms for release, which gives
      // both knobs 100 steps over their range.
      case 4: return knob(st.attack, FxGroup::B, id::kAttack, s.attack + 0.001 * v, 0, 0.1f);
      case 5: return knob(st.release, FxGroup::B, id::kRelease, s.release + 0.005 * v, 0, 0.5f);
      case 6: return knob(st.output, FxGroup::A, id::kOutput, s.output_gain + 0.5 * v, -24, 24);
      case 7: return knob(st.high_pass, FxGroup::B, id::kHighPass, s.high_pass * log_step, 20, 20000);
      case 8: return knob(st.low_pass, FxGroup::B, id::kLowPass, s.low_pass * log_step, 20, 20000);
      case 9: return knob(st.side_chain_gain, FxGroup::B, id::kSideChainGain, s.side_chain_gain + 0.5 * v, -24, 24);
      default: return -1;
    }
  }
  if (type == 2) {
    // Kind 0, the bypass row, has no case here or in RemoteGet, so both answer -1 for it.
    switch (kind) {
      case 1: return toggle(st.external, FxGroup::A, id::kExternal, s.mode & mode::kExternal);
      case 2: return toggle(st.listen, FxGroup::A, id::kListen, s.mode & mode::kListen);
      case 3: return toggle(st.envelope, FxGroup::B, id::kEnvelope, s.envelope_type != 0);
      case 4: return toggle(st.auto_make_up, FxGroup::B, id::kAutoMakeUp, s.auto_make_up != 0);
      case 5: return toggle(st.limiter, FxGroup::A, id::kLimiter, s.mode & mode::kLimiter);
      case 6: return toggle(st.low_pass_on, FxGroup::A, id::kLowPassOn, s.mode & mode::kLowPass);
      case 7: return toggle(st.high_pass_on, FxGroup::A, id::kHighPassOn, s.mode & mode::kHighPass);
      default: return -1;
    }
  }
  return -1;
}

// The inverse of the frequency steps in RemoteSend: it counts the steps above 20 Hz and scales 200
// of them to 1. So 20 Hz gives 0, 200 Hz about 0.333 and 20000 Hz gives 1. The frequency must be
// above 0, which the computing copy ensures.
double FrequencyPosition(double f) { return std::log(f * 0.05) / std::log(std::pow(1000.0, 0.005)) * 0.005; }

// Gives the remote a text and a position from 0 to 1 over the parameter's range. The factors are
// the inverse of each span: the threshold covers 27 dB, so -6 dB gives 24 x 0.037037 or about
// 0.889, and a ratio of 4.5 gives 3.5 / 7 = 0.5. The kinds must stay in step with RemoteSend.
int RemoteGet(FxObject& o, int type, int kind, GenericRemoteValue* out) {
  const Settings s = Copy(o);
  if (type == 1) {
    switch (kind) {
      case 0: FXPLUG_RemoteText(out, "%0.1fdb", s.input_gain, (s.input_gain + 24.0) / 48.0); return 0;
      case 1: FXPLUG_RemoteText(out, "%0.1fdb", s.threshold, (s.threshold + 30.0) * 0.037037037); return 0;
      case 2: FXPLUG_RemoteText(out, ":%0.1f", s.ratio, (s.ratio - 1.0) * 0.14285715); return 0;
      case 3: FXPLUG_RemoteText(out, "%0.0f%%", s.knee, s.knee * 0.01); return 0;
      case 4: FXPLUG_RemoteText(out, "%0.0fms", s.attack * 1000.0, s.attack * 10.0); return 0;
      case 5: FXPLUG_RemoteText(out, "%0.0fms", s.release * 1000.0, s.release * 2.0); return 0;
      case 6: FXPLUG_RemoteText(out, "%0.1fdb", s.output_gain, (s.output_gain + 24.0) / 48.0); return 0;
      case 7:
      case 8: {
        const double f = kind == 7 ? s.high_pass : s.low_pass;
        FXPLUG_RemoteText(out, f <= 100.0 ? "%0.1f Hz" : "%0.0f Hz", f, FrequencyPosition(f));
        return 0;
      }
      case 9: FXPLUG_RemoteText(out, "%0.1fdb", s.side_chain_gain, (s.side_chain_gain + 24.0) / 48.0); return 0;
      default: return -1;
    }
  }
  if (type == 2) {
    switch (kind) {
      case 1: FXPLUG_RemoteSwitch(out, s.mode & mode::kExternal); return 0;
      case 2: FXPLUG_RemoteSwitch(out, s.mode & mode::kListen); return 0;
      case 3: FXPLUG_RemoteSwitch(out, s.envelope_type != 0, "Soft", "Hard"); return 0;
      case 4: FXPLUG_RemoteSwitch(out, s.auto_make_up != 0); return 0;
      case 5: FXPLUG_RemoteSwitch(out, s.mode & mode::kLimiter, "Lim.", "Comp"); return 0;
      case 6: FXPLUG_RemoteSwitch(out, s.mode & mode::kLowPass); return 0;
      case 7: FXPLUG_RemoteSwitch(out, s.mode & mode::kHighPass); return 0;
      default: return -1;
    }
  }
  return -1;
}

// Handles the two gains only; index 0, the bypass, changes nothing here. The value is stored as it
// comes, and the limits are applied when the computing copy is read.
void AutoSet(FxObject& o, int index, float value) {
  if (index == 1) fxplug::SetF32(o, ctx::kInputGain, value);
  else if (index == 2) fxplug::SetF32(o, ctx::kOutputGain, value);
}

// Any index other than 1 returns the output gain, so the answer is meaningful for rows 1 and 2
// only.
float AutoGet(const FxObject& o, int index) {
  const Settings s = Copy(o);
  return index == 1 ? s.input_gain : s.output_gain;
}

// Wraps ComputeBlock to keep its return value in the view state, where DrawMain uses it to take
// the output factor out of the peaks. The block is built in a zeroed local and stored as a whole
// at the end.
void Compute(FxObject& o, const std::uint8_t* context, std::uint8_t* block) {
  Block out{};
  State(o).inverse_output = ComputeBlock(fxplug::Load<Context>(context), o.sample_rate, out);
  fxplug::Store(out, block);
}

// These ranges cover the picture numbers in layout::bmp; a picture numbered outside them needs its
// own entry here.
void LoadBitmaps() {
  for (int n : {498, 499, 500, 501}) FXPLUG_Bitmap(n);
  for (int n = 510; n <= 517; ++n) FXPLUG_Bitmap(n);
  for (int n : {520, 521}) FXPLUG_Bitmap(n);
  for (int n = 530; n <= 542; ++n) FXPLUG_Bitmap(n);
}

// Connects the functions of this plug-in to the framework's hooks. CreateState and DestroyState
// must name the same type that State returns, since the control, meter and compute functions all
// work on that object. The row tables are handed over as pointers, so they must live as long as
// the definition.
void Views(FxPlugDefinition& x) {
  x.hooks.compute_block = Compute;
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
  // A wrapper is needed because InvalidateDisplay takes a second argument that the hook does not
  // supply.
  x.hooks.main_bypass_synced = [](FxObject& o) { InvalidateDisplay(o, false); };
  x.hooks.mini_bypass_synced = FXPLUG_InvalidateMiniMeter;
  x.hooks.remote_send = RemoteSend;
  x.hooks.remote_get = RemoteGet;
  x.hooks.auto_set = AutoSet;
  x.hooks.auto_get = AutoGet;
  x.auto_rows = kAutoRows;
  x.auto_count = static_cast<int>(std::size(kAutoRows));
  x.remote_rows = kRemoteRows;
  x.remote_count = static_cast<int>(std::size(kRemoteRows));
  x.logo = plat::gfx::Rect{kLogoLeft, kLogoTop, kLogoRight, kLogoBottom};
  x.mini_bypass = {kMiniBypassX, kMiniBypassY};
  x.mini_lamp = {kMiniLampX, kMiniLampY};
  x.bypass_bitmaps = {bmp::kMiniBypassOff, bmp::kMiniBypassOn};
  // The layout gives this place as position and size, while Rect takes its right and bottom edges,
  // here 302 and 55.
  x.mini_display = plat::gfx::Rect{kMiniDisplay.x, kMiniDisplay.y, kMiniDisplay.x + kMiniDisplay.w,
                                   kMiniDisplay.y + kMiniDisplay.h};
  x.mini_bypass_callback = FXPLUG_MiniBypassCallback;
  x.bypass_sync = FxBypassSync::MainOnOne;
  x.takes_return_factor = true;
  x.about.credits = {"Dynamics for the effects boards", "Views and meters by the console team"};
  x.about.credit_y = {58, 70};
  x.about.version_y = 82;
  x.about.web_y = 227;
}

}  // namespace

}  // namespace bastion

const FxPlugDefinition& FXPLUG_Definition() {
  using namespace bastion;
  // Views runs on top of what the template sets up from the types and functions listed here, and
  // it names Compute as the block hook so that the inverse output factor is kept.
  return fxplug::EffectPlugin<Context, Block, DefaultContext, ComputeBlock, ValidateContext>(kInfo, Views);
}
