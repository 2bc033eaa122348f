/*
 * Draws the status bar along the top of the screen and handles the clicks on its fields. Each pass
 * runs the field methods in turn; a field compares its live value with what StatusBarMemory says
 * was last drawn and repaints only on a difference or when forced. Clicks write to the console
 * state, so their effect appears when the field is next drawn. Most fields paint through
 * StatusBar_DrawField, which maps a state number to colours and text. The timecode field runs
 * before the MTC field and relies on the mode that one remembered from the pass before.
 */
#include "deskora/screens/status_bar.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <optional>

#include "deskora/engine/desk_port.h"
#include "deskora/engine/ethersound_link.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/engine/midi.h"
#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/page_access.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_file.h"
#include "deskora/model/timecode.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/frames.h"
#include "deskora/screens/popups.h"
#include "deskora/toolkit/skin_regions.h"
#include "deskora/screens/widgets.h"
#include "deskora/windows/debug.h"
#include "deskora/windows/playlist.h"
#include "platform/sys/clock.h"

namespace {

constexpr int kLeftPress = 146;
constexpr int kLeftHeld = 151;
constexpr int kRightHeld = 152;
constexpr PackedTimecode kOneFrame = 1;

// What each field showed last; -1 (and no names) means nothing shown yet. Not saved.
struct StatusBarMemory {
  int midi_in = -1;
  int midi_out = -1;
  int mtc = -1;
  int fader_start = -1;
  int desk = -1;
  int link = -1;
  int error = -1;
  int speed = -1;
  int crossfade = -1;
  // Alternates between 0 and 1, the first two looks of StatusBar_DrawField, while a crossfade
  // runs.
  int blink = 1;
  std::array<int, 4> core{-1, -1, -1, -1};
  float remaining = -1.0f;
  // Wider than the packed timecode, so that -1 cannot equal a real one and the first pass draws.
  std::int64_t timecode = -1;
  int second = -1;
  std::array<std::optional<std::string>, 3> names{};
  // The sign is kept in bit 32, above the 32-bit magnitude.
  std::int64_t offset = -1;  // magnitude and sign as drawn
  std::string next_cue;      // the next cue's text as drawn
  // Stays 0 until the text is first drawn, so there is no width to click before then.
  int offset_width = 0;      // of the offset text, the area that steps it
  // Grows by one frame for each step taken while the button is held, and is itself added to step.
  PackedTimecode acceleration = kOneFrame;
  PackedTimecode step = kOneFrame;
};

StatusBarMemory g_memory;
std::function<ClockTime()> g_local_time;
void (*g_observer)(const char*, int) = nullptr;
std::vector<std::string>* g_texts = nullptr;

StatusBarMemory& M() { return g_memory; }

// Text beyond 127 characters is cut off by vsnprintf. The attribute lets the compiler check the
// arguments against the format.
__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// The bar's text goes through here so that a test can capture it. The background is transparent,
// so callers must repaint the area first.
void Text(int x, int y, int align, int font, int colour, std::string_view text) {
  if (g_texts != nullptr) g_texts->emplace_back(text);
  Draw_Text(x, y, align, font, colour, kTransparent, text);
}

// A source set by a test takes precedence over the system's wall clock.
ClockTime LocalTime() {
  if (g_local_time) return g_local_time();
  const std::time_t now = std::chrono::system_clock::to_time_t(plat::sys::WallNow());
  std::tm tm{};
  localtime_r(&now, &tm);
  return ClockTime{tm.tm_hour, tm.tm_min, tm.tm_sec};
}

using AutoHideSuspended = PlaylistAutoHideSuspended;

// Matches the press code only, so holding the button down does not toggle a switch again and
// again.
bool Clicked(int left, int top, int right, int bottom) {
  return InputEvent_IsInRect(kLeftPress, left, top, right, bottom);
}

// A two-state switch over console-state key `key`: shows the value read at the start of the
// pass; a click stores the other value at once, shown on the next pass.
void SwitchField(StateKey key, int& shown, int force, int x, int w, int row, const char* off, const char* on,
                 bool takes_click) {
  // Read once, so the drawing and the click below work from the same value.
  const int value = State_Get(key);
  if (force != 0 || value != shown) {
    shown = value;
    StatusBar_DrawField(value, x, w, off, on, row);
  }
  // The click areas follow the two half-height rows of StatusBar_DrawField: 21 for the upper and
  // 32 for the lower, each 10 pixels high.
  const int top = row == kFieldRowUpper ? 21 : 32;
  if (takes_click && Clicked(x, top, x + w, top + 10)) State_Set(key, value != 0 ? 0 : 1);
}

std::string PageName(int page) { return Page_GetText(page, PageSection::Header, 0, PageField::PageName); }

// The three page names: drawn in full when one of them or a modified flag changed.
void DrawPageNames(int force) {
  Draw_SelectTarget(0);
  const int page = Sel_GetPage();
  const int count = State_Get(StateKey::PageCount);
  struct Shown {
    int page;  // -1: a placeholder, no page behind it
    std::string name;
  };
  // Previous, current and next page. On page 0 of a one-page show this gives "Begin", the page's
  // own name and "End"; the placeholders have page -1, so no page data is read for them.
  const std::array<Shown, 3> shown = {{
      page == 0 ? Shown{-1, "Begin"} : Shown{page - 1, PageName(page - 1)},
      Shown{page, PageName(page)},
      page + 1 < count ? Shown{page + 1, PageName(page + 1)} : Shown{-1, "End"},
  }};
  bool changed = force != 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const Shown& s = shown[i];
    const int modified = s.page >= 0 ? Page_Get(s.page, PageSection::Header, 0, PageField::Modified) : 0;
    const int copy = s.page >= 0 ? Page_Get(s.page, PageSection::Header, 0, PageField::ModifiedShown) : 0;
    // After the first difference the remaining entries are refreshed too, because all three names
    // are about to be painted.
    if (changed || modified != copy || M().names[i] != s.name) {
      M().names[i] = s.name;
      // The flag as drawn is kept in the page itself; without this write the page would count as
      // changed on every pass.
      if (s.page >= 0) Page_Set(s.page, PageSection::Header, 0, PageField::ModifiedShown, 0, 0, modified);
      changed = true;
    }
  }
  if (!changed) return;
  const bool current_modified = Page_Get(page, PageSection::Header, 0, PageField::Modified) != 0;
  // Clears the whole field, then centres the names in its thirds, at x 634, 700 and 765. The
  // current page's name is in another font, and its colour tells whether it is modified.
  Draw_FillRect(602, 21, 799, 42, 1, 2);
  Text(602 + 197 / 6, 31, kAlignCentre, 2, 25, shown[0].name);
  Text(602 + 197 / 2, 33, kAlignCentre, 1, current_modified ? 66 : 217, shown[1].name);
  Text(602 + 2 * 197 / 3 + 197 / 6, 31, kAlignCentre, 2, 25, shown[2].name);
}

}  // namespace

// The state picks an entry of kLooks, which decides the colours and which of the two texts is
// shown. A state outside 0 to 5 draws nothing and leaves the field as it was;
// StatusBar_DrawLinkLamps depends on this for its -1.
void StatusBar_DrawField(int state, int x, int w, std::string_view text_off, std::string_view text_on, int row) {
  struct Look {
    int background;
    int ink;
    bool on;
  };
  static constexpr std::array<Look, 6> kLooks = {{
      {2, 25, false}, {217, 226, true}, {66, 226, false}, {180, 226, true}, {138, 226, true}, {53, 226, true}}};
  if (state < 0 || state >= static_cast<int>(kLooks.size())) return;
  const Look& look = kLooks[static_cast<std::size_t>(state)];
  const std::string_view text = look.on ? text_on : text_off;
  switch (row) {
    case kFieldRowFull:
      Draw_FillRect(x, 21, x + w, 42, 1, look.background);
      Text(x + w / 2, 31, kAlignCentre, 2, look.ink, text);
      break;
    case kFieldRowUpper:
      Draw_FillRect(x, 21, x + w, 30, 1, look.background);
      Text(x + w / 2, 23, kAlignCentre, 0, look.ink, text);
      break;
    case kFieldRowLower:
      Draw_FillRect(x, 32, x + w, 42, 1, look.background);
      Text(x + w / 2, 35, kAlignCentre, 0, look.ink, text);
      break;
    // Full height like kFieldRowFull, but with the text starting 3 pixels from the left edge,
    // which leaves the right part free for a second field.
    case kFieldRowLeft:
      Draw_FillRect(x, 21, x + w, 42, 1, look.background);
      Text(x + 3, 31, kAlignCentreY, 2, look.ink, text);
      break;
    default:
      break;
  }
}

// A forced draw repaints the background first, which wipes every field, so force must be passed on
// to each of them. StatusBar_DrawTimecode must stay ahead of StatusBar_DrawMtc, which overwrites
// the remembered mode.
void StatusBar_Draw(int force) {
  if (g_observer != nullptr) g_observer("StatusBar_Draw", force);
  Draw_SelectTarget(0);
  if (force != 0) {
    Draw_Blit(0, 0, kScreenWidth, 44, 0, 0, kImageBackground);
    if (Screen_IsCurrent(kScreenMix) || Screen_IsCurrent(kScreenKavi)) {
      Screen_DrawCaption(Show_VersionText(), State_GetName(StateKey::ShowName, 0));
    }
  }
  StatusBar_DrawTimecode(force);
  StatusBar_DrawClock(force);
  StatusBar_DrawLinkStatus(force);
  StatusBar_DrawLinkLamps(force);
  StatusBar_DrawDesk(force);
  StatusBar_DrawMidiIn(force);
  StatusBar_DrawMidiOut(force);
  StatusBar_DrawMtc(force);
  StatusBar_DrawStart(force);
  StatusBar_DrawCrossfade(force);
  DrawPageNames(force);
}

// An error takes precedence over the link's status. Both values are remembered before the early
// return, so the status comes back as soon as the error clears.
void StatusBar_DrawLinkStatus(int force) {
  const int status = status_kavi();
  const int error = HwSync_GetErrorFlag();
  if (force == 0 && status == M().link && error == M().error) return;
  M().link = status;
  M().error = error;
  // The same text is given for both cases, so the state chooses only the colours.
  auto field = [](int state, std::string_view text) { StatusBar_DrawField(state, 192, 65, text, text, kFieldRowFull); };
  if (error != 0) {
    field(2, "  ERROR  ");
    return;
  }
  switch (status) {
    case kKaviInit: field(3, "  INIT  "); break;
    case kKaviLocal: field(3, "  LOCAL  "); break;
    case kKaviMaster: field(3, "  MASTER "); break;
    case kKaviSlave: field(3, "  SLAVE  "); break;
    case kKaviOffLine: field(2, Playlist_GetPreviewForm() != nullptr ? "PREVIEW" : "OFF LINE "); break;
    case kKaviNoSystem: field(2, " NO SYSTEM"); break;
    default: break;
  }
}

void StatusBar_DrawLinkLamps(int force) {
  static constexpr std::array<const char*, 4> kNames = {"Co1", "Co2", "Co3", "Co4"};
  for (int core = 0; core < 4; ++core) {
    const bool has_mac =
        Core_GetMacWord(core, 0) != 0 || Core_GetMacWord(core, 1) != 0 || Core_GetMacWord(core, 2) != 0;
    const int state = Core_GetState(core);
    // Sampled before the check for an unchanged lamp, so the graph gets a value on every pass and
    // not only when the lamp changes.
    if (has_mac) Debug_AddSample(core == 0 ? DebugGraph::Nex1Status : DebugGraph::Nex2Status, state);
    // An unknown state keeps -1, for which StatusBar_DrawField paints nothing.
    int lamp = -1;
    switch (state) {
      // State 0 is highlighted only for a core with a non-zero MAC address; otherwise the lamp has
      // the plain look.
      case 0: lamp = has_mac ? 2 : 0; break;
      case 1: lamp = 5; break;
      case 2: lamp = 4; break;
      case 3: lamp = 3; break;
      default: break;
    }
    int& shown = M().core[static_cast<std::size_t>(core)];
    if (force == 0 && lamp == shown) continue;
    shown = lamp;
    const char* name = kNames[static_cast<std::size_t>(core)];
    // The lamps stand in two columns of two: cores 0 and 1 at x 259, cores 2 and 3 at x 280, the
    // even one above.
    StatusBar_DrawField(lamp, 259 + 21 * (core / 2), 19, name, name, core % 2 == 0 ? kFieldRowUpper : kFieldRowLower);
  }
}

void StatusBar_DrawDesk(int force) {
  const int connected = Desk_IsConnected() ? 1 : 0;
  if (force == 0 && connected == M().desk) return;
  M().desk = connected;
  if (connected != 0) {
    StatusBar_DrawField(3, 301, 53, "DESK", "DESK", kFieldRowFull);
  } else {
    StatusBar_DrawField(2, 301, 53, "NO DESK", "NO DESK", kFieldRowFull);
  }
}

// Drawn in place of a switch while the MIDI port asked for is not open.
constexpr int kPortNotOpen = -2;

// A MIDI switch; with no port, what the port lacks (the switch still takes its click).
void MidiField(StateKey key, int& shown, int force, int row, const char* off, const char* on, const char* no_port) {
  // When the port becomes available again, shown still holds kPortNotOpen, which differs from the
  // switch's 0 or 1, so the normal field is painted without being forced.
  if (!Midi_PortUnavailable()) {
    SwitchField(key, shown, force, 356, 66, row, off, on, Popup_IsOnTop(0));
    return;
  }
  if (force != 0 || shown != kPortNotOpen) {
    shown = kPortNotOpen;
    StatusBar_DrawField(2, 356, 66, no_port, no_port, row);
  }
  const int top = row == kFieldRowUpper ? 21 : 32;
  // The stored choice can still be changed without a port, though the field goes on showing the
  // port's message.
  if (Popup_IsOnTop(0) && Clicked(356, top, 356 + 66, top + 10)) State_Set(key, State_Get(key) != 0 ? 0 : 1);
}

void StatusBar_DrawMidiIn(int force) {
  MidiField(StateKey::MidiIn, M().midi_in, force, kFieldRowUpper, "NO MIDI IN", "MIDI IN", "MIDI PORT");
}

void StatusBar_DrawMidiOut(int force) {
  // With no port, this half and the MIDI IN half above it read together as "MIDI PORT" / "NOT
  // OPEN".
  MidiField(StateKey::MidiOut, M().midi_out, force, kFieldRowLower, "NO MIDI OUT", "MIDI OUT", "NOT OPEN");
}

void StatusBar_DrawMtc(int force) {
  const int mode = State_Get(StateKey::TimecodeMode);
  if (force != 0 || mode != M().mtc) {
    // StatusBar_DrawTimecode compares with this value on the next pass, so it must be stored
    // whenever the mode changes.
    M().mtc = mode;
    switch (mode) {
      case 0: StatusBar_DrawField(0, 424, 50, "NO MTC", "NO MTC", kFieldRowUpper); break;
      case 1: StatusBar_DrawField(1, 424, 50, "MTC PLAY", "MTC PLAY", kFieldRowUpper); break;
      case 2: StatusBar_DrawField(1, 424, 50, "MTC REC", "MTC REC", kFieldRowUpper); break;
      default: break;
    }
  }
  // A click steps through the modes 0, 1, 2 and back to 0.
  if (Clicked(424, 21, 474, 31)) State_Set(StateKey::TimecodeMode, mode > 1 ? 0 : mode + 1);
}

void StatusBar_DrawStart(int force) {
  SwitchField(StateKey::FaderStartOn, M().fader_start, force, 424, 50, kFieldRowLower, "NO START", "START", true);
}

void StatusBar_DrawCrossfade(int force) {
  const int speed = State_Get(StateKey::CrossfadeTime);
  const int on = State_Get(StateKey::CrossfadeOn);
  const double remaining = Xfade_GetRemainingTime();
  // The remaining time is narrowed to float before comparing, as it was when stored; comparing the
  // double itself would find a difference on nearly every pass.
  if (force != 0 || speed != M().speed || on != M().crossfade || static_cast<float>(remaining) != M().remaining) {
    M().speed = speed;
    M().crossfade = on;
    M().remaining = static_cast<float>(remaining);
    // A named local lives until the end of this block, so it covers both fields painted below.
    AutoHideSuspended suspended;
    StatusBar_DrawField(on, 476, 124, "NO CROSSFADE", Format("Speed %3.1f", Xfade_GetSpeedFactor()),
                        on != 0 ? kFieldRowLeft : kFieldRowFull);
    if (on != 0) {
      // Toggled only when the field is repainted during a run, so the time blinks in step with its
      // own countdown.
      if (Xfade_IsRunning() != 0) M().blink ^= 1;
      const std::string time = remaining > 9999.9 ? std::string("Time +++++") : Format("Time %3.1f", remaining);
      // Painted over the right part of the speed field, from x 535 to 600, where that field ends
      // too; it must therefore come second.
      StatusBar_DrawField(M().blink, 535, 65, time, time, kFieldRowLeft);
    }
  }
  if (Clicked(476, 21, 600, 42)) State_Set(StateKey::CrossfadeOn, on != 0 ? 0 : 1);
}

void StatusBar_DrawPageNames(int force) {
  if (g_observer != nullptr) g_observer("StatusBar_DrawPageNames", force);
  DrawPageNames(force);
}

void StatusBar_DrawTimecode(int force) {
  Draw_SelectTarget(0);
  // The offset is stored as a magnitude, with its sign under a separate key: 1 for plus, 0 for
  // minus.
  auto offset = static_cast<PackedTimecode>(State_GetLong(StateKey::TimecodeOffset, 0));
  int sign = State_Get(StateKey::TimecodeSign);
  StatusBarMemory& m = M();

  // The clickable width is that of the offset text as last drawn, so it follows the text's length.
  const int area_w = m.offset_width;
  const int step = Widget_StepArea(319, 4, area_w, 15, 1);
  if (step != 0) {
    const bool held = InputEvent_IsInRect(kLeftHeld, 319, 4, 319 + area_w, 19) ||
                      InputEvent_IsInRect(kRightHeld, 319, 4, 319 + area_w, 19);
    // Holding the button speeds up the change: from the initial 1, successive held steps are 3, 6
    // and 10 frames. A new click goes back to one frame.
    if (held) {
      m.acceleration = Timecode_Add(m.acceleration, kOneFrame);
      m.step = Timecode_Add(m.step, m.acceleration);
    } else {
      m.acceleration = kOneFrame;
      m.step = kOneFrame;
    }
    // The signed offset moves through zero: the sign follows the first step away from it.
    const int towards = step > 0 ? 1 : 0;
    if (offset == 0) {
      sign = towards;
      State_Set(StateKey::TimecodeSign, sign);
    }
    // A step in the direction of the sign enlarges the magnitude, the other way shrinks it. From
    // -5 frames, one frame up gives 4 with the sign still minus.
    offset = sign == towards ? Timecode_Add(offset, m.step) : Timecode_Subtract(offset, m.step);
    State_SetLong(StateKey::TimecodeOffset, 0, static_cast<std::int32_t>(offset));
  }

  const PackedTimecode incoming = Midi_GetTimecode();
  const int mode = State_Get(StateKey::TimecodeMode);
  // Sign and magnitude are joined in one number, so a change of sign alone also causes a redraw.
  const std::int64_t drawn = (static_cast<std::int64_t>(sign == 1) << 32) | offset;
  // The next cue follows every change of the pages' cues and names, whoever made it.
  const int next = Timecode_NextCuedPage();
  std::string next_text = "->";
  // Page 0 or a number past the last page leaves the bare arrow.
  if (next > 0 && next < State_Get(StateKey::PageCount)) {
    const auto cue = static_cast<PackedTimecode>(
        Page_GetHeaderLong(next, PageSection::Header, 0, PageField::TimecodeTrigger));
    next_text = Format("-> %s / %-8s", Timecode_Format(cue).c_str(), PageName(next).c_str());
  }
  // The MTC field, later in the same pass, remembers the mode for both fields.
  if (force == 0 && step == 0 && incoming == m.timecode && mode == m.mtc && drawn == m.offset &&
      next_text == m.next_cue)
    return;
  m.timecode = incoming;
  m.offset = drawn;
  m.next_cue = next_text;

  AutoHideSuspended suspended;
  const skin::Region& back = skin::kStatusField;
  // Restores the background, since the texts are transparent and would otherwise pile up on the
  // old ones.
  Draw_Blit(back.x1, back.y1, back.x2, back.y2, 309, 4, kImageSkin);
  const std::string offset_text = Format("OFFSET %s%s", sign == 1 ? "+" : "-", Timecode_Format(offset).c_str());
  int x = 319;
  Text(x, 7, kAlignLeft, 1, 226, offset_text);
  // Measured for two uses: the start of the next text, and the area in which clicks step the
  // offset on the next pass.
  m.offset_width = Draw_TextWidth(1, offset_text);
  x += m.offset_width;
  const std::string incoming_text = Format("    %s ", Timecode_Format(incoming).c_str());
  // The colour tells the mode: 31 for MTC PLAY, 145 for MTC REC, and 2 without MTC, which the next
  // cue then shares.
  Text(x, 7, kAlignLeft, 1, mode == 1 ? 31 : mode == 2 ? 145 : 2, incoming_text);
  x += Draw_TextWidth(1, incoming_text);
  Text(x, 7, kAlignLeft, 1, mode != 0 ? 226 : 2, next_text);
}

void StatusBar_DrawClock(int force) {
  const ClockTime t = LocalTime();
  // Comparing the seconds alone is enough to repaint once a second.
  if (force == 0 && t.seconds == M().second) return;
  M().second = t.seconds;
  AutoHideSuspended suspended;
  // The background comes from two pieces of the skin: 70 pixels placed from x 691 to 761, then 2
  // more from 761. The time is centred at 726, the middle of the first piece.
  Draw_Blit(234, 566, 304, 577, 691, 4, kImageSkin);
  Draw_Blit(588, 566, 590, 577, 761, 4, kImageSkin);
  Text(726, 7, kAlignCentreX, 1, 31, Format("%02d:%02d:%02d", t.hours, t.minutes, t.seconds));
}

void StatusBar_ResetForTests() { g_memory = StatusBarMemory{}; }
void StatusBar_SetLocalTimeForTests(std::function<ClockTime()> source) { g_local_time = std::move(source); }
void StatusBar_SetCallObserverForTests(void (*observer)(const char*, int)) { g_observer = observer; }
void StatusBar_SetTextCaptureForTests(std::vector<std::string>* sink) { g_texts = sink; }

namespace {
// The model redraws the page names through its screen port.
const bool g_model_port_here = [] {
  ScreenPort& port = Screen_Port();
  port.draw_page_names = StatusBar_DrawPageNames;
  return true;
}();
}  // namespace
