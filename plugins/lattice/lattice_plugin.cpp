// The lattice plug-in library: the graphic equaliser's context, check hook and computation
// on the framework's protocol, with its control callbacks, automation and console-remote
// rows.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"
#include "plugins/lattice/lattice_view.h"

namespace lattice {

namespace {

using namespace layout;

// The row's position is its index: ControlA reports the output gain to automation as row 1, and
// AutoSet and AutoGet answer to the same 1, so reordering these rows breaks all three.
const AutoParameterDesc kAutoRows[] = {
    {0x1000, "Bypass", "On/Off", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 0},
    {0x4000, "Gain Out", "db", -18.0f, 18.0f, 0.0f, 0.0f, 1.0f, 0.1f, 2, 0},
};

// The literals join into the long and short names: "31.5" and "Hz" give "31.5 Hz Band Gain" and
// "31.5Hz". Type 0 marks a band for RemoteSend and RemoteGet, and k is the kind they receive,
// counted from the lowest band up.
#define LATTICE_BAND(f, unit, k) {0, f " " unit " Band Gain", "db", f unit, 0, k, {}}

const GenericRemoteDesc kRemoteRows[] = {
    {0, "Bypass", "-", "Byp.", 2, 0, {}},
    {0, "Flat (Reset 31 bands)", "-", "Flat", 2, 1, {}},
    {0, "Link Dec", "-", "Lnk-", 2, 2, {}},
    {0, "Link Inc", "-", "Lnk+", 2, 3, {}},
    {0, "Scale switch 6-15db", "-", "Scal", 2, 4, {}},
    {0, "Bottom Scale 24db", "-", "S-24", 2, 5, {}},
    LATTICE_BAND("20", "Hz", 0),     LATTICE_BAND("25", "Hz", 1),     LATTICE_BAND("31.5", "Hz", 2),
    LATTICE_BAND("40", "Hz", 3),     LATTICE_BAND("50", "Hz", 4),     LATTICE_BAND("63", "Hz", 5),
    LATTICE_BAND("80", "Hz", 6),     LATTICE_BAND("100", "Hz", 7),    LATTICE_BAND("125", "Hz", 8),
    LATTICE_BAND("160", "Hz", 9),    LATTICE_BAND("200", "Hz", 10),   LATTICE_BAND("250", "Hz", 11),
    LATTICE_BAND("315", "Hz", 12),   LATTICE_BAND("400", "Hz", 13),   LATTICE_BAND("500", "Hz", 14),
    LATTICE_BAND("630", "Hz", 15),   LATTICE_BAND("800", "Hz", 16),   LATTICE_BAND("1", "kHz", 17),
    LATTICE_BAND("1.25", "kHz", 18), LATTICE_BAND("1.6", "kHz", 19),  LATTICE_BAND("2", "kHz", 20),
    LATTICE_BAND("2.5", "kHz", 21),  LATTICE_BAND("3.15", "kHz", 22), LATTICE_BAND("4", "kHz", 23),
    LATTICE_BAND("5", "kHz", 24),    LATTICE_BAND("6.3", "kHz", 25),  LATTICE_BAND("8", "kHz", 26),
    LATTICE_BAND("10", "kHz", 27),   LATTICE_BAND("12.5", "kHz", 28), LATTICE_BAND("16", "kHz", 29),
    LATTICE_BAND("20", "kHz", 30),
    {0, "Output Gain", "db", "Gain", 1, 0, {}},
};
#undef LATTICE_BAND
// Six switch rows, 31 bands and the output gain. The last_touched values written by the callbacks
// are positions in this table counted from 1, so a row added or moved must be followed there too.
static_assert(std::size(kRemoteRows) == 38);

bool MainOpen(const FxObject& o) { return o.main_view != plat::ui::kNoWindow; }

// Calls f once per channel the link mode edits: both channels in mode 0, channel index 0 alone in
// mode 1, index 1 alone in mode 2.
template <class F>
void ForEdited(const ViewState& st, F&& f) {
  for (int ch = 0; ch < 2; ++ch)
    if (st.Edits(ch)) f(ch);
}

// Writes the context only. The caller has to commit it: ControlA calls FXPLUG_ParametersChanged
// itself, while AutoSet leaves that to the automation commit.
void SetOutput(FxObject& o, float v) {
  ForEdited(State(o), [&](int ch) { fxplug::SetF32(o, ctx::Output(ch), v); });
}

void ScaleChanged(FxObject& o) {
  // The gains are committed and the faders refreshed only when a gain really had to move. No check
  // for an open main view is needed here, since ShowBand passes over bands without a window.
  if (ClampBands(o)) {
    FXPLUG_ParametersChanged(o, 0);
    PushBandFaders(o);
  }
  if (MainOpen(o)) {
    DrawScaleLabelsNow(o);
    SetBandRanges(o);
  }
  // Needed even when no gain moved, because the mini display places its marks relative to the
  // scale's range.
  FXPLUG_InvalidateMiniMeter(o);
  o.remote_changed = 1;
}

// Ids 0, 1, 4, 5, 10 and 11.
void ControlA(FxObject& o, unsigned code, float v) {
  ViewState& st = State(o);
  const unsigned id = code & 0xFFF;
  // Bypass goes to the framework with its code intact, touch and release flags included, so this
  // test has to come before the flags are examined.
  if (id == id::kBypass) {
    FXPLUG_BypassCallback(&o, code, v);
    return;
  }
  if (code & ZR2CTL_NOTIFY_TOUCH) {
    switch (id) {
      // Row numbers of kRemoteRows counted from 1: Flat is row 2, Link Dec row 3, the output gain
      // row 38.
      case id::kFlat: o.last_touched = 2; break;
      case id::kLink: o.last_touched = 3; break;
      case id::kScale15: o.last_touched = 5; break;
      case id::kBottom24: o.last_touched = 6; break;
      case id::kOutput: o.last_touched = 38; FXPLUG_NotifyAutoTouch(o, 1); break;
      default: break;
    }
    return;
  }
  if (code & ZR2CTL_NOTIFY_RELEASE) {
    if (id == id::kOutput) FXPLUG_NotifyAutoRelease(o, 1);
    return;
  }
  const bool on = v != 0.0f;
  // Switches on the whole code, not on id, so a code with any other high bit set falls through to
  // the default and changes nothing.
  switch (code) {
    case id::kFlat:
      // Both channels, whatever the link mode; the output gains stay.
      for (int ch = 0; ch < 2; ++ch)
        for (int b = 0; b < kBands; ++b) fxplug::SetF32(o, ctx::Band(ch, b), 0.0f);
      // One commit covers all 62 gains written above.
      FXPLUG_ParametersChanged(o, 0);
      if (MainOpen(o)) PushBandFaders(o);
      FXPLUG_InvalidateMiniMeter(o);
      o.remote_changed = 1;
      return;
    case id::kLink:
      // The selector's states run left, both, right, so state 0 becomes mode 1, state 1 mode 0 and
      // state 2 mode 2. The mode is view state and alters no sound, hence no
      // FXPLUG_ParametersChanged; the views are refreshed because the displayed channel may
      // differ.
      st.link_mode = LinkModeOf(int(std::floor(v)));
      if (MainOpen(o)) PushContextToMainView(o);
      o.remote_changed = 1;
      return;
    case id::kScale15:
    case id::kBottom24:
      // The two options are independent bits, 1 and 2, and their four combinations select the
      // scale.
      fxplug::SetBits(o, ctx::kScale, code == id::kScale15 ? 1u : 2u, on);
      ScaleChanged(o);
      return;
    case id::kOutput:
      SetOutput(o, v);
      FXPLUG_ParametersChanged(o, 0);
      FXPLUG_NotifyAutoValue(o, 1, v);
      o.remote_changed = 1;
      return;
    default: return;
  }
}

// Band faders: code 100 + b.
void BandCallback(FxObject& o, unsigned code, float v) {
  const unsigned id = code & 0xFFF;
  // b indexes both the context's bands and the fader handles, so ids outside the 31 bands are
  // dropped first.
  if (id < id::kBand || id >= id::kBand + kBands) return;
  const int b = int(id - id::kBand);
  if (code & ZR2CTL_NOTIFY_TOUCH) {
    // The remote rows count the bands in the opposite direction: band 30 gives row 7, the 20 Hz
    // row, and band 0 gives row 37, the 20 kHz row.
    o.last_touched = 36 - b + 1;
    return;
  }
  if (code & ZR2CTL_NOTIFY_RELEASE) return;
  ForEdited(State(o), [&](int ch) { fxplug::SetF32(o, ctx::Band(ch, b), v); });
  if (MainOpen(o)) ShowBand(o, b);
  FXPLUG_ParametersChanged(o, 0);
  FXPLUG_InvalidateMiniMeter(o);
  o.remote_changed = 1;
}

// ---- Console remote ----

// One remote step of an output gain within -15..15: a gain already beyond that range is not
// pushed further out, nor pulled back by a step outwards.
float StepOutput(float gain, float steps) {
  if (!(steps != 0.0f)) return gain;
  // A gain of 17 stays 17 on a step up, but a step down computes 16.5 and the clamp below then
  // brings it to 15.
  if ((steps > 0.0f && gain >= 15.0f) || (steps < 0.0f && gain <= -15.0f)) return gain;
  // Each step is half a decibel: a gain of 2 with -3 steps becomes 0.5, and 14.8 with one step
  // stops at 15.
  return std::clamp(float(double(gain) + 0.5 * double(steps)), -15.0f, 15.0f);
}

// Sets a button or the selector and hands the value to its callback.
void Through(FxObject& o, ZR2CTL_Window control, unsigned id, float v) {
  FXPLUG_ApplyThroughControl(o, control, FxGroup::A, id, v);
}

// Takes the type and kind listed in kRemoteRows: type 0 sets a band from a fader position, type 1
// steps the output gain, type 2 works the switches. Returns 0 when handled and -1 for a type or
// kind it does not know.
int RemoteSend(FxObject& o, int type, int kind, float value) {
  ViewState& st = State(o);
  if (type == 0) {
    if (kind < 0 || kind >= kBands) return -1;
    // Kinds rise with frequency while band indices fall: kind 0, the 20 Hz row, is band 30.
    const int b = 30 - kind;
    const float g = BandGainAt(RangeOf(o), value);
    ForEdited(st, [&](int ch) { fxplug::SetF32(o, ctx::Band(ch, b), g); });
    FXPLUG_ParametersChanged(o, 0);
    if (MainOpen(o)) ShowBand(o, b);
    if (o.mini_view != plat::ui::kNoWindow) FXPLUG_InvalidateMiniMeter(o);
    return 0;
  }
  if (type == 1) {
    if (kind != 0) return -1;
    const Context c = Ctx(o);
    // Each edited channel steps from its own gain, so linked channels keep their difference until
    // one reaches the limit: 2 and 4 become 2.5 and 4.5.
    ForEdited(st, [&](int ch) { fxplug::SetF32(o, ctx::Output(ch), StepOutput(OutputOf(c, ch), value)); });
    FXPLUG_ParametersChanged(o, 0);
    // The context is loaded again because c still holds the gains from before the step.
    if (MainOpen(o)) FXPLUG_SetControl(st.output, OutputOf(Ctx(o), st.Displayed()));
    return 0;
  }
  if (type != 2) return -1;
  const int state = SelectorState(st.link_mode);
  const std::uint32_t options = fxplug::U32(o, ctx::kScale);
  switch (kind) {
    case 1: ControlA(o, id::kFlat, 1.0f); return 0;
    // Adding 2 modulo 3 is one step back that never goes negative, so state 0 wraps round to 2.
    case 2: Through(o, st.link, id::kLink, float((state + 2) % 3)); return 0;
    case 3: Through(o, st.link, id::kLink, float((state + 1) % 3)); return 0;
    case 4:
    case 5: {
      const bool scale = kind == 4;
      // Sends the opposite of the bit read before the switch, so a press toggles the option.
      Through(o, scale ? st.scale15 : st.bottom24, scale ? id::kScale15 : id::kBottom24,
              (options & (scale ? 1u : 2u)) ? 0.0f : 1.0f);
      if (MainOpen(o)) PushContextToMainView(o);
      return 0;
    }
    default: return -1;
  }
}

// Reports the displayed channel, which is channel 1 when both are linked. Return codes match those
// of RemoteSend.
int RemoteGet(FxObject& o, int type, int kind, GenericRemoteValue* out) {
  const ViewState& st = State(o);
  const Context c = Ctx(o);
  const int d = st.Displayed();
  if (type == 0) {
    if (kind < 0 || kind >= kBands) return -1;
    const float g = BandOf(c, d, 30 - kind);
    FXPLUG_RemoteText(out, "%0.2f", g, BandPosition(RangeOf(o), g));
    return 0;
  }
  if (type == 1) {
    if (kind != 0) return -1;
    const double g = OutputOf(c, d);
    // The factor is 1/36, mapping -18..18 dB onto 0..1, so 0 dB stands at 0.5.
    FXPLUG_RemoteText(out, "%0.2f", g, (g + 18.0) * 0.027777778);
    return 0;
  }
  if (type != 2) return -1;
  const std::uint32_t options = c.U32(ctx::kScale);
  switch (kind) {
    case 1: FXPLUG_RemoteSwitch(out, false); return 0;
    // Each link switch goes dark at its own end of the selector: mode 2 darkens Link Dec, mode 1
    // darkens Link Inc, and mode 0 lights both.
    case 2: FXPLUG_RemoteSwitch(out, st.link_mode != 2); return 0;
    case 3: FXPLUG_RemoteSwitch(out, st.link_mode != 1); return 0;
    case 4: FXPLUG_RemoteSwitch(out, options & 1u); return 0;
    case 5: FXPLUG_RemoteSwitch(out, options & 2u); return 0;
    default: return -1;
  }
}

// Automation row 1 is the output gain of the edited channels; the block waits for the commit.
void AutoSet(FxObject& o, int index, float value) {
  if (index == 1) SetOutput(o, value);
}

float AutoGet(const FxObject& o, int index) {
  if (index != 1) return 0.0f;
  // Goes through o.own directly because State takes a non-const object.
  return OutputOf(Ctx(o), static_cast<const ViewState*>(o.own)->Displayed());
}

void LoadBitmaps() {
  for (int n : {498, 499, 500, 501}) FXPLUG_Bitmap(n);
  for (int n = 510; n <= 521; ++n) FXPLUG_Bitmap(n);
  for (int n = 530; n <= 540; ++n) FXPLUG_Bitmap(n);
}

// Fills in the hooks and tables of the definition. The created and destroyed hooks must name the
// same ViewState type that State reads back.
void Views(FxPlugDefinition& x) {
  x.hooks.created = fxplug::CreateState<ViewState>;
  x.hooks.destroyed = fxplug::DestroyState<ViewState>;
  x.hooks.load_bitmaps = LoadBitmaps;
  x.hooks.create_main_controls = CreateMainControls;
  x.hooks.push_context_to_main = PushContextToMainView;
  x.hooks.main_closing = ForgetMainControls;
  x.hooks.main_erased = DrawBandLabels;
  x.hooks.paint_main = DrawScaleLabels;
  x.hooks.paint_mini_display = PaintMiniDisplay;
  x.hooks.draw_meters = DrawMeters;
  x.hooks.control_a = ControlA;
  x.hooks.control_b = BandCallback;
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
  x.mini_display = plat::gfx::Rect{kMiniDisplayX, kMiniDisplayY, kMiniDisplayX + kMiniDisplayW,
                                   kMiniDisplayY + kMiniDisplayH};
  x.bypass_sync = FxBypassSync::OnOne;
}

}  // namespace

}  // namespace lattice

const FxPlugDefinition& FXPLUG_Definition() {
  using namespace lattice;
  return fxplug::EffectPlugin<Context, Block, DefaultContext, ComputeBlock, ValidateContext>(kInfo, Views);
}
