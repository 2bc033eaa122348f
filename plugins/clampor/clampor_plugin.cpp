// The clampor plug-in library: the limiter's context and computation on the framework's
// protocol, with its main view of three knobs, its meters, automation and remote rows.

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/ui/window.h"
#include "plugins/clampor/clampor_dsp.h"
#include "plugins/clampor/clampor_layout.h"
#include "plugins/framework/fxplug_effect.h"
#include "plugins/framework/fxplug_meters.h"
#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"

namespace clampor {

namespace {

namespace ui = plat::ui;
using plat::gfx::Rect;
using namespace layout;

// Per-instance view state. The knob handles are kNoWindow while the main view is closed. Peaks
// start at 0 and are raised by max, gains start at 1 (no reduction) and are lowered by min, so
// each holds its extreme until TakeRealTimeValues lets it fall back.
struct ViewState {
  ZR2CTL_Window boost = ui::kNoWindow, distortion = ui::kNoWindow, limit = ui::kNoWindow;
  std::array<float, 2> peak{};
  std::array<float, 2> gain{1.0f, 1.0f};
};

ViewState& State(FxObject& o) { return fxplug::StateOf<ViewState>(o); }
// Reads go through the bounded copy, so a stored boost of 40 is shown and stepped as 24.
Settings Copy(const FxObject& o) { return ComputingCopy(fxplug::Load<Context>(o.context.data())); }

// The argument must be above zero; the limit's lower bound of 0.25 ensures that for the bounded
// copy and gives about -12.04.
double Db(double linear) { return 20.0 * std::log10(linear); }

// Row order is the index used by AutomationIndex, Control and the auto_set and auto_get hooks, so
// they must change together. The limit is automated in dB although the context holds it linear;
// -12 dB is about 0.251, just inside the 0.25 bound.
const AutoParameterDesc kAutoRows[] = {
    {0x1000, "Bypass", "On/Off", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 0},
    {0x3000, "Boost", "db", -24.0f, 24.0f, 0.0f, 0.0f, 1.0f, 0.1f, 2, 0},
    {0x4000, "Limit", "db", -12.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.1f, 2, 0},
};

// The last three rows carry 1 followed by 0, 1 or 2, matching the type and kind that RemoteSend
// and RemoteGet accept.
const GenericRemoteDesc kRemoteRows[] = {
    {0, "Bypass", "-", "Byp.", 2, 0, {}},
    {0, "Boost (input Gain)", "db", "Boost", 1, 0, {}},
    {0, "Distorsion (Velocity)", "%", "Disto", 1, 1, {}},
    {0, "Limit (Output Gain)", "db", "Limit", 1, 2, {}},
};

// The automation row of a control, -1 none (the distortion).
int AutomationIndex(unsigned id) {
  switch (id) {
    case id::kBypass: return 0;
    case id::kBoost: return 1;
    case id::kLimit: return 2;
    default: return -1;
  }
}

// Handles a control's touch, release and value change. Touch and release return early, so they
// neither write the context nor set remote_changed.
void Control(FxObject& o, unsigned code, float v) {
  // The low 12 bits carry the control id; the notification flags are tested on the full code.
  const unsigned id = code & 0xFFF;
  if (id > id::kLimit) return;
  const int index = AutomationIndex(id);
  if (code & ZR2CTL_NOTIFY_TOUCH) {
    // Stored as id + 1, so the bypass is 1 and the limit 4. The distortion is recorded here too,
    // though it has no automation row to notify.
    o.last_touched = static_cast<int>(id) + 1;
    if (index >= 0) FXPLUG_NotifyAutoTouch(o, index);
    return;
  }
  if (code & ZR2CTL_NOTIFY_RELEASE) {
    if (index >= 0) FXPLUG_NotifyAutoRelease(o, index);
    return;
  }
  switch (id) {
    case id::kBypass:
      // The context is written before FXPLUG_ParametersChanged, here and in the cases below, so
      // that call finds the new value in place.
      fxplug::SetU32(o, ctx::kBypass, v != 0.0f ? 1 : 0);
      FXPLUG_ParametersChanged(o, 0);
      FXPLUG_NotifyAutoValue(o, 0, v != 0.0f ? 1.0f : 0.0f);
      FXPLUG_SyncMiniBypass(o);
      break;
    case id::kBoost:
      fxplug::SetF32(o, ctx::kBoost, v);
      FXPLUG_ParametersChanged(o, 0);
      FXPLUG_NotifyAutoValue(o, 1, v);
      break;
    case id::kDistortion:
      fxplug::SetF32(o, ctx::kDistortion, v);
      FXPLUG_ParametersChanged(o, 0);
      break;
    case id::kLimit:
      fxplug::SetF32(o, ctx::kLimit, v);
      FXPLUG_ParametersChanged(o, 0);
      // Row 2 is in dB, so a knob value of 0.5 is reported as about -6.02.
      FXPLUG_NotifyAutoValue(o, 2, static_cast<float>(Db(v)));
      break;
    default: return;
  }
  o.remote_changed = 1;
}

void PushContextToMainView(FxObject& o);

// The controls, then the context into them (a knob's own default is not the context's).
void CreateMainControls(FxObject& o, ZR2CTL_Window view) {
  ViewState& st = State(o);
  o.main_bypass = FXPLUG_CreateButton(o, view, kBypass);
  st.boost = FXPLUG_CreateKnob(o, view, kBoost);
  st.distortion = FXPLUG_CreateKnob(o, view, kDistortion);
  st.limit = FXPLUG_CreateKnob(o, view, kLimit);
  PushContextToMainView(o);
}

void PushContextToMainView(FxObject& o) {
  ViewState& st = State(o);
  const Settings s = Copy(o);
  FXPLUG_SyncMainBypass(o);
  FXPLUG_SetControl(st.boost, s.boost);
  FXPLUG_SetControl(st.distortion, s.distortion);
  FXPLUG_SetControl(st.limit, s.limit);
}

void ForgetMainControls(FxObject& o) {
  ViewState& st = State(o);
  // Dropping the handles when the view closes keeps later code from addressing knobs that belonged
  // to it.
  st.boost = st.distortion = st.limit = ui::kNoWindow;
}

// Remote steps go to the context directly: no callback, notification or remote-changed
// flag; the knob follows only while the main view is open.
int RemoteSend(FxObject& o, int type, int kind, float steps) {
  // Only type 1 is stepped here; another type or an unknown kind returns -1 before anything is
  // written.
  if (type != 1) return -1;
  ViewState& st = State(o);
  const Settings s = Copy(o);
  const double v = steps;
  std::size_t field = 0;
  float value = 0.0f;
  ZR2CTL_Window knob = ui::kNoWindow;
  switch (kind) {
    case 0:
      field = ctx::kBoost;
      // One step is 0.5 dB here, 1 % for the distortion and 0.02 linear for the limit. Stepping
      // starts from the bounded copy and is clamped again: 23.8 plus one step would be 24.3 and is
      // stored as 24.
      value = std::clamp(static_cast<float>(s.boost + 0.5 * v), -24.0f, 24.0f);
      knob = st.boost;
      break;
    case 1:
      field = ctx::kDistortion;
      value = std::clamp(static_cast<float>(s.distortion + v), 1.0f, 100.0f);
      knob = st.distortion;
      break;
    case 2:
      field = ctx::kLimit;
      value = std::clamp(static_cast<float>(s.limit + 0.02 * v), 0.25f, 1.0f);
      knob = st.limit;
      break;
    default: return -1;
  }
  fxplug::SetF32(o, field, value);
  FXPLUG_ParametersChanged(o, 0);
  if (o.main_view != ui::kNoWindow) FXPLUG_SetControl(knob, value);
  return 0;
}

int RemoteGet(FxObject& o, int type, int kind, GenericRemoteValue* out) {
  if (type != 1) return -1;
  const Settings s = Copy(o);
  switch (kind) {
    // The last argument is the position in 0..1, the offset from the minimum times the reciprocal
    // of the range: a boost of 0 gives 24 / 48 = 0.5, and a limit of 1 gives 0.75 / 0.75 = 1. The
    // limit's text is in dB but its position is linear.
    case 0: FXPLUG_RemoteText(out, "%0.2f", s.boost, (s.boost + 24.0) * 0.020833334); return 0;
    case 1: FXPLUG_RemoteText(out, "%0.0f%%", s.distortion, (s.distortion - 1.0) * 0.01010101); return 0;
    case 2: FXPLUG_RemoteText(out, "%0.2f", Db(s.limit), (s.limit - 0.25) * 1.3333334); return 0;
    default: return -1;
  }
}

// Merges new levels into the held values, paints whichever views are open, then lets the held
// values fall back. Values 0 and 1 are the channel peaks, 2 and 3 the channel gains, so fewer than
// four are ignored.
void TakeRealTimeValues(FxObject& o, const float* values, const std::uint8_t* fresh, int count) {
  if (count < 4) return;
  ViewState& st = State(o);
  for (std::size_t c = 0; c < 2; ++c) {
    // A value counts only when its fresh flag is set; otherwise the held one simply goes on
    // decaying.
    if (fresh[c]) st.peak[c] = std::max(st.peak[c], FXPLUG_PeakLevel(o, values[c]));
    if (fresh[c + 2]) st.gain[c] = std::min(st.gain[c], values[c + 2]);
  }
  FxViewPainter view(o.main_view);
  if (view.open()) {
    for (std::size_t c = 0; c < 2; ++c) {
      view.VerticalMeter(kPeakX[c], kMeterY, kMeterW, kMeterH, FXPLUG_Bitmap(bmp::kPeakLit),
                         FXPLUG_Bitmap(bmp::kPeakDark),
                         FXPLUG_PeakPixels(FXPLUG_LevelDb(st.peak[c]), 26, 2, -80, 1, kMeterH),
                         FxViewPainter::Grow::FromBottom);
      // Four pixels per dB plus one: a level of -6 dB gives 1 + 24 = 25, and no reduction still
      // gives 1.
      const double reduction = 1.0 - std::trunc(FXPLUG_LevelDb(st.gain[c]) * 4.0);
      view.VerticalMeter(kReductionX[c], kMeterY, kMeterW, kMeterH, FXPLUG_Bitmap(bmp::kReductionLit),
                         FXPLUG_Bitmap(bmp::kReductionDark), FXPLUG_Pixels(reduction, 0, kMeterH),
                         FxViewPainter::Grow::FromTop);
    }
  }
  if (o.mini_view != ui::kNoWindow) {
    // The single bar shows the channel with the deeper reduction, at four pixels per dB. kMeterH
    // serves as its length because the bar also spans 68 pixels, 204 to 272.
    const int n = FXPLUG_Pixels(FXPLUG_LevelDb(std::min(st.gain[0], st.gain[1])) * -4.0, 0, kMeterH);
    FxViewPainter mini(o.mini_view);
    // The lit part grows leftwards from the right edge. With n = 20 it covers x 252 to 272, taken
    // from bitmap column 48, and the dark part fills the 48 pixels from 204.
    mini.Blit(kMiniBarRight - n, kMiniBarY, FXPLUG_Bitmap(bmp::kMiniBarLit), kMeterH - n, 0, n, kMiniBarH);
    mini.Blit(kMiniBarLeft, kMiniBarY, FXPLUG_Bitmap(bmp::kMiniBarDark), 0, 0, kMiniBarRight - n - kMiniBarLeft,
              kMiniBarH);
    // Tests the held peaks, so the lamp stays lit while either is still above 1.0.
    FXPLUG_SetOverLamp(o, st.peak[0] > 1.0f || st.peak[1] > 1.0f);
  }
  // Decay comes after painting so that a new extreme is drawn at its full value first. It runs
  // with both views closed too.
  for (std::size_t c = 0; c < 2; ++c) {
    st.peak[c] *= o.release;
    st.gain[c] = FXPLUG_ReturnGain(st.gain[c], o.return_factor);
  }
}

// These ranges cover the ids in layout::bmp; an id added outside them needs its own entry here.
void LoadBitmaps() {
  for (int n : {498, 499, 500, 501}) FXPLUG_Bitmap(n);
  for (int n = 510; n <= 525; ++n) FXPLUG_Bitmap(n);
  for (int n : {530, 531}) FXPLUG_Bitmap(n);
}

// Fills in the plug-in definition with this plug-in's hooks, tables and positions;
// FXPLUG_Definition passes it to the framework.
void Views(FxPlugDefinition& x) {
  x.hooks.created = fxplug::CreateState<ViewState>;
  x.hooks.destroyed = fxplug::DestroyState<ViewState>;
  x.hooks.load_bitmaps = LoadBitmaps;
  x.hooks.create_main_controls = CreateMainControls;
  x.hooks.push_context_to_main = PushContextToMainView;
  x.hooks.main_closing = ForgetMainControls;
  x.hooks.rt_values = TakeRealTimeValues;
  x.hooks.control_a = Control;
  x.hooks.remote_send = RemoteSend;
  x.hooks.remote_get = RemoteGet;
  // Writes the raw value, since ComputingCopy bounds it on reading. Row 2 arrives in dB and is
  // stored linear, -6 becoming about 0.501; index 0, the bypass, changes nothing here.
  x.hooks.auto_set = [](FxObject& o, int index, float value) {
    if (index == 1) fxplug::SetF32(o, ctx::kBoost, value);
    else if (index == 2) fxplug::SetF32(o, ctx::kLimit, static_cast<float>(std::pow(10.0, double(value) * 0.05)));
  };
  x.hooks.auto_get = [](const FxObject& o, int index) {
    const Settings s = Copy(o);
    return index == 1 ? s.boost : static_cast<float>(Db(s.limit));
  };
  x.auto_rows = kAutoRows;
  x.auto_count = static_cast<int>(std::size(kAutoRows));
  x.remote_rows = kRemoteRows;
  x.remote_count = static_cast<int>(std::size(kRemoteRows));
  x.logo = plat::gfx::Rect{kLogoLeft, kLogoTop, kLogoRight, kLogoBottom};
  x.mini_bypass = {kMiniBypassX, kMiniBypassY};
  x.mini_lamp = {kMiniLampX, kMiniLampY};
  x.bypass_bitmaps = {bmp::kMiniBypassOff, bmp::kMiniBypassOn};
  x.mini_bypass_callback = FXPLUG_MiniBypassCallback;
  x.takes_return_factor = true;
  x.about.credits = {"Limiter for the effects boards", nullptr};
  x.about.web = "www.qandor.example";
}

}  // namespace

}  // namespace clampor

const FxPlugDefinition& FXPLUG_Definition() {
  using namespace clampor;
  return fxplug::EffectPlugin<Context, Block, DefaultContext, ComputeBlock>(kInfo, Views);
}
