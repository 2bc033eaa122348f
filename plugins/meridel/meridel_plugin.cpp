// The meridel plug-in library: the phase equaliser's context and computation on the
// framework's protocol, with its control callbacks, automation and console-remote rows.

#include <algorithm>
#include <cmath>

#include "plugins/framework/fxplug_displays.h"
#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"
#include "plugins/meridel/meridel_view.h"

namespace meridel {

namespace {

using namespace layout;

// Row order matters: AutoSet, AutoGet and the notifications in ControlA address the output gain by
// its literal index 1, so a row inserted before it would redirect them.
const AutoParameterDesc kAutoRows[] = {
    {0x1000, "Bypass", "On/Off", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 0},
    {0x4000, "Gain Out", "db", -18.0f, 18.0f, 0.0f, 0.0f, 1.0f, 0.1f, 2, 0},
};

// The last two numbers are the type and kind that RemoteSend and RemoteGet decode, with c counting
// cells from 0. For cell 3, c is 2: its switch is type 2 kind 4, and its phase, frequency and
// bandwidth are type 1 kinds 7, 8 and 9. Going back, (8 - 1) / 3 gives cell index 2 and (8 - 1) %
// 3 gives 1, the frequency.
#define MERIDEL_CELL_ROWS(n, c)                                    \
  {0, "#" n " Cell On/Off", "-", "On", 2, 2 + (c), {}},            \
      {0, "#" n " Phase", "deg", "Ph.", 1, 1 + 3 * (c), {}},       \
      {0, "#" n " Frequency", "Hz", "Freq.", 1, 2 + 3 * (c), {}},  \
      {0, "#" n " Bandwidth", "1/2t", "Width.", 1, 3 + 3 * (c), {}}

const GenericRemoteDesc kRemoteRows[] = {
    {0, "Bypass", "-", "Byp.", 2, 0, {}},
    {0, "Reset", "-", "Res.", 2, 1, {}},
    {0, "Output Gain", "db", "OutG", 1, 0, {}},
    MERIDEL_CELL_ROWS("1", 0),
    MERIDEL_CELL_ROWS("2", 1),
    MERIDEL_CELL_ROWS("3", 2),
    MERIDEL_CELL_ROWS("4", 3),
};
#undef MERIDEL_CELL_ROWS
// Three general rows plus four rows for each of four cells.
static_assert(std::size(kRemoteRows) == 19);

// The context is overwritten first because both view refreshes read their values from it. Display
// index 0 belongs to no readout, since DisplayIndex starts at 1.
void Reset(FxObject& o) {
  const FxPlugDefinition& d = FXPLUG_Definition();
  o.context.assign(d.default_context, d.default_context + d.context_size);
  FXPLUG_ParametersChanged(o, 0);
  FXPLUG_SetCurrentDisplay(o, 0);
  PushContextToMainView(o);
  PushContextToMiniView(o);
  o.remote_changed = 1;
}

// Ids 0, 12 and 60.
void ControlA(FxObject& o, unsigned code, float v) {
  const unsigned id = code & 0xFFF;
  if (id == id::kBypass) {
    FXPLUG_BypassCallback(&o, code, v);
    if (!(code & (ZR2CTL_NOTIFY_TOUCH | ZR2CTL_NOTIFY_RELEASE))) FXPLUG_InvalidateMiniMeter(o);
    return;
  }
  if (code & ZR2CTL_NOTIFY_TOUCH) {
    switch (id) {
      case id::kOutput: o.last_touched = 3; FXPLUG_NotifyAutoTouch(o, 1); break;
      case id::kReset: o.last_touched = 2; break;
      default: break;
    }
    return;
  }
  if (code & ZR2CTL_NOTIFY_RELEASE) {
    if (id == id::kOutput) FXPLUG_NotifyAutoRelease(o, 1);
    return;
  }
  // Matching the full code rather than the id sends a code with any other high bit set to the
  // default case, where nothing is stored.
  switch (code) {
    case id::kOutput:
      fxplug::SetF32(o, ctx::kOutputGain, v);
      FXPLUG_ParametersChanged(o, 0);
      FXPLUG_NotifyAutoValue(o, 1, v);
      FXPLUG_SetCurrentDisplay(o, DisplayIndex(id::kOutputReadout));
      InvalidateReadout(o, id::kOutputReadout);
      break;
    case id::kReset: Reset(o); return;
    default: return;
  }
  o.remote_changed = 1;
}

// Cell controls: code 100 c + p.
void CellCallback(FxObject& o, unsigned code, float v) {
  const unsigned id = code & 0xFFF;
  // Id 201 is cell index 2 with p = 1. Twelve bits allow ids up to 4095, so c can reach 40 and has
  // to be checked before it selects a cell.
  const int c = int(id / 100), p = int(id % 100);
  if (c >= kCells) return;
  if (code & ZR2CTL_NOTIFY_TOUCH) {
    // Each cell takes four consecutive numbers after reset (2) and output (3): cell index 0 has 4
    // for its switch and the next three for its knobs, and cell index 1 starts again at 8.
    if (p == int(id::kOn)) o.last_touched = 3 + 4 * c + 1;
    else if (p <= int(id::kBandwidth)) o.last_touched = 4 + 4 * c + p + 1;
    return;
  }
  if (code & ZR2CTL_NOTIFY_RELEASE) return;
  if (p <= int(id::kBandwidth)) {
    const std::size_t field = p == int(id::kPhase) ? ctx::Phase(c) : p == int(id::kFrequency) ? ctx::Frequency(c)
                                                                                              : ctx::Bandwidth(c);
    fxplug::SetF32(o, field, v);
    FXPLUG_ParametersChanged(o, 0);
    InvalidateReadout(o, 3 * c + p);
    FXPLUG_SetCurrentDisplay(o, DisplayIndex(3 * c + p));
  } else if (p == int(id::kOn)) {
    fxplug::SetU32(o, ctx::On(c), v != 0.0f ? 1 : 0);
    FXPLUG_ParametersChanged(o, 0);
  } else {
    return;
  }
  InvalidateDisplay(o);
  FXPLUG_InvalidateMiniMeter(o);
  o.remote_changed = 1;
}

// ---- Console remote ----

double FrequencyPosition(double f) { return std::log(f * 0.05) / std::log(std::pow(250.0, 0.005)) * 0.005; }

// Knob rows (type 1) take steps as a relative move: the new value is worked out from the context,
// clamped, and sent through the matching control under the group and id its callback expects.
// Switch rows (type 2) ignore steps. Returns 0 when the row was handled and -1 when it was not.
int RemoteSend(FxObject& o, int type, int kind, float steps) {
  ViewState& st = State(o);
  const Context ctx = Ctx(o);
  const double v = steps;
  if (type == 1) {
    if (kind == 0) {
      FXPLUG_ApplyThroughControl(o, st.output, FxGroup::A, id::kOutput,
                                 std::clamp(float(OutputOf(ctx) + 0.25 * v), -18.0f, 18.0f));
      return 0;
    }
    const int c = (kind - 1) / 3;
    // Division truncates toward zero, so a negative kind such as -1 would still give cell index 0;
    // the kind < 1 test is what rejects it.
    if (kind < 1 || c >= kCells) return -1;
    const Cell cell = CellOf(ctx, c);
    const CellControls& cc = st.cells[std::size_t(c)];
    const unsigned base = 100u * unsigned(c);
    switch ((kind - 1) % 3) {
      case 0:
        FXPLUG_ApplyThroughControl(o, cc.phase, FxGroup::B, base + id::kPhase,
                                   std::clamp(float(cell.p + 2.0 * v), -180.0f, 180.0f));
        return 0;
      case 1:
        // Steps are multiplicative: 200 of them span 20 to 5000 Hz, a ratio of 250. One step up
        // from 1000 Hz gives about 1028 Hz.
        FXPLUG_ApplyThroughControl(o, cc.frequency, FxGroup::B, base + id::kFrequency,
                                   std::clamp(float(cell.f * std::pow(std::pow(250.0, 0.005), v)), 20.0f, 5000.0f));
        return 0;
      default:
        FXPLUG_ApplyThroughControl(o, cc.bandwidth, FxGroup::B, base + id::kBandwidth,
                                   std::clamp(float(cell.b + 0.2 * v), 1.0f, 24.0f));
        return 0;
    }
  }
  if (type != 2) return -1;
  if (kind == 1) {
    ControlA(o, id::kReset, 1.0f);
    return 0;
  }
  const int c = kind - 2;
  if (c < 0 || c >= kCells) return -1;
  // The new state is the opposite of the stored one, so the direction of the turn makes no
  // difference.
  FXPLUG_ApplyThroughControl(o, st.cells[std::size_t(c)].on, FxGroup::B, 100u * unsigned(c) + id::kOn,
                             CellOf(ctx, c).on ? 0.0f : 1.0f);
  return 0;
}

// Decodes type and kind as RemoteSend does, and fills out with a text and a position that runs
// from 0 to 1 over the knob's range. On -1, out is left untouched.
int RemoteGet(FxObject& o, int type, int kind, GenericRemoteValue* out) {
  const Context ctx = Ctx(o);
  if (type == 1) {
    if (kind == 0) {
      const double g = OutputOf(ctx);
      // The factor is 1/36, the inverse of the 36 dB range, so 0 dB sits at 0.5.
      FXPLUG_RemoteText(out, "%0.2f", g, (g + 18.0) * 0.02777778);
      return 0;
    }
    const int c = (kind - 1) / 3;
    if (kind < 1 || c >= kCells) return -1;
    const Cell cell = CellOf(ctx, c);
    switch ((kind - 1) % 3) {
      case 0: FXPLUG_RemoteText(out, "%0.1f\xB0", cell.p, (cell.p + 180.0) * 0.002777778); return 0;
      // FrequencyPosition reduces to ln(f / 20) / ln(250): 20 Hz gives 0, 100 Hz about 0.29 and
      // 5000 Hz gives 1.
      case 1: FXPLUG_RemoteText(out, cell.f < 100.0 ? "%0.1f Hz" : "%0.0f Hz", cell.f, FrequencyPosition(cell.f)); return 0;
      default: FXPLUG_RemoteText(out, "%0.1f 1/2ton", cell.b, (cell.b - 1.0) * 0.04347826); return 0;
    }
  }
  if (type != 2) return -1;
  if (kind == 1) {
    FXPLUG_RemoteString(out, "Up", 0.0);
    return 0;
  }
  const int c = kind - 2;
  if (c < 0 || c >= kCells) return -1;
  FXPLUG_RemoteSwitch(out, CellOf(ctx, c).on);
  return 0;
}

// Automation row 1 is the output gain; the block waits for the commit.
void AutoSet(FxObject& o, int index, float value) {
  // Other rows are ignored, and no control or readout is refreshed here.
  if (index == 1) fxplug::SetF32(o, ctx::kOutputGain, value);
}

float AutoGet(const FxObject& o, int index) { return index == 1 ? OutputOf(Ctx(o)) : 0.0f; }

void LoadBitmaps() {
  for (int n : {498, 499, 500, 501}) FXPLUG_Bitmap(n);
  for (int n = 510; n <= 513; ++n) FXPLUG_Bitmap(n);
  for (int n = 520; n <= 525; ++n) FXPLUG_Bitmap(n);
  for (int n = 550; n <= 553; ++n) FXPLUG_Bitmap(n);
}

// The control_a and control_b hooks pair with FxGroup::A and FxGroup::B in RemoteSend, so the ids
// sent there must be ones these callbacks decode. The row tables are namespace-scope arrays and
// outlive the definition's use of them.
void Views(FxPlugDefinition& x) {
  x.hooks.created = fxplug::CreateState<ViewState>;
  x.hooks.destroyed = fxplug::DestroyState<ViewState>;
  x.hooks.load_bitmaps = LoadBitmaps;
  x.hooks.create_main_controls = CreateMainControls;
  x.hooks.push_context_to_main = PushContextToMainView;
  x.hooks.main_closing = ForgetMainControls;
  x.hooks.paint_mini_display = PaintMiniDisplay;
  x.hooks.rt_values = TakeRealTimeValues;
  x.hooks.control_a = ControlA;
  x.hooks.control_b = CellCallback;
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
  x.lamp_bitmaps = {bmp::kLampLit, bmp::kLampDark};
  // The rectangle takes right and bottom edges, so the size is added to the corner.
  x.mini_display = plat::gfx::Rect{kMiniDisplayX, kMiniDisplayY, kMiniDisplayX + kMiniDisplayW,
                                   kMiniDisplayY + kMiniDisplayH};
  x.bypass_sync = FxBypassSync::OnOne;
  x.about.credits = {"Phase equaliser for the effects boards", "Views and displays by the console team"};
  x.about.credit_y = {58, 70};
  x.about.credit_font = {5, 4};
  x.about.version_y = 82;
  x.about.web_y = 225;
}

}  // namespace

}  // namespace meridel

const FxPlugDefinition& FXPLUG_Definition() {
  using namespace meridel;
  return fxplug::EffectPlugin<Context, Block, DefaultContext, ComputeBlock>(kInfo, Views);
}
