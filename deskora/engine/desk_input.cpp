/*
 * Turns the byte stream of a motor-fader surface into console actions in two stages. The parser
 * gathers bytes up to an end byte and records what each frame says in g_in, as live key states and
 * as latches that outlast a short press. Desk_ProcessEvents then drains the latches, applies
 * level, mute and cue changes itself, settles held keys through timers and hands out at most one
 * event code with two values. Both stages share g_in, g_landing and g_hand, so a pass sees what
 * was parsed before it. Desk_PollLink must first bring about the connection, without which fader
 * frames are ignored.
 */
#include "deskora/engine/desk_input.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "deskora/engine/desk_output.h"
#include "deskora/engine/desk_port.h"
#include "deskora/engine/fader_link.h"
#include "deskora/engine/interface_port.h"
#include "deskora/engine/motor_landing.h"
#include "deskora/engine/tick_timers.h"
#include "deskora/engine/timing.h"
#include "deskora/model/console_state.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/midi_mutes.h"
#include "deskora/model/monitor.h"
#include "deskora/model/operator.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "platform/sys/clock.h"
#include "platform/ui/ui_types.h"
#include "platform/ui/window.h"

namespace {

// The event pass reads these timers by one rule: above 0 the hold is still running, 0 means it has
// run out, and setting -1 retires it so that it acts once.
constexpr int kTimerSoloHold = 1;
constexpr int kTimerMatrixHold = 11;
constexpr int kTimerTouchHold = 14;
constexpr int kTimerPanelKey = 17;
constexpr int kTimerHeldMenu = 18;
constexpr int kTimerHoldEq = 20;
constexpr int kHoldMs = 300;
constexpr auto kConnectWait = std::chrono::milliseconds(50);
constexpr int kPopupRequest = 15;
constexpr int kResetColour = 246 | (193 << 8) | (16 << 16);  // 0x00BBGGRR
constexpr const char* kNotConnected = "Not connected";

// Encoder steps by index 0..10 (byte - 123, clamped).
constexpr int kNormalSteps[11] = {-12, -6, -3, -1, -1, 0, 1, 1, 3, 6, 12};
constexpr int kFastSteps[11] = {-24, -9, -6, -3, -1, 0, 1, 3, 6, 9, 24};
constexpr int kFastEncoder = 2;
constexpr int kWheelA = 33;
constexpr int kWheelB = 34;

// Start values: nothing numbered, every key and touch up, the surface absent.
DeskInputState StartState() {
  DeskInputState s;
  s.fader_numbers.fill(-1);
  s.touch_state.fill(1);
  s.strip_up.fill(1);
  s.fkey_up.fill(1);
  std::memcpy(s.identity.data(), kNotConnected, std::strlen(kNotConnected));
  return s;
}

DeskInputState g_in = StartState();
// Each fader's last motor target and whether the motor has landed it.
std::array<MotorLanding, kDeskFaders> g_landing{};

// A move under a hand: the level moves by the steps moved, from the level shown.
struct HandMove {
  std::uint32_t move = 0;  // the landing's count of hand moves this one follows
  bool relative = false;   // the level still apart from the fader's own step
  bool resent = false;     // let go apart: the motor has been sent the level
  bool away = false;       // the fader has been off the bottom of its travel
  int base = 0;            // the level shown when the move began, a step
  int from = 0;            // the fader's calibrated position before the move
};
std::array<HandMove, kDeskFaders> g_hand{};
std::uint8_t g_page_up = 0;
std::uint8_t g_page_down = 0;
bool g_rts = false;

struct Event {
  int code = 0;
  // 255 stands for no value. As the members have defaults, assigning `{code}` also puts both
  // values of an earlier event back to 255.
  int value1 = 255;
  int value2 = 255;
};

// What the pass does after it has handed its event out.
struct Deferred {
  MenuItem menu = MenuItem::None;
  int flat_all_fader = -1;
};

int Step(int byte, bool fast) {
  // Byte 128 is index 5 and no movement. Byte 131 is index 8, which gives 3 steps, or 6 from the
  // fast table; bytes above 133 count as 133.
  const int i = std::clamp(byte - 123, 0, 10);
  return fast ? kFastSteps[i] : kNormalSteps[i];
}

// Copies at most one byte less than the array holds, so the zero fill leaves a terminator even
// when the text brings none; Desk_GetInputState reads the array as a C string.
void SetIdentity(const char* text, std::size_t n) {
  g_in.identity.fill(0);
  std::memcpy(g_in.identity.data(), text, std::min(n, g_in.identity.size() - 1));
}

// A byte that stops at its top rather than wrapping to no press at all.
void Count(std::uint8_t& c) {
  if (c < 255) ++c;
}
// Stops at 0, as a wrap would leave 255 presses waiting.
void Take(std::uint8_t& c) {
  if (c > 0) --c;
}

bool KeyUp(int key) { return g_in.fkey_up[static_cast<std::size_t>(key)] != 0; }
bool StripUp(int strip) {
  // A number outside the faders, such as an empty held slot, counts as released, so callers need
  // no range check of their own.
  return strip < 0 || strip >= kDeskFaders || g_in.strip_up[static_cast<std::size_t>(strip)] != 0;
}
// True just while the first slot is filled and the other two are empty; a second strip ends it
// even though the first is still down.
bool OneStripHeld() {
  return g_in.first_held != kDeskNone && g_in.second_held == kDeskNone && g_in.third_held == kDeskNone;
}

// ---- Parser ----

void TakeConfiguration() {
  Desk_SetConnected(true);
  std::memcpy(g_in.modules.data(), g_in.buffer.data(), kDeskModules);
  // Faders are numbered without gaps over the fitted modules. With modules in slots 0 and 2 alone,
  // faders 0..3 get numbers 0..3 and faders 8..11 get 4..7.
  int number = 0;
  for (int slot = 0; slot < kDeskModules; ++slot) {
    if (g_in.modules[static_cast<std::size_t>(slot)] == 0) continue;
    for (int k = 0; k < 4; ++k) g_in.fader_numbers[static_cast<std::size_t>(4 * slot + k)] = number++;
  }
  SetIdentity(reinterpret_cast<const char*>(g_in.buffer.data() + deskframe::kIdentityOffset), 10);
}

void TakeFaders() {
  // Every frame shows where the motors are, also the ones whose positions are not kept.
  const auto now = plat::sys::SteadyNow();
  for (std::size_t f = 0; f < kDeskFaders; ++f) g_landing[f].Frame(g_in.buffer[f], now);
  // A frame that lowers the skip count still shows the motors moving: its positions are
  // not kept, so the two frames after motor targets are both ignored.
  if (g_in.skip_count > 0) {
    --g_in.skip_count;
  } else {
    std::memcpy(g_in.raw.data(), g_in.buffer.data(), kDeskFaders);
  }
  // Steps add up over the frames that arrive between two passes, and the pass takes the sum and
  // zeroes it.
  for (int e = 0; e < kDeskEncoders; ++e) {
    g_in.accumulators[static_cast<std::size_t>(e)] +=
        Step(g_in.buffer[static_cast<std::size_t>(deskframe::kEncoderOffset + e)], e == kFastEncoder);
  }
}

void TakeFunctionKey(int state, int key) {
  if (key >= kDeskFunctionKeys) return;
  const auto k = static_cast<std::size_t>(key);
  // fkey_up follows the key at once, while fkey_pressed stays set until the pass takes it. A tap
  // shorter than one pass is therefore still acted on, and the pass can see that the key is up
  // again.
  if (state != 1) {
    g_in.fkey_up[k] = 1;
    return;
  }
  g_in.fkey_pressed[k] = 1;
  g_in.fkey_up[k] = 0;
  // The page keys are counted here and have no case in their own layout's switch. Their numbers
  // depend on the layout: 44 and 40 in layout 1 do other work in layout 0.
  const bool layout1 = g_in.page_layout != 0;
  if (key == (layout1 ? 44 : 26)) Count(g_page_up);
  if (key == (layout1 ? 40 : 29)) Count(g_page_down);
}

void TakeFrame(int length) {
  // A lone end byte has no type byte before it.
  if (length < deskframe::kShortLength) return;
  const auto& b = g_in.buffer;
  // The length includes the end byte, so the type stands just before it and the payload starts at
  // index 0. A frame is taken only when its length and type agree.
  const int type = b[static_cast<std::size_t>(length - 2)];
  if (length == deskframe::kConfigLength && type == deskframe::kConfigType) TakeConfiguration();
  if (length == deskframe::kFaderLength && type == deskframe::kFaderType && Desk_IsConnected()) TakeFaders();
  if (length != deskframe::kShortLength) {
    if (length == deskframe::kKeyStatesLength && type == deskframe::kKeyStatesType) {
      for (std::size_t k = 0; k < kDeskFaders; ++k) {
        // strip_down is raised here and cleared by the pass, so it tells which strips were
        // reported down since the last one. strip_up follows the latest frame and decides when a
        // held strip is let go.
        if (b[k] == 1) {
          g_in.strip_down[k] = 1;
          g_in.strip_up[k] = 0;
        } else {
          g_in.strip_up[k] = 1;
        }
      }
    }
    return;
  }
  const int v0 = b[0], v1 = b[1];
  switch (type) {
    case deskframe::kWheelType:
      // One frame carries the steps of both wheels. Their accumulators lie apart from those of the
      // encoders, although EncoderCode gives them the same codes as encoders 1 and 0.
      g_in.accumulators[kWheelA] += Step(v0, false);
      g_in.accumulators[kWheelB] += Step(v1, false);
      break;
    case deskframe::kTouchType:
      if (v1 >= kDeskFaders) break;
      if (v0 == 1) {
        // The landing learns of the touch at once, while the touch_down latch waits for Touches to
        // give it a meaning in the next pass.
        g_landing[static_cast<std::size_t>(v1)].Touch();
        g_in.touch_down[static_cast<std::size_t>(v1)] = 1;
        g_in.touch_state[static_cast<std::size_t>(v1)] = 0;
      } else {
        g_in.touch_state[static_cast<std::size_t>(v1)] = 1;
        // Let go without a move away from its target: the motor took no target under the
        // hand, so it is given it again.
        if (g_landing[static_cast<std::size_t>(v1)].Release(plat::sys::SteadyNow())) Desk_ResendMotor(v1);
      }
      break;
    case deskframe::kFaderKeyType:
      if (v1 < kDeskFaders && v0 == 1) g_in.fader_key_pressed[static_cast<std::size_t>(v1)] = 1;
      break;
    case deskframe::kFunctionKeyType: TakeFunctionKey(v0, v1); break;
    default: break;
  }
}

// ---- Event pass ----

int EncoderCode(int acc, bool layout1) {
  switch (acc) {
    case 0:
    case kWheelB: return 229;
    case 1:
    case kWheelA: return 230;
    // The || binds tighter than the ?:, so either condition gives 228. In layout 1 code 231 comes
    // from encoder 25 instead.
    case 2: return State_Get(StateKey::MonitoringAsTalkback) != 0 || layout1 ? 228 : 231;
    case 9: return 218;
    case 10: return 219;
    case 11:
      if (g_in.shift_a != 0) {
        // Marks the shift as spent, so that letting the shift key go does not also send 172.
        g_in.shift_used = 1;
        return 235;
      }
      return 222;
    case 12: return g_in.shift_b != 0 ? 234 : 215;
    case 13: return 224;
    case 14: return 220;
    case 15: return 216;
    case 16: return 223;
    case 17: return 209;
    case 18: return 212;
    case 19: return g_in.shift_b != 0 ? 232 : 210;
    case 20: return g_in.shift_b != 0 ? 233 : 214;
    case 21: return 208;
    case 22: return 213;
    case 23: return 211;
    case 24: return 227;
    case 25: return layout1 ? 231 : 226;
    case 26: return 221;
    case 27: return 225;
    case 28: return 217;
    default: return 0;
  }
}

// Posts a key-down to the active window, as if typed there; without an active window the key is
// dropped.
void PostKey(int key) {
  const auto w = plat::ui::GetActiveWindow();
  if (w != plat::ui::kNoWindow) plat::ui::PostMessage(w, plat::ui::msg::kKeyDown, static_cast<plat::ui::WParam>(key), 0);
}

// With one strip held the key acts at once with 199. Otherwise the pass decides by the timer:
// released before 300 ms it sends 189, still held at the end it moves to the next panel mode.
void PanelKey(Event& e) {
  if (OneStripHeld()) {
    e = {199};
  } else {
    Timer_Set(kTimerPanelKey, kHoldMs);
  }
}

// The key works for as long as it is down: the pass puts the selected circuit or the talkback set
// back to 255 once the keys are up.
void Momentary(Event& e, int n) {
  if (State_Get(StateKey::MonitoringAsTalkback) != 0) {
    e = {202, n};
    Monitor_SetSelectedCircuit(n);
  } else {
    e = {187};
    State_Set(StateKey::TalkbackSet, n);
  }
}

// Keys reach this switch in rising number, and each assignment to e or d.menu replaces the one
// before. With keys 8 and 12 above it pressed in one pass, the higher key that sets an event
// decides.
void FunctionKeyLayout1(int key, Event& e, Deferred& d) {
  switch (key) {
    case 3: e = {173}; break;
    case 4: e = {176}; break;
    case 5: g_in.shift_a = 1; break;
    case 6: e = {188}; break;
    case 7:
      e = {174};
      // The shift stays on until the pass finds key 7 up; meanwhile encoders 12, 19 and 20 give
      // their second codes.
      g_in.shift_b = 1;
      break;
    case 8: e = {171}; break;
    case 9: PanelKey(e); break;
    case 10: e = {168}; break;
    case 11: e = {175}; break;
    case 13: e = {169}; break;
    case 14: e = {180}; break;
    case 15: e = {170}; break;
    case 16: e = {164}; break;
    case 17: e = {161}; break;
    case 20:
    case 21:
    case 22:
      e = {187};
      // Keys 20, 21 and 22 choose sets 0, 1 and 2.
      State_Set(StateKey::TalkbackSet, key - 20);
      break;
    case 24: d.menu = MenuItem::MenuGridPanScreen; break;
    case 25:
      // While this popup is on top the key answers it with 163 instead of opening the menu item
      // again.
      if (EngineUi_IsPopupOnTop(kPopupRequest)) {
        e = {163};
      } else {
        d.menu = MenuItem::MenuGridLinkChannel;
      }
      break;
    case 27: d.menu = MenuItem::MenuGridDIO; break;
    case 28: Desk_ArmHeldMenuKey(28, 165, MenuItem::MenuGridPatchIn, kScreenPatchInput); break;
    case 29: d.menu = MenuItem::MenuGridRelaxChannel; break;
    case 30: Desk_ArmHeldMenuKey(30, 166, MenuItem::MenuGridPatchOut, kScreenPatchOutput); break;
    case 32: Desk_ArmHeldMenuKey(32, 165, MenuItem::MenuGridLinkIO, kScreenLinkIo); break;
    case 34: d.menu = MenuItem::MenuUtilKaviMix; break;
    case 36: d.menu = MenuItem::MenuUtilAutomation; break;
    case 41: d.menu = MenuItem::MenuPageGoto; break;
    case 42: d.menu = MenuItem::MenuPageLoad; break;
    case 43: PostKey(plat::ui::key::kReturn); break;
    case 46: d.menu = MenuItem::MenuFileEdit; break;
    case 48:
      e = {201};
      PostKey(plat::ui::key::kEscape);
      break;
    case 49: e = {200}; break;
    case 50: d.menu = MenuItem::MenuUtilCopy; break;
    case 51:
    case 52:
    case 54: {
      // The circuits run against the key numbers: 51 selects 2, 52 selects 1 and 54 selects 0.
      const int circuit = key == 51 ? 2 : (key == 52 ? 1 : 0);
      e = {202, circuit};
      Monitor_SetSelectedCircuit(circuit);
      break;
    }
    case 53: d.menu = MenuItem::MenuUtilMonitor; break;
    case 56:
      // 157 goes out on the press itself. The timer adds a second meaning: a key still down after
      // 300 ms switches the Solo state and clears the cues.
      e = {157};
      Timer_Set(kTimerSoloHold, kHoldMs);
      break;
    case 58: d.menu = MenuItem::MenuUtilPaste; break;
    case 59: e = {158}; break;
    case 60: d.menu = MenuItem::MenuUtilOverram; break;
    case 61: d.menu = MenuItem::MenuPageSave; break;
    case 62: PostKey(plat::ui::key::kEscape); break;
    default: break;
  }
}

void FunctionKeyLayout0(int key, Event& e, Deferred& d) {
  // System setting 31 exchanges the roles of keys 5 and 9 here: one is the shift, the other the
  // panel key. The pass reads the same setting to know whose release to wait for.
  const bool panel_on_5 = SysCfg_Get(31) != 0;
  switch (key) {
    case 1: Desk_ArmHeldMenuKey(1, 165, MenuItem::MenuGridLinkIO, kScreenLinkIo); break;
    case 3:
      EngineUi_CopyKey(Sel_GetStrip());
      break;
    case 4: e = {176}; break;
    case 5:
      if (panel_on_5) {
        PanelKey(e);
      } else {
        g_in.shift_a = 1;
      }
      break;
    case 6: e = {188}; break;
    case 7: d.menu = MenuItem::MenuUtilOverram; break;
    case 8: e = {171}; break;
    case 9:
      if (panel_on_5) {
        g_in.shift_a = 1;
      } else {
        PanelKey(e);
      }
      break;
    case 10: e = {168}; break;
    case 11: e = {175}; break;
    case 13: e = {169}; break;
    case 14: e = {180}; break;
    case 15: e = {170}; break;
    case 16:
      if (EngineUi_IsPopupOnTop(kPopupRequest)) {
        e = {163};
      } else {
        d.menu = MenuItem::MenuGridLinkChannel;
      }
      break;
    case 18: d.menu = MenuItem::MenuFileEdit; break;
    case 22: d.menu = MenuItem::MenuPageSave; break;
    case 24: d.menu = MenuItem::MenuGridPanScreen; break;
    case 25: d.menu = SysCfg_Get(1) != 0 ? MenuItem::MenuPageGoto : MenuItem::MenuPageLoad; break;
    case 28: PostKey(plat::ui::key::kReturn); break;
    case 31: d.menu = MenuItem::MenuGridDIO; break;
    case 40: d.menu = MenuItem::MenuGridRelaxChannel; break;
    case 41: Desk_ArmHeldMenuKey(41, 165, MenuItem::MenuGridPatchIn, kScreenPatchInput); break;
    case 42: d.menu = MenuItem::MenuUtilKaviMix; break;
    case 43: e = {158}; break;
    case 44: e = {164}; break;
    case 45: Desk_ArmHeldMenuKey(45, 166, MenuItem::MenuGridPatchOut, kScreenPatchOutput); break;
    case 46: e = {161}; break;
    case 51: Momentary(e, 2); break;
    case 52: Momentary(e, 1); break;
    case 54: Momentary(e, 0); break;
    case 87: e = {200}; break;
    case 98:
      e = {201};
      PostKey(plat::ui::key::kEscape);
      break;
    default: break;
  }
}

// A held-menu key armed inside the pass chooses its item through the pass's record.
MenuItem g_chosen_now = MenuItem::None;

void StripKeyPressed(Event& e, int page, int n) {
  // The first slot is filled only from a single strip, and only when the pass has no event yet, so
  // its 192 cannot replace another event.
  if (n == 1 && g_in.first_held == kDeskNone && e.code == 0) {
    for (int k = 0; k < kDeskFaders; ++k) {
      if (g_in.strip_down[static_cast<std::size_t>(k)] == 0) continue;
      // Pressing the strip that was first last time sends nothing yet; StripKeysReleased sends its
      // 192 on release if the hold was not used for something else.
      if (k != g_in.previous_first) e = {192, k};
      g_in.first_held = static_cast<std::uint8_t>(k);
      const int kind = PageObj_Get(page, objgroup::kStrips, k, objfield::kStripKind);
      if (kind == stripkind::kMatrix) Timer_Set(kTimerMatrixHold, kHoldMs);
      // Holding a strip that acts on a mix can bring up that mix's graphic equaliser. The strip
      // and channel are kept here because the timer runs out in a later pass.
      if (Topology_Query(page, k, stripq::kActsOnMix) == 1 && kind != stripkind::kMatrix) {
        g_in.hold_eq_strip = k;
        g_in.hold_eq_channel = Topology_MixChannel(page, Topology_StripObject(page, k));
        if (ShowCfg_Get(ShowCfgKey::GeqOnFaders, g_in.hold_eq_channel) == 2) Timer_Set(kTimerHoldEq, kHoldMs);
      }
    }
  }
  // A further strip while the first is held becomes the second. The loop runs to the end, so if
  // strips 5 and 7 are both new, 7 takes the slot and the event.
  if (n >= 2 && g_in.first_held != kDeskNone && g_in.second_held == kDeskNone) {
    for (int k = 0; k < kDeskFaders; ++k) {
      if (g_in.strip_down[static_cast<std::size_t>(k)] == 0 || k == g_in.first_held) continue;
      e = {193, k};
      g_in.second_held = static_cast<std::uint8_t>(k);
      // Stays off until StripKeysReleased finds all three slots empty.
      Desk_SetEqAllowed(0);
    }
  }
  // Applies after the first strip was let go while the second stayed down; the event then names
  // the second strip and the new one.
  if (n >= 2 && g_in.first_held == kDeskNone && g_in.second_held != kDeskNone && g_in.third_held == kDeskNone) {
    for (int k = 0; k < kDeskFaders; ++k) {
      if (g_in.strip_down[static_cast<std::size_t>(k)] == 0 || k == g_in.second_held) continue;
      e = {194, g_in.second_held, k};
      g_in.third_held = static_cast<std::uint8_t>(k);
    }
  }
}

void StripKeysReleased(Event& e, int n) {
  if (g_in.first_held != kDeskNone && StripUp(g_in.first_held)) {
    // A repeated press counts as a plain press only if no strip is still down, no fader was
    // touched to assign it and no hold action ran.
    if (g_in.first_held == g_in.previous_first && n == 0 && g_in.touch_assign_done == 0 && g_in.hold_action == 0) {
      e = {192, g_in.first_held};
    }
    g_in.previous_first = g_in.first_held;
    g_in.first_held = kDeskNone;
    g_in.touch_assign_done = 0;
  }
  if (g_in.second_held != kDeskNone && StripUp(g_in.second_held)) g_in.second_held = kDeskNone;
  if (g_in.third_held != kDeskNone && StripUp(g_in.third_held)) g_in.third_held = kDeskNone;
  if (g_in.first_held == kDeskNone && g_in.second_held == kDeskNone && g_in.third_held == kDeskNone) {
    Desk_SetEqAllowed(1);
  }
}

// Gives a new touch its meaning: a band display on an equaliser fader, an assignment while one
// strip is held, otherwise a cue. With solo in place, a touch that set a cue and lasts 300 ms also
// sends 205.
void Touches(Event& e, int page) {
  for (int f = 0; f < kDeskFaders; ++f) {
    const auto i = static_cast<std::size_t>(f);
    if (g_in.touch_down[i] == 0) continue;
    g_in.touch_down[i] = 0;
    const bool eq = Desk_GetEqTarget(page, f) != -1;
    if (OneStripHeld()) {
      if (eq) {
        Desk_ToggleBandDisplay(f);
      } else {
        e = {195, f};
        // Tells StripKeysReleased that the held strip was used, so its release does not send 192
        // as well.
        g_in.touch_assign_done = 1;
      }
    } else if (eq) {
      Desk_ToggleBandDisplay(f);
    } else {
      Monitor_ToggleCue(f);
      if (Monitor_IsSoloInPlace()) {
        // The faders share one timer, so a later touch starts the wait anew.
        Timer_Set(kTimerTouchHold, kHoldMs);
        g_in.touch_latch[i] = 1;
      }
    }
  }
  if (!Monitor_IsSoloInPlace()) return;
  bool fired = false;
  for (int f = 0; f < kDeskFaders; ++f) {
    const auto i = static_cast<std::size_t>(f);
    if (g_in.touch_latch[i] == 0) continue;
    if (g_in.touch_state[i] == 0 && Timer_Get(kTimerTouchHold) == 0) {
      e = {205, f};
      g_in.touch_latch[i] = 0;
      fired = true;
    } else if (g_in.touch_state[i] != 0) {
      Timer_Set(kTimerTouchHold, -1);
      g_in.touch_latch[i] = 0;
    }
  }
  // Stopped after the loop and not inside it, so that the other latched faders still see the same
  // expiry.
  if (fired) Timer_Set(kTimerTouchHold, -1);
}

// The step of a fader the operator has, from its calibrated position (two to a step). Under a
// hand a move changes the level by the distance moved, from the level shown (after a target
// that came under the hand, the one recalled): a motor that landed short of its target, or a
// recall under a resting hand, leaves the fader apart from its level, and no twitch may make
// that difference heard. Once the fader's own step meets the level, or the fader is pulled
// down to the bottom of its travel (off, as the operator means it), its own step rules again;
// at the top the level stays where the distance took it, as a jump there would be heard. Let
// go apart, the fader keeps its level and its motor is sent there.
int HandStep(int f, int position) {
  const auto i = static_cast<std::size_t>(f);
  HandMove& h = g_hand[i];
  const MotorLanding& landing = g_landing[i];
  // A changed count means a new move: its starting level and position are taken once here and stay
  // fixed until the next move.
  if (landing.hand_moves() != h.move) {
    h.move = landing.hand_moves();
    // The range fader of a graphic equaliser is a switch at its two ends, not a level.
    const bool range = Desk_GetEqTarget(Desk_Page(), f) != -1 && Desk_GetFaderNumber(f) == kDeskRangeFader;
    h.relative = !range && landing.held_raw() >= 0;
    h.resent = false;
    if (h.relative) {
      h.base = std::clamp(Desk_FaderLevel(AccessMode::Get, f, 0), 0, 127);
      h.from = FaderCal_RawToPosition(f, landing.held_raw());
      // A fader that starts at the bottom must first leave it, or the level would be cut to 0 by
      // the slightest movement there.
      h.away = h.from / 2 != 0;
      // A fader standing at its level is the hand's from the first move.
      h.relative = h.from / 2 != h.base;
    }
  }
  // Two positions make a step, so position 201 gives step 100.
  if (!h.relative) return position / 2;
  // Where the hand has it, also in the frames that follow motor targets: a touched motor is
  // off, and its fader shows only the hand.
  position = FaderCal_RawToPosition(f, landing.last_raw());
  const int own = position / 2;
  // With base 60 and from 100, position 110 gives level 65 while the fader's own step is 55. The
  // clamp lets them meet: at position 234 the level has reached 127 and the own step is 117, and
  // at 254 both are 127.
  const int level = std::clamp(h.base + (position - h.from) / 2, 0, 127);
  const bool at_bottom = own == 0;
  if (!at_bottom) h.away = true;
  if (own == level || (at_bottom && h.away)) {
    h.relative = false;
    return own;
  }
  // Once per move, after the hand has gone, the motor is sent to the level; without the flag each
  // pass would send it again.
  if (!landing.touched() && !h.resent) {
    Desk_ResendMotor(f);
    h.resent = true;
  }
  return level;
}

void Faders() {
  // Positions are not trusted as moves while frames after a motor target are being skipped, or
  // between a full refresh request and the clearing of the hold.
  if (g_in.skip_count != 0 || g_in.input_hold != 0) return;
  // Setting 46 counts in tens of ticks, less one: 2 gives 19 ticks. The max keeps a setting of 0
  // from giving -1, which would retire the timer.
  const int hold_ticks = std::max(0, SysCfg_Get(46) * 10 - 1);
  for (int f = 0; f < kDeskFaders; ++f) {
    const auto i = static_cast<std::size_t>(f);
    const MotorLanding::Reading reading = g_landing[i].Read();
    if (reading == MotorLanding::Reading::Still) continue;
    // A landed motor counts as exactly the step it was sent to, so a small landing error does not
    // alter the level.
    const int step = reading == MotorLanding::Reading::Target ? g_landing[i].target_step()
                                                              : HandStep(f, FaderCal_RawToPosition(f, g_in.raw[i]));
    // Without a change of step, or without a known module under the fader, nothing is written to
    // the model.
    if (step == g_in.step_cache[i] || Desk_GetFaderModuleKind(f) == kDeskNone) continue;
    g_in.step_cache[i] = static_cast<std::uint8_t>(step);
    Timer_Set(FaderHoldTimer(f), hold_ticks * kTickMs);
    Desk_FaderLevel(AccessMode::Set, f, step);
    Desk_SetMotorCache(f, step);
  }
}

}  // namespace

const DeskInputState& Desk_InputState() { return g_in; }

// Forgets everything, the page counts and the RTS flag included, but does not drive the RTS line.
void Desk_ResetInputState() {
  g_in = StartState();
  for (auto& l : g_landing) l.Reset();
  g_hand.fill(HandMove{});
  g_page_up = g_page_down = 0;
  g_rts = false;
  g_chosen_now = MenuItem::None;
}

void Desk_OnPortOpened() {
  // A port opened again (after the calibration wizard, a setup change) finds the surface
  // anew: its connection runs the reset handshake.
  g_in.connected_before = 0;
  for (auto& l : g_landing) l.Reset();
  g_hand.fill(HandMove{});
  g_in.fader_numbers.fill(-1);
  g_in.touch_state.fill(1);
  g_in.strip_up.fill(1);
  g_in.fkey_up.fill(1);
  // Read here as well as in each pass, because the parser needs the layout for the page keys
  // before the first pass has run.
  g_in.page_layout = static_cast<std::uint8_t>(SysCfg_Get(12) != 0 ? 1 : 0);
}

bool Desk_IsFaderGrabActive() {
  // A held equaliser target takes precedence: while the faders show one, neither a held strip nor
  // the lock counts as a grab.
  return (g_in.first_held != kDeskNone || g_in.crossfade_lock != 0) && Desk_GetHeldEqTarget() == -1;
}

void Desk_SetCrossfadeLock(int on) { g_in.crossfade_lock = on != 0 ? 1 : 0; }

void Desk_ParseByte(int value) {
  const auto byte = static_cast<std::uint8_t>(value);
  ++g_in.bytes_received;
  Timing_Trigger();
  // The count stops at the last place of the buffer, so an overlong frame overwrites that place
  // instead of running past the end. The next end byte sets the count back to 0.
  g_in.buffer[static_cast<std::size_t>(g_in.receive_count)] = byte;
  if (g_in.receive_count < deskframe::kReceiveBuffer - 1) ++g_in.receive_count;
  if (byte != deskframe::kEnd) return;
  TakeFrame(g_in.receive_count);
  g_in.receive_count = 0;
}

void Desk_ReadPort() {
  std::uint8_t bytes[256];
  for (;;) {
    const std::size_t n = Desk_ReadPortBytes(bytes, sizeof bytes);
    if (n == 0) return;
    for (std::size_t i = 0; i < n; ++i) Desk_ParseByte(bytes[i]);
  }
}

int Desk_PollLink() {
  // A setting of 255 keeps the link off without asking the port.
  if (SysCfg_Get(10) == 255) {
    Desk_SetConnected(false);
  } else {
    const bool cts = Desk_PortCts();
    if (!cts) {
      SetIdentity(kNotConnected, std::strlen(kNotConnected));
      Desk_SetConnected(false);
    }
    if (!Desk_IsConnected() && cts) {
      // Reading here lets the configuration frame sent in answer set the connection within the
      // same poll. The wait blocks the caller for 50 ms in each poll that finds the line up but no
      // connection.
      Desk_WriteByte(deskhost::kConnect);
      plat::sys::Sleep(kConnectWait);
      Desk_ReadPort();
    }
  }
  const bool connected = Desk_IsConnected();
  // Runs once per connection, on the change from absent to present. The refresh request also holds
  // fader input back until it is cleared.
  if (g_in.connected_before == 0 && connected) {
    EngineUi_ResetNotice("RESET DESK", kResetColour);
    Desk_WriteByte(deskhost::kReset);
    Desk_BlinkTest();
    Desk_SendReset();
    Desk_RequestFullRefresh();
  }
  g_in.connected_before = connected ? 1 : 0;
  return connected ? 1 : 0;
}

void Desk_ProcessEvents(int& code, int& value1, int& value2) {
  g_in.page_layout = static_cast<std::uint8_t>(SysCfg_Get(12) != 0 ? 1 : 0);
  const bool layout1 = g_in.page_layout != 0;
  const int page = Desk_Page();
  Event e;
  Deferred d;
  g_chosen_now = MenuItem::None;

  // The sum is zeroed even when the accumulator has no code, so steps do not pile up. value2
  // carries the sum; a later stage of the pass may still replace the event.
  for (int a = 0; a < kDeskAccumulators; ++a) {
    auto& acc = g_in.accumulators[static_cast<std::size_t>(a)];
    if (acc == 0) continue;
    const int sum = acc;
    acc = 0;
    if (const int c = EncoderCode(a, layout1); c != 0) e = {c, 255, sum};
  }

  Faders();

  for (int k = 0; k < kDeskFunctionKeys; ++k) {
    auto& pressed = g_in.fkey_pressed[static_cast<std::size_t>(k)];
    if (pressed == 0) continue;
    pressed = 0;
    if (layout1) {
      FunctionKeyLayout1(k, e, d);
    } else {
      FunctionKeyLayout0(k, e, d);
    }
  }
  // Copied into this pass's own record, as a further pass run from inside a box clears
  // g_chosen_now.
  if (g_chosen_now != MenuItem::None) d.menu = g_chosen_now;

  for (int f = 0; f < kDeskFaders; ++f) {
    auto& pressed = g_in.fader_key_pressed[static_cast<std::size_t>(f)];
    if (pressed == 0) continue;
    pressed = 0;
    if (Desk_GetEqTarget(page, f) == -1) {
      Mute_ToggleStrip(f);
    } else if (Desk_GetFaderNumber(f) == kDeskRangeFader) {
      // Only noted here, since it asks the operator first and the box must wait until the event is
      // out.
      d.flat_all_fader = f;
    } else {
      Desk_EqBandFlat(f);
    }
  }

  int n = 0;
  for (auto down : g_in.strip_down) n += down != 0 ? 1 : 0;
  // Releases come before new presses, so a slot freed in this pass can be filled again in it.
  StripKeysReleased(e, n);
  Touches(e, page);

  if (OneStripHeld()) {
    if (d.menu == MenuItem::MenuPageSave) d.menu = MenuItem::MenuBankSave;
    // Layout 0 has one key that gives either goto or load, so both become the bank load. Layout 1
    // has a goto key of its own, which stays a page goto.
    if (d.menu == MenuItem::MenuPageLoad || (!layout1 && d.menu == MenuItem::MenuPageGoto)) d.menu = MenuItem::MenuBankLoad;
  }
  StripKeyPressed(e, page, n);
  g_in.strip_down.fill(0);

  // The circuit counts only while one of its keys is down; 255 means none.
  if (Monitor_GetSelectedCircuit() != 255 && KeyUp(51) && KeyUp(52) && KeyUp(54)) Monitor_SetSelectedCircuit(255);

  if (Timer_Get(kTimerSoloHold) == 0) {
    if (!KeyUp(56)) {
      State_Set(StateKey::Solo, State_Get(StateKey::Solo) != 0 ? 0 : 1);
      Monitor_ClearAllCues();
    }
    Timer_Set(kTimerSoloHold, -1);
  }

  const int panel_key = SysCfg_Get(31) != 0 ? 5 : 9;
  if (Timer_Get(kTimerPanelKey) == 0) {
    // The modes go round 0, 1, 2 and back to 0. A release before the timer ends takes the other
    // branch, so a press gives either 189 or a new mode.
    if (!KeyUp(panel_key)) EngineUi_SetPanelMode((Screen_Port().mix_panel_mode() + 1) % 3);
    Timer_Set(kTimerPanelKey, -1);
  } else if (Timer_Get(kTimerPanelKey) > 0 && KeyUp(panel_key)) {
    e = {189};
    Timer_Set(kTimerPanelKey, -1);
  }

  const int current = State_Get(StateKey::CurrentStrip);
  if (Timer_Get(kTimerMatrixHold) == 0) {
    if (!StripUp(current) && Desk_IsMatrixStripSelected() == 0) {
      Desk_SetMatrixView(1);
      // Keeps the release of the strip from counting as a plain press. StripKeysReleased runs
      // earlier in the pass than the reset below, so it still sees the flag.
      g_in.hold_action = 1;
    }
    Timer_Set(kTimerMatrixHold, -1);
  }
  if (Desk_IsMatrixStripSelected() != 0 && StripUp(current)) {
    Desk_SetMatrixView(0);
    g_in.hold_action = 0;
    Timer_Set(kTimerMatrixHold, -1);
  }

  if (Timer_Get(kTimerHoldEq) == 0) {
    // Tests the strip stored at the press and not the current strip, which may have changed while
    // the timer ran.
    if (!StripUp(g_in.hold_eq_strip) && Desk_GetHeldEqTarget() == -1) {
      Desk_SetHeldEqTarget(g_in.hold_eq_channel);
      g_in.hold_action = 1;
    }
    Timer_Set(kTimerHoldEq, -1);
  }
  if (Desk_GetHeldEqTarget() != -1 && StripUp(g_in.hold_eq_strip)) {
    Desk_SetHeldEqTarget(-1);
    g_in.hold_action = 0;
    Timer_Set(kTimerHoldEq, -1);
  }

  if (Desk_IsConnected() && State_Get(StateKey::TalkbackSet) != 255 && KeyUp(51) && KeyUp(52) && KeyUp(54) &&
      KeyUp(20) && KeyUp(21) && KeyUp(22)) {
    State_Set(StateKey::TalkbackSet, 255);
    // A key pressed and released between two passes has set 187 in this very pass; with no set
    // left to name, the event becomes 255.
    if (e.code == 187) e.code = 255;
  }

  if (g_in.held_menu_key != kDeskNone) {
    const int left = Timer_Get(kTimerHeldMenu);
    // A release in time chooses the menu item; a key still down when the time is out sends its
    // long code. Either way the key is disarmed, so one press gives one result.
    if (KeyUp(g_in.held_menu_key) && left > 0) {
      d.menu = g_in.held_menu_item;
      Timer_Set(kTimerHeldMenu, -1);
      g_in.held_menu_key = kDeskNone;
    } else if (!KeyUp(g_in.held_menu_key) && left == 0) {
      e = {g_in.held_menu_code};
      Timer_Set(kTimerHeldMenu, -1);
      g_in.held_menu_key = kDeskNone;
    }
  }

  if (layout1 && KeyUp(7)) g_in.shift_b = 0;
  const int shift_key = SysCfg_Get(31) != 0 ? 9 : 5;
  if (g_in.shift_a != 0 && KeyUp(shift_key)) {
    // A shift that changed no encoder's meaning was a plain press of its key, which sends 172.
    if (g_in.shift_used == 0) e = {172};
    g_in.shift_a = 0;
    g_in.shift_used = 0;
  }

  // The event goes out before anything that may open a box, whose loop runs further passes
  // over this state.
  code = e.code;
  value1 = e.value1;
  value2 = e.value2;

  if (d.flat_all_fader >= 0) {
    const int target = Desk_GetEqTarget(page, d.flat_all_fader);
    // The box runs further passes, in which the page may change. The target is therefore looked up
    // again, and the bands are flattened only if the fader still belongs to the same one.
    if (Operator_OkCancel("Flat all frequencies", 0) == 1 && target != -1 &&
        Desk_GetEqTarget(Desk_Page(), d.flat_all_fader) == target) {
      Desk_EqFlat(d.flat_all_fader);
    }
  }
  if (d.menu != MenuItem::None) EngineUi_MenuKey(d.menu);
}

std::string Desk_GetInputState() { return std::string(g_in.identity.data()); }

int Desk_GetFaderModuleKind(int fader) {
  if (fader < 0 || fader >= kDeskFaders || !Desk_IsConnected()) return kDeskNone;
  // Four faders share a module. With code 66 in slot 2, fader 8 is of kind 8 and faders 9..11 are
  // of kind 2.
  switch (g_in.modules[static_cast<std::size_t>(fader / 4)]) {
    case 1: return 0;
    case 35: return 3;
    case 66: return fader % 4 == 0 ? 8 : 2;
    default: return kDeskNone;
  }
}

int Desk_GetFaderNumber(int fader) {
  if (fader < 0 || fader >= kDeskFaders) return -1;
  return g_in.fader_numbers[static_cast<std::size_t>(fader)];
}

int Desk_IsStripKeyUp(int key) { return StripUp(key) ? 1 : 0; }

void Desk_ToggleRtsLine() {
  g_rts = !g_rts;
  Desk_SetRts(g_rts);
}

// Drops the touches waiting to become holds in Touches; key presses in fader_key_pressed are
// untouched.
void Desk_ClearFaderKeyFlags() { g_in.touch_latch.fill(0); }

void Desk_ArmHeldMenuKey(int key, int long_code, MenuItem item, int screen) {
  // With the screen not yet shown there is no second meaning to wait for, so the item is chosen at
  // once. This works only during a pass, as the next one starts by clearing the choice.
  if (!Screen_Port().is_current(screen)) {
    g_chosen_now = item;
    return;
  }
  g_in.held_menu_key = key;
  g_in.held_menu_code = long_code;
  g_in.held_menu_item = item;
  Timer_Set(kTimerHeldMenu, kHoldMs);
}

// Each fader frame lowers the count by one, and Faders does nothing until it reaches 0.
void Desk_SetFaderSkipCount(int count) { g_in.skip_count = static_cast<std::uint8_t>(count); }
void Desk_NoteMotorTarget(int fader, int step, int raw) {
  if (fader < 0 || fader >= kDeskFaders) return;
  const auto i = static_cast<std::size_t>(fader);
  // Caching the step and position keeps the motor's own travel from looking like a change made by
  // the operator.
  g_in.step_cache[i] = static_cast<std::uint8_t>(std::clamp(step, 0, 127));
  g_in.raw[i] = static_cast<std::uint8_t>(std::clamp(raw, 0, 255));
  g_landing[i].Target(step, raw, plat::sys::SteadyNow());
  // The target is the level now: a move under a hand starts from it anew.
  g_hand[i].relative = false;
}
void Desk_ClearFaderInputHold() { g_in.input_hold = 0; }
// Fader positions stop changing levels from here until Desk_ClearFaderInputHold.
void Desk_RequestFullRefresh() { g_in.input_hold = 1; }

int Desk_GetPageUpCount() { return g_page_up; }
int Desk_GetPageDownCount() { return g_page_down; }
// Takes one counted press and ignores its argument; at 0 it does nothing.
void Desk_TakePageUp(int) { Take(g_page_up); }
void Desk_TakePageDown(int) { Take(g_page_down); }
void Desk_CountPageUp() { Count(g_page_up); }
void Desk_CountPageDown() { Count(g_page_down); }

namespace {
// The model reaches the surface through its hardware port.
const bool g_model_port_here = [] {
  // Runs while the constant is initialised, so the port's three entries are filled without a setup
  // call.
  HardwarePort& port = Hardware_Port();
  port.set_crossfade_lock = Desk_SetCrossfadeLock;
  port.is_fader_grab_active = Desk_IsFaderGrabActive;
  port.request_full_refresh = Desk_RequestFullRefresh;
  return true;
}();
}  // namespace
