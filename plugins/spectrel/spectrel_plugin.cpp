// The spectrel plug-in library: the equaliser's context and computation on the framework's
// protocol, with its control callbacks, automation and console-remote rows.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"
#include "plugins/spectrel/spectrel_view.h"

namespace spectrel {

namespace {

using namespace layout;

// The index of a row is the number the automation calls use: the output gain is row 1 in
// FXPLUG_NotifyAutoTouch, AutoSet and AutoGet, so a row moved or inserted here must be changed
// there too.
const AutoParameterDesc kAutoRows[] = {
    {0x1000, "Bypass", "On/Off", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 0},
    {0x4000, "Gain Out", "db", -18.0f, 18.0f, 0.0f, 0.0f, 1.0f, 0.1f, 2, 0},
};

// Knob kinds and switch kinds are numbered apart: strip 2 has switches 9 and 10 and knobs 7, 8 and
// 9. RemoteSend and RemoteGet undo this with (kind - 5) / 2 and (kind - 1) / 3, so the formulas
// must change together.
#define SPECTREL_STRIP_ROWS(n, s)                                    \
  {0, "#" n " Cell On/Off", "-", "On", 2, 5 + 2 * (s), {}},          \
      {0, "#" n " Filter Type", "-", "Type", 2, 6 + 2 * (s), {}},    \
      {0, "#" n " Gain", "db", "Gain.", 1, 1 + 3 * (s), {}},         \
      {0, "#" n " Frequency", "Hz", "Freq.", 1, 2 + 3 * (s), {}},    \
      {0, "#" n " Quality", "-", "Q", 1, 3 + 3 * (s), {}}

const GenericRemoteDesc kRemoteRows[] = {
    {0, "Bypass", "-", "Byp.", 2, 0, {}},
    {0, "Cell 5-8", "-", "5-8", 2, 1, {}},
    {0, "Link Left", "-", "LnkL", 2, 2, {}},
    {0, "Link Right", "-", "LnkR", 2, 3, {}},
    {0, "Reset", "-", "Reset", 2, 4, {}},
    {0, "Output Gain", "db", "OutG", 1, 0, {}},
    SPECTREL_STRIP_ROWS("1", 0),
    SPECTREL_STRIP_ROWS("2", 1),
    SPECTREL_STRIP_ROWS("3", 2),
    SPECTREL_STRIP_ROWS("4", 3),
};
#undef SPECTREL_STRIP_ROWS
static_assert(std::size(kRemoteRows) == 26);

// Copies the default context over the whole stored one, then announces the change and refreshes
// both views, since the controls still show the old values. Page and link mode live in ViewState
// and stay as they are.
void Reset(FxObject& o) {
  const FxPlugDefinition& d = FXPLUG_Definition();
  o.context.assign(d.default_context, d.default_context + d.context_size);
  FXPLUG_ParametersChanged(o, 0);
  PushContextToMainView(o);
  PushContextToMiniView(o);
  o.remote_changed = 1;
}

// Ids 0 to 5.
void ControlA(FxObject& o, unsigned code, float v) {
  ViewState& st = State(o);
  const unsigned id = code & 0xFFF;
  if (id == id::kBypass) {
    FXPLUG_BypassCallback(&o, code, v);
    return;
  }
  if (code & ZR2CTL_NOTIFY_TOUCH) {
    // Ids and remote rows differ in order at the end: id 4 is row 5 and id 5 is row 4. The stored
    // number is one-based, so touching id 4 leaves 6.
    static constexpr int kRow[6] = {0, 1, 2, 3, 5, 4};
    if (id > 5) return;
    o.last_touched = kRow[id] + 1;
    if (id == id::kOutput) FXPLUG_NotifyAutoTouch(o, 1);
    return;
  }
  if (code & ZR2CTL_NOTIFY_RELEASE) {
    if (id == id::kOutput) FXPLUG_NotifyAutoRelease(o, 1);
    return;
  }
  const bool on = v != 0.0f;
  switch (code) {
    case id::kPage: st.page = on ? 1 : 0; break;
    // A link button can be turned on only while the other channel alone is edited.
    case id::kLinkLeft: st.link_mode = on ? 0 : 2; break;
    // Releasing one button leaves the other channel as the only edited one: Right off gives mode
    // 1, and Left off from there gives mode 2, never neither. The push below then lights the
    // buttons to match.
    case id::kLinkRight: st.link_mode = on ? 0 : 1; break;
    case id::kOutput:
      SetOutput(o, v);
      FXPLUG_ParametersChanged(o, 0);
      FXPLUG_NotifyAutoValue(o, 1, v);
      o.remote_changed = 1;
      return;
    case id::kReset: Reset(o); return;
    default: return;
  }
  // Page and link mode change no context value, so no parameter change is announced; the controls
  // are refreshed because they may now stand for another cell or channel.
  PushContextToMainView(o);
  o.remote_changed = 1;
}

// Strip controls: code 100 s + p.
void CellCallback(FxObject& o, unsigned code, float v) {
  const unsigned id = code & 0xFFF;
  // Code 203 is control 3 of strip 2. Counted from zero, that strip stands for cell 2 on page 0
  // and cell 6 on page 1.
  const int s = int(id / 100), p = int(id % 100);
  if (s >= kStrips) return;
  ViewState& st = State(o);
  const int k = st.CellOfStrip(s);
  if (code & ZR2CTL_NOTIFY_TOUCH) {
    // All six type buttons share one remote row. Touching the gain of strip 1 gives 6 + 5 + 2 + 1
    // = 14, the one-based place of "#2 Gain" in kRemoteRows.
    int row = -1;
    if (p == int(id::kOn)) row = 0;
    else if (p >= int(id::kType) && p < int(id::kType) + 6) row = 1;
    else if (p == int(id::kGain)) row = 2;
    else if (p == int(id::kFrequency)) row = 3;
    else if (p == int(id::kQuality)) row = 4;
    if (row >= 0) o.last_touched = 6 + 5 * s + row + 1;
    return;
  }
  if (code & ZR2CTL_NOTIFY_RELEASE) return;
  if (p == int(id::kOn)) {
    SetCellBits(o, k, type::kOn, v != 0.0f ? type::kOn : 0);
  } else if (p == int(id::kFrequency) || p == int(id::kQuality) || p == int(id::kGain)) {
    SetCellValue(o, p == int(id::kFrequency) ? ctx::Frequency : p == int(id::kQuality) ? ctx::Quality : ctx::Gain, k, v);
    InvalidatePanel(o, s);
  } else if (p >= int(id::kType) && p < int(id::kType) + 6) {
    // The pressed button names the type whatever its value: it stays lit.
    SetCellBits(o, k, 0xFFFFu, kButtonType[p - int(id::kType)]);
    // A full push is needed because the other five buttons must go out and the gain and quality
    // highlights depend on the type.
    PushStrip(o, s);
  } else {
    return;
  }
  FXPLUG_ParametersChanged(o, 0);
  InvalidateDisplay(o);
  FXPLUG_InvalidateMiniMeter(o);
  o.remote_changed = 1;
}

// ---- Console remote ----

double FrequencyPosition(double f) { return std::log(f * 0.05) / std::log(std::pow(1000.0, 0.005)) * 0.005; }

// The next type of the cycle low-pass, high-pass, notch, peaking, low shelf, high shelf;
// the button index (0..5) of that type, -1 for a type outside it.
int NextTypeButton(std::uint32_t t) {
  static constexpr std::uint32_t kCycle[6] = {1, 2, 7, 4, 5, 6};
  for (int i = 0; i < 6; ++i)
    if (kCycle[i] == t) return (i + 1) % 6;  // the buttons are in the cycle's order
  return -1;
}

// Returns 0 for a row it handles and -1 otherwise. New values start from the displayed channel,
// yet the callbacks write to every edited one: with both linked, channel 2 takes the stepped value
// of channel 1 and loses its own.
int RemoteSend(FxObject& o, int type, int kind, float steps) {
  ViewState& st = State(o);
  const Context c = Ctx(o);
  const int ch = st.Displayed();
  const double v = steps;
  if (type == 1) {
    if (kind == 0) {
      const float g = std::clamp(float(OutputOf(c, ch) + 0.25 * v), -18.0f, 18.0f);
      FXPLUG_ApplyThroughControl(o, st.output, FxGroup::A, id::kOutput, g);
      return 0;
    }
    const int s = (kind - 1) / 3, what = (kind - 1) % 3;
    // Kind 8 is strip 2, frequency. Kinds below 1 need their own test because integer division
    // rounds towards zero: -1 would pass as strip 0.
    if (kind < 1 || s >= kStrips) return -1;
    const Cell cell = CellOf(c, ch, st.CellOfStrip(s), o.sample_rate);
    const StripControls& sc = st.strips[std::size_t(s)];
    const unsigned base = 100u * unsigned(s);
    switch (what) {
      case 0:
        FXPLUG_ApplyThroughControl(o, sc.gain, FxGroup::B, base + id::kGain,
                                   std::clamp(float(cell.gain + 0.25 * v), -18.0f, 18.0f));
        return 0;
      // A step multiplies by the 200th root of 1000, about 1.035, so 200 steps cover 20 Hz to 20
      // kHz evenly on a log scale.
      case 1:
        FXPLUG_ApplyThroughControl(o, sc.frequency, FxGroup::B, base + id::kFrequency,
                                   std::clamp(float(cell.frequency * std::pow(std::pow(1000.0, 0.005), v)), 20.0f, 20000.0f));
        return 0;
      default:
        FXPLUG_ApplyThroughControl(o, sc.quality, FxGroup::B, base + id::kQuality,
                                   std::clamp(float(cell.quality + v), 1.0f, 100.0f));
        return 0;
    }
  }
  if (type != 2) return -1;
  switch (kind) {
    case 1: FXPLUG_ApplyThroughControl(o, st.page_button, FxGroup::A, id::kPage, st.page == 1 ? 0.0f : 1.0f); return 0;
    case 2:
      // Each link switch sends the opposite of its lit state, as PushContextToMainView works it
      // out: Left is lit in modes 0 and 1, Right in modes 0 and 2.
      FXPLUG_ApplyThroughControl(o, st.link_left, FxGroup::A, id::kLinkLeft, st.link_mode < 2 ? 0.0f : 1.0f);
      return 0;
    case 3:
      FXPLUG_ApplyThroughControl(o, st.link_right, FxGroup::A, id::kLinkRight, st.link_mode == 1 ? 1.0f : 0.0f);
      return 0;
    case 4: ControlA(o, id::kReset, 1.0f); return 0;
    default: break;
  }
  const int s = (kind - 5) / 2;
  if (kind < 5 || s >= kStrips) return -1;
  const StripControls& sc = st.strips[std::size_t(s)];
  const std::uint32_t word = CellOf(c, ch, st.CellOfStrip(s), o.sample_rate).type_word;
  if ((kind - 5) % 2 == 0) {
    FXPLUG_ApplyThroughControl(o, sc.on, FxGroup::B, 100u * unsigned(s) + id::kOn, (word & type::kOn) ? 0.0f : 1.0f);
    return 0;
  }
  const int next = NextTypeButton(word & 0xFFFFu);
  // A type outside the cycle has no successor, so the key changes nothing but still counts as
  // handled.
  if (next >= 0) CellCallback(o, 100u * unsigned(s) + id::kType + unsigned(next), 1.0f);
  return 0;
}

int RemoteGet(FxObject& o, int type, int kind, GenericRemoteValue* out) {
  const ViewState& st = State(o);
  const Context c = Ctx(o);
  const int ch = st.Displayed();
  if (type == 1) {
    if (kind == 0) {
      const double g = OutputOf(c, ch);
      FXPLUG_RemoteText(out, "%0.1f db", g, (g + 18.0) * 0.027777778);
      return 0;
    }
    const int s = (kind - 1) / 3;
    if (kind < 1 || s >= kStrips) return -1;
    const Cell cell = CellOf(c, ch, st.CellOfStrip(s), o.sample_rate);
    switch ((kind - 1) % 3) {
      case 0: FXPLUG_RemoteText(out, "%0.1f db", cell.gain, (cell.gain + 18.0) * 0.027777778); return 0;
      // FrequencyPosition reduces to log(f / 20) / log(1000): 20 Hz gives 0, about 632 Hz gives
      // 0.5 and 20 kHz gives 1.
      case 1:
        FXPLUG_RemoteText(out, cell.frequency < 100.0 ? "%0.1f Hz" : "%0.0f Hz", cell.frequency,
                          FrequencyPosition(cell.frequency));
        return 0;
      default: FXPLUG_RemoteText(out, "%0.1f", cell.quality, (cell.quality - 1.0) * 0.01010101); return 0;
    }
  }
  if (type != 2) return -1;
  switch (kind) {
    case 1: FXPLUG_RemoteSwitch(out, st.page == 1); return 0;
    case 2: FXPLUG_RemoteSwitch(out, st.link_mode < 2); return 0;
    case 3: FXPLUG_RemoteSwitch(out, st.link_mode != 1); return 0;
    default: break;
  }
  if (kind == 4 || (kind >= 5 && (kind - 5) % 2 == 1)) {
    std::snprintf(out->text, sizeof out->text, "Up");
    out->position = 0.0f;
    return 0;
  }
  const int s = (kind - 5) / 2;
  if (kind < 5 || s >= kStrips) return -1;
  FXPLUG_RemoteSwitch(out, CellOf(c, ch, st.CellOfStrip(s), o.sample_rate).type_word & type::kOn);
  return 0;
}

// Automation row 1 is the output gain of the edited channels; the block waits for the commit.
void AutoSet(FxObject& o, int index, float value) {
  if (index == 1) SetOutput(o, value);
}

// The object is const here, so the state is read through o.own instead of State(). With both
// channels edited the answer is channel 1's gain, though AutoSet writes both.
float AutoGet(const FxObject& o, int index) {
  if (index != 1) return 0.0f;
  return OutputOf(Ctx(o), static_cast<const ViewState*>(o.own)->Displayed());
}

void LoadBitmaps() {
  for (int n : {498, 499, 500, 501, 510, 511, 520, 521, 530, 531}) FXPLUG_Bitmap(n);
}

// The control groups split here: ControlA takes the single controls and CellCallback the strips,
// matching the FxGroup A and B that RemoteSend names.
void Views(FxPlugDefinition& x) {
  x.hooks.created = fxplug::CreateState<ViewState>;
  x.hooks.destroyed = fxplug::DestroyState<ViewState>;
  x.hooks.load_bitmaps = LoadBitmaps;
  x.hooks.create_main_controls = CreateMainControls;
  x.hooks.push_context_to_main = PushContextToMainView;
  x.hooks.main_closing = ForgetMainControls;
  x.hooks.paint_mini_display = PaintMiniDisplay;
  x.hooks.draw_meters = DrawMeters;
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
  x.bypass_bitmaps = {bmp::kButtonOff, bmp::kButtonOn};
  x.mini_display = plat::gfx::Rect{kMiniDisplayX, kMiniDisplayY, kMiniDisplayX + kMiniDisplayW,
                                   kMiniDisplayY + kMiniDisplayH};
  x.bypass_sync = FxBypassSync::OnOne;
  x.about.credits = {"Parametric equaliser for the effects boards", nullptr};
}

}  // namespace

}  // namespace spectrel

const FxPlugDefinition& FXPLUG_Definition() {
  using namespace spectrel;
  return fxplug::EffectPlugin<Context, Block, DefaultContext, ComputeBlock>(kInfo, Views);
}
