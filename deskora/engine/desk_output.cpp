/*
 * Drives the control surface's lamps, labels and fader motors from the console model. Its core is
 * a refresh pass that works out what each of the 80 strips should show, compares that with a cache
 * of what was last sent, and writes a frame for each difference. The same level function serves
 * reading and writing, so a fader moved by hand and a motor driven by the model agree on what the
 * fader controls: a strip level, a send, a graphic-EQ band or the crossfade time. Output state,
 * strip-kind cache and frame buffer are file-wide and unlocked, so calls must come from one
 * thread. Strip lamps are toggled by their frames, so their cache may be cleared only together
 * with the surface's own lamps.
 */
#include "deskora/engine/desk_output.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include "deskora/engine/desk_input.h"
#include "deskora/engine/desk_port.h"
#include "deskora/engine/fader_link.h"
#include "deskora/engine/graphic_eq_text.h"
#include "deskora/engine/interface_port.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/engine/tick_timers.h"
#include "deskora/engine/timing.h"
#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/gain_senders.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/io_names.h"
#include "deskora/model/monitor.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "platform/sys/clock.h"

namespace {

constexpr int kTimerSlowBlink = 5;
constexpr int kTimerFastBlink = 15;
constexpr int kSlowBlinkMs = 300;
constexpr int kFastBlinkMs = 110;
constexpr int kFlashMs = 165;
constexpr int kOutputKindGraphicEq = 6;
// Channel numbers from 400 up mean that there is no processing channel.
constexpr int kNoChannel = 400;
constexpr int kLedSolo = 35;
constexpr auto kBlinkPause = std::chrono::milliseconds(250);

// Label of each graphic-EQ band, indexed by the fader's number. No text is longer than the four
// characters of a label.
constexpr const char* kBandTexts[kDeskBands] = {
    "20",  "25",  "31.5", "40",   "50", "63",   "80", "100", "125",  "160", "200",
    "250", "315", "400",  "500",  "630", "800", "1K", "1K25", "1K6", "2K",  "2K5",
    "3K15", "4K", "5K",   "6K3",  "8K", "10K",  "12K5", "16K", "20K"};

// LED of each bit, byte by byte, bit 7 first; -1 never lit; -2 and -3 the A and B LEDs.
constexpr int kA = -2, kB = -3;
// Example: the first entry, 10, puts LED 10 in bit 7 (0x80) of byte 0, and the third, 24, in bit 5
// (0x20). An LED without an entry, such as 35 here, keeps its state in the model but reaches no
// lamp.
constexpr int kLayout0[8][8] = {
    {10, -1, 24, 25, 2, -1, 0, -1},   {22, 11, 21, -1, 20, 19, kB, 18}, {-1, 4, -1, -1, -1, 26, -1, 1},
    {-1, -1, 6, 17, -1, 5, kA, 13},   {-1, 12, 8, 27, 15, 14, 7, 16},   {-1, 28, -1, 29, 30, -1, -1, -1},
    {-1, -1, -1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1, -1, -1}};
// This layout names its LEDs directly and has no A or B entries, so the two configuration choices
// behind those do not affect it.
constexpr int kLayout1[8][8] = {
    {37, -1, 24, 25, 38, -1, -1, -1}, {22, 11, 21, -1, 20, 19, 23, 18}, {-1, 42, 41, 40, -1, -1, 12, 27},
    {-1, 8, 16, 7, 9, -1, 1, 13},     {-1, 26, -1, 5, 17, 3, 33, 6},    {-1, 28, -1, 29, 30, 2, 31, 32},
    {-1, -1, -1, 39, -1, 14, -1, 0},  {-1, 34, 4, 10, 15, 36, -1, 35}};

// Custom labels start as four spaces; the five bytes copied include the terminating zero, which is
// needed because the labels are later read as C strings.
DeskOutputState StartState() {
  DeskOutputState s;
  for (auto& label : s.custom_labels) std::memcpy(label.data(), "    ", 5);
  return s;
}

DeskOutputState g_out = StartState();
// Faders whose motor is sent its target again by the next refresh, though the target is
// unchanged: a hand let go of them away from it.
std::array<bool, kDeskFaders> g_motor_due{};

// A frame goes out in one write: its bytes are gathered here, then flushed.
std::vector<std::uint8_t> g_frame;
void Put(int byte) { g_frame.push_back(static_cast<std::uint8_t>(byte)); }
// Returns true when the port took the whole frame. The buffer is emptied either way, so a failed
// frame is dropped and not sent again later. Nothing else may be sent between the first Put of a
// frame and its Flush, or the two would mix.
bool Flush() {
  const bool written = Desk_WriteBytes(g_frame.data(), g_frame.size()) == 1;
  g_frame.clear();
  return written;
}
// A frame of one byte.
bool Send(int byte) {
  Put(byte);
  return Flush();
}

bool FaderOk(int fader) { return fader >= 0 && fader < kDeskFaders; }

// Strip kinds and the VCA strips among them, read once per refresh pass: every fader asks
// for several kinds, and each mute LED for the VCA strips.
struct KindCache {
  bool valid = false;
  int page = -1;
  std::array<int, 84> kinds{};
  VcaStrips vcas;
};
KindCache g_kinds;

// Answers from the cache only for the cached page and strips 0 to 83; another page or strip is
// read from the page itself, so a caller need not know whether a cache is active.
int Kind(int page, int strip) {
  if (g_kinds.valid && page == g_kinds.page && strip >= 0 && strip < 84) return g_kinds.kinds[static_cast<std::size_t>(strip)];
  return PageObj_Get(page, objgroup::kStrips, strip, objfield::kStripKind);
}

void CacheKinds(int page) {
  // The cache must be invalid while it is filled, since Kind would otherwise answer from the old
  // entries. It is marked valid only after all 84 kinds and the page are stored.
  g_kinds.valid = false;
  g_kinds.vcas = VcaStrips{};
  for (int s = 0; s < 84; ++s) {
    const int kind = Kind(page, s);
    g_kinds.kinds[static_cast<std::size_t>(s)] = kind;
    if (kind == stripkind::kVca) g_kinds.vcas.strips[static_cast<std::size_t>(g_kinds.vcas.count++)] = static_cast<std::uint8_t>(s);
  }
  g_kinds.page = page;
  g_kinds.valid = true;
}

int LastSelected(int n) {
  // Order matters: Route_SetCrosspoint is handed the results for 0 to 3 as input, aux/group,
  // master and monitor strip.
  static constexpr StateKey kKeys[4] = {StateKey::LastInputStrip, StateKey::LastAuxGroupStrip,
                                         StateKey::LastMasterStrip, StateKey::LastMonitorStrip};
  return State_Get(kKeys[n]);
}

bool IsLastSelected(int strip) {
  for (int n = 0; n < 4; ++n)
    if (LastSelected(n) == strip) return true;
  return false;
}

// 255 stands for "no value" in many page and state fields; for a lamp that counts as off.
int Zero255(int v) { return v == 255 ? 0 : v; }

// The name of an input channel patched to processing record `record`, or "" when none.
// Inputs of remote preamps are first mapped to their own channel.
std::string PatchedInputName(int page, int input) {
  // Inputs from 144 up, including the 255 of an unpatched record, have no name. Inputs 80 to 143
  // carry a patch code and an index; with one of the four codes and an index below 64 the name is
  // taken from the channel that pair leads to, provided it lies in section 3.
  if (input >= 144) return {};
  if (input >= 80) {
    const int code = Page_Get(page, PageSection::IoChannels, input, PageField::Patch);
    const int index = Page_Get(page, PageSection::IoChannels, input, PageField::ChainOff);
    if ((code == '8' || code == '9' || code == '<' || code == '=') && index < 64) {
      const ChannelRef ref = Topology_ProcChannel(code, index);
      if (ref.section == 3) input = ref.channel;
    }
  }
  return Page_GetText(page, PageSection::IoChannels, input, PageField::ShortName);
}

// A strip shows the name of what it carries where there is one: an input strip that of its patched
// input, a mix strip that of its output channel. If the object is missing or its SubIndex is not
// 255, the strip's own name is used. Followers have no name of their own and take their object's;
// unknown kinds give an empty text, which the label code turns into blanks or dashes.
std::string KindName(int page, int f) {
  const int kind = Kind(page, f);
  const std::string own = Page_GetText(page, PageSection::Strips, f, PageField::ShortName);
  switch (kind) {
    case stripkind::kInput: {
      const int obj = Topology_StripObject(page, f);
      if (obj != stripkind::kNone && Page_Get(page, PageSection::Buses, obj, PageField::SubIndex) == 255) {
        const int record = Page_Get(page, PageSection::Buses, obj, PageField::Patch);
        const std::string in = PatchedInputName(page, Page_Get(page, PageSection::ProcObjects, record, PageField::Patch));
        if (!in.empty()) return in;
      }
      return own;
    }
    case stripkind::kInputFollower: {
      const int obj = Topology_StripObject(page, f);
      if (obj == stripkind::kNone) return {};
      const std::string in = PatchedInputName(page, Page_Get(page, PageSection::ProcObjects, obj, PageField::Patch));
      // A follower of an unnamed input falls back to the bus name, where the plain input strip
      // above falls back to the strip name.
      return in.empty() ? Page_GetText(page, PageSection::Buses, obj, PageField::ShortName) : in;
    }
    case stripkind::kMaster:
    case stripkind::kAux:
    case stripkind::kGroup:
    case stripkind::kMatrix:
    case stripkind::kMonitor: {
      const int obj = Topology_StripObject(page, f);
      if (obj == stripkind::kNone) return own;
      const int channel = Topology_MixChannel(page, obj);
      if (channel < kNoChannel && Page_Get(page, PageSection::Mixes, obj, PageField::SubIndex) == 255)
        return Page_GetText(page, PageSection::ProcChannels, channel, PageField::ShortName);
      return own;
    }
    case stripkind::kAuxGroupFollower:
    case stripkind::kMasterFollower: {
      const int obj = Topology_StripObject(page, f);
      return obj == stripkind::kNone ? std::string() : Page_GetText(page, PageSection::Mixes, obj, PageField::ShortName);
    }
    case stripkind::kSpeed:
    case stripkind::kVca: return own;
    default: return {};
  }
}

std::string Fit4(std::string text) {
  if (text.size() > 4) text.resize(4);
  return text;
}

// Gain steps convert to tenths of a decibel: -65 becomes "-6.5 dB" and is cut to "-6.5". Step 0 is
// the bottom of the fader and is shown as minus infinity, not as a number.
std::string ValueText(int fader) {
  const int step = Desk_FaderLevel(AccessMode::Get, fader, 0);
  if (step == 0) return "-inf";
  char text[32];
  std::snprintf(text, sizeof text, "%+2.1f dB", Gain_StepToDb(step) / 10.0);
  return Fit4(text);
}

int GeqBank(int page, int channel) { return Page_Get(page, PageSection::ProcChannels, channel, PageField::Eq, 0, eqcode::kGraphicSet); }
int GeqRange(int page, int channel) {
  return Page_Get(page, PageSection::ProcChannels, channel, PageField::Eq, 0, eqcode::kGraphicRange);
}
// An output has two sets of band values. The channel's set flag picks which one is read and
// written, so band access must go through this item code to hit the active set.
int GeqBandItem(int page, int channel) { return eqcode::kGraphic1 + (GeqBank(page, channel) != 0 ? 1 : 0); }

void SetBand(int page, int channel, int band, int value) {
  Page_Set(page, PageSection::ProcChannels, channel, PageField::Eq, band, GeqBandItem(page, channel), value);
}

// Later rules override earlier ones: the crosspoint to the current strip or the custom lamp value
// first, then the slow blink of the current strip (or of lit custom lamps on the builder screen),
// and last the fast blink of a held strip key.
int AssignLed(int page, int i, int current) {
  int state;
  if (g_out.custom_leds_on == 0) {
    state = Zero255(Route_SetCrosspoint(AccessMode::Get, page, route::kOn, i, current, LastSelected(0), LastSelected(1),
                                        LastSelected(2), LastSelected(3), 0));
    if (i == current) state = g_out.slow_phase;
  } else {
    state = g_out.custom_leds[static_cast<std::size_t>(i)];
    if (Screen_Port().is_current(kScreenBuilder) && state != 0) state = g_out.slow_phase;
  }
  const auto& in = Desk_InputState();
  if (in.first_held == i || in.second_held == i || in.third_held == i) state = g_out.fast_phase;
  return state;
}

// The colour goes out as 0x30 plus its number. Zero bytes of a short label are sent as spaces, so
// "EQ6" fills its four places as "EQ6 " and leaves no old character standing.
void SendLabel(int fader, const DeskFaderCache& c) {
  Put(deskhost::kLabel);
  Put(fader);
  Put(0x30 + c.colour);
  for (int k = 0; k < 4; ++k) Put(c.label[static_cast<std::size_t>(k)] != 0 ? c.label[static_cast<std::size_t>(k)] : ' ');
  Flush();
}

// One frame of 244 bytes: two leading codes, 80 link groups, 80 raw motor positions, a separator,
// 80 strip kinds and the closing code. Links and positions come from the fader cache, so the cache
// must be up to date before this is called; the refresh pass does so by sending the block after
// its loop.
void SendConfigBlock() {
  Put(deskhost::kLabelRefresh);
  Put(deskhost::kConfigBlock);
  for (int f = 0; f < kDeskFaders; ++f) Put(g_out.faders[static_cast<std::size_t>(f)].link);
  for (int f = 0; f < kDeskFaders; ++f) Put(FaderCal_PositionToRaw(f, 2 * g_out.faders[static_cast<std::size_t>(f)].motor));
  Put(deskhost::kSeparator);
  const int page = Desk_Page();
  for (int f = 0; f < kDeskFaders; ++f) Put(Kind(page, f));
  Put(deskhost::kEndOfPass);
  Flush();
}

void StatusLeds() {
  const int section = Sel_GetTarget(0);
  const int index = Sel_GetTarget(1);
  const int page = Sel_GetPage();
  auto edited = [&](PageField field, int sub1 = 0, int sub2 = 0) {
    PageSection s = static_cast<PageSection>(section);
    // A selection outside sections 0 to 9 has no page section to read, so its lamps go dark.
    if (section < 0 || section > 9) return 0;
    return Page_Get(page, s, index, field, sub1, sub2);
  };
  Desk_SetLedIfChanged(23, edited(PageField::ObjectFlag));
  Desk_SetLedIfChanged(25, Page_Get(page, PageSection::IoChannels, Sel_GetOutput(), PageField::Phantom));
  Desk_SetLedIfChanged(18, edited(PageField::Phase));
  Desk_SetLedIfChanged(22, edited(PageField::Eq, 0, eqcode::kOn));
  Desk_SetLedIfChanged(19, edited(PageField::Gate, 0, 9));
  Desk_SetLedIfChanged(21, edited(PageField::Compressor, 0, 9));
  const int delay_section = Sel_GetDelayTarget(0);
  // Without a valid delay section LED 38 is left as it was, not switched off.
  if (delay_section >= 0 && delay_section <= 9) {
    Desk_SetLedIfChanged(38, Page_Get(page, static_cast<PageSection>(delay_section), Sel_GetDelayTarget(2), PageField::DelayOn));
  }
  Desk_SetLedIfChanged(24, edited(PageField::LowCutOn));
  Desk_SetLedIfChanged(27, edited(PageField::TestSignal));
  Desk_SetLedIfChanged(15, status_kavi() == 4 ? 1 : 0);
  Desk_SetLedIfChanged(14, Screen_Port().is_current(kScreenKavi) ? 1 : 0);
  Desk_SetLedIfChanged(20, DynPanel_IsGateShown());
  Desk_SetLedIfChanged(39, ShowCfg_Get(ShowCfgKey::PlaylistShow));
  // While the solo LED is flashing, its state belongs to Desk_FlashLed; writing it here would cut
  // the flash short.
  if (g_out.flashing_led != kLedSolo) Desk_SetLedIfChanged(kLedSolo, State_Get(StateKey::Solo));
}

}  // namespace

const DeskOutputState& Desk_OutputState() { return g_out; }
void Desk_ResetOutputState() {
  g_out = StartState();
  g_motor_due.fill(false);
}

// During a crossfade the surface works on the page being faded to, otherwise on the selected page.
// Reads and writes of fader levels both go through this, so they stay on the same page.
int Desk_Page() { return Xfade_IsRunning() != 0 ? Xfade_GetTargetPage() : Sel_GetPage(); }

// ---- LEDs ----

void Desk_SetLed(int led, int on) {
  if (led < 0 || led >= kDeskLeds) return;
  // Only the wanted state changes here. The dirty flag makes the end of the next refresh pass send
  // all LEDs together, so several changes cost one frame.
  g_out.leds[static_cast<std::size_t>(led)] = on != 0 ? 1 : 0;
  g_out.leds_dirty = 1;
}

void Desk_SetLedIfChanged(int led, int value) {
  if (led < 0 || led >= kDeskLeds) return;
  // 255 counts as off and other nonzero values as on. Comparing first keeps an unchanged LED from
  // raising the dirty flag on each pass.
  const int v = Zero255(value) != 0 ? 1 : 0;
  if (g_out.leds[static_cast<std::size_t>(led)] != v) Desk_SetLed(led, v);
}

std::array<std::uint8_t, 8> Desk_LedBytes() {
  const bool layout1 = SysCfg_Get(12) != 0;
  // Two positions of layout 0 can each stand for one of two LEDs, chosen by the system
  // configuration: A is LED 33 or 3, B is LED 24 or 23.
  const int a = SysCfg_Get(1) != 0 ? 33 : 3;
  const int b = SysCfg_Get(31) != 0 ? 24 : 23;
  std::array<std::uint8_t, 8> bytes{};
  for (int byte = 0; byte < 8; ++byte) {
    for (int bit = 0; bit < 8; ++bit) {
      int led = layout1 ? kLayout1[byte][bit] : kLayout0[byte][bit];
      if (led == kA) led = a;
      if (led == kB) led = b;
      if (led >= 0 && g_out.leds[static_cast<std::size_t>(led)] != 0) bytes[static_cast<std::size_t>(byte)] |= 0x80 >> bit;
    }
  }
  return bytes;
}

void Desk_SendLeds() {
  Put(deskhost::kLeds);
  for (auto b : Desk_LedBytes()) Put(b);
  Flush();
}

// Starts and ends a flash, and must be called repeatedly for it to end; 255 only polls. A new LED
// is lit and sent at once and put out by the first call after 165 ms. While one flash runs, a
// request for another LED is ignored. Returns the LED still flashing, or 255 when none is.
int Desk_FlashLed(int led) {
  if (g_out.flashing_led == 255 && led != 255 && led >= 0 && led < kDeskLeds) {
    g_out.flashing_led = static_cast<std::uint8_t>(led);
    Desk_SetLed(led, 1);
    Desk_SendLeds();
    Timer_Set(kTimerLedFlash, kFlashMs);
  }
  if (g_out.flashing_led != 255 && Timer_Get(kTimerLedFlash) == 0) {
    Desk_SetLed(g_out.flashing_led, 0);
    Desk_SendLeds();
    Timer_Set(kTimerLedFlash, -1);
    g_out.flashing_led = 255;
  }
  return g_out.flashing_led;
}

void Desk_UpdatePageLeds() {
  const bool layout1 = SysCfg_Get(12) != 0;
  const int circuit = State_Get(StateKey::MonitorSelection);
  const int talkback = State_Get(StateKey::TalkbackSet);
  for (int i = 0; i < 3; ++i) {
    // Layout 1 has separate LEDs for monitor selection (28 to 30) and talkback set (40 to 42).
    // Layout 0 has only 28 to 30 and shows one of the two there, as the MonitoringAsTalkback state
    // decides. Example: value 1 lights LED 29.
    if (layout1) {
      Desk_SetLedIfChanged(28 + i, circuit == i ? 1 : 0);
      Desk_SetLedIfChanged(40 + i, talkback == i ? 1 : 0);
    } else {
      const int v = State_Get(StateKey::MonitoringAsTalkback) != 0 ? circuit : talkback;
      Desk_SetLedIfChanged(28 + i, v == i ? 1 : 0);
    }
  }
}

// ---- Reset frames ----

void Desk_SendReset() {
  // Fifteen bytes: two leading codes, four zeros, the LED code and eight zero LED bytes, so all
  // lamps go dark.
  for (int b : {0xFF, 0xF9, 0, 0, 0, 0, 0xFD, 0, 0, 0, 0, 0, 0, 0, 0}) Put(b);
  // The strip LEDs toggle: their caches say what the surface shows, so they are cleared only
  // when the surface took the reset (a reconnection sends it again).
  const bool written = Flush();
  g_out.leds.fill(0);
  for (auto& c : g_out.faders) {
    if (written) c.on_led = c.cue_led = c.assign_led = 0;
    // Makes the next refresh pass send label, motor target and configuration block again for each
    // fader, even where nothing changed.
    c.resend = 1;
  }
}

// Five steps, off and on in turn and ending off, with 250 ms after each: the calling thread is
// blocked for about 1.25 seconds. The LED state and fader caches are not touched, so they do not
// follow what the test shows.
void Desk_BlinkTest() {
  for (int v : {0x00, 0xFF, 0x00, 0xFF, 0x00}) {
    Put(deskhost::kClear);
    Put(deskhost::kResetFrame);
    for (int k = 0; k < 4; ++k) Put(v);
    Put(deskhost::kLeds);
    for (int k = 0; k < 8; ++k) Put(v);
    Flush();
    plat::sys::Sleep(kBlinkPause);
  }
}

// Only builds the bytes; the caller writes them. A reset of 15 bytes, then ten for each of the 80
// faders (three that set its motor to 0, seven for a blank label in colour 0) and one closing byte
// make 816.
std::vector<unsigned char> Desk_ClosingSequence() {
  std::vector<unsigned char> out = {0xFF, 0xF9, 0x00, 0x00, 0x00, 0x00, 0xFD};
  out.insert(out.end(), 8, 0x00);
  for (int i = 0; i < kDeskFaders; ++i) {
    const auto fader = static_cast<unsigned char>(i);
    out.insert(out.end(), {0xF8, fader, 0x00});
    out.insert(out.end(), {0xF6, fader, 0x30, ' ', ' ', ' ', ' '});
  }
  out.push_back(0xF4);
  return out;
}

void Desk_InvalidateFaderCache() {
  // Without a successful write the surface still shows the old strip lamps, so the cache must keep
  // them; otherwise the next pass would toggle lit lamps off. After a successful one, the pass
  // toggles on each lamp that should be lit.
  if (!Send(deskhost::kClear)) return;
  for (auto& c : g_out.faders) c.on_led = c.cue_led = c.assign_led = 0;
}

// Followers show a name and level that belong to another object, so they are the strips to send
// again when such an object changes. The flag is consumed by the next refresh pass.
void Desk_MarkFaderStripsDirty() {
  const int page = Sel_GetPage();
  for (int f = 0; f < kDeskFaders; ++f) {
    const int kind = Kind(page, f);
    if (kind == stripkind::kInputFollower || kind == stripkind::kAuxGroupFollower || kind == stripkind::kMasterFollower)
      g_out.faders[static_cast<std::size_t>(f)].resend = 1;
  }
}

void Desk_RequestLabelRefresh() { g_out.label_refresh = 1; }

// ---- Switches and custom values ----

void Desk_SetLedFreeze(int on) { g_out.led_freeze = on != 0 ? 1 : 0; }
void Desk_SetCustomLeds(int on) {
  // Values other than 0 and 1 are ignored and leave the switch as it was.
  if (on == 0 || on == 1) g_out.custom_leds_on = on;
}
void Desk_SetCustomLabels(int on) {
  if (on == 0 || on == 1) g_out.custom_labels_on = on;
}
void Desk_SetFaderLed(int fader, int state) {
  // Out-of-range faders and states other than 0, 1 and 2 are ignored.
  if (FaderOk(fader) && state >= 0 && state < 3) g_out.custom_leds[static_cast<std::size_t>(fader)] = static_cast<std::uint8_t>(state);
}
void Desk_SetFaderLabel(int fader, const std::string& text) {
  if (!FaderOk(fader)) return;
  auto& label = g_out.custom_labels[static_cast<std::size_t>(fader)];
  label.fill(0);
  // At most four characters are kept. The fill with zeros before it ends a shorter text and
  // removes the rest of the old label.
  std::memcpy(label.data(), text.data(), std::min<std::size_t>(text.size(), 4));
}
void Desk_SetMotorCache(int fader, int step) {
  // Records the step the fader already stands at without sending anything. The refresh pass
  // compares against it, so a fader moved by hand to its new level is not driven again.
  if (FaderOk(fader)) g_out.faders[static_cast<std::size_t>(fader)].motor = step;
}
void Desk_ResendMotor(int fader) {
  if (FaderOk(fader)) g_motor_due[static_cast<std::size_t>(fader)] = true;
}

// ---- Fader-EQ mode ----

namespace {
// The output whose bands the faders drive (before the fader's own number is looked at);
// -1 none. A refresh pass asks for every fader: it is worked out once per pass.
int EqChannel() {
  const int channel = Sel_GetProcChannel();
  // This test comes before the held target: even a held equaliser takes the faders only while
  // graphic EQ is allowed and the selected channel is a graphic-EQ output.
  if (g_out.eq_allowed == 0 || channel >= kNoChannel || IoName_OutputKindOfOutput(channel) != kOutputKindGraphicEq)
    return -1;
  int target = -1;
  if (EngineUi_GeqWindowTakesFaders() || ShowCfg_Get(ShowCfgKey::GeqOnFaders, channel) == 1) target = channel;
  // A held target wins over the selected channel's own window or show setting.
  if (g_out.held_eq_target != -1) target = g_out.held_eq_target;
  return target;
}
bool g_refreshing = false;
int g_refresh_eq_channel = -1;
}  // namespace

// Only faders numbered 0 to kDeskRangeFader can drive an equaliser: the bands first, then the
// range fader. Inside a refresh pass the channel worked out at its start is used. When the result
// differs from the previous call's, the per-band choice of showing gain is dropped, since it
// belonged to the former target.
int Desk_GetEqTarget(int page, int fader) {
  (void)page;
  int target = -1;
  const int number = Desk_GetFaderNumber(fader);
  if (number >= 0 && number <= kDeskRangeFader) target = g_refreshing ? g_refresh_eq_channel : EqChannel();
  if (target != g_out.last_eq_target) {
    g_out.band_display.fill(0);
    g_out.last_eq_target = target;
  }
  return target;
}

void Desk_SetEqAllowed(int on) { g_out.eq_allowed = on != 0 ? 1 : 0; }
int Desk_GetHeldEqTarget() { return g_out.held_eq_target; }
void Desk_SetHeldEqTarget(int channel) {
  g_out.held_eq_target = channel;
  // Taking or releasing the target changes what many faders mean at once, so the whole surface is
  // refreshed. -1 releases it.
  Desk_RequestFullRefresh();
}
void Desk_SetMatrixView(int on) {
  g_out.matrix_view = on != 0 ? 1 : 0;
  Desk_RequestFullRefresh();
}
int Desk_IsMatrixStripSelected() {
  const int current = State_Get(StateKey::CurrentStrip);
  if (Kind(Sel_GetPage(), current) != stripkind::kMatrix) return 0;
  // A matrix strip counts only if system setting 9 or the matrix view switch is on; without
  // either, Desk_FaderLevel does not treat matrix strips as send targets.
  return SysCfg_Get(9) != 0 || g_out.matrix_view != 0 ? 1 : 0;
}
void Desk_ToggleBandDisplay(int fader) {
  const int n = Desk_GetFaderNumber(fader);
  // Flips the band's label between its frequency and its gain.
  if (n >= 0 && n < kDeskBands) g_out.band_display[static_cast<std::size_t>(n)] ^= 1;
}
void Desk_EqBandFlat(int fader) {
  const int page = Desk_Page();
  const int target = Desk_GetEqTarget(page, fader);
  const int n = Desk_GetFaderNumber(fader);
  if (target == -1 || n < 0 || n >= kDeskBands) return;
  // 127 is the flat value of a band.
  SetBand(page, target, n, 127);
}
void Desk_EqFlat(int fader) {
  const int page = Desk_Page();
  const int target = Desk_GetEqTarget(page, fader);
  if (target == -1) return;
  for (int band = 0; band < kDeskBands; ++band) SetBand(page, target, band, 127);
}

// ---- What a fader controls ----

int Desk_FaderLevel(AccessMode mode, int f, int step) {
  // Reads or writes what fader f controls, in steps of 0 to 127. The first match decides:
  // crossfade time, graphic-EQ band or range, send between f and the current strip, then the level
  // of the strip or of the object it follows. A fader that is absent or has nothing to control
  // gives 0.
  if (!FaderOk(f)) return 0;
  const int page = Desk_Page();
  const int current = State_Get(StateKey::CurrentStrip);
  const int kind_f = Kind(page, f);
  const int number = Desk_GetFaderNumber(f);
  const int eq_target = Desk_GetEqTarget(page, f);
  // A strip without a kind can still serve as an equaliser fader, so it is given up only if its
  // number or the EQ switch rules that out.
  if (kind_f == stripkind::kNone && (number < 0 || number > kDeskRangeFader || g_out.eq_allowed == 0)) return 0;

  // Send mode: the higher-class strip of the pair decides.
  int high = f;
  // Whichever strip has the higher class is the send's destination. With an input strip current, a
  // mix fader can set the send to that mix; with the mix current, the input faders do. Equal
  // classes have no send between them, and setting 4 can switch sends off for a current strip of
  // class 1 or class 0.
  const int class_f = Topology_Query(page, f, stripq::kClass);
  const int class_s = Topology_Query(page, current, stripq::kClass);
  if (class_s > class_f) high = current;
  const int kind_high = Kind(page, high);
  bool send = Topology_Query(page, high, stripq::kSendsByLevel) == 1;
  if (kind_high == stripkind::kMatrix && Desk_IsMatrixStripSelected() == 0) send = false;
  if (kind_high == stripkind::kAuxGroupFollower && high == current) send = false;
  if (class_f == class_s) send = false;
  if (kind_high != stripkind::kMatrix && ((class_s == 1 && SysCfg_Get(4) == 1) || (class_s == 0 && SysCfg_Get(4) == 2)))
    send = false;

  if (kind_f == stripkind::kSpeed) {
    if (mode == AccessMode::Get) return State_Get(StateKey::CrossfadeTime);
    return State_Access(mode, StateKey::CrossfadeTime, 0, 0, 0, step);
  }
  if (eq_target != -1) {
    if (number < kDeskBands) {
      // Band values run at twice the fader's scale. A flat band, 127, reads as step 63 because the
      // division drops the remainder, and step 63 writes 126.
      const int item = GeqBandItem(page, eq_target);
      if (mode == AccessMode::Get)
        return Page_Get(page, PageSection::ProcChannels, eq_target, PageField::Eq, number, item) / 2;
      return Page_Access(mode, page, PageSection::ProcChannels, eq_target, PageField::Eq, number, item, step * 2) / 2;
    }
    const int range = GeqRange(page, eq_target);
    if (mode == AccessMode::Get) return range;
    // The range is a two-way switch on a fader: below 5 selects 0, above 122 selects 1, and steps
    // between leave it alone, so passing through the middle changes nothing. The value returned is
    // the range read before the write.
    if (step < 5) Page_Access(mode, page, PageSection::ProcChannels, eq_target, PageField::Eq, 0, eqcode::kGraphicRange, 0);
    if (step > 122) Page_Access(mode, page, PageSection::ProcChannels, eq_target, PageField::Eq, 0, eqcode::kGraphicRange, 1);
    return range;
  }
  if (send) {
    const int r = Route_SetCrosspoint(mode, page, route::kSend, f, current, LastSelected(0), LastSelected(1),
                                      LastSelected(2), LastSelected(3), step);
    return r == 255 ? 0 : r;
  }
  PageSection section = PageSection::Strips;
  int index = f;
  // A follower has no level of its own: the level belongs to the object it follows, in that
  // object's section.
  if (Topology_Query(page, f, stripq::kFollower) == 1) {
    index = Topology_StripObject(page, f);
    section = static_cast<PageSection>(Topology_Query(page, f, stripq::kSection));
  }
  // The level is stored in tenths of a decibel; its step is capped at 127, the top of the fader.
  if (mode == AccessMode::Get) return std::min(Gain_DbToStep(Page_Get(page, section, index, PageField::Level)), 127);
  const int level = Page_Access(mode, page, section, index, PageField::Level, 0, 0, Gain_StepToDb(step));
  return std::min(Gain_DbToStep(level), 127);
}

// ---- Strip LEDs ----

void Desk_BeginKindCache(int page) { CacheKinds(page); }
void Desk_EndKindCache() { g_kinds.valid = false; }

// Lit steadily when the element itself is muted. It blinks slowly when the sound is stopped
// elsewhere: by the strip's own mute, where the level lies in another section, or by a VCA factor
// of 0. The returned blink value is the current phase, so it changes from pass to pass.
int Desk_GetMuteLedState(int page, int level_section, int object, int strip) {
  if (Kind(page, strip) == stripkind::kSpeed) return 0;
  const bool cached = g_kinds.valid && page == g_kinds.page;
  const auto vca_factor = [&](int index, int section) {
    return cached ? Gain_VcaFactor(page, index, section, strip, 0, g_kinds.vcas)
                  : Gain_VcaFactor(page, index, section, strip, 0);
  };
  if (level_section < 0 || level_section > 2) return 0;
  const int on = Zero255(Page_Get(page, static_cast<PageSection>(level_section), object, PageField::Mute));
  if (on != 0) return 1;
  if (level_section != 0) {
    if (Zero255(Page_Get(page, PageSection::Strips, strip, PageField::Mute)) != 0 ||
        vca_factor(object, level_section) == 0.0)
      return g_out.slow_phase;
  } else if (vca_factor(strip, 0) == 0.0) {
    return g_out.slow_phase;
  }
  return 0;
}

// With a monitor circuit selected the lamp shows assignment to that circuit; otherwise it shows
// the cue flag, darkened when the other side, inputs or mixes, has priority and something cued. A
// lamp still dark then blinks if its element is soloed in place.
int Desk_GetCueLedState(int page, int level_section, int object, int strip) {
  if (Kind(page, strip) == stripkind::kSpeed || level_section < 0 || level_section > 2) return 0;
  int state;
  const int circuit = Monitor_GetSelectedCircuit();
  if (circuit != 255) {
    state = State_GetAt(StateKey::MonitorCircuit, 0, level_section, object) == circuit ? 1 : 0;
  } else {
    state = Zero255(State_GetAt(StateKey::CueFlags, 0, level_section, object));
    const int priority = State_Get(StateKey::MonitorPriority);
    if (Topology_Query(page, strip, stripq::kInputType) == 1 && priority == 1 && State_Get(StateKey::MixCued) != 0)
      state = 0;
    if (Topology_Query(page, strip, stripq::kActsOnMix) == 1 && priority == 0 && State_Get(StateKey::InputCued) != 0)
      state = 0;
  }
  if (state == 0 && Monitor_IsSoloInPlace() && State_GetAt(StateKey::SoloInPlace, 0, level_section, object) == 1)
    state = g_out.slow_phase;
  return state != 0 ? 1 : 0;
}

// ---- Labels ----

std::string Desk_GetLabelText(int f) {
  if (!FaderOk(f)) return "    ";
  const int page = Desk_Page();
  const int target = Desk_GetEqTarget(page, f);
  // The fader's value replaces its name while its hold timer runs. The crossfade fader is excepted
  // further down, since its step is a time and not a level.
  const bool value_shown = Timer_Get(FaderHoldTimer(f)) > 0;
  if (target != -1) {
    const int n = Desk_GetFaderNumber(f);
    if (n == kDeskRangeFader) return GeqRange(page, target) == 1 ? "EQ18" : "EQ6";
    if (value_shown || g_out.band_display[static_cast<std::size_t>(n)] != 0) return Fit4(Eq_FormatBandGain(page, target, n));
    return kBandTexts[n];
  }
  if (value_shown && Kind(page, f) != stripkind::kSpeed) return ValueText(f);
  if (g_out.custom_labels_on != 0) return std::string(g_out.custom_labels[static_cast<std::size_t>(f)].data());
  // A nameless strip that is current or last selected shows dashes, so its marking colour has
  // something to appear on.
  const std::string blank = IsLastSelected(f) || State_Get(StateKey::CurrentStrip) == f ? "----" : "    ";
  const std::string name = Fit4(KindName(page, f));
  return name.empty() ? blank : name;
}

int Desk_GetLabelColour(int f) {
  const int page = Desk_Page();
  const int current = State_Get(StateKey::CurrentStrip);
  const int normal = SysCfg_Get(14), marked = SysCfg_Get(15);
  // The current strip alternates between the two colours with the slow blink; last selected strips
  // and followers of the current strip's object are marked steadily.
  if (f == current) return g_out.slow_phase != 0 ? marked : normal;
  if (IsLastSelected(f)) return marked;
  if (Topology_Query(page, f, stripq::kFollower) == 1 && Topology_Query(page, f, stripq::kControlled) == current &&
      Topology_StripObject(page, f) == Topology_Query(page, current, stripq::kObject))
    return marked;
  return normal;
}

// Returns the group number plus one, so that 0 can mean no link: group 0 is sent as 1. Links are
// also hidden while faders are grabbed or drive an equaliser, and where the group's link option is
// not set.
int Desk_GetLinkGroup(int f) {
  const int page = Desk_Page();
  const int group = Page_Get(page, PageSection::Strips, f, PageField::LinkGroup);
  if (group == 255 || Desk_IsFaderGrabActive() || Desk_GetEqTarget(page, f) != -1) return 0;
  const int current = State_Get(StateKey::CurrentStrip);
  int low = Kind(page, current), high = Kind(page, f);
  // Sorting the two kinds lets one test cover both cases, input current with an aux fader and the
  // reverse. It relies on the input kinds being numbered below the aux kinds.
  if (low > high) std::swap(low, high);
  const bool follows_aux = high == stripkind::kAuxGroupFollower && Kind(page, State_Get(StateKey::LastAuxGroupStrip)) == stripkind::kAux;
  if ((low == stripkind::kInput || low == stripkind::kInputFollower) && (high == stripkind::kAux || follows_aux)) return 0;
  if (State_GetAt(StateKey::StripLinkOptions, 4, 20, group) != 1) return 0;
  return group + 1;
}

// ---- The refresh pass ----

void Desk_Refresh() {
  Timing_Task(2, 1);
  // With this setting at 255 nothing is sent. The timing task opened above must be closed before
  // this return as well.
  if (SysCfg_Get(10) == 255) {
    Timing_Task(2, 0);
    return;
  }
  if (g_out.leds_sent_once == 0) {
    g_out.leds_sent_once = 1;
    Desk_SendLeds();
  }
  bool block_due = false;
  const int page = Desk_Page();
  // Both the equaliser channel and the strip kinds are fixed before the loop, so all faders of a
  // pass are judged alike and the model is not asked 80 times.
  g_refresh_eq_channel = EqChannel();
  g_refreshing = true;
  CacheKinds(page);
  if (page != g_out.last_page) {
    g_out.last_page = page;
    g_out.label_refresh = 1;
    block_due = true;
  }
  if (g_out.label_refresh != 0) Send(deskhost::kLabelRefresh);
  // The fast timer starts itself: -1, not running, counts like expired.
  if (Timer_Get(kTimerFastBlink) == 0 || Timer_Get(kTimerFastBlink) == -1) {
    Timer_Set(kTimerFastBlink, kFastBlinkMs);
    g_out.fast_phase ^= 1;
  }
  const int current = State_Get(StateKey::CurrentStrip);
  const bool builder = Screen_Port().is_current(kScreenBuilder);
  struct Moved {
    int fader, step, raw;
  };
  std::vector<Moved> moved;
  for (int i = 0; i < kDeskFaders; ++i) {
    auto& c = g_out.faders[static_cast<std::size_t>(i)];
    const bool present = Desk_GetFaderModuleKind(i) != kDeskNone;
    const bool owner = builder ? g_out.custom_leds[static_cast<std::size_t>(i)] != 0 : i == current;
    // A strip that has just become current restarts the slow blink in its lit phase, so it shows
    // at once and stays lit for a full 300 ms.
    if (owner && g_out.blink_owner != i) {
      g_out.blink_owner = i;
      Timer_Set(kTimerSlowBlink, kSlowBlinkMs);
      g_out.slow_phase = 1;
    }
    if (Timer_Get(kTimerSlowBlink) == 0) {
      Timer_Set(kTimerSlowBlink, kSlowBlinkMs);
      g_out.slow_phase ^= 1;
    }
    const bool eq = Desk_GetEqTarget(page, i) != -1;
    const int level_section = Topology_Query(page, i, stripq::kLevelSection);
    const int object = Topology_Query(page, i, stripq::kLevelElement);
    const int assign = AssignLed(page, i, current) != 0 ? 1 : 0;
    const int on = eq ? 0 : Desk_GetMuteLedState(page, level_section, object, i);
    const int cue = eq ? 0 : Desk_GetCueLedState(page, level_section, object, i);
    // One number space holds the three lamps of a strip: for fader 5 the assign lamp is 5, cue 85
    // and mute 165.
    const std::pair<std::uint8_t*, int> leds[3] = {{&c.assign_led, i}, {&c.on_led, i + 160}, {&c.cue_led, i + 80}};
    const int states[3] = {assign, on, cue};
    for (int k = 0; k < 3; ++k) {
      // The frame carries no on or off, it toggles the lamp. It may therefore be sent only on a
      // change; sending it twice would put the lamp back.
      if (*leds[k].first == states[k]) continue;
      *leds[k].first = static_cast<std::uint8_t>(states[k]);
      if (present) {
        Put(deskhost::kStripLed);
        Put(leds[k].second);
        Flush();
      }
    }
    const std::string text = Desk_GetLabelText(i);
    const int colour = Desk_GetLabelColour(i) & 0xFF;
    // A label longer than four characters would never equal the cached one and would be sent on
    // each pass, so label texts must fit.
    if (text != std::string(c.label.data()) || colour != c.colour || c.resend != 0) {
      c.label.fill(0);
      std::memcpy(c.label.data(), text.data(), std::min<std::size_t>(text.size(), 4));
      c.colour = static_cast<std::uint8_t>(colour);
      if (present) SendLabel(i, c);
    }
    int target = Desk_FaderLevel(AccessMode::Get, i, 0);
    // The range fader is driven only when it stands at the wrong end: range 0 with the motor above
    // 122 goes to 0, range 1 with it below 5 goes to 127. Elsewhere it keeps its place, so a hand
    // moving it is not pulled back.
    if (eq && Desk_GetFaderNumber(i) == kDeskRangeFader) {
      if (target == 0 && c.motor > 122) {
        target = 0;
      } else if (target == 1 && c.motor < 5) {
        target = 127;
      } else {
        target = c.motor;
      }
    }
    const bool due = std::exchange(g_motor_due[static_cast<std::size_t>(i)], false);
    // A target of 255 means no value and starts no move by itself; if a resend forces one, the
    // motor goes to 0.
    if ((target != 255 && target != c.motor) || c.resend != 0 || due) {
      c.motor = target == 255 ? 0 : target;
      if (present) {
        // Positions are calibrated per fader on twice the step scale, so step 127 is passed as
        // 254.
        const int raw = FaderCal_PositionToRaw(i, 2 * c.motor);
        Put(deskhost::kMotor);
        Put(i);
        Put(raw);
        Flush();
        moved.push_back({i, c.motor, raw});
      }
    }
    const int link = Desk_GetLinkGroup(i);
    if (link != c.link || level_section != c.level_section || c.resend != 0) {
      c.link = static_cast<std::uint8_t>(link);
      c.level_section = static_cast<std::uint8_t>(level_section);
      // Link groups and level sections have no frame of their own; one change anywhere sends the
      // whole block, once, after the loop.
      block_due = true;
    }
    c.resend = 0;
  }
  if (block_due) SendConfigBlock();
  if (!moved.empty()) {
    Desk_ReadPort();
    // The next two fader frames are ignored, as they may still report positions from before the
    // motors moved.
    Desk_SetFaderSkipCount(2);
    // Read after what the surface sent before the targets: a fader at its target is no move.
    for (const Moved& m : moved) Desk_NoteMotorTarget(m.fader, m.step, m.raw);
    Send(deskhost::kEndOfMotors);
  }
  g_refreshing = false;
  g_kinds.valid = false;
  // Fader input was held until the model and the motors agreed again, which is the case once the
  // pass has sent its targets.
  Desk_ClearFaderInputHold();
  // The freeze stops only the automatic status LEDs. LEDs set by Desk_SetLed are still sent below,
  // so a caller can show its own pattern.
  if (g_out.led_freeze == 0) {
    StatusLeds();
    Desk_UpdatePageLeds();
  }
  if (g_out.leds_dirty != 0) {
    g_out.leds_dirty = 0;
    Desk_SendLeds();
  }
  g_out.label_refresh = 0;
  Send(deskhost::kEndOfPass);
  Timing_Task(2, 0);
}

namespace {
// The model lights and refreshes the surface through its hardware port.
const bool g_model_port_here = [] {
  // Runs while static objects are initialised, before main, so Hardware_Port must already be
  // usable at that stage. Until then the model has no surface functions to call.
  HardwarePort& port = Hardware_Port();
  port.flash_led = Desk_FlashLed;
  port.refresh_surface = Desk_Refresh;
  port.mark_fader_strips_dirty = Desk_MarkFaderStripsDirty;
  port.request_label_refresh = Desk_RequestLabelRefresh;
  port.update_page_leds = Desk_UpdatePageLeds;
  port.send_leds = Desk_SendLeds;
  return true;
}();
}  // namespace
