/*
 * Draws two console screens that share a set of channel panels, and turns the mouse, key and
 * encoder event of each pass into parameter changes. Entering a screen sets a force flag; its next
 * run hands that flag to the panels, so that they redraw in full, and then clears it. On other
 * passes a panel compares what it reads with the snapshot kept in g and redraws only on a
 * difference. Order counts: the gain panel resolves the channel that the information panel then
 * reads from g. Registration connects both screens to the screen manager, and static initialisers
 * hook the panel mode into the model and the engine.
 */
#include "deskora/screens/mix_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "deskora/engine/boards.h"
#include "deskora/engine/cursor.h"
#include "deskora/engine/desk_input.h"
#include "deskora/engine/desk_output.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/engine/interface_port.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/engine/meters.h"
#include "deskora/model/console_state.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/held_page.h"
#include "deskora/model/inserts.h"
#include "deskora/model/io_names.h"
#include "deskora/model/lock.h"
#include "deskora/model/midi_mutes.h"
#include "deskora/model/monitor.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/pan_law.h"
#include "deskora/model/param.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/frames.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/monitor_popup.h"
#include "deskora/screens/popups.h"
#include "deskora/screens/screens.h"
#include "deskora/screens/strips.h"
#include "deskora/screens/widgets.h"
#include "deskora/windows/eq_curve.h"
#include "deskora/windows/graphic_eq.h"
#include "deskora/windows/text_entry.h"
#include "platform/sys/clock.h"

namespace {
constexpr int kCodeLeftPress = 146;
constexpr int kCodeRightPress = 147;
// Indexes from 400 up mean that no channel is selected. They must be tested before they reach
// Page_Get.
constexpr int kNoTarget = 400;
constexpr int kMeterSetting = 5;
constexpr int kHoldLimit = 6;
constexpr int kStatusLocal = 1;
constexpr int kStatusSlave = 3;
constexpr StateKey kReturnSource = StateKey{48};

// A text buffer of a fixed capacity: what a dialog hands back is cut to it.
template <std::size_t N>
struct Bounded {
  char text[N + 1] = {};
  // The terminator goes right after the copied bytes, so when a short name follows a long one the
  // old tail stays in the buffer but Get stops before it.
  void Set(const std::string& s) {
    const std::size_t n = std::min(s.size(), N);
    std::memcpy(text, s.data(), n);
    text[n] = '\0';
  }
  std::string Get() const { return text; }
};

// Carries the names into and out of the rename dialog. A section of 255 means the dialog stores no
// channel name. continue_flag is 1 while a series of renames goes on; Cancel sets it to 0, and the
// loops behind key 93 stop on that.
struct EditState {
  int section = 255;
  int index = 0;
  int continue_flag = 0;
  Bounded<10> short_name;
  Bounded<20> long_name;
  Bounded<22> second_name;
};

// The target section is 3, 4 or 255, so the starting -1 matches none of them and the first pass
// counts as a change. InfoPanel also takes its section and index from here.
struct GainSeen {
  int section = -1, index = -1, gain = -1, offset = -1, status = -1;
};
struct InfoSeen {
  int section = -1, index = -1, test = -1, controlled = -1, object = -1;
  std::string short_name, long_name, controlled_name;
};
// max starts at -2 because -1 is a real reading here: it stands for a target without delay.
struct DelaySeen {
  int max = -2, line = -1, on = -1, value = -1;
};
struct InsertSeen {
  int shown = -1, group = -1, on = -1;
};
struct PanSeen {
  int on = -1, type = -1, source = -1, dest = -1, sub = -1, pos = -1, page = -1, can = -1;
  std::string name;
};
// freq reads -1 when the target is not valid, the same as its starting value, so valid is kept and
// compared beside it.
struct FlagsSeen {
  int phantom = -1, phase = -1, lowcut = -1, freq = -1, valid = -1;
};
struct KaviGainSeen {
  int channel = -1, gain = -1;
  std::string name;
};

// All state that outlives a pass, for both screens. MixScreen_ResetForTests replaces it as a
// whole, so a new field needs an initialiser that means "not drawn yet" or "off".
struct ScreenData {
  int mix_force = 0;
  int kavi_force = 0;
  int panel_mode = 0;
  int auto_adjust = 0;
  // Meter setting put aside while auto_adjust is 1; it has a meaning only during that time.
  std::int16_t saved_meter = 0;
  int last_column = -1;
  // The positions stay 0 until LayoutColumns has run, which KaviScreen_Enter does before it draws
  // a column or a header.
  std::array<KaviColumn, 64> columns{};
  EditState edit;
  // What Encoder_Divide has left over, one remainder for each delay row; the last direction below
  // is common to the three rows.
  std::array<int, 3> delay_acc{};
  int delay_dir = 0;
  int lowcut_acc = 0;
  int lowcut_dir = 0;
  GainSeen gain;
  bool gain_dirty = true;
  int adj_state = -1;
  InfoSeen info;
  DelaySeen delay;
  InsertSeen insert;
  PanSeen pan;
  bool pan_dirty = true;
  FlagsSeen flags;
  // Copy of the first 500 bytes of the console state as last shown. An empty vector equals no such
  // copy, so clearing it forces a redraw.
  std::vector<std::uint8_t> monitor;
  bool monitor_solo = false;
  KaviGainSeen kavi_gain;
  bool kavi_gain_dirty = true;
};
ScreenData g;

int Page() { return Sel_GetPage(); }
int Current() { return State_Get(StateKey::CurrentStrip); }
int KindOf(int strip) { return PageObj_Get(-2, objgroup::kStrips, strip, objfield::kStripKind); }
bool ActsOnMix(int strip) { return Topology_Query(Page(), strip, stripq::kActsOnMix) == 1; }
bool InputType(int strip) { return Topology_Query(Page(), strip, stripq::kInputType) == 1; }
// Relies on the state keys standing in a row from LastInputStrip on: 0 is used for strips of kind
// 1, then 1, 2 and 3 for kinds 6, 7 and 10. Reordering those keys would break every caller.
int LastSelected(int n) { return State_Get(static_cast<StateKey>(static_cast<int>(StateKey::LastInputStrip) + n)); }
// All four edges belong to the rectangle.
bool InRect(int x, int y, int x1, int y1, int x2, int y2) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
bool LeftIn(int x1, int y1, int x2, int y2) {
  return InputEvent_GetCode() == kCodeLeftPress && InRect(Mouse_GetX(), Mouse_GetY(), x1, y1, x2, y2);
}
bool RightIn(int x1, int y1, int x2, int y2) {
  return InputEvent_GetCode() == kCodeRightPress && InRect(Mouse_GetX(), Mouse_GetY(), x1, y1, x2, y2);
}
// Source and target have the same coordinates, so the area gets back the very pixels the
// background picture has at that place.
void Clear(int x1, int y1, int x2, int y2) { Draw_Blit(x1, y1, x2, y2, x1, y1, kImageBackground); }
// The format must hold exactly one floating-point conversion. Text beyond 47 characters is cut.
std::string Format(const char* format, double v) {
  char text[48];
  std::snprintf(text, sizeof text, format, v);
  return text;
}
// Cut from the end until it fits the width.
std::string FitWidth(std::string s, int font, int width) {
  while (!s.empty() && Draw_TextWidth(font, s) > width) s.pop_back();
  // Empty when not even the first character fits.
  return s;
}
// Whether input i is owned by the other unit (SLAVE or LOCAL with a distant board).
bool DistantInput(int input, int status) {
  // The range test comes first, so kNoTarget is never handed to the board lookup.
  return input >= 0 && input < 64 && status_kavi() == status && IoName_InputBoardKind(input, 1) != 0;
}

// ---- Gain ----

void MixPanel_Gain(int force, bool kavi) {
  // Section 3 is an input and 4 an output channel; 255 means there is no gain to show. The kavi
  // screen takes the input here, since its output gain has a panel of its own in
  // KaviPanel_OutputGain.
  int section = 255, index = kNoTarget;
  if (kavi) {
    section = 3;
    index = Sel_GetOutput();
  } else if (InputType(Current())) {
    section = 3;
    index = Sel_GetOutput();
  } else if (ActsOnMix(Current())) {
    section = 4;
    index = Sel_GetProcChannel();
  }
  // Folds "nothing selected" into section 255, so the page is not read with an index of 400.
  if (index >= kNoTarget) section = 255;
  const int page = Page();
  const int gain = section != 255 ? Page_Get(page, static_cast<PageSection>(section), index, PageField::Gain) : 0;
  // Kept in the snapshot because the text of an input gain depends on these settings. With setting
  // 32 at 0 the product stays 0 whatever setting 33 is, and MixPanel_GainView leaves setting 33
  // out of the text then too.
  const int offset = SysCfg_Get(32) * SysCfg_Get(33);
  const int status = status_kavi();
  if (force != 0 || section != g.gain.section || index != g.gain.index || gain != g.gain.gain ||
      offset != g.gain.offset || status != g.gain.status) {
    g.gain_dirty = true;
    g.gain = {section, index, gain, offset, status};
  }
  const GainView v = MixPanel_GainView(section, index);
  // Called on every pass, even with nothing to show, because the same call draws the knob and
  // reports its movement. The dirty flag carries the redraw request.
  const int step = Knob_Draw(168, 229, v.knob, v.text, 208, 66, v.enabled, v.name, &g.gain_dirty, v.step);
  // Stands after the knob call so that the "No Gain" state is still drawn.
  if (section == 255) return;
  const auto s = static_cast<PageSection>(section);
  if (step != 0 && v.enabled) Page_Set(page, s, index, PageField::Gain, 0, 0, gain + step);
  switch (InputEvent_GetCode()) {
    case 44: Page_Set(page, s, index, PageField::Gain, 0, 0, gain - 2); break;
    case 45: Page_Set(page, s, index, PageField::Gain, 0, 0, gain + 2); break;
    case 95:
    case 96:
      // The lock is held around this one write and released straight after it. Otherwise keys 95
      // and 96 do the same as 44 and 45: two gain units down or up.
      Desk_SetCrossfadeLock(1);
      Page_Set(page, s, index, PageField::Gain, 0, 0, gain + (InputEvent_GetCode() == 95 ? -2 : 2));
      Desk_SetCrossfadeLock(0);
      break;
    default: break;
  }
}

void AdjButton(bool kavi) {
  // 255 means the button has no state to show. That holds on the kavi screen, without an input,
  // for inputs in groups 5 and 6, and for inputs on the other unit's board while this unit is the
  // slave.
  int state = 255;
  const int input = Sel_GetOutput();
  if (!kavi && input != kNoTarget) {
    const int group = Topology_MapOutput(3, input).group;
    if (group != 5 && group != 6 && !DistantInput(input, kStatusSlave)) state = g.auto_adjust;
  }
  if (state != g.adj_state) {
    g.adj_state = state;
    Button_Invalidate(3);
  }
  if (Button_Run(3, 102, 248, 30, 20, state, "ADJ", 0, 0, 0) != 0) {
    // The toggle may ask the user first and may change nothing. The button is invalidated either
    // way, and the next pass picks up the flag.
    MixScreen_TogglePreMeter();
    Button_Invalidate(3);
  }
}

// ---- Information panels ----

void DrawInfoMix() {
  const int page = Page();
  const int current = Current();
  const int kind = KindOf(current);
  // section and index name the channel for the left box. owner is the strip whose kind and name go
  // in the right box.
  int section = 255, index = kNoTarget, owner = 255;
  // Kinds 1, 6, 7 and 10 show a last selected strip as owner instead of the current one; the other
  // listed kinds that use the current strip show it directly, apart from kind 0, which is grouped
  // with 1.
  switch (kind) {
    case 0: case 1: section = 3; index = Sel_GetOutput(); owner = LastSelected(0); break;
    case 2: case 3: case 4: case 5: case 9: section = 4; index = Sel_GetProcChannel(); owner = current; break;
    case 6: section = 4; index = Sel_GetProcChannel(); owner = LastSelected(1); break;
    case 7: section = 4; index = Sel_GetProcChannel(); owner = LastSelected(2); break;
    case 10: section = 4; index = Sel_GetProcChannel(); owner = LastSelected(3); break;
    case 8: case 15: owner = current; break;
    default: break;
  }
  if (index >= kNoTarget) section = 255;
  std::string short_name, long_name, numbered, kind_text;
  int colour = -1;
  if (section != 255) {
    const auto s = static_cast<PageSection>(section);
    short_name = Page_GetText(page, s, index, PageField::ShortName);
    long_name = Page_GetText(page, s, index, PageField::LongName);
    const GroupIndex gi = Topology_MapOutput(section, index);
    numbered = IoName_PatchPointText(gi.group, gi.index, 2);
    kind_text = IoName_PatchPointText(gi.group, gi.index, 3) + " ";
    // The colour doubles as the "has a patch" mark: while it stays -1, the left box falls through
    // to "No Patch" or "CROSSFADE".
    if (gi.group != 255) colour = 226;
  }
  const bool test = Sel_GetProcObjectFlag17() != 0;
  if (test) {
    short_name = "TEST";
    // Setting a colour here opens the text branch even without a channel, so "TEST" shows on an
    // unpatched strip as well.
    colour = 66;
    if (section == 255) long_name = numbered = kind_text = "";
  }
  Clear(96, 274, 198, 335);
  if (colour != -1) {
    // This copy sits one pixel left and two down and is drawn first, so it shows behind the next
    // one as a shadow.
    if (test) Draw_Text(147, 272, kAlignCentreX, 4, 226, kTransparent, short_name);
    Draw_Text(148, 270, kAlignCentreX, 4, colour, kTransparent, short_name);
    Draw_Text(148, 293, kAlignCentreX, 2, colour, kTransparent, FitWidth(long_name, 2, 100));
    Draw_Text(148, 307, kAlignCentreX, 5, 226, kTransparent, FitWidth(numbered, 5, 100));
    Draw_Text(148, 319, kAlignCentreX, 2, 226, kTransparent, kind_text);
  } else if (kind == 8) {
    Draw_Text(147, 289, kAlignCentreX, 131, 25, kTransparent, "CROSSFADE");
    Draw_Text(148, 290, kAlignCentreX, 131, 60, kTransparent, "CROSSFADE");
  } else {
    Draw_Text(148, 275, kAlignCentreX, 4, 226, kTransparent, "No");
    Draw_Text(148, 303, kAlignCentreX, 4, 226, kTransparent, "Patch");
  }
  Clear(641, 170, 707, 204);
  // An owner of 255 fails the test and leaves the right box cleared.
  if (owner >= 0 && owner < 84) {
    Draw_Text(674, 175, kAlignCentreX, 1, 226, kTransparent, Page_GetText(page, PageSection::Strips, owner, PageField::KindText));
    if (kind != 8)
      Draw_Text(674, 187, kAlignCentreX, 131, 226, kTransparent,
                Page_GetText(page, PageSection::Strips, owner, PageField::ShortName));
  }
}

// Gives the two lines that say what feeds an output channel. Patch kind 14 is a mix, named after
// the strip that owns it; kind 4 is an input. Whatever does not resolve keeps the default "No",
// "Patch".
std::array<std::string, 2> PatchText(int channel) {
  const int page = Page();
  std::array<std::string, 2> t{"No", "Patch"};
  if (channel < 0 || channel >= kNoTarget) return t;
  const int patch = Page_Get(page, PageSection::ProcChannels, channel, PageField::Patch);
  const int kind = Page_Get(page, PageSection::ProcChannels, channel, PageField::PatchKind);
  if (patch == 255) return t;
  if (kind == 14 && patch < 50) {
    const int owner = Page_Get(page, PageSection::Mixes, patch, PageField::Owner);
    // A mix without an owning strip keeps the default text.
    if (owner < 84) {
      t[0] = Page_GetText(page, PageSection::Strips, owner, PageField::KindText);
      const int engine = Page_Get(page, PageSection::ProcChannels, channel, PageField::Engine);
      // Engines count from 0 and are shown from 1, so engine 0 reads "1". 255 means no engine, and
      // the strip's own name is used.
      t[1] = engine != 255 ? std::to_string(engine + 1) : Page_GetText(page, PageSection::Strips, owner, PageField::ShortName);
    }
  } else if (kind == 4) {
    t = {"Input", Page_GetText(page, PageSection::IoChannels, patch, PageField::ShortName)};
  }
  return t;
}

// Describes the selected output channel, although the gain knob beside it works on the input. It
// has no change test of its own; its callers decide when to draw.
void DrawInfoKavi() {
  const int page = Page();
  const int p = Sel_GetProcChannel();
  Clear(96, 275, 196, 335);
  if (p < kNoTarget) {
    Draw_Text(146, 277, kAlignCentreX, 4, 226, kTransparent, Page_GetText(page, PageSection::ProcChannels, p, PageField::ShortName));
    Draw_Text(146, 300, kAlignCentreX, 5, 226, kTransparent, FitWidth(IoName_PatchPointText(0, p, 2), 5, 100));
    Draw_Text(146, 315, kAlignCentreX, 2, 226, kTransparent, IoName_PatchPointText(0, p, 3));
  }
  Clear(641, 170, 707, 220);
  const auto t = PatchText(p);
  Draw_Text(674, 180, kAlignCentreX, 1, 226, kTransparent, t[0]);
  Draw_Text(674, 200, kAlignCentreX, 131, 226, kTransparent, t[1]);
}

void InfoPanel(int force, bool kavi) {
  const int page = Page();
  // Fields not filled below keep -1. On the kavi screen that goes for test, controlled and object,
  // so coming from the other screen shows up as a change.
  InfoSeen now;
  // MixPanel_Gain must have run earlier in the same pass; otherwise the target shown here is the
  // one of the pass before.
  now.section = g.gain.section;
  now.index = g.gain.index;
  if (now.section != 255 && now.index < kNoTarget) {
    now.short_name = Page_GetText(page, static_cast<PageSection>(now.section), now.index, PageField::ShortName);
    now.long_name = Page_GetText(page, static_cast<PageSection>(now.section), now.index, PageField::LongName);
  }
  if (!kavi) {
    now.test = Sel_GetTarget(0) == 5 ? Sel_GetProcObjectFlag17() : 0;
    now.controlled = Topology_Query(page, Current(), stripq::kControlled);
    // Kind 8 is left out since DrawInfoMix does not print the owner's name for it.
    if (KindOf(Current()) != 8 && now.controlled >= 0 && now.controlled < 84)
      now.controlled_name = Page_GetText(page, PageSection::Strips, now.controlled, PageField::ShortName);
    now.object = Topology_StripObject(page, Current());
  }
  // A reference to g.info, not a copy: once g.info is assigned below, it holds the new values, so
  // every comparison has to come first.
  const InfoSeen& was = g.info;
  if (force != 0 || now.section != was.section || now.index != was.index || now.short_name != was.short_name ||
      now.long_name != was.long_name || now.test != was.test || now.controlled != was.controlled ||
      now.controlled_name != was.controlled_name || now.object != was.object) {
    g.info = now;
    Meter_RequestRedraw();
    if (kavi) DrawInfoKavi();
    else DrawInfoMix();
  }
}

// ---- Delay ----

void MixPanel_Delay(int force) {
  const int page = Page();
  const int kind = Sel_GetDelayTarget(0);
  const int index = Sel_GetDelayTarget(2);
  // Without a valid target nothing is read from the page, and the fallbacks below stand in for the
  // readings.
  const bool valid = Sel_GetDelayTarget(3) == 1;
  int max = valid ? Boards_GetMaxDelay(0, index, kind) : -1;
  // No delay on the board and no valid target are treated alike from here on.
  if (max == 0) max = -1;
  // Kinds 8 and 9 show 12 samples more than is stored, in the value and the maximum alike. A
  // stored 20 is displayed as 32 samples, 0.67 ms and 0.227 m.
  const int offset = kind == 8 || kind == 9 ? 12 : 0;
  if (max > 0) max += offset;
  const int line = Sel_GetDelayTarget(4);
  const int on = valid ? Page_Get(page, static_cast<PageSection>(kind), index, PageField::DelayOn) : 255;
  const int value = valid ? Page_Get(page, static_cast<PageSection>(kind), index, PageField::Delay) + offset : 0;
  // A new value alone does not redraw the panel; it only refreshes the three step boxes through
  // the wider test that follows.
  if (force != 0 || max != g.delay.max || line != g.delay.line || on != g.delay.on) Panel_DrawDelay();
  if (force != 0 || max != g.delay.max || line != g.delay.line || on != g.delay.on || value != g.delay.value) {
    Button_Invalidate(5);
    Button_Invalidate(6);
    Button_Invalidate(7);
  }
  g.delay = {max, line, on, value};
  // Comes after the snapshot and the drawing, so losing the delay still updates the panel once
  // before input is ignored.
  if (!valid || max < 1) return;
  // A left press or key 173 switches the delay on or off when a line is held already or the target
  // is of kind 4; otherwise it asks for a line. A right press asks for a line directly, but not
  // for kind 4.
  if (LeftIn(101, 51, 204, 64) || InputEvent_GetCode() == 173) {
    if (Delay_HasLine() != 0 || kind == 4) Delay_Toggle();
    else Delay_AllocateLine();
  } else if (RightIn(101, 51, 204, 64) && kind != 4) {
    Delay_AllocateLine();
  }
  if (InputEvent_GetCode() == 174) {
    Mouse_SetCursorPos(196, 72);
    Desk_SetLed(37, 1);
    Desk_SendLeds();
    // Blocks the whole pass for 100 ms, long enough for the LED to be seen; meters and input wait
    // meanwhile.
    plat::sys::Sleep(std::chrono::milliseconds(100));
    Desk_SetLed(37, 0);
  }
  const auto texts = MixPanel_DelayTexts(value);
  static constexpr int kRows[3] = {70, 87, 104};
  for (int row = 0; row < 3; ++row) {
    // Box numbers 5 to 7 are the buttons invalidated above; the two must stay in step.
    int step = StepBox_Run(5 + row, 102, kRows[row], 90, 15, texts[static_cast<std::size_t>(row)], 130, 226);
    // Codes 232 to 234 are the encoders of the three rows. Their divided step replaces the one
    // from the step box.
    if (InputEvent_GetCode() == 232 + row)
      step = Encoder_Divide(InputEvent_GetValue2(), &g.delay_acc[static_cast<std::size_t>(row)], &g.delay_dir);
    // The row goes along with the step because each row shows the delay in another unit: samples,
    // milliseconds or metres.
    if (step != 0) Delay_Adjust(step, row);
  }
}

// ---- Pan ----

void MixPanel_Pan(int force) {
  const int page = Page();
  PanSeen now;
  now.on = Pan_GetOnFlag();
  now.type = Pan_GetSourceType();
  now.source = Pan_GetSourceIndex();
  now.dest = Pan_GetDestination();
  now.sub = Pan_GetParamSub();
  now.can = Pan_CanToggle();
  now.name = Pan_GetDestinationName();
  now.page = page;
  // A pan position exists only with a usable source and destination; otherwise the route is not
  // read and the knob gets 255.
  const bool has = now.type <= 2 && now.source < 255 && now.dest < 255;
  now.pos = has ? Page_Get(page, static_cast<PageSection>(now.type), now.source, PageField::Route, now.dest, route::kPan) : 0;
  const PanSeen& w = g.pan;
  if (force != 0 || now.on != w.on || now.type != w.type || now.source != w.source || now.dest != w.dest ||
      now.sub != w.sub || now.can != w.can || now.name != w.name || now.page != w.page || now.pos != w.pos) {
    Draw_PanelBox(641, 239, 701, 331, now.on, 180);
    Draw_Text(671, 240, kAlignCentreX, 130, 25, kTransparent, "PAN");
    Draw_Text(671, 260, kAlignCentreX, 130, now.on == 1 && now.can != 0 ? 226 : 2, kTransparent, now.name);
    // The panel box was just painted over the knob's area, so the knob has to be drawn again.
    g.pan_dirty = true;
  }
  g.pan = now;
  // The knob is given twice the stored position, so 64 is drawn as 128. The step it returns is
  // added to the stored position without doubling.
  const int step = Knob_Draw(672, 292, has ? 2 * now.pos : 255, "", 227, 180, now.can != 0, "", &g.pan_dirty, 3);
  if (step != 0 && has)
    Page_Set(page, static_cast<PageSection>(now.type), now.source, PageField::Route, now.dest, route::kPan,
             now.pos + step);
}

// ---- Insert ----

void MixPanel_Insert(int force) {
  const int section = Sel_GetTarget(0);
  // The target's section decides which object group holds its insert fields. For any other section
  // the reader below gives 255 for every field.
  const int group = section == 5 ? objgroup::kProcObjects : section == 8 ? objgroup::kMixProcA
                    : section == 9 ? objgroup::kMixProcB : 255;
  const int index = Sel_GetTarget(1);
  auto get = [&](int field) { return group == 255 ? 255 : PageObj_Get(-2, group, index, field); };
  const int entry = get(objfield::kInsertEntry), table = get(objfield::kInsertTable), on = get(objfield::kInsertOn);
  const int internal = get(objfield::kInternalProcess);
  // An internal process number below 16 on a strip that acts on a mix hides the external insert.
  const bool shows_internal = ActsOnMix(Current()) && internal < 16;
  std::string text = "NO INSERT";
  if (shows_internal) {
    if (internal != 255) text = "INT PROCESS";
  } else if (table >= 0 && table < 3 && entry < ShowCfg_Get(ShowCfgKey::Capacity, table)) {
    const std::string name = ShowCfg_AccessText(AccessMode::Get, static_cast<ShowCfgKey>(table), entry, 12, "");
    if (!name.empty()) text = name;
  }
  const int shown = shows_internal ? internal : entry;
  if (force != 0 || shown != g.insert.shown || (!shows_internal && table != g.insert.group) || on != g.insert.on)
    Button_Invalidate(4);
  // The table is stored as -1 while an internal process shows, so going back to a table entry
  // counts as a change even when the numbers are the same.
  g.insert = {shown, shows_internal ? -1 : table, on};
  if (Button_Run(4, 102, 163, 90, 20, on, text, 189, 9, 0) != 0) Insert_ToggleSelected();
  // With on at 255 there is no insert to edit, so neither the right press nor the keys open the
  // popup.
  if (on != 255 && (RightIn(102, 163, 192, 183) || InputEvent_GetCode() == 199 || InputEvent_GetCode() == 60))
    Popup_Open(kPopupInsert);
}

// ---- Monitoring ----

std::string StepText(int step) { return Format("%+3.1f dB", Gain_StepToDb(step) * 0.1); }

// The stored level is a step from 0 to 127. StepText looks it up in tenths of a decibel, so a
// looked-up -105 reads "-10.5 dB". An encoder code of 0 means that no encoder serves this box.
void LevelBox(int id, int x, int y, StateKey key, int encoder) {
  const int v = State_Get(key);
  int step = StepBox_Run(id, x, y, 58, 18, StepText(v), 2, 226);
  if (encoder != 0 && InputEvent_GetCode() == encoder) step = InputEvent_GetValue2();
  // A turn past either end stops at the limit: 126 plus 3 gives 127.
  if (step != 0) State_Set(key, std::clamp(v + step, 0, 127));
}

void MixPanel_Monitoring(int force) {
  const std::uint8_t* bytes = State_Ptr0();
  // Comparing this whole block catches a change from any source, at the price of redrawing for
  // bytes the panel does not show.
  std::vector<std::uint8_t> now(bytes, bytes + 500);
  const bool solo = Monitor_IsSoloInPlace();
  // Solo in place covers the mode button: going on (with no cue to clear) changes no byte of
  // the state, yet the panel must show it.
  if (force != 0 || now != g.monitor || solo != g.monitor_solo) {
    g.monitor = now;
    g.monitor_solo = solo;
    Button_Invalidate(9);
    Button_Invalidate(10);
    Button_Invalidate(11);
    Monitor_DrawPflAflButton();
    // The caption is centred at 670: "MONITOR 2" and "HEADPHONE" reach past 691, so the whole
    // width it may take is cleared, or the last one's digit stays under the new one.
    Clear(627, 45, 709, 61);
    const int source = State_Get(StateKey::MonitorSelection);
    char caption[24];
    // Sources 0 to 2 read "MONITOR 1" to "MONITOR 3"; anything higher is the headphone.
    if (source > 2) std::snprintf(caption, sizeof caption, "HEADPHONE");
    else std::snprintf(caption, sizeof caption, "MONITOR %d", source + 1);
    Draw_Text(670, 47, kAlignCentreX, 0, 25, kTransparent, caption);
    if (solo) {
      Clear(627, 123, 701, 158);
      Draw_Text(672, 128, kAlignCentreX, 129, 66, kTransparent, "SOLO");
      Draw_Text(672, 138, kAlignCentreX, 129, 66, kTransparent, "IN");
      Draw_Text(672, 148, kAlignCentreX, 129, 66, kTransparent, "PLACE");
    } else {
      Monitor_DrawModeButton();
    }
  }
  LevelBox(9, 643, 101, StateKey::CueLevelByState, 229);
  // The cleared "SOLO IN PLACE" area covers this level box and the mode button, so neither is run
  // while solo in place is on.
  if (!solo) LevelBox(10, 643, 140, StateKey::CueLevelByMode, 230);
  LevelBox(11, 643, 62, StateKey::MonitorLevel, 0);
  if (LeftIn(627, 84, 691, 100) || InputEvent_GetCode() == 200) Monitor_TogglePflAfl();
  if (!solo && (LeftIn(627, 123, 691, 139) || InputEvent_GetCode() == 201)) Monitor_CycleMode();
  if (LeftIn(627, 45, 691, 61)) {
    const int source = State_Get(StateKey::MonitorSelection);
    // Steps through 0, 1, 2, 3 and back to 0.
    Monitor_SwitchSource(source >= 3 ? 0 : source + 1);
    // Reads the selection back instead of storing the requested number, so the return source
    // matches what is really selected.
    State_Set(kReturnSource, State_Get(StateKey::MonitorSelection));
  }
}

// ---- Flags ----

void MixPanel_Flags(int force, bool kavi) {
  const int page = Page();
  const int input = Sel_GetOutput();
  // 255 means phantom power cannot be switched here: no input, an input without a kind, or one on
  // the other unit's board while this unit is the slave.
  int phantom = 255;
  if (input < kNoTarget && IoName_InputKindOfInput(input) != 0 && !DistantInput(input, kStatusSlave))
    phantom = Page_Get(page, PageSection::IoChannels, input, PageField::Phantom);
  const int section = Sel_GetTarget(0), index = Sel_GetTarget(1), valid = Sel_GetTarget(2);
  const auto s = static_cast<PageSection>(section);
  const int phase = valid == 1 ? Page_Get(page, s, index, PageField::Phase) : 255;
  const int lowcut = valid == 1 ? Page_Get(page, s, index, PageField::LowCutOn) : 255;
  const int freq = valid == 1 ? Page_Get(page, s, index, PageField::LowCutFreq) : -1;
  if (force != 0 || phantom != g.flags.phantom) Button_Invalidate(1);
  if (force != 0 || phase != g.flags.phase) Button_Invalidate(2);
  if (force != 0 || freq != g.flags.freq || valid != g.flags.valid) Button_Invalidate(8);
  if (!kavi && (force != 0 || lowcut != g.flags.lowcut || valid != g.flags.valid)) {
    // The low-cut box covers the insert button, drawn earlier in the pass: it is drawn again.
    Panel_DrawLowCut();
    Button_Invalidate(4);
  }
  g.flags = {phantom, phase, lowcut, freq, valid};
  if (Button_Run(1, 102, 198, 30, 20, phantom, "48V", 176, 46, 0) != 0 && phantom != 255) Sel_TogglePhantom(input);
  const std::string phase_text(1, kButtonSymbolChar);
  // Button_Run stands first in the condition so the button is drawn and its press taken even when
  // the lock then refuses the change for section 4.
  if (Button_Run(2, 102, 223, 30, 20, phase, phase_text, 171, 0, 0) != 0 &&
      !(section == 4 && Lock_GetFlag(0) != 0))
    Sel_TogglePhase();
  if (valid == 1) {
    if (!kavi && section != 4) {
      if (LeftIn(116, 123, 206, 138) || InputEvent_GetCode() == 172) {
        // The key also moves the pointer to the low-cut frequency box, besides switching the
        // filter.
        if (InputEvent_GetCode() == 172) Mouse_SetCursorPos(201, 151);
        Panel_ToggleLowCut();
      }
      char text[16];
      std::snprintf(text, sizeof text, "%d Hz", LowCut_FrequencyHz(freq));
      int step = StepBox_Run(8, 102, 145, 90, 15, text, 130, 226);
      if (InputEvent_GetCode() == 235) step = Encoder_Divide(InputEvent_GetValue2(), &g.lowcut_acc, &g.lowcut_dir);
      // Adds to the stored frequency index, not to the hertz shown in the box; LowCut_FrequencyHz
      // makes the text from that index.
      if (step != 0) Page_Add(page, s, index, PageField::LowCutFreq, 0, 0, step);
    }
    if ((LeftIn(358, 123, 408, 138) || InputEvent_GetCode() == 180) && Lock_IsSelectionLocked() == 0)
      Popup_Open(kPopupFlat);
  }
  if (InputEvent_GetCode() == 195) {
    const int strip = InputEvent_GetValue1();
    // The number comes from the event, so it is checked before it is used as a strip.
    if (strip < 84) {
      Sel_SetStrip(strip, 1);
      Pan_TogglePanMode(strip);
      // The fader strips are marked because the surface has to follow the changed pan mode.
      Desk_MarkFaderStripsDirty();
    }
  }
}

// ---- Kavi ----

void KaviPanel_OutputGain(int force) {
  const int page = Page();
  const int p = Sel_GetProcChannel();
  const int gain = p < kNoTarget ? Page_Get(page, PageSection::ProcChannels, p, PageField::Gain) : 0;
  const std::string name = p < kNoTarget ? Page_GetText(page, PageSection::ProcChannels, p, PageField::ShortName) : "";
  if (force != 0 || p != g.kavi_gain.channel || gain != g.kavi_gain.gain || name != g.kavi_gain.name) {
    // A change of gain alone leaves the information boxes as they are. On a forced pass InfoPanel
    // has drawn them already, since it runs earlier.
    if (p != g.kavi_gain.channel || name != g.kavi_gain.name) DrawInfoKavi();
    g.kavi_gain = {p, gain, name};
    g.kavi_gain_dirty = true;
  }
  if (p >= kNoTarget) return;
  const int kind = IoName_OutputKindOfOutput(p);
  std::string text;
  int knob, step_size;
  if (kind == 5 || kind == 6) {
    // The gain moves in half decibels, about 5.3 units each: gain 100 gives 18.87, cut to 18, so 9
    // + 10.5 reads "+19.5dB". The step of 5 below is close to one such notch.
    text = Format("%+2.1fdB", std::trunc(gain * 0.18867924528301888) * 0.5 + 10.5);
    knob = static_cast<int>(gain * 1.5);
    step_size = 5;
  } else {
    // Other output kinds take their decibels from a table and move one unit at a time.
    text = Format("%+2.1fdB", Knob_TableValue(gain));
    knob = static_cast<int>(gain * 0.8);
    step_size = 1;
  }
  const int step = Knob_Draw(672, 290, knob, text, 227, 180, Lock_IsSelectionLocked() == 0, "Output",
                             &g.kavi_gain_dirty, step_size);
  if (step != 0) Page_Set(page, PageSection::ProcChannels, p, PageField::Gain, 0, 0, gain + step);
}

void LayoutColumns() {
  for (int c = 0; c < 64; ++c) {
    KaviColumn& col = g.columns[static_cast<std::size_t>(c)];
    const int m = c % 32;
    // Columns are 24 pixels wide with 4 more after each board of 8, in two rows of 32. Column 40
    // is m = 8 in the lower row: x = 8 + 192 + 4 = 204, y = 471.
    col.x = static_cast<std::uint16_t>(8 + 24 * m + 4 * (m / 8));
    col.y = static_cast<std::uint16_t>(c < 32 ? 342 : 471);
  }
}

void InvalidateColumn(int c) {
  // The range test is needed: last_column starts at -1, and the selected channel may be 400.
  if (c >= 0 && c < 64) g.columns[static_cast<std::size_t>(c)].redraw = 1;
}

void DrawBoardHeaders() {
  int x = 0;
  for (int b = 0; b < 8; ++b) {
    switch (IoName_PatchPointCode(0, b)) {
      case 21: x = 1; break;
      case 22: x = 200; break;
      case 180: x = 399; break;
      default: break;
    }
    // A header starts at the first of its board's 8 columns and spans all of them, 8 times 24 or
    // 192 pixels. LayoutColumns must have set the positions.
    const KaviColumn& col = g.columns[static_cast<std::size_t>(8 * b)];
    Draw_Blit(x, 582, x + 191, 597, col.x, col.y + 108, kImageSkin);
    Draw_Text(col.x + 96, col.y + 108, kAlignCentreX, 2, 226, kTransparent, IoName_PatchPointText(0, 8 * b, 3));
  }
}

// Makes the short label above a column from its patch. For a mix it is a letter for the owner's
// kind and the strip number counted from 1: owner 4 of kind 2 reads "m05", while strip 83 reads
// "MAS". An input shows its number, and whatever does not resolve stays blank.
std::string ColumnTop(int c, int kind, int patch) {
  const int page = Page();
  char text[16] = "";
  if (kind == 14 && patch < 50) {
    const int owner = Page_Get(page, PageSection::Mixes, patch, PageField::Owner);
    // A mix without an owner becomes kind 255, which no case takes, so the label stays empty.
    const int k = owner < 84 ? KindOf(owner) : 255;
    switch (k) {
      case 2: if (owner == 83) std::snprintf(text, sizeof text, "MAS");
              else std::snprintf(text, sizeof text, "m%02d", owner + 1);
              break;
      case 3: std::snprintf(text, sizeof text, "a%02d", owner + 1); break;
      case 4: std::snprintf(text, sizeof text, "g%02d", owner + 1); break;
      case 5: std::snprintf(text, sizeof text, "x%02d", owner + 1); break;
      case 9:
        // The value of setting 17 less 2 splits the mixes of kind 9: those below it are labelled
        // "vum", the others by engine, so engine 0 reads "mo1" and no engine leaves a blank.
        if (patch < SysCfg_Get(17) - 2) {
          std::snprintf(text, sizeof text, "vum");
        } else {
          const int engine = Page_Get(page, PageSection::ProcChannels, c, PageField::Engine);
          if (engine != 255) std::snprintf(text, sizeof text, "mo%d", engine + 1);
        }
        break;
      default: break;
    }
    return text;
  }
  if (kind == 4 && patch < 64) return IoName_Number(patch);
  return "";
}

void RunColumn(int c) {
  const int page = Page();
  KaviColumn& col = g.columns[static_cast<std::size_t>(c)];
  const int mute = Page_Get(page, PageSection::ProcChannels, c, PageField::Mute);
  const int kind = Page_Get(page, PageSection::ProcChannels, c, PageField::PatchKind);
  const int patch = Page_Get(page, PageSection::ProcChannels, c, PageField::Patch);
  if (LeftIn(col.x, col.y, col.x + 24, col.y + 108)) Sel_MoveProcColumn(c, 0);
  // Only an input patch has phantom power to show; other patches count as 0.
  const int phantom = kind == 4 && patch < kNoTarget ? Page_Get(page, PageSection::IoChannels, patch, PageField::Phantom) : 0;
  if (patch != col.patch || phantom != col.phantom || mute != col.mute) col.redraw = 1;
  // Tells the meter where to read: source 1 with the input number, or source 2 with the mix's
  // resource. Index 255 remains when nothing usable is patched.
  int source = 1, index = 255;
  if (kind == 4) index = patch;
  else if (kind == 14 && patch < 50) {
    source = 2;
    index = Page_Get(page, PageSection::Mixes, patch, PageField::Resource);
  }
  // The bar stands on the column's bottom label, below its top label.
  Meter_DrawBar(761, 452, 781, 452, 79, 9, col.x + 8, col.y + 93 - 79, source, index, 0);
  // The meter bar above is run on every pass, while the column's picture and labels are drawn only
  // when something marked them.
  if (col.redraw == 0) return;
  // KaviScreen_Run updates last_column before it runs the columns, so the highlight is right in
  // the same pass.
  const bool selected = c == g.last_column;
  if (selected) Draw_Blit(773, 359, 796, 466, col.x, col.y, kImageSkin);
  else Draw_Blit(731, 359, 754, 466, col.x, col.y, kImageSkin);
  Draw_Text(col.x + 2, col.y, kAlignLeft, 2, 226, kTransparent, ColumnTop(c, kind, patch));
  if (kind == 4 && patch < 64 && phantom == 1) Draw_FilledCircle(col.x + 18, col.y + 6, 2, 2, 31, 31);
  Draw_Text(col.x + 2, col.y + 95, kAlignLeft, 2, 226, kTransparent, IoName_Number(c));
  if (mute != 0) Draw_FilledCircle(col.x + 18, col.y + 101, 2, 2, 66, 66);
  col.patch = static_cast<std::uint8_t>(patch);
  col.phantom = static_cast<std::uint8_t>(phantom);
  col.mute = static_cast<std::uint8_t>(mute);
  col.redraw = 0;
}

// ---- Renaming ----

std::string SecondNameOf(int strip, int* section, int* object) {
  const int page = Page();
  *section = ActsOnMix(strip) ? 2 : 1;
  *object = strip >= 0 && strip < 84 ? Topology_StripObject(page, strip) : 255;
  // Without an object the name is empty, and the 255 left in *object keeps RunNames from storing
  // one.
  if (*object == 255) return "";
  const int side = Page_Get(page, static_cast<PageSection>(*section), *object, PageField::SubIndex);
  // When the object's side belongs to another strip, its name is not offered for editing here.
  if (side != 255 && side != strip) {
    *object = 255;
    return "";
  }
  return Page_GetText(page, static_cast<PageSection>(*section), *object, PageField::LongName);
}

// One dialog; the page and target are the ones resolved before it opened.
void RunNames(const std::string& title, int section, int index, bool offer_second, bool store) {
  // Taken before the dialog opens, because the page may have another position by the time the
  // dialog closes.
  const HeldPage held = HeldPage::Current();
  int page = Page();
  const int strip = Current();
  int second_section = 255, second_object = 255;
  std::string second = offer_second ? SecondNameOf(strip, &second_section, &second_object) : "";
  std::string short_name = "No Label", long_name;
  if (store) {
    short_name = Page_GetText(page, static_cast<PageSection>(section), index, PageField::ShortName);
    if (section == 3 || section == 4) long_name = Page_GetText(page, static_cast<PageSection>(section), index, PageField::LongName);
  }
  g.edit.section = store ? section : 255;
  g.edit.index = index;
  g.edit.short_name.Set(short_name);
  g.edit.long_name.Set(long_name);
  g.edit.second_name.Set(second);
  // The dialog starts from the names as cut to their capacity, so the user sees what can be kept.
  std::string s = g.edit.short_name.Get(), l = g.edit.long_name.Get(), sec = g.edit.second_name.Get();
  const int ok = Popup_EnterNames(title, s, l, offer_second ? 1 : 0, sec, ActsOnMix(strip) ? 1 : 0);
  if (ok == 0) {
    // Cancel ends a running series as well as this dialog, and no name is written.
    g.edit.continue_flag = 0;
    return;
  }
  // What was typed is cut again on its way back: 10 characters for the short name, 20 for the long
  // one and 22 for the second.
  g.edit.short_name.Set(s);
  g.edit.long_name.Set(l);
  g.edit.second_name.Set(sec);
  // The names go to the page the dialog opened on, where it stands now.
  page = held.Row("no name is changed");
  // A negative row means the page cannot be written any more, so all names are dropped together.
  if (page < 0) return;
  if (store) {
    Page_SetText(page, static_cast<PageSection>(section), index, PageField::ShortName, 0, 0, g.edit.short_name.Get());
    Page_SetText(page, static_cast<PageSection>(section), index, PageField::LongName, 0, 0, g.edit.long_name.Get());
  }
  // An emptied second name is ignored and the old one stays, whereas emptied short and long names
  // are stored as they are.
  if (offer_second && second_object != 255 && !g.edit.second_name.Get().empty())
    Page_SetText(page, static_cast<PageSection>(second_section), second_object, PageField::LongName, 0, 0,
                 g.edit.second_name.Get());
  Meter_RequestRedraw();
}

void KaviRename(int continue_flag) {
  // Read before the first dialog opens, so both dialogs belong to the column that was selected at
  // the start.
  const int p = Sel_GetProcChannel();
  if (Sel_GetOutput() != kNoTarget) {
    ChannelInfo_EditLabel(0, Sel_GetOutput(), continue_flag, 0);
    DrawInfoKavi();
    // In a series, Cancel in the input dialog must not bring up the output dialog.
    if (continue_flag != 0 && g.edit.continue_flag == 0) return;
  }
  if (p < kNoTarget) ChannelInfo_EditLabel(1, p, continue_flag, 0);
}
}  // namespace

// ---- Public routines ----

int Encoder_Divide(int delta, int* accumulator, int* last_direction) {
  int result = 0;
  // A delta of 0 counts as -1 here; callers pass the value of an encoder event.
  const int direction = delta > 0 ? 1 : -1;
  *accumulator += delta;
  const int acc_dir = *accumulator > 0 ? 1 : -1;
  if (direction != *last_direction) {
    *last_direction = direction;
    // The first movement in a new direction gives one step at once and drops the remainder, so a
    // turn back responds without delay. Even a delta of -10 gives just one step then.
    result = direction;
    *accumulator = 0;
  }
  // In a steady direction three counts make a step, but only once more than three have gathered.
  // Deltas of 2 and 2 reach 4, which gives one step and leaves 1; a single 10 gives three steps
  // and leaves 1.
  while (std::abs(*accumulator) > 3) {
    result += acc_dir;
    *accumulator -= 3 * acc_dir;
  }
  return result;
}

// Turns a stored gain into what the knob shows. MixPanel_Gain calls it afresh on each pass and
// writes only its steps back.
GainView MixPanel_GainView(int section, int index) {
  GainView v;
  v.name = "No Gain";
  if (section == 255 || index >= kNoTarget) return v;
  const int g_ = Page_Get(Page(), static_cast<PageSection>(section), index, PageField::Gain);
  if (section == 3) {
    v.name = "Input Gain";
    v.knob = static_cast<int>(g_ * 1.5);
    v.enabled = true;
    if (IoName_InputKindOfInput(index) == 3) {
      // One unit is a tenth of a decibel: gain 100 reads "+3.3dB".
      v.text = Format("%+1.1fdB", g_ * 0.1 - 6.7);
      v.step = 1;
    } else {
      const int o = SysCfg_Get(32) != 0 ? 1 : 0;
      // Two gain units make 1.5 dB, and the integer halving drops the odd one, so 40 and 41 both
      // read "+3.0dB" with setting 32 at 0. With it on and setting 33 at 20, another 6 times 1.5
      // is added: "+12.0dB". This is why the step is 2.
      v.text = Format("%+2.1fdB", o * (SysCfg_Get(33) - 14) * 1.5 + (g_ / 2) * 1.5 - 27);
      v.step = 2;
    }
    // Comes last so that it overrides the name and the enabled state: an input on the other unit's
    // board is shown but cannot be turned.
    if (DistantInput(index, kStatusSlave)) {
      v.name = "Slave Gain";
      v.enabled = false;
    } else if (DistantInput(index, kStatusLocal)) {
      v.name = "Local Gain";
      v.enabled = false;
    }
    return v;
  }
  if (section == 4) {
    const int kind = IoName_OutputKindOfOutput(index);
    // Other output kinds have no gain to set and keep the "No Gain" view.
    if (kind == 5 || kind == 6 || kind == 12 || kind == 13) {
      // Kind 13 lies 22 dB lower: gain 100 reads "-2.5dB" there and "+19.5dB" on the other three
      // kinds.
      const double base = kind == 13 ? -11.5 : 10.5;
      v.text = Format("%+2.1fdB", std::trunc(g_ * 0.18867924528301888) * 0.5 + base);
      v.name = "Output Gain";
      v.knob = static_cast<int>(g_ * 1.5);
      v.step = 5;
      v.enabled = Lock_IsSelectionLocked() == 0;
    }
  }
  return v;
}

std::array<std::string, 3> MixPanel_DelayTexts(long v) {
  char samples[32];
  std::snprintf(samples, sizeof samples, "%ld smp", v);
  // Counts 48 samples to the millisecond and 0.34 m to the millisecond: 480 samples read "480
  // smp", "10.00 ms" and "3.400 m".
  return {samples, Format("%.2f ms", v * 0.020833333333333332), Format("%.3f m", v * 34 * 0.00020833333333333335)};
}

int MixScreen_GetPanelMode() { return g.panel_mode; }
void MixScreen_SetPanelMode(int mode) {
  // Modes other than 0, 1 and 2 are ignored and the present one stays.
  if (mode >= 0 && mode < 3) g.panel_mode = mode;
}

void MixScreen_TogglePreMeter() {
  const int hold = State_GetAt(StateKey::MeterTimes, 0, 0, 0);
  // The question comes up only when the meter setting is not 0 or the hold is longer than the
  // limit. Cancel leaves everything as it was.
  if ((SysCfg_Get(kMeterSetting) != 0 || hold > kHoldLimit) &&
      MsgBox_OkCancel("Vumeter mode will turn to PRE and Hold will reduce to 200ms, do you want to continue", 1) == 0)
    return;
  if (g.auto_adjust != 0) {
    // Only the meter setting is put back; the hold time stays where it was reduced to.
    SysCfg_Set(kMeterSetting, g.saved_meter);
  } else {
    // Must be saved before the next line sets it to 0.
    g.saved_meter = static_cast<std::int16_t>(SysCfg_Get(kMeterSetting));
    SysCfg_Set(kMeterSetting, 0);
    if (State_GetAt(StateKey::MeterTimes, 0, 0, 0) > kHoldLimit) State_SetAt(StateKey::MeterTimes, 0, 0, 0, kHoldLimit);
  }
  g.auto_adjust = g.auto_adjust != 0 ? 0 : 1;
}
int MixScreen_GetPreMeterFlag() { return g.auto_adjust; }
// Reports the mode as on only while the meter setting is still 0, so a setting changed elsewhere
// hides the flag without clearing it.
int MixScreen_GetPreMeterState() { return SysCfg_Get(kMeterSetting) != 0 ? 0 : g.auto_adjust; }
void MixScreen_ClearPreMeterFlag() { g.auto_adjust = 0; }
void MixScreen_SetStripLayout() { Strip_SetLayout(1, 595, 1, 82, 800); }

void MixScreen_Enter() {
  g.mix_force = 1;
  Equ_RequestRefresh();
  MixScreen_SetStripLayout();
  Screen_DrawMainFrame();
  Meter_RequestRedraw();
}

void MixScreen_Run() {
  // One copy for the whole pass, so every panel gets the same answer.
  const int force = g.mix_force;
  Strip_DrawAll();
  EqCurve_Run(force);
  DynPanel_Run(force);
  MixPanel_Gain(force, false);
  // Has to follow the gain panel, which resolves the channel shown here.
  InfoPanel(force, false);
  AdjButton(false);
  MixPanel_Pan(force);
  MixPanel_Monitoring(force);
  MixPanel_Insert(force);
  MixPanel_Flags(force, false);
  MixPanel_Delay(force);
  Meter_DrawMaster();
  Meter_DrawSelected();
  // Cleared only after the last panel has used it.
  g.mix_force = 0;
  // The keys are handled after the drawing, so what they change appears in the next pass. Page and
  // strip are read here, since the panels above may have changed them.
  const int page = Page();
  const int current = Current();
  switch (InputEvent_GetCode()) {
    case 1:
      // Steps through modes 0, 1, 2 and back to 0.
      if (ActsOnMix(current)) MixScreen_SetPanelMode((g.panel_mode + 1) % 3);
      break;
    case 3: Monitor_ToggleCue(current); break;
    case 15:
    case 164:
      if (InputType(current)) Popup_Open(kPopupTest);
      break;
    case 42: ChannelInfo_RenameSelected(0); break;
    case 47: Mute_ToggleStrip(current); break;
    case 93:
      // The whole series runs in this pass; Cancel ends it, and a full lap too.
      for (int n = 0; n < 84; ++n) {
        ChannelInfo_RenameSelected(1);
        Strip_SelectChannel(0, 122);
        // RenameSelected sets the flag to 1 on each turn, so a 0 here can only come from a Cancel.
        if (g.edit.continue_flag == 0) break;
      }
      break;
    case 105:
    case 109: {
      const int s = Desk_FaderLevel(AccessMode::Get, current, 0);
      const int next = InputEvent_GetCode() == 105 ? s + 1 : s - 1;
      // At either end of the 0 to 127 range the key does nothing, and linked strips are not moved
      // either.
      if (next >= 0 && next <= 127) {
        Topology_ApplyLinkedLevel(page, current, Gain_StepToDb(next));
        Desk_FaderLevel(AccessMode::Set, current, next);
      }
      break;
    }
    case 121:
    case 122: Strip_SelectChannel(current, InputEvent_GetCode()); break;
    case 161: Popup_Open(kPopupRequest); break;
    case 192: Strip_SelectChannel(InputEvent_GetValue1(), 0); break;
    case 193: Route_ToggleStrips(current, InputEvent_GetValue1()); break;
    case 194: Route_ToggleStripRange(); break;
    default: break;
  }
}

void KaviScreen_Enter() {
  // Makes the next run redraw its panels; only the frame, the headers and the caption are drawn
  // here.
  g.kavi_force = 1;
  Equ_RequestRefresh();
  // Must come before DrawBoardHeaders, which places the headers by the column positions.
  LayoutColumns();
  Screen_DrawMainFrame();
  Meter_RequestRedraw();
  for (int c = 0; c < 64; ++c) InvalidateColumn(c);
  // Drawn after the main frame, which would otherwise cover the headers.
  DrawBoardHeaders();
  Draw_Text(672, 240, kAlignCentreX, 130, 25, kTransparent, "GAIN");
  EqPanel_SetGraphic(0);
}

void KaviScreen_Run() {
  const int p = Sel_GetProcChannel();
  if (p != g.last_column) {
    // Both the column left and the column reached are redrawn, one to lose the highlight and the
    // other to gain it.
    InvalidateColumn(g.last_column);
    InvalidateColumn(p);
    g.last_column = p;
    Meter_RequestRedraw();
  }
  for (int c = 0; c < 64; ++c) RunColumn(c);
  const int force = g.kavi_force;
  EqCurve_Run(force);
  DynPanel_Run(force);
  MixPanel_Gain(force, true);
  InfoPanel(force, true);
  AdjButton(true);
  MixPanel_Insert(force);
  KaviPanel_OutputGain(force);
  MixPanel_Monitoring(force);
  MixPanel_Flags(force, true);
  MixPanel_Delay(force);
  Meter_DrawMaster();
  Meter_DrawSelected();
  g.kavi_force = 0;
  const int code = InputEvent_GetCode();
  switch (code) {
    case 42: KaviRename(0); break;
    case 93:
      for (int n = 0; n < 64; ++n) {
        // Set on each turn because KaviRename opens no dialog when neither an input nor an output
        // is selected, and then it leaves the flag alone.
        g.edit.continue_flag = 1;
        KaviRename(1);
        // Tested before the move, so Cancel keeps the selection on the column being renamed.
        if (g.edit.continue_flag == 0) break;
        Sel_MoveProcColumn(Sel_GetProcChannel(), 122);
      }
      break;
    case 47:
      if (p < kNoTarget) Mute_ToggleOutput(p);
      break;
    case 105:
    case 109:
    case 121:
    case 122:
      // The key code itself tells Sel_MoveProcColumn which way to go.
      if (p < kNoTarget) Sel_MoveProcColumn(p, code);
      break;
    case 192: {
      const int strip = InputEvent_GetValue1();
      Strip_SelectChannel(strip, 0);
      if (strip < 84 && ActsOnMix(strip)) {
        const int page = Page();
        // The strip leads to the strip it controls and then to that strip's mix, whose output
        // channel becomes the selected column.
        const int mix = Topology_StripObject(page, Topology_Query(page, strip, stripq::kControlled));
        // A strip without a mix gives a number outside the 50 mixes and leaves the column where it
        // is.
        if (mix < 50) Sel_MoveProcColumn(Topology_MixChannel(page, mix), 0);
      }
      break;
    }
    default: break;
  }
}

void MixScreen_Register() {
  Screen_Register(kScreenMix, {MixScreen_Enter, MixScreen_Run, nullptr});
  Screen_Register(kScreenKavi, {KaviScreen_Enter, KaviScreen_Run, nullptr});
}

void ChannelInfo_EditLabel(int output, int index, int continue_flag, int with_second) {
  // Set before the dialog opens, because RunNames clears it on Cancel and the caller reads it
  // afterwards.
  g.edit.continue_flag = continue_flag != 0 ? 1 : 0;
  RunNames(output != 0 ? "OUTPUT " : "INPUT ", output != 0 ? 4 : 3, index, with_second != 0, true);
}

int ChannelInfo_IsLabelEditing() { return g.edit.continue_flag; }

void ChannelInfo_RenameSelected(int continue_flag) {
  g.edit.continue_flag = continue_flag != 0 ? 1 : 0;
  const int page = Page();
  const int current = Current();
  const int kind = KindOf(current);
  const int input = Sel_GetOutput();
  const int proc = Sel_GetProcChannel();
  // True when the strip has an object with no side mark. Otherwise the strip's own label is edited
  // instead of the channel's name.
  auto side_free = [&](int section) {
    const int object = Topology_StripObject(page, current);
    return object != 255 && Page_Get(page, static_cast<PageSection>(section), object, PageField::SubIndex) == 255;
  };
  std::string title = "CHANNEL ";
  // Section 0 names a strip. It remains when no input or output channel can be used.
  int section = 0, index = current;
  bool store = true;
  switch (kind) {
    case 0:
      if (input < kNoTarget && side_free(1)) {
        title = "INPUT ";
        section = 3;
        index = input;
      }
      break;
    case 1:
      index = LastSelected(0);
      if (input < kNoTarget) {
        title = "INPUT ";
        section = 3;
        index = input;
      }
      break;
    case 2: case 3: case 4: case 5: case 9:
      if (proc < kNoTarget && side_free(2)) {
        title = "OUTPUT ";
        section = 4;
        index = proc;
      }
      break;
    case 6: case 7: case 10:
      index = LastSelected(kind == 6 ? 1 : kind == 7 ? 2 : 3);
      if (proc < kNoTarget) {
        title = "OUTPUT ";
        section = 4;
        index = proc;
      }
      break;
    case 15: break;
    // The dialog still opens for these kinds, with "No Label" as the short name, but only the
    // second name can be stored.
    default: store = false; break;
  }
  if (section == 0 && (index < 0 || index >= 84)) store = false;
  RunNames(title, section, index, true, store);
}

void ChannelInfo_DrawLevel() {
  const int page = Page();
  const int current = Current();
  const int kind = KindOf(current);
  // By default the level is the strip's own. Kinds 1, 6, 7 and 10 show instead the level of the
  // object that joins a last selected strip with the current one.
  int section = 0, object = current;
  switch (kind) {
    case 1: section = 1; object = Topology_FindObject(page, LastSelected(0), current); break;
    case 6: section = 2; object = Topology_FindObject(page, LastSelected(1), current); break;
    case 7: section = 2; object = Topology_FindObject(page, LastSelected(2), current); break;
    case 10: section = 2; object = Topology_FindObject(page, LastSelected(3), current); break;
    default: break;
  }
  if (object == 255 || current < 0 || current >= 84) {
    // No level to give: the box goes, or the last strip's level would stand for this one.
    Clear(645, 205, 701, 220);
    return;
  }
  Draw_Blit(660, 99, 716, 114, 645, 205, kImageSkin);
  if (kind == 8) {
    Draw_Text(673, 205, kAlignCentreX, 3, 112, kTransparent, Page_GetText(page, PageSection::Strips, current, PageField::ShortName));
    return;
  }
  const int level = Page_Get(page, static_cast<PageSection>(section), object, PageField::Level);
  // 255 means there is no level, so the freshly drawn box stays empty.
  if (level == 255) return;
  Draw_Text(673, 205, kAlignCentreX, 3, 112, kTransparent, Format("%+2.1f dB", level * 0.1));
}

void Route_ToggleStrips(int a, int b) {
  // Numbers that are not strips are dropped, so callers may pass event values unchecked.
  if (a < 0 || a >= 84 || b < 0 || b >= 84) return;
  const int page = Page();
  // Reads the crosspoint first and writes the opposite. Any reading other than 1 is taken as off,
  // and so switches it on.
  const int on = Route_SetCrosspoint(AccessMode::Get, page, route::kOn, a, b, LastSelected(0), LastSelected(1),
                                     LastSelected(2), LastSelected(3), 0);
  Route_SetCrosspoint(AccessMode::Set, page, route::kOn, a, b, LastSelected(0), LastSelected(1), LastSelected(2),
                      LastSelected(3), on == 1 ? 0 : 1);
}

void Route_ToggleStripRange() {
  // A surface sends any byte; strips stay within the console.
  const int v1 = std::clamp(InputEvent_GetValue1(), 0, 83);
  const int v2 = std::clamp(InputEvent_GetValue2(), 0, 83);
  const int current = Current();
  // The strip v1 itself is left out and v2 is included, whichever way the range runs: 3 and 6
  // toggle 4, 5 and 6, while 6 and 3 toggle 3, 4 and 5. Equal values toggle nothing.
  if (v1 < v2) {
    for (int s = v1 + 1; s <= v2; ++s) Route_ToggleStrips(current, s);
  } else {
    for (int s = v2; s <= v1 - 1; ++s) Route_ToggleStrips(current, s);
  }
}

// Numbers out of range give the nearest column, so -1 returns column 0.
const KaviColumn& Kavi_Column(int c) { return g.columns[static_cast<std::size_t>(std::clamp(c, 0, 63))]; }

// The next pass finds the snapshot unequal to the state and draws the monitoring panel again.
void MixScreen_RefreshMonitoring() { g.monitor.clear(); }

void MixScreen_ResetForTests() { g = ScreenData{}; }

namespace {
// The model and the engine read the mix screen's panel through the screen port.
const bool g_model_port_here = [] {
  // Runs during static initialisation, before main. Its order against the initialisers of other
  // source files is not fixed, so none of them may count on the hook being set.
  ScreenPort& port = Screen_Port();
  port.mix_panel_mode = MixScreen_GetPanelMode;
  return true;
}();
// The surface's panel key steps the mix screen's panel mode; the meters follow its meter state.
const bool g_engine_mix_here = [] {
  EngineUiHooks& h = EngineUi_Hooks();
  h.set_panel_mode = MixScreen_SetPanelMode;
  h.pre_meter_state = MixScreen_GetPreMeterState;
  return true;
}();
}  // namespace
