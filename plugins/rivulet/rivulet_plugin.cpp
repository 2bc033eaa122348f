// The rivulet plug-in library: the tap delay's context, defaults and block computation on
// the framework's protocol, with its tempo machinery, control callbacks, meters and
// console-remote rows.

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

#include "platform/sys/clock.h"
#include "plugins/common/delay_texts.h"
#include "plugins/framework/fxplug_displays.h"
#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"
#include "plugins/rivulet/rivulet_view.h"

namespace rivulet {

namespace {

using namespace layout;

// The single automation row; its position, 0, is the index Touch and ControlA pass to the
// FXPLUG_NotifyAuto calls.
const AutoParameterDesc kAutoRows[] = {
    {0x1000, "Bypass", "On/Off", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 0},
};

// The two numbers after the short name are the type and kind that RemoteSend and RemoteGet switch
// on: type 1 for continuous values, type 2 for switches and presses. A row's position counted from
// 1 is what TouchedRow returns and what the tap selector stores as 2, so moving a row means
// changing those as well.
const GenericRemoteDesc kRemoteRows[] = {
    {0, "Bypass", "-", "Byp.", 2, 0, {}},
    {0, "Tap Select", "-", "Tap.", 2, 1, {}},
    {0, "Balance Left", "-", "Ba.L", 1, 0, {}},
    {0, "Balance Right", "-", "Ba.R", 1, 1, {}},
    {0, "Pre-Delay", "ms", "Pre.", 1, 2, {}},
    {0, "Feedack", "%%", "Feed.", 1, 3, {}},
    {0, "Tap Delay", "ms", "Del", 1, 4, {}},
    {0, "Tap On/Off", "-", "On", 2, 2, {}},
    {0, "Tap Solo", "-", "Solo", 2, 3, {}},
    {0, "Tap Gain", "%%", "Gain", 1, 5, {}},
    {0, "Tap Panoramic", "%%", "Pan", 1, 6, {}},
    {0, "Tap Filter", "%%", "Filter", 1, 7, {}},
    {0, "Time Ratio", "-", "TRatio", 1, 8, {}},
    {0, "Fix Delay", "-", "FixD", 2, 4, {}},
    {0, "Auto Fit", "-", "Auto", 2, 5, {}},
    {0, "Dry Gain", "db", "Dry", 1, 9, {}},
    {0, "Wet Gain", "db", "Wet", 1, 10, {}},
};

// Gives the context offset behind a knob; delay, gain, pan and filter depend on the tap, the other
// knobs ignore it. An unlisted id falls through to the feedback field, so callers have to pass
// knob ids only, which IsKnob checks for the control callbacks.
std::size_t KnobField(unsigned id, int tap) {
  switch (id) {
    case id::kBalanceLeft: return ctx::kBalanceLeft;
    case id::kBalanceRight: return ctx::kBalanceRight;
    case id::kDelay: return ctx::TapDelay(tap);
    case id::kGain: return ctx::TapGain(tap);
    case id::kPan: return ctx::TapPan(tap);
    case id::kFilter: return ctx::TapFilter(tap);
    case id::kTimeRatio: return ctx::kTimeRatio;
    case id::kDry: return ctx::kDry;
    case id::kWet: return ctx::kWet;
    case id::kPreDelay: return ctx::kPreDelay;
    default: return ctx::kFeedback;
  }
}

// Relies on the knob ids forming one unbroken range from kBalanceLeft to kFeedback; a button id
// placed inside it would be taken for a knob and write to the feedback field.
bool IsKnob(unsigned id) { return id >= id::kBalanceLeft && id <= id::kFeedback; }
FxGroup GroupOf(unsigned id) {
  return id == id::kBalanceLeft || id == id::kBalanceRight || id == id::kDry || id == id::kWet ? FxGroup::A : FxGroup::B;
}

// The remote row (counted from 1) that grabbing a control makes the last touched one.
int TouchedRow(unsigned id) {
  switch (id) {
    case id::kBypass: return 1;
    case id::kBalanceLeft: return 3;
    case id::kBalanceRight: return 4;
    case id::kPreDelay: return 5;
    case id::kFeedback: return 6;
    case id::kDelay: return 7;
    case id::kOn: return 8;
    case id::kSolo: return 9;
    case id::kGain: return 10;
    case id::kPan: return 11;
    case id::kFilter: return 12;
    case id::kTimeRatio: return 13;
    case id::kFixDelay: return 14;
    case id::kAutoFit: return 15;
    case id::kDry: return 16;
    case id::kWet: return 17;
    // 0 stands for no row: Touch then leaves last_touched as it was.
    default: return 0;
  }
}

// Every new context or tempo goes to the control library's time entries.
void PassTempo(FxObject& o) { ZR2CTL_SetTempo(std::bit_cast<std::uint32_t>(ContextTempo(Stored(o)))); }

// After the delays were refitted or fixed: the block, the knobs and readouts that show
// them, the graphs; `current` becomes the current display.
void DelaysChanged(FxObject& o, int current) {
  ViewState& st = State(o);
  const Context c = Copy(o);
  FXPLUG_ParametersChanged(o, 0);
  // The knob is held to 8 s even where the context copy gives more; the readout shows "Over" in
  // that case.
  FXPLUG_SetControl(st.knobs[id::kDelay], std::min(c.F32(ctx::TapDelay(st.selected)), 8.0f));
  FXPLUG_SetControl(st.knobs[id::kTimeRatio], c.F32(ctx::kTimeRatio));
  InvalidateReadout(o, id::kDelay);
  InvalidateReadout(o, id::kTimeRatio);
  FXPLUG_SetCurrentDisplay(o, current);
  InvalidateGraphs(o, true, true);
  FXPLUG_InvalidateMiniMeter(o);
  o.remote_changed = 1;
}

// Changes one flag of the selected tap, then recomputes the block and redraws both graphs. The
// selector and the mini display are left to the caller, because only some flags show there.
void SetTapBit(FxObject& o, std::uint32_t bit, bool on) {
  fxplug::SetBits(o, ctx::TapFlags(State(o).selected), bit, on);
  FXPLUG_ParametersChanged(o, 0);
  InvalidateGraphs(o, true, true);
}

void Touch(FxObject& o, unsigned code) {
  const unsigned id = code & 0xFFF;
  if (code & ZR2CTL_NOTIFY_TOUCH) {
    if (const int row = TouchedRow(id)) o.last_touched = row;
    // Bypass is the only control with an automation row, so it alone reports touch and release; a
    // touch on any listed control still updates last_touched.
    if (id == id::kBypass) FXPLUG_NotifyAutoTouch(o, 0);
  } else if (id == id::kBypass) {
    FXPLUG_NotifyAutoRelease(o, 0);
  }
}

void ControlA(FxObject& o, unsigned code, float v) {
  if (!o.own) return;
  // Touch and release codes have to leave here, before the id is looked at, or v would be stored
  // as a new control value.
  if (code & (ZR2CTL_NOTIFY_TOUCH | ZR2CTL_NOTIFY_RELEASE)) return Touch(o, code);
  const unsigned id = code & 0xFFF;
  if (id == id::kBypass) {
    // Any non-zero value counts as on and is stored as exactly 1; automation below gets the same 0
    // or 1.
    fxplug::SetU32(o, ctx::kBypass, v != 0.0f ? 1 : 0);
    FXPLUG_ParametersChanged(o, 0);
    FXPLUG_NotifyAutoValue(o, 0, v != 0.0f ? 1.0f : 0.0f);
    FXPLUG_SyncMiniBypass(o);
    FXPLUG_InvalidateMiniMeter(o);
    o.remote_changed = 1;
  } else if (IsKnob(id)) {
    KnobValue(o, id, v);
  }
}

void ControlB(FxObject& o, unsigned code, float v) {
  if (!o.own) return;
  if (code & (ZR2CTL_NOTIFY_TOUCH | ZR2CTL_NOTIFY_RELEASE)) return Touch(o, code);
  const unsigned id = code & 0xFFF;
  switch (id) {
    case id::kOn:
      // The selector paints a lamp from this flag and the mini text counts the taps that carry it,
      // so both are redrawn. Solo below appears in neither and skips them.
      SetTapBit(o, kTapOn, v != 0.0f);
      InvalidateSelector(o);
      FXPLUG_InvalidateMiniMeter(o);
      o.remote_changed = 1;
      return;
    case id::kSolo:
      SetTapBit(o, kTapSolo, v != 0.0f);
      o.remote_changed = 1;
      return;
    case id::kAutoFit:
      // No delay changes at this moment: the bit is read later, when a tempo tick or a typed tempo
      // decides whether to refit the delays.
      fxplug::SetBits(o, ctx::kOptions, kAutoFit, v != 0.0f);
      o.remote_changed = 1;
      return;
    // This and the next three cases are presses: v is not read, so the action runs whatever value
    // the notification carries.
    case id::kFixDelay: FixDelayPressed(o); return;
    case id::kSetNote: RequestNoteDialog(o); return;
    case id::kTap: TapPressed(o); return;
    case id::kScaleFit: ScaleFit(o); return;
    default:
      if (IsKnob(id)) KnobValue(o, id, v);
      return;
  }
}

// ---- Console remote ----

int RemoteSend(FxObject& o, int type, int kind, float step) {
  // Returns 0 for a handled type and kind, -1 otherwise. Knobs and switches go through
  // FXPLUG_ApplyThroughControl with their window, group and id, while tap selection and Fix Delay
  // act on the object directly.
  if (!o.own) return -1;
  ViewState& st = State(o);
  const Context c = Copy(o);
  const double v = step;
  // Clamps before applying, so a large step stops at the end of the range.
  auto knob = [&](unsigned id, double value, float lo, float hi) {
    FXPLUG_ApplyThroughControl(o, st.knobs[id], GroupOf(id), id, std::clamp(float(value), lo, hi));
    return 0;
  };
  // Steps start from the value in the context copy, not from the knob's position on screen.
  auto x = [&](unsigned id) { return double(c.F32(KnobField(id, st.selected))); };
  // One step is two units: 50 becomes 52, and 99 becomes 100 through the clamp.
  auto percent = [&](unsigned id) { return knob(id, x(id) + 2.0 * v, -100, 100); };
  if (type == 1) {
    switch (kind) {
      case 0: return percent(id::kBalanceLeft);
      case 1: return percent(id::kBalanceRight);
      // Seconds, with coarser movement for fast turns: a step of 1 adds 1 ms, a step of 3 adds 3 x
      // 5 = 15 ms.
      case 2: return knob(id::kPreDelay, x(id::kPreDelay) + v * (std::abs(v) < 2.0 ? 0.001 : 0.005), 0, 1);
      case 3: return percent(id::kFeedback);
      case 4: {
        const double a = std::abs(v);
        // Three speeds chosen by the size of the step, with the sign taken from v: 1 adds 1 ms, 3
        // adds 15 ms, and -4 takes away 100 ms.
        const double delta = a < 2.0 ? v * 0.001 : a < 4.0 ? v * 0.005 : v * 0.025;
        return knob(id::kDelay, x(id::kDelay) + delta, 0, 8);
      }
      case 5: return percent(id::kGain);
      case 6: return percent(id::kPan);
      case 7: return percent(id::kFilter);
      // Multiplies instead of adding, so equal steps up and down cancel out and halving takes as
      // many as doubling: 50 single steps give 2^(0.02 x 50) = 2.
      case 8: return knob(id::kTimeRatio, x(id::kTimeRatio) * std::pow(2.0, 0.02 * v), 0.5f, 2.0f);
      // Dry and Wet are held as linear gain, so a step adds 0.02 to the factor, 1.00 to 1.02, and
      // not a fixed number of decibels.
      case 9: return knob(id::kDry, x(id::kDry) + 0.02 * v, kGainMin, kGainMax);
      case 10: return knob(id::kWet, x(id::kWet) + 0.02 * v, kGainMin, kGainMax);
      default: return -1;
    }
  }
  if (type == 2) {
    const std::uint32_t flags = c.U32(ctx::TapFlags(st.selected));
    switch (kind) {
      case 1:
        // Wraps from the last tap, 7, to 0. Unlike a click in the selector, this leaves the tap's
        // On flag alone.
        st.selected = (st.selected + 1) % kTaps;
        InvalidateSelector(o);
        InvalidateGraphs(o, true, true);
        PushTapToMainView(o);
        FXPLUG_InvalidateMiniMeter(o);
        return 0;
      // The step is ignored for switches: each press sends the opposite of the flag now in the
      // context.
      case 2: FXPLUG_ApplyThroughControl(o, st.on, FxGroup::B, id::kOn, (flags & kTapOn) ? 0.0f : 1.0f); return 0;
      case 3: FXPLUG_ApplyThroughControl(o, st.solo, FxGroup::B, id::kSolo, (flags & kTapSolo) ? 0.0f : 1.0f); return 0;
      case 4: FixDelayPressed(o); return 0;
      case 5:
        FXPLUG_ApplyThroughControl(o, st.auto_fit, FxGroup::B, id::kAutoFit,
                                   (c.U32(ctx::kOptions) & kAutoFit) ? 0.0f : 1.0f);
        return 0;
      default: return -1;
    }
  }
  return -1;
}

int RemoteGet(FxObject& o, int type, int kind, GenericRemoteValue* out) {
  // Fills out with a row's text and its position, and returns -1 for a type or kind without a
  // value. The kinds must stay in step with RemoteSend and kRemoteRows.
  if (!o.own) return -1;
  ViewState& st = State(o);
  const Context c = Copy(o);
  auto x = [&](unsigned id) { return c.F32(KnobField(id, st.selected)); };
  auto percent = [&](unsigned id) {
    FXPLUG_RemoteText(out, "%0.0f%%", x(id), fx::PercentPosition(x(id)));
    return 0;
  };
  auto balance = [&](unsigned id) {
    FXPLUG_RemoteString(out, fx::BalanceRemoteText(x(id)), fx::PercentPosition(x(id)));
    return 0;
  };
  auto gain = [&](unsigned id) {
    FXPLUG_RemoteString(out, fx::GainRemoteText(x(id)), fx::GainPosition(x(id)));
    return 0;
  };
  if (type == 1) {
    switch (kind) {
      case 0: return balance(id::kBalanceLeft);
      case 1: return balance(id::kBalanceRight);
      // Pre-delay runs from 0 to 1 s, so the seconds serve unchanged as the position.
      case 2: FXPLUG_RemoteText(out, "%0.1fms", double(x(id::kPreDelay)) * 1000.0, x(id::kPreDelay)); return 0;
      case 3: return percent(id::kFeedback);
      case 4:
        // Multiplying by 0.125 maps 0..8 s to 0..1: a delay of 2 s reads "2000.0ms" at position
        // 0.25.
        FXPLUG_RemoteText(out, "%0.1fms", double(x(id::kDelay)) * 1000.0, double(x(id::kDelay)) * 0.125);
        return 0;
      case 5: return percent(id::kGain);
      case 6: return balance(id::kPan);
      case 7: return percent(id::kFilter);
      case 8:
        // The position is logarithmic, matching the multiplying steps of RemoteSend: a ratio of
        // 0.5 gives 0, 1 gives 0.5 and 2 gives 1.
        FXPLUG_RemoteText(out, "%0.1f", x(id::kTimeRatio), std::log(2.0 * x(id::kTimeRatio)) / std::log(4.0));
        return 0;
      case 9: return gain(id::kDry);
      case 10: return gain(id::kWet);
      default: return -1;
    }
  }
  if (type == 2) {
    const std::uint32_t flags = c.U32(ctx::TapFlags(st.selected));
    switch (kind) {
      // Tap Select and Fix Delay are presses with no state to report, so both rows show the same
      // fixed text.
      case 1:
      case 4: FXPLUG_RemoteSwitch(out, false, "Up", "Up"); return 0;
      case 2: FXPLUG_RemoteSwitch(out, flags & kTapOn); return 0;
      case 3: FXPLUG_RemoteSwitch(out, flags & kTapSolo); return 0;
      case 5: FXPLUG_RemoteSwitch(out, c.U32(ctx::kOptions) & kAutoFit); return 0;
      default: return -1;
    }
  }
  return -1;
}

// ---- Lifecycle ----

// No exception may leave an export: without its state an object has no views.
void Created(FxObject& o) { o.own = new (std::nothrow) ViewState(plat::sys::PerformanceFrequency()); }

void Destroyed(FxObject& o) {
  if (!o.own) return;
  // Must come before the delete, because the pointer to the open dialog lives in the state that is
  // about to go.
  EndNoteDialog(o);
  delete static_cast<ViewState*>(o.own);
  // Later callbacks test own and return early, so it must not keep the old address.
  o.own = nullptr;
}

int Provide(FxObject& o, int kind, int, float* value) {
  if (kind != FXGUI_PROVIDE_TAP_TEMPO || value == nullptr || o.own == nullptr) return -1;
  // A refused tempo is answered with -1 and redraws nothing. An accepted one is only noted here; a
  // later tempo tick may apply it to the delays.
  if (!State(o).tempo.HostTempo(*value)) return -1;
  InvalidateGraphs(o, true, false);
  return 0;
}

void Compute(FxObject& o, const std::uint8_t* context, std::uint8_t* block) {
  // The block on entry is the previous one: silenced taps keep their delay codes.
  Block out = fxplug::Load<Block>(block);
  ComputeBlock(fxplug::Load<Context>(context), o.sample_rate, out);
  fxplug::Store(out, block);
}

void TakeRealTimeValues(FxObject& o, const float* values, const std::uint8_t* fresh, int count) {
  if (!o.own) return;
  // The holds live in the view state, so they carry over from one batch of values to the next.
  PeakMeterBars(o, FxPeakBars{kBarLeftX, kBarRightX, kBarTopY, bmp::kBarLit, bmp::kBarDark}, State(o).holds, values,
                fresh, count);
}

void LoadBitmaps() {
  // Requests each bitmap number from 498 to 565, both included, and drops the results; the calls
  // matter for the loading alone.
  for (int n = 498; n <= 565; ++n) FXPLUG_Bitmap(n);
}

}  // namespace

// Shared by turned knobs and typed values: writes the field, recomputes the block, then redraws
// what shows the value. The knob's id doubles as its display index, so the two numberings must
// agree. State is used unchecked, so own must be set.
void KnobValue(FxObject& o, unsigned id, float v) {
  ViewState& st = State(o);
  fxplug::SetF32(o, KnobField(id, st.selected), v);
  FXPLUG_ParametersChanged(o, 0);
  InvalidateReadout(o, int(id));
  FXPLUG_SetCurrentDisplay(o, int(id));
  // The mini display is redrawn for delay and time ratio alone, since its text is worked out from
  // these two and the On flags, not from other knobs.
  switch (id) {
    case id::kDelay:
    case id::kTimeRatio:
      InvalidateGraphs(o, true, true);
      FXPLUG_InvalidateMiniMeter(o);
      break;
    case id::kPreDelay: InvalidateGraphs(o, true, true); break;
    case id::kGain: InvalidateGraphs(o, true, false); break;
    case id::kPan: InvalidateGraphs(o, false, true); break;
    default: break;
  }
  o.remote_changed = 1;
}

void TempoTick(FxObject& o) {
  ViewState& st = State(o);
  // Taken before Tick, which changes all three; the comparisons below need the old values.
  const int countdown = st.tempo.tap_countdown(), blink = st.tempo.blink();
  const bool valid = st.tempo.detected_valid();
  // The raw context and not the computing copy, because it is written back after a refit.
  Context c = Stored(o);
  const bool refit = st.tempo.Tick(c);
  // The old countdown is tested so that the tick that brings it to 0 still redraws; the blink test
  // catches the following tick, which resets blink.
  if (countdown > 0 || blink != st.tempo.blink()) InvalidateTempoDisplay(o);
  if (valid != st.tempo.detected_valid()) InvalidateGraphs(o, true, false);
  // Tick changes c only when it returns true, so otherwise the copy can be dropped.
  if (!refit) return;
  Store(o, c);
  // Has to follow Store, since it reads the context again for the knobs and the block.
  DelaysChanged(o, id::kDelay);
  PassTempo(o);
}

void TapPressed(FxObject& o) {
  ViewState& st = State(o);
  if (!st.tempo.tap_available()) return;
  st.tempo.Tap(plat::sys::PerformanceCounter());
  InvalidateGraphs(o, true, false);
  o.remote_changed = 1;
}

void ScaleFit(FxObject& o) {
  Context c = Stored(o);
  // False when no detected tempo is on show or it lies outside 40..400; the context then stays
  // untouched.
  if (!State(o).tempo.ScaleFit(c)) return;
  Store(o, c);
  InvalidateGraphs(o, true, true);
  InvalidateTempoDisplay(o);
  FXPLUG_InvalidateMiniMeter(o);
  PassTempo(o);
  o.remote_changed = 1;
}

void FixDelayPressed(FxObject& o) {
  Context c = Stored(o);
  if (!FixDelay(c)) return;
  Store(o, c);
  // Makes the time ratio, now 1, the current display. The tempo did not change, so it is not
  // passed on again.
  DelaysChanged(o, id::kTimeRatio);
}

void TempoEntered(FxObject& o, float bpm) {
  Context c = Stored(o);
  const bool auto_fit = c.U32(ctx::kOptions) & kAutoFit;
  if (!EnterTempo(c, bpm)) return;
  Store(o, c);
  // Without Auto Fit only the tempo was replaced, so the block and the delay knob need no update.
  if (auto_fit) DelaysChanged(o, id::kDelay);
  InvalidateGraphs(o, true, true);
  FXPLUG_InvalidateMiniMeter(o);
  InvalidateTempoDisplay(o);
  PassTempo(o);
  o.remote_changed = 1;
}

namespace {

void Views(FxPlugDefinition& x) {
  x.hooks.compute_block = Compute;
  x.hooks.created = Created;
  x.hooks.destroyed = Destroyed;
  x.hooks.context_set = PassTempo;
  x.hooks.default_loaded = PassTempo;
  x.hooks.provide = Provide;
  x.hooks.load_bitmaps = LoadBitmaps;
  x.hooks.create_main_controls = CreateMainControls;
  x.hooks.push_context_to_main = PushContextToMainView;
  x.hooks.main_closing = ForgetMainControls;
  x.hooks.paint_mini_display = PaintMiniDisplay;
  x.hooks.rt_values = TakeRealTimeValues;
  x.hooks.control_a = ControlA;
  x.hooks.control_b = ControlB;
  x.hooks.remote_send = RemoteSend;
  x.hooks.remote_get = RemoteGet;
  x.auto_rows = kAutoRows;
  // Must match the number of entries in kAutoRows; the remote count below follows its table by
  // itself.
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
  x.edit_options = 1;
}

}  // namespace

}  // namespace rivulet

const FxPlugDefinition& FXPLUG_Definition() {
  using namespace rivulet;
  // Static, so the bytes handed to EffectDefinition stay valid for the life of the library.
  static const Context kDefault = DefaultContext();
  // Built once, on the first call; later calls return the same object.
  static const FxPlugDefinition d = [] {
    FxPlugDefinition x = fxplug::EffectDefinition<Context, Block>(kInfo, kDefault.data());
    Views(x);
    return x;
  }();
  return d;
}
