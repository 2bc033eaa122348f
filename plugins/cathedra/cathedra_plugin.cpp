// The cathedra plug-in library: the reverb's context, presets and computation on the
// framework's protocol, with its control callbacks, automation row and console-remote rows.

#include <algorithm>
#include <cmath>

#include "plugins/cathedra/cathedra_view.h"
#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"

namespace cathedra {

namespace {

namespace ui = plat::ui;
using namespace layout;

// The single automation row is the bypass, with a range of 0 to 1; no knob, preset or equaliser
// control has a row in this table.
const AutoParameterDesc kAutoRows[] = {
    {0x1000, "Bypass", "On/Off", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 0},
};

// The position of a row matters: kParameters, kRow and PresetCallback refer to rows by index, so
// inserting or moving one means changing them too. The two numbers after the short name are the
// type and kind that RemoteSend and RemoteGet switch on: type 1 for stepped values, type 2 for
// switches. Kinds 5 to 13 run gain, frequency, quality for each equaliser cell in turn.
const GenericRemoteDesc kRemoteRows[] = {
    {0, "Bypass", "-", "Byp.", 2, 0, {}},
    {0, "Bypass EQ", "-", "BypEQ", 2, 1, {}},
    {0, "Preset Select", "-", "Pres", 2, 2, {}},
    {0, "Dry Gain", "db", "Dry", 1, 0, {}},
    {0, "Wet Gain", "db", "Wet", 1, 1, {}},
    {0, "Pre-Delay", "s", "Del", 1, 2, {}},
    {0, "Early Reflections", "%%", "Earl", 1, 3, {}},
    {0, "Reverb Time (Decay)", "%%", "Decay", 1, 4, {}},
    {0, "EQ1 Cell On/Off", "-", "On", 2, 3, {}},
    {0, "EQ1 Gain", "db", "Gain.", 1, 5, {}},
    {0, "EQ1 Frequency", "Hz", "Freq.", 1, 6, {}},
    {0, "EQ1 Quality", "-", "Q", 1, 7, {}},
    {0, "EQ2 Cell On/Off", "-", "On", 2, 4, {}},
    {0, "EQ2 Gain", "db", "Gain.", 1, 8, {}},
    {0, "EQ2 Frequency", "Hz", "Freq.", 1, 9, {}},
    {0, "EQ2 Quality", "-", "Q", 1, 10, {}},
    {0, "EQ3 Cell On/Off", "-", "On", 2, 5, {}},
    {0, "EQ3 Gain", "db", "Gain.", 1, 11, {}},
    {0, "EQ3 Frequency", "Hz", "Freq.", 1, 12, {}},
    {0, "EQ3 Quality", "-", "Q", 1, 13, {}},
};

// Knobs 100 to 104: context field and remote row.
struct Parameter {
  // Byte offset of the float in the context.
  std::size_t field;
  // Zero-based index into kRemoteRows.
  int row;
};
// Ordered by control id, which is not the order of the rows: decay is id 103 but row 7, early
// reflections id 104 but row 6.
constexpr Parameter kParameters[5] = {
    {ctx::kPreDelay, 5}, {ctx::kDry, 3}, {ctx::kWet, 4}, {ctx::kDecay, 7}, {ctx::kEarly, 6}};

// The low 12 bits of the code carry the control id and higher bits the kind of notification. A
// touch only records the row, one-based, and a release does nothing, so just the remaining
// notifications write a value.
void ControlA(FxObject& o, unsigned code, float v) {
  const unsigned id = code & 0xFFF;
  if (id < id::kPreDelay || id > id::kEarly) return;
  const Parameter& p = kParameters[id - id::kPreDelay];
  if (code & ZR2CTL_NOTIFY_TOUCH) {
    o.last_touched = p.row + 1;
    return;
  }
  if (code & ZR2CTL_NOTIFY_RELEASE) return;
  // The value must be in the context before the calls below, because the displays and readouts
  // take their text from the context and not from v.
  fxplug::SetF32(o, p.field, v);
  FXPLUG_ParametersChanged(o, 0);
  InvalidateDisplay(o, id);
  if (id == id::kPreDelay) DrawMiniPreDelay(o);
  if (id == id::kDecay) DrawMiniDecay(o);
  o.remote_changed = 1;
}

// The equaliser's controls, 200 to 212: switches take exactly 1.0 as on.
void EqCellCallback(FxObject& o, unsigned code, float v) {
  const unsigned id = code & 0xFFF;
  if (id < id::kEqBypass || id > id::CellQuality(2)) return;
  // The ids run in fours from 201. For 206 the difference is 5, which gives k = 1 and part = 1,
  // the frequency of the second cell.
  const int k = id == id::kEqBypass ? 0 : static_cast<int>(id - id::CellOn(0)) / 4;
  const int part = id == id::kEqBypass ? -1 : static_cast<int>(id - id::CellOn(0)) % 4;  // on, frequency, gain, quality
  if (code & ZR2CTL_NOTIFY_TOUCH) {
    // Ids put frequency before gain while the remote rows put gain first, hence 10 before 9. Id
    // 206 gives row 10 + 4 = 14, "EQ2 Frequency", and is recorded as 15.
    static constexpr int kRow[4] = {8, 10, 9, 11};
    o.last_touched = (part < 0 ? 1 : kRow[part] + 4 * k) + 1;
    return;
  }
  if (code & ZR2CTL_NOTIFY_RELEASE) return;
  switch (part) {
    case -1: fxplug::SetU32(o, ctx::kEqBypass, v == 1.0f ? 1 : 0); break;
    case 0: fxplug::SetU32(o, ctx::CellOn(k), v == 1.0f ? 1 : 0); break;
    case 1: fxplug::SetF32(o, ctx::CellFrequency(k), v); break;
    case 2: fxplug::SetF32(o, ctx::CellGain(k), v); break;
    default: fxplug::SetF32(o, ctx::CellQuality(k), v); break;
  }
  FXPLUG_ParametersChanged(o, 0);
  // The EQ bypass (part -1) leaves the curve as it is, so only cell changes repaint it.
  if (part >= 0) FXPLUG_InvalidateIf(State(o).eq_display, true);
  o.remote_changed = 1;
}

// Callers must pass an index within 0 to 29, as nothing here checks it. The new button is not
// switched on here either: RemoteSend does that itself before the call.
void SelectPreset(FxObject& o, int index) {
  const std::int32_t previous = static_cast<std::int32_t>(fxplug::U32(o, ctx::kPreset));
  ViewState& st = State(o);
  // The stored index is read raw, so it is range-checked before it serves as an array index. When
  // the same preset is chosen again its button must stay lit, hence the last test.
  if (previous >= 0 && previous < kPresets && previous != index)
    FXPLUG_SetControl(st.presets[static_cast<std::size_t>(previous)], 0.0f);
  fxplug::SetU32(o, ctx::kPreset, static_cast<std::uint32_t>(index));
  FXPLUG_ParametersChanged(o, 0);
  // The decay time shown is computed from the whole context, so a new preset calls for a repaint
  // although the decay knob has not moved.
  InvalidateDisplay(o, id::kDecay);
  FXPLUG_InvalidateMiniMeter(o);
}

// The group has to fit the id: A for the knobs that ControlA accepts, B for the equaliser controls
// of EqCellCallback. The result 0 means handled, against -1 for an unknown type or kind.
int Step(FxObject& o, unsigned id, FxGroup group, double value, float lo, float hi) {
  FXPLUG_ApplyThroughControl(o, ControlOf(o, id), group, id, std::clamp(static_cast<float>(value), lo, hi));
  return 0;
}

// Steps start from the computing copy, so a stored value that is out of range is brought inside
// before the increment is added. The plug-in bypass row, type 2 kind 0, gets -1 here and in
// RemoteGet.
int RemoteSend(FxObject& o, int type, int kind, float steps) {
  const Settings s = Copy(o);
  const double v = steps;
  if (type == 1) {
    switch (kind) {
      case 0: return Step(o, id::kDry, FxGroup::A, s.dry + 0.02 * v, kGainMin, kGainMax);
      case 1: return Step(o, id::kWet, FxGroup::A, s.wet + 0.02 * v, kGainMin, kGainMax);
      // Slow turns are fine and fast ones coarse: 1 step adds 1 ms, while 3 steps add 3 x 10 = 30
      // ms.
      case 2: return Step(o, id::kPreDelay, FxGroup::A, s.pre_delay + (std::abs(v) < 2.0 ? 0.001 : 0.01) * v, 0, 1);
      case 3: return Step(o, id::kEarly, FxGroup::A, s.early + v, 0, 100);
      // Each step multiplies by the 200th root of 4, so 200 steps cover the whole range from 0.5
      // to 2.
      case 4: return Step(o, id::kDecay, FxGroup::A, s.decay * std::pow(std::pow(4.0, 0.005), v), 0.5f, 2);
      default: break;
    }
    if (kind < 5 || kind > 13) return -1;
    // Kind 9 gives k = 1 and remainder 1, the frequency of the second cell.
    const int k = (kind - 5) / 3;
    switch ((kind - 5) % 3) {
      case 0: return Step(o, id::CellGain(k), FxGroup::B, s.cell_gain[k] + 0.25 * v, -18, 18);
      case 1:
        // 18000 / 30 = 600, so 200 equal ratios span the frequency range.
        return Step(o, id::CellFrequency(k), FxGroup::B, s.cell_frequency[k] * std::pow(std::pow(600.0, 0.005), v), 30,
                    18000);
      default: return Step(o, id::CellQuality(k), FxGroup::B, s.cell_quality[k] + 0.25 * v, 1, 40);
    }
  }
  if (type != 2) return -1;
  // Switches ignore the step count and toggle the stored word. Only exactly 1 counts as on, as in
  // PushEqControls.
  const Context c = Stored(o);
  switch (kind) {
    case 1: return Step(o, id::kEqBypass, FxGroup::B, c.U32(ctx::kEqBypass) == 1 ? 0.0 : 1.0, 0, 1);
    case 2: {
      // Moves forward by one whatever the step count, and wraps from preset 29 to 0.
      const int next = s.preset >= kPresets - 1 ? 0 : s.preset + 1;
      FXPLUG_SetControl(State(o).presets[static_cast<std::size_t>(next)], 1.0f);
      SelectPreset(o, next);
      return 0;
    }
    case 3:
    case 4:
    case 5: {
      const int k = kind - 3;
      return Step(o, id::CellOn(k), FxGroup::B, c.U32(ctx::CellOn(k)) == 1 ? 0.0 : 1.0, 0, 1);
    }
    default: return -1;
  }
}

void GainRemoteText(GenericRemoteValue* out, float g) {
  const double d = 20.0 * std::log10(double(g));
  // The factor is 1 / kGainMax, so the position is linear in gain: a gain of 1.0 reads "0.0db" at
  // about 0.5, and the floor, near -512 dB, reads "-inf" at 0.
  const double position = (double(g) - double(kGainMin)) * 0.50118726;
  if (d < -99.0) FXPLUG_RemoteString(out, "-inf", position);
  else FXPLUG_RemoteText(out, "%0.1fdb", d, position);
}

// Fills in a text and a position from 0 to 1 that follows the same scale as the steps in
// RemoteSend. On -1 nothing is written to out.
int RemoteGet(FxObject& o, int type, int kind, GenericRemoteValue* out) {
  const Context c = Stored(o);
  const Settings s = ComputingCopy(c);
  if (type == 1) {
    switch (kind) {
      case 0: GainRemoteText(out, s.dry); return 0;
      case 1: GainRemoteText(out, s.wet); return 0;
      case 2: FXPLUG_RemoteText(out, "%0.1fms", 1000.0 * double(s.pre_delay), s.pre_delay); return 0;
      case 3: FXPLUG_RemoteText(out, "%0.1f%%", s.early, double(s.early) / 100.0); return 0;
      case 4: {
        const double t = ComputeDecayTime(c).seconds;
        // The text is the estimated time but the position belongs to the decay factor, on a
        // logarithmic scale: 0.5 gives 0, 1.0 gives 0.5 and 2 gives 1.
        FXPLUG_RemoteText(out, t < 10.0 ? "%0.2fs" : "%0.1fs", t, std::log(2.0 * double(s.decay)) / std::log(4.0));
        return 0;
      }
      default: break;
    }
    if (kind < 5 || kind > 13) return -1;
    const int k = (kind - 5) / 3;
    switch ((kind - 5) % 3) {
      case 0: FXPLUG_RemoteText(out, "%0.1fdb", s.cell_gain[k], (double(s.cell_gain[k]) + 18.0) / 36.0); return 0;
      case 1: {
        const double f = s.cell_frequency[k];
        // Logarithmic from 30 Hz at 0 to 18000 Hz at 1; about 735 Hz lies in the middle.
        const double position = std::log(f / 30.0) / std::log(600.0);
        if (f >= 1000.0) FXPLUG_RemoteText(out, "%0.1fkHz", f / 1000.0, position);
        else FXPLUG_RemoteText(out, "%0.1fHz", f, position);
        return 0;
      }
      default: FXPLUG_RemoteText(out, "%0.1f", s.cell_quality[k], (double(s.cell_quality[k]) - 1.0) / 39.0); return 0;
    }
  }
  if (type != 2) return -1;
  switch (kind) {
    case 1: FXPLUG_RemoteSwitch(out, c.U32(ctx::kEqBypass) == 1); return 0;
    case 2: FXPLUG_RemoteSwitch(out, false, "Up", "Up"); return 0;  // a selection key: a fixed text
    case 3:
    case 4:
    case 5: FXPLUG_RemoteSwitch(out, c.U32(ctx::CellOn(kind - 3)) == 1); return 0;
    default: return -1;
  }
}

// The literals repeat the numbers in layout::bmp, so a bitmap added or renumbered there needs the
// same change here.
void LoadBitmaps() {
  for (int n : {498, 499, 500, 501}) FXPLUG_Bitmap(n);
  for (int n = 510; n <= 517; ++n) FXPLUG_Bitmap(n);
  for (int n : {520, 521, 530, 531}) FXPLUG_Bitmap(n);
}

void Views(FxPlugDefinition& x) {
  // These two hooks are a pair: State(o) relies on the ViewState that the first creates and the
  // second destroys.
  x.hooks.created = fxplug::CreateState<ViewState>;
  x.hooks.destroyed = fxplug::DestroyState<ViewState>;
  x.hooks.load_bitmaps = LoadBitmaps;
  x.hooks.create_main_controls = CreateMainControls;
  x.hooks.push_context_to_main = PushContextToMainView;
  x.hooks.main_closing = ForgetMainControls;
  x.hooks.paint_mini_display = PaintMiniDisplay;
  x.hooks.draw_meters = DrawMeters;
  x.hooks.control_a = ControlA;
  x.hooks.control_b = EqCellCallback;
  x.hooks.remote_send = RemoteSend;
  x.hooks.remote_get = RemoteGet;
  x.auto_rows = kAutoRows;
  x.auto_count = static_cast<int>(std::size(kAutoRows));
  x.remote_rows = kRemoteRows;
  x.remote_count = static_cast<int>(std::size(kRemoteRows));
  x.logo = plat::gfx::Rect{kLogoLeft, kLogoTop, kLogoRight, kLogoBottom};
  x.mini_bypass = {kMiniBypassX, kMiniBypassY};
  x.mini_lamp = {kMiniLampX, kMiniLampY};
  x.bypass_bitmaps = {bmp::kMiniBypassOff, bmp::kMiniBypassOn};
  x.mini_display = plat::gfx::Rect{kMiniDisplayX, kMiniDisplayY, kMiniDisplayX + kMiniDisplayW,
                                   kMiniDisplayY + kMiniDisplayH};
  x.about.credits = {"Reverb for the effects boards", nullptr};
}

}  // namespace

void PresetCallback(void* user, unsigned code, float) {
  auto* o = static_cast<FxObject*>(user);
  const unsigned id = code & 0xFFF;
  // The null test must come before any use of o. Ids 0 to 29 are the preset indexes themselves, so
  // the id goes to SelectPreset unchanged.
  if (!o || id >= static_cast<unsigned>(kPresets)) return;
  if (code & ZR2CTL_NOTIFY_TOUCH) {
    o->last_touched = 3;  // remote row 2
    return;
  }
  if (code & ZR2CTL_NOTIFY_RELEASE) return;
  SelectPreset(*o, static_cast<int>(id));
}

}  // namespace cathedra

const FxPlugDefinition& FXPLUG_Definition() {
  using namespace cathedra;
  // The template arguments bind the context and block types to the functions that fill them, and
  // Views then adds the hooks and tables.
  return fxplug::EffectPlugin<Context, Block, DefaultContext, ComputeBlock>(kInfo, Views);
}
