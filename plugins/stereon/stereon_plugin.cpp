// The stereon plug-in library: the mid/side tool's context and matrix on the framework's
// protocol, with its knob, meters, mini display, automation and remote rows.

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/ui/window.h"
#include "plugins/common/fx_dsp_math.h"
#include "plugins/framework/fxplug_effect.h"
#include "plugins/framework/fxplug_meters.h"
#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"
#include "plugins/stereon/stereon_dsp.h"
#include "plugins/stereon/stereon_layout.h"

namespace stereon {

namespace {

namespace ui = plat::ui;
using namespace layout;

// The knob is kNoWindow until the main view is built and again after it closes. holds keeps one
// decaying peak per meter from one TakeRealTimeValues call to the next.
struct ViewState {
  ZR2CTL_Window knob = ui::kNoWindow;
  std::array<float, 4> holds{};
};

ViewState& State(FxObject& o) { return fxplug::StateOf<ViewState>(o); }
Context Stored(const FxObject& o) { return fxplug::Load<Context>(o.context.data()); }
// The MS gain as the matrix reads it: NaN and outside values never reach a view or a text.
float MsGain(const FxObject& o) { return fx::Clamp(Stored(o).F32(ctx::kMsGain), -100.0f, 100.0f, 0.0f); }

// The row index equals the control id, 0 for bypass and 1 for the gain, which lets Control pass
// its id straight to the automation calls.
const AutoParameterDesc kAutoRows[] = {
    {0x1000, "Bypass", "On/Off", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 0},
    {0x5000, "MSGain", "%%", -100.0f, 100.0f, 0.0f, 0.0f, 1.0f, 0.1f, 2, 0},
};

const GenericRemoteDesc kRemoteRows[] = {
    {0, "Bypass", "-", "Byp.", 2, 0, {}},
    {0, "MS-Gain", "%%", "Gain", 1, 0, {}},
};

// Touch and release only record or report the control; a value change is stored first and
// announced afterwards, so that the framework finds the new context.
void Control(FxObject& o, unsigned code, float v) {
  const unsigned id = code & 0xFFF;
  if (id > id::kMsGain) return;
  if (code & ZR2CTL_NOTIFY_TOUCH) {
    o.last_touched = static_cast<int>(id) + 1;
    FXPLUG_NotifyAutoTouch(o, static_cast<int>(id));
    return;
  }
  if (code & ZR2CTL_NOTIFY_RELEASE) {
    FXPLUG_NotifyAutoRelease(o, static_cast<int>(id));
    return;
  }
  if (id == id::kBypass) {
    // Any non-zero value is stored as exactly 1, the only word for which the bypass buttons show
    // on.
    fxplug::SetU32(o, ctx::kBypass, v != 0.0f ? 1 : 0);
    FXPLUG_ParametersChanged(o, 0);
    FXPLUG_NotifyAutoValue(o, 0, v != 0.0f ? 1.0f : 0.0f);
    FXPLUG_SyncMiniBypass(o);
  } else {
    fxplug::SetF32(o, ctx::kMsGain, v);
    FXPLUG_ParametersChanged(o, 0);
    FXPLUG_NotifyAutoValue(o, 1, v);
  }
  FXPLUG_InvalidateMiniMeter(o);
  o.remote_changed = 1;
}

void PushContextToMainView(FxObject& o) {
  FXPLUG_SyncMainBypass(o);
  FXPLUG_SetControl(State(o).knob, MsGain(o));
}

void CreateMainControls(FxObject& o, ZR2CTL_Window view) {
  o.main_bypass = FXPLUG_CreateButton(o, view, kBypass);
  State(o).knob = FXPLUG_CreateKnob(o, view, kMsGain);
  PushContextToMainView(o);
}

void ForgetMainControls(FxObject& o) { State(o).knob = ui::kNoWindow; }

// "-inf" below 0.00001, else the gain in dB.
void DrawGain(plat::gfx::Canvas& dc, int x, unsigned font, double gain) {
  // The threshold also keeps zero away from log10. At an MS gain of 0 both gains are about 0.707
  // and print as -3.0.
  const std::string text = gain < 0.00001 ? std::string("-inf") : FXPLUG_Format("%0.1f", 20.0 * std::log10(gain));
  ZR2CTL_DrawText(dc, font << 8 | 10u, x, 24, text.c_str());
}

void PaintMiniDisplay(FxObject& o, plat::gfx::Canvas& dc, ZR2CTL_Window) {
  const float gain = MsGain(o);
  dc.SetPen(ZR2CTL_GetPen(0));
  dc.SetBrush(ZR2CTL_GetBrush(0));
  dc.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  // Bypass replaces only this line; the two dB figures below still show what the stored gain
  // gives.
  const std::string top = Bypassed(Stored(o)) ? std::string("BYPASS") : FXPLUG_Format("%0.1f%%", gain);
  ZR2CTL_DrawText(dc, 9u << 8 | 10u, 44, 4, top.c_str());
  const MidSide g = MidSideGains(gain);
  // Font 5 marks the larger of the two gains: m for a negative MS gain, s for a positive one. At 0
  // both use font 4.
  DrawGain(dc, 44, gain < 0.0f ? 5u : 4u, g.m);
  DrawGain(dc, 74, gain > 0.0f ? 5u : 4u, g.s);
}

// Remote steps go to the context directly: no callback, notification or remote-changed
// flag; the knob follows only while the main view is open. The bypass key is the
// framework's.
int RemoteSend(FxObject& o, int type, int kind, float steps) {
  if (type != 1 || kind != 0) return -1;
  const float v = std::clamp(MsGain(o) + steps, -100.0f, 100.0f);
  fxplug::SetF32(o, ctx::kMsGain, v);
  FXPLUG_ParametersChanged(o, 0);
  if (o.main_view != ui::kNoWindow) FXPLUG_SetControl(State(o).knob, v);
  return 0;
}

int RemoteGet(FxObject& o, int type, int kind, GenericRemoteValue* out) {
  if (type != 1 || kind != 0) return -1;
  const float gain = MsGain(o);
  // The factor 0.005 is 1/200: -100 % is position 0, 0 % is 0.5 and 100 % is 1.
  FXPLUG_RemoteText(out, "%0.0f%%", gain, (double(gain) + 100.0) * 0.005);
  return 0;
}

// Values 0 and 1 are the inputs, 2 and 3 the outputs; only the outputs light the lamp.
void TakeRealTimeValues(FxObject& o, const float* values, const std::uint8_t* fresh, int count) {
  // Four values are read below, so a shorter block is ignored.
  if (count < 4) return;
  std::array<float, 4>& holds = State(o).holds;
  // Holds are updated before either view is looked at, because the lamp in the mini view needs
  // them while the main view is closed. A value not marked fresh leaves its hold to the decay.
  for (std::size_t i = 0; i < 4; ++i)
    if (fresh[i]) holds[i] = std::max(holds[i], FXPLUG_PeakLevel(o, values[i]));
  FxViewPainter view(o.main_view);
  if (view.open())
    for (std::size_t i = 0; i < 4; ++i)
      view.VerticalMeter(kMeterX[i], kMeterY, kMeterW, kMeterH, FXPLUG_Bitmap(bmp::kMeterLit),
                         FXPLUG_Bitmap(bmp::kMeterDark),
                         FXPLUG_PeakPixels(FXPLUG_LevelDb(holds[i]), 59, 1, -80, 1, kMeterH),
                         FxViewPainter::Grow::FromBottom);
  // Tested before the decay below, so a hold over 1.0 lights the lamp at least for the call that
  // brought it.
  if (o.mini_view != ui::kNoWindow) FXPLUG_SetOverLamp(o, holds[2] > 1.0f || holds[3] > 1.0f);
  // The decay comes after drawing and counts per call. Its floor of 0.00001 is -100 dB and keeps a
  // hold from sinking to zero, which has no dB value.
  for (float& h : holds) h = std::max(h * o.release, 0.00001f);
}

void LoadBitmaps() {
  for (int n : {498, 499, 500, 501, 510, 511, 512, 513, 520, 521, 530, 531}) FXPLUG_Bitmap(n);
}

void Views(FxPlugDefinition& x) {
  x.hooks.created = fxplug::CreateState<ViewState>;
  x.hooks.destroyed = fxplug::DestroyState<ViewState>;
  x.hooks.load_bitmaps = LoadBitmaps;
  x.hooks.create_main_controls = CreateMainControls;
  x.hooks.push_context_to_main = PushContextToMainView;
  x.hooks.main_closing = ForgetMainControls;
  x.hooks.paint_mini_display = PaintMiniDisplay;
  x.hooks.rt_values = TakeRealTimeValues;
  x.hooks.control_a = Control;
  x.hooks.mini_bypass_synced = FXPLUG_InvalidateMiniMeter;
  x.hooks.remote_send = RemoteSend;
  x.hooks.remote_get = RemoteGet;
  // Only the context word is written, and for row 1 alone; display, knob and block are left as
  // they are.
  x.hooks.auto_set = [](FxObject& o, int index, float value) {
    if (index == 1) fxplug::SetF32(o, ctx::kMsGain, value);
  };
  x.hooks.auto_get = [](const FxObject& o, int) { return MsGain(o); };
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
  x.mini_bypass_callback = FXPLUG_MiniBypassCallback;
  x.bypass_sync = FxBypassSync::OnOne;  // both buttons show on for a word of exactly 1
  x.about.credits = {"Mid/side tool for the effects boards", nullptr};
}

}  // namespace

}  // namespace stereon

// The framework reaches the plug-in through this function, so it stands outside the namespaces;
// the template ties the context, block and computation to the hooks and tables that Views fills
// in.
const FxPlugDefinition& FXPLUG_Definition() {
  using namespace stereon;
  return fxplug::EffectPlugin<Context, Block, DefaultContext, ComputeBlock>(kInfo, Views);
}
