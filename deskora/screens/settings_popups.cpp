// The settings popups of the popup stack: channel resets, machine preferences, the test
// generator, the insert choice and talkback.
#include "deskora/screens/settings_popups.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "deskora/engine/boards.h"
#include "deskora/engine/desk_output.h"
#include "deskora/engine/desk_port.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/input_event.h"
#include "deskora/model/console_state.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/held_page.h"
#include "deskora/model/inserts.h"
#include "deskora/model/io_names.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_defaults.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/model/system_config_file.h"
#include "deskora/model/topology.h"
#include "deskora/toolkit/draw.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/mix_screen.h"
#include "deskora/screens/popups.h"
#include "deskora/screens/strips.h"
#include "deskora/screens/widgets.h"
#include "deskora/windows/objects.h"
#include "deskora/windows/patch_window.h"
#include "platform/ui/form.h"

namespace {
constexpr int kWhite = 25;
constexpr int kFrameShadow = 226;
constexpr int kStepFont = 130;
constexpr int kStepColour = 226;

int Page() { return Sel_GetPage(); }
// The first selection target number is used directly as a page section, so the two numberings have
// to stay the same.
PageSection SelSection() { return static_cast<PageSection>(Sel_GetTarget(0)); }

std::string Bounded(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}
// Padded with blanks to `pad`, then kept within `width`.
std::string Padded(std::string text, std::size_t pad, std::size_t width) {
  // Padding comes before cutting, so the result is at least `pad` and at most `width` long. With
  // pad 4 and width 5, "AB" becomes "AB" plus two blanks, and a seven-letter name loses its last
  // two letters.
  if (text.size() < pad) text.append(pad - text.size(), ' ');
  return Bounded(std::move(text), width);
}

// ---- FLAT ----
FlatState g_flat;
// What the popup was opened on: OK resets that channel of that page, whatever was recalled or
// selected under it.
struct FlatTarget {
  // Taken at opening and turned into a page row only at OK; a negative row then means that nothing
  // may be written.
  HeldPage page;
  // 255 is a placeholder until FlatPopup_Open stores the selected section.
  PageSection section = PageSection{255};
  int index = 0;
};
FlatTarget g_flat_target;
// Lamp numbers indexed by box: gate, compressor, parametric EQ. Box 3, the graphic EQ, has no
// lamp, so the index must be checked before use.
constexpr int kFlatLeds[3] = {19, 21, 22};

// Flips one tick, whether it was clicked or came from a desk key. Nothing on the page changes
// here; FlatPopup_Close does the resets from the flags.
void FlatToggle(int box, bool from_key) {
  g_flat.flags[box] = g_flat.flags[box] == 0 ? 1 : 0;
  CheckBox_InvalidateAll();
  if (box < 3) Desk_SetLed(kFlatLeds[box], g_flat.flags[box]);
  // Only the two EQ boxes advance the cycle, because they share one desk key and its parity tells
  // which of them the key flips next.
  if (box >= 2) g_flat.cycle = static_cast<std::uint8_t>((g_flat.cycle + 1) % 4);
  // A key that was used is dropped, so that code polling the event later in the same pass does not
  // act on it a second time. Clicks leave the event alone.
  if (from_key) InputEvent_Clear();
}

// Only a stored value of exactly 1 counts as on; anything else, 255 included, reads as off.
int BlockOn(int page, PageSection s, int i, PageField f) { return Page_Get(page, s, i, f, 0, 9) == 1 ? 1 : 0; }

// ---- GENERAL PREFERENCES ----
std::uint8_t g_gain_offset_confirmed = 0;
// Setting 41 as it was when the boxes were last drawn for it. PrefsPopup_Run compares it at the
// end of a pass to notice a change.
int g_setting41_copy = 0;

// Asks until the operator has answered OK once, then stays quiet until the popup is opened again.
// Cancel leaves the flag at 0, so the next attempt asks again. Both the Offset box and the gain
// step box go through here.
bool ConfirmGainOffset() {
  if (g_gain_offset_confirmed == 0 && MsgBox_OkCancel("Change input gain offset", 1) == 1) g_gain_offset_confirmed = 1;
  return g_gain_offset_confirmed != 0;
}

// Any value other than 0 counts as on and becomes 0, so this suits two-state settings only, not
// ones with three values such as 34.
void InvertSetting(int n) { SysCfg_Set(n, SysCfg_Get(n) == 0 ? 1 : 0); }
void InvertKey(StateKey k) { State_Set(k, State_Get(k) == 0 ? 1 : 0); }

// Origins of the left column (x0, y0) and the right column (x1, y1), with the parts of the layout
// that depend on setting 12.
struct Frames {
  int x0, y0, x1, y1;
  bool use_key;
  int es_y;  // ETHERSOUND NETWORK's top
};
// Computed afresh by both PrefsPopup_Open and PrefsPopup_Run, so the frames drawn once and the
// boxes run in each pass share the same origins. A layout change belongs here, not in one of the
// two.
Frames PrefsFrames() {
  const PopupGeometry g = Popup_GetTitleAndSize(kPopupPreferences);
  Frames f{g.x + 20, g.y + 20, g.x + g.width / 2, g.y + 20, SysCfg_Get(12) == 0, 0};
  // The USE KEY frame is 60 high with a gap of 20 below it, so the network frame sits at y0 + 380
  // under it, or moves up to y0 + 300 when USE KEY is not shown.
  f.es_y = f.use_key ? f.y0 + 300 + 80 : f.y0 + 300;
  return f;
}

// ---- TEST ----
int g_test_state = 255;
// The channel the popup opened on, and its page: OK switches its test signal.
HeldPage g_test_page;
// Index of the processing object within the held page, fixed at opening so that a later selection
// change does not redirect the OK.
int g_test_object = 0;

// ---- INSERT ----
std::vector<InsertRow> g_rows;
constexpr int kInsertList = 3;
// The channel the popup opened on, and its page: OK puts the insert there.
struct InsertTarget {
  // Resolved to a row only when OK is pressed, so the insert goes to the page the popup was opened
  // on.
  HeldPage page;
  int group = 0;
  int index = 0;
};
InsertTarget g_insert_target;

// Translates the selected section to the object group the insert calls expect: 8 and 9 have groups
// of their own, everything else is treated as a processing object.
int SelGroup() {
  switch (Sel_GetTarget(0)) {
    case 8: return objgroup::kMixProcA;
    case 9: return objgroup::kMixProcB;
    default: return objgroup::kProcObjects;
  }
}

// ---- TALKBACK ----
int g_talk_set = 255;
// The level and dim flags are handed to Knob_Draw by address and raised again whenever the value
// has been changed, so that the knob is painted with its new value.
bool g_level_dirty = true, g_dim_dirty = true, g_box_dirty = true;
bool g_talk_first_pass = true;
// Borrowed, not owned: lent at opening, given back in TalkbackPopup_Close and null after that. It
// may also be null while the popup is open, so check it before use.
plat::ui::Control* g_talk_box = nullptr;

// Works on the resolved destination, not on the strip itself, so pressing a follower flips the
// flag of the strip it follows. Strips without a destination are ignored. The buttons are
// invalidated because several strips can show the same flag.
void ToggleDestination(int page, int strip) {
  const int d = Talkback_Destination(page, strip);
  if (d == 255) return;
  State_SetAt(StateKey::TalkbackFlags, 0, 0, d, State_GetAt(StateKey::TalkbackFlags, 0, 0, d) == 1 ? 0 : 1);
  Button_InvalidateAll();
}

}  // namespace

// ======== FLAT ========

FlatState& FlatPopup_State() { return g_flat; }

// Depends on the live selection, so FlatPopup_Run asks again in each pass and the fourth box can
// come and go while the popup is open.
bool FlatPopup_HasGraphicEq() {
  return Sel_GetTarget(0) == 4 && IoName_OutputKindOfOutput(Sel_GetProcChannel()) == 6;
}

void FlatPopup_Open() {
  Popup_DrawMessage(kPopupFlat, "");
  Desk_SetLed(11, 1);
  // While the popup is open these lamps show the ticks and no longer the blocks of the channel, so
  // they start dark. ShowFlatLamps gives them back their normal meaning at closing.
  for (int led : {22, 19, 21}) Desk_SetLed(led, 0);
  // A fresh state keeps the ticks, the key cycle and the result of an earlier opening from leaking
  // into this one.
  g_flat = FlatState{};
  g_flat_target = {HeldPage::Current(), SelSection(), Sel_GetTarget(1)};
}

// Gathers ticks from clicks and desk keys, and closes as soon as there is a result. The result
// alone tells FlatPopup_Close whether to reset anything.
void FlatPopup_Run() {
  const PopupGeometry g = Popup_GetTitleAndSize(kPopupFlat);
  const int x = g.x + 60, y = g.y + 15;
  const int code = InputEvent_GetCode();
  static constexpr const char* kTexts[4] = {"GATE", "COMPRESSOR", "P EQU", "G EQU"};
  const bool geq = FlatPopup_HasGraphicEq();
  // The box number doubles as the index into the flags and the texts, and gives the row at 25
  // pixels each.
  for (int box = 0; box < (geq ? 4 : 3); ++box)
    if (CheckBox_Run(box, x, y + 25 * box, g_flat.flags[box], kTexts[box], 3, 0, 0, 0) != 0) FlatToggle(box, false);
  if (code == 168) FlatToggle(0, true);
  if (code == 169) FlatToggle(1, true);
  // One key serves both EQ boxes. With a graphic EQ and no clicks in between, four presses tick P
  // EQU, tick G EQU, untick P EQU and untick G EQU, as the cycle runs 0, 1, 2, 3 and back to 0.
  if (code == 170) {
    if (g_flat.cycle % 2 == 0) {
      FlatToggle(2, true);
    } else if (geq) {
      FlatToggle(3, true);
    }
  }
  // Any result other than 1 closes without a reset. A button pressed in the same pass replaces
  // this value.
  if (code == 180) g_flat.result = 2;
  const int row = Popup_ButtonRow(1);
  if (row != 0) g_flat.result = static_cast<std::uint8_t>(row);
  if (g_flat.result != 0) Popup_Close();
}

namespace {
// The lamps show the blocks of the channel selected on the page on stage.
void ShowFlatLamps() {
  const int page = Page();
  const PageSection s = SelSection();
  const int i = Sel_GetTarget(1);
  // Lamp and block pairs must match kFlatLeds: 22 for the EQ, 19 for the gate, 21 for the
  // compressor.
  Desk_SetLed(22, BlockOn(page, s, i, PageField::Eq));
  Desk_SetLed(19, BlockOn(page, s, i, PageField::Gate));
  Desk_SetLed(21, BlockOn(page, s, i, PageField::Compressor));
}
}  // namespace

// Resets the ticked blocks only after OK with at least one tick; the lamps are restored in either
// case.
void FlatPopup_Close() {
  const bool any = std::any_of(g_flat.flags.begin(), g_flat.flags.end(), [](std::uint8_t f) { return f != 0; });
  if (g_flat.result == 1 && any) {
    // Asked only when something will really be reset. A negative row skips the writes and the
    // modified mark together.
    const int page = g_flat_target.page.Row("nothing is reset");
    const PageSection s = g_flat_target.section;
    const int i = g_flat_target.index;
    if (page >= 0) {
      if (g_flat.flags[0] != 0) Page_Init(page, s, i, PageField::Gate, 0, 0, 1);
      if (g_flat.flags[1] != 0) Page_Init(page, s, i, PageField::Compressor, 0, 0, 1);
      if (g_flat.flags[2] != 0) Page_Init(page, s, i, PageField::Eq, 0, 0, 1);
      // The graphic EQ is stored under two consecutive codes, kGraphic1 and the one after it, and
      // both have to be reset.
      if (g_flat.flags[3] != 0)
        for (int b = 0; b < 2; ++b) Page_Init(page, s, i, PageField::Eq, 0, eqcode::kGraphic1 + b, 127);
      // A reset is a change of the page, kept at its next save, on stage or not.
      Page_Set(page, PageSection::Header, 0, PageField::Modified, 0, 0, 1);
    }
  }
  // Outside the condition on purpose of order: the lamps are read back after any resets, so they
  // already show the new state of the selected channel.
  ShowFlatLamps();
  Desk_SetLed(11, 0);
}

// ======== GENERAL PREFERENCES ========

const std::vector<std::string>& Prefs_TimeTable(int k) {
  // The position in the list is the stored value, so inserting or reordering entries would change
  // the meaning of saved indices. This list has 20 entries, 0 to 19.
  static const std::vector<std::string> kHold = {"55 ms",  "65 ms",  "80 ms",  "100 ms", "120 ms", "150 ms", "200 ms",
                                                 "250 ms", "300 ms", "400 ms", "500 ms", "700 ms", "1 s",    "1.5 s",
                                                 "2 s",    "3 s",    "4 s",    "6 s",    "8 s",    "10 s"};
  // Has 32 entries against 20 for the other list, so an index valid here can be out of range
  // there.
  static const std::vector<std::string> kAttack = {
      "0.5 ms", "1 ms",  "1.5 ms", "2 ms",  "2.5 ms", "3 ms",  "3.5 ms", "4 ms",  "4.5 ms", "5 ms",  "6 ms",
      "7 ms",   "8 ms",  "9 ms",   "10 ms", "11 ms",  "12 ms", "13 ms",  "14 ms", "15 ms",  "20 ms", "25 ms",
      "30 ms",  "35 ms", "40 ms",  "45 ms", "50 ms",  "60 ms", "80 ms",  "100 ms", "150 ms", "200 ms"};
  // k is the meter time number: 0 hold, 1 attack, 2 release. Hold and release share one table.
  return k == 1 ? kAttack : kHold;
}

// Never indexes outside the table: a bad index is shown as text, for example "err20" for index 20
// of the hold table.
std::string Prefs_TimeText(int k, int index) {
  const auto& table = Prefs_TimeTable(k);
  if (index < 0 || index >= static_cast<int>(table.size())) {
    char text[16];
    std::snprintf(text, sizeof text, "err%d", index);
    return text;
  }
  return table[static_cast<std::size_t>(index)];
}

std::string Prefs_BrightnessText(int value) {
  char text[16];
  // Steps 0 to 15 are shown as a percentage in whole numbers, rounded down: 15 gives 100, 7 gives
  // 700 / 15 = 46.
  std::snprintf(text, sizeof text, "%3d %%", value * 100 / 15);
  return text;
}

std::string Prefs_HoldTimeText(int value) {
  if (value == 0) return "NONE";
  char text[16];
  // The value counts half seconds: 3 reads "1.5 s", and the upper limit of 10 reads "5.0 s".
  std::snprintf(text, sizeof text, "%.1f s", value * 0.5);
  return text;
}

std::string Prefs_GainOffsetText(int value) {
  char text[16];
  // Step 14 is the neutral middle and each step is 1.5 dB, so the range 0 to 28 reads from -21.0
  // dB to +21.0 dB.
  std::snprintf(text, sizeof text, "%+2.1f dB", (value - 14) * 1.5);
  return text;
}

int Prefs_GainOffsetConfirmed() { return g_gain_offset_confirmed; }

void PrefsPopup_Open() {
  // The confirmation holds for one opening only.
  g_gain_offset_confirmed = 0;
  Popup_DrawMessage(kPopupPreferences, "");
  Button_InvalidateAll();
  CheckBox_InvalidateAll();
  // Frames and captions are drawn just once here; the boxes inside them belong to PrefsPopup_Run,
  // which repeats the same offsets. Move both together.
  const Frames f = PrefsFrames();
  auto frame = [](int x, int y, int h, const char* text) { Draw_FramedLabel(x, y, 270, h, kFrameShadow, kWhite, text); };
  frame(f.x0, f.y0, 40, "FADER MODE");
  frame(f.x0, f.y0 + 60, 40, "VCA");
  frame(f.x0, f.y0 + 120, 40, "ROUTE AUX SEND 0dB");
  frame(f.x0, f.y0 + 180, 40, "PATCH Brsk 0dB");
  frame(f.x0, f.y0 + 240, 40, "MATRIX SEND");
  if (f.use_key) frame(f.x0, f.y0 + 300, 60, "USE KEY");
  frame(f.x0, f.es_y, 60, "ETHERSOUND NETWORK");
  frame(f.x1, f.y1, 70, "VUMETERS COEF");
  Draw_Text(f.x1 + 50, f.y1 + 10, kAlignCentreX, 2, kWhite, kTransparent, "HOLD");
  Draw_Text(f.x1 + 130, f.y1 + 10, kAlignCentreX, 2, kWhite, kTransparent, "ATTACK");
  Draw_Text(f.x1 + 210, f.y1 + 10, kAlignCentreX, 2, kWhite, kTransparent, "RELEASE");
  frame(f.x1, f.y1 + 90, 60, "DESK LABEL BRIGTNESS");
  Draw_Text(f.x1 + 10, f.y1 + 110, kAlignLeft, 3, kWhite, kTransparent, "Selected");
  Draw_Text(f.x1 + 130, f.y1 + 110, kAlignLeft, 3, kWhite, kTransparent, "Unselected");
  Draw_Text(f.x1 + 10, f.y1 + 130, kAlignLeft, 3, kWhite, kTransparent, "Fader level Hold Time");
  frame(f.x1, f.y1 + 170, 40, "INPUT GAIN");
  Draw_Text(f.x1 + 150, f.y1 + 185, kAlignLeft, 3, kWhite, kTransparent, "Auto ADJ");
  frame(f.x1, f.y1 + 230, 80, "PAN");
  frame(f.x1, f.y1 + 330, 40, "CONFIRM");
  frame(f.x1, f.y1 + 390, 40, "FADER FREE");
  if (f.use_key) frame(f.x1, f.y1 + 450, 40, "SWITCH <PAGE>");
  // Taken last, so that the first pass does not mistake the present value for a change.
  g_setting41_copy = SysCfg_Get(41);
}

// Runs every box in a fixed order and applies each change at once. There is no cancel: the button
// only closes, and PrefsPopup_Close saves.
void PrefsPopup_Run() {
  const Frames f = PrefsFrames();
  // Boxes are numbered in the order they are run, so each check call has to be reached in each
  // pass. Skipping one on a condition that changes while the popup is open would shift the numbers
  // of all boxes after it.
  int slot = 0;
  // A click answers true; the boxes are redrawn where the table says so.
  auto check = [&slot](int x, int y, bool ticked, const char* text) {
    return CheckBox_Run(slot++, x, y, ticked ? 1 : 0, text, 3, 0, 0, 0) != 0;
  };
  // Needed where a click also changes the tick of another box, as in a group of alternatives.
  auto redraw = [] { CheckBox_InvalidateAll(); };

  // Left column.
  int y = f.y0;
  static constexpr const char* kModes[3] = {"Dual", "In", "Aux"};
  for (int m = 0; m < 3; ++m)
    if (check(f.x0 + 10 + 90 * m, y + 15, SysCfg_Get(4) == m, kModes[m])) {
      SysCfg_Set(4, m);
      redraw();
    }
  y = f.y0 + 60;
  // Or and And are two views of one state value, so clicking the box that is already ticked
  // changes nothing.
  if (check(f.x0 + 10, y + 15, State_Get(StateKey::VcaCombination) != 0, "Or")) {
    State_Set(StateKey::VcaCombination, 1);
    redraw();
  }
  if (check(f.x0 + 100, y + 15, State_Get(StateKey::VcaCombination) == 0, "And")) {
    State_Set(StateKey::VcaCombination, 0);
    redraw();
  }
  y = f.y0 + 120;
  // Setting 34 has three values: 0 for neither box, 1 for Brsk, 2 for All. Clicking the ticked box
  // goes back to 0, and clicking the other one switches straight over.
  if (check(f.x0 + 10, y + 15, SysCfg_Get(34) == 1, "Brsk")) {
    SysCfg_Set(34, SysCfg_Get(34) == 1 ? 0 : 1);
    redraw();
  }
  if (check(f.x0 + 100, y + 15, SysCfg_Get(34) == 2, "All")) {
    SysCfg_Set(34, SysCfg_Get(34) == 2 ? 0 : 2);
    redraw();
  }
  y = f.y0 + 180;
  if (check(f.x0 + 10, y + 15, SysCfg_Get(35) != 0, "Input")) InvertSetting(35);
  if (check(f.x0 + 100, y + 15, SysCfg_Get(36) != 0, "Output")) InvertSetting(36);
  y = f.y0 + 240;
  if (check(f.x0 + 10, y + 15, SysCfg_Get(9) != 0, "Static mode")) InvertSetting(9);
  if (check(f.x0 + 120, y + 15, SysCfg_Get(27) != 0, "Inputs post fader")) InvertSetting(27);
  if (f.use_key) {
    y = f.y0 + 300;
    if (check(f.x0 + 10, y + 15, SysCfg_Get(31) != 0, "Insert as LowCut")) InvertSetting(31);
    if (check(f.x0 + 10, y + 40, State_Get(StateKey::MonitoringAsTalkback) != 0, "Monitoring as talkback"))
      InvertKey(StateKey::MonitoringAsTalkback);
  }
  y = f.es_y;
  if (check(f.x0 + 10, y + 15, SysCfg_Get(41) != 0, "Deskora is the Dio administrator")) {
    // Switching this off needs no consent; switching it on asks first. The short circuit keeps the
    // question away when the setting is already on.
    if (SysCfg_Get(41) != 0 ||
        MsgBox_OkCancel("Deskora will reattributes EtherSound channels, are you sure that all are free", 1) == 1) {
      InvertSetting(41);
      HwSync_RequestResendAll();
      Patch_EsRefreshPage() = -1;
    }
    // Setting 42 is kept as the opposite of 41. It is written after a refused question too, which
    // simply confirms the unchanged pair.
    SysCfg_Set(42, SysCfg_Get(41) == 0 ? 1 : 0);
  }
  if (check(f.x0 + 10, y + 38, SysCfg_Get(44) != 0, "EtherSound network bi-directionnal")) {
    InvertSetting(44);
    HwSync_RequestResendAll();
  }

  // Right column.
  y = f.y1;
  // k picks the meter time, its table and the step box number, so the step boxes further down
  // start at 3.
  for (int k = 0; k < 3; ++k) {
    const int size = static_cast<int>(Prefs_TimeTable(k).size());
    const int index = State_GetAt(StateKey::MeterTimes, k, 0, 0);
    const std::string text = Prefs_TimeText(k, index);
    // An index beyond the table is put back to 0. The text was made before that, so this pass
    // still shows the error text and the next one shows the first entry.
    if (index >= size) State_SetAt(StateKey::MeterTimes, k, 0, 0, 0);
    const int step = StepBox_Run(k, f.x1 + 20 + 80 * k, y + 25, 60, 15, text, kStepFont, kStepColour);
    // A step is ignored in the pass that repaired the index, since `index` still holds the bad
    // value and would overwrite the repair.
    if (step != 0 && index < size)
      State_SetAt(StateKey::MeterTimes, k, 0, 0, std::clamp(index + step, 0, size - 1));
  }
  if (check(f.x1 + 10, y + 50, SysCfg_Get(5) != 0, "Input vumeter post processing")) {
    // With the pre-meter flag set, the setting may change only together with clearing that flag,
    // so the operator is asked first. Cancel leaves both as they were.
    if (MixScreen_GetPreMeterFlag() == 0) {
      InvertSetting(5);
    } else if (MsgBox_OkCancel("Remove AutoAdjust", 1) == 1) {
      MixScreen_ClearPreMeterFlag();
      InvertSetting(5);
    }
  }
  y = f.y1 + 90;
  // Setting 15 belongs to "Selected" and 14 to "Unselected"; both stay within 0 to 15, the range
  // Prefs_BrightnessText takes as 0 to 100 %.
  if (int d = StepBox_Run(3, f.x1 + 65, y + 20, 50, 15, Prefs_BrightnessText(SysCfg_Get(15)), kStepFont, kStepColour))
    SysCfg_Set(15, std::clamp(SysCfg_Get(15) + d, 0, 15));
  if (int d = StepBox_Run(4, f.x1 + 200, y + 20, 50, 15, Prefs_BrightnessText(SysCfg_Get(14)), kStepFont, kStepColour))
    SysCfg_Set(14, std::clamp(SysCfg_Get(14) + d, 0, 15));
  if (int d = StepBox_Run(5, f.x1 + 138, y + 40, 50, 15, Prefs_HoldTimeText(SysCfg_Get(46)), kStepFont, kStepColour))
    SysCfg_Set(46, std::clamp(SysCfg_Get(46) + d, 0, 10));
  y = f.y1 + 170;
  // The box has to run before the question: it answers true only on a click, so the operator is
  // not asked in other passes.
  if (check(f.x1 + 10, y + 15, SysCfg_Get(32) != 0, "Offset") && ConfirmGainOffset()) InvertSetting(32);
  if (int d = StepBox_Run(6, f.x1 + 70, y + 15, 55, 15, Prefs_GainOffsetText(SysCfg_Get(33)), kStepFont, kStepColour);
      d != 0 && ConfirmGainOffset())
    SysCfg_Set(33, std::clamp(SysCfg_Get(33) + d, 0, 28));
  {
    char text[16];
    const int threshold = State_Get(StateKey::SignalThreshold);
    std::snprintf(text, sizeof text, "%2d dB", threshold);
    // Only the sign of the step counts here, so the threshold moves by 1 dB however large the step
    // is, and stays between -50 and 0 dB.
    if (int d = StepBox_Run(7, f.x1 + 205, y + 15, 45, 15, text, kStepFont, kStepColour))
      State_Set(StateKey::SignalThreshold, std::clamp(threshold + (d > 0 ? 1 : -1), -50, 0));
  }
  y = f.y1 + 230;
  if (check(f.x1 + 10, y + 14, SysCfg_Get(38) != 0, "Select + cue toggle independant")) InvertSetting(38);
  // "Follow last select" and "Select return to global" exclude each other: switching one on clears
  // the other, but both may be off. The redraw shows the tick that went away.
  if (check(f.x1 + 10, y + 38, SysCfg_Get(37) != 0, "Follow last select")) {
    InvertSetting(37);
    if (SysCfg_Get(37) != 0) SysCfg_Set(39, 0);
    redraw();
  }
  if (check(f.x1 + 10, y + 61, SysCfg_Get(39) != 0, "Select return to global")) {
    InvertSetting(39);
    if (SysCfg_Get(39) != 0) SysCfg_Set(37, 0);
    redraw();
  }
  y = f.y1 + 330;
  if (check(f.x1 + 10, y + 15, SysCfg_Get(6) != 0, "Previous/next page")) InvertSetting(6);
  if (check(f.x1 + 160, y + 15, SysCfg_Get(30) != 0, "Lowcut off")) InvertSetting(30);
  y = f.y1 + 390;
  // Switching on takes effect at once. Switching off asks first, because it also resets the free
  // faders; they are reset before the flag is cleared. Unlike its neighbours, this flag lives in
  // the show configuration.
  if (check(f.x1 + 10, y + 15, ShowCfg_Get(ShowCfgKey::FaderFreeGroups) != 0, "On")) {
    if (ShowCfg_Get(ShowCfgKey::FaderFreeGroups) == 0) {
      ShowCfg_Set(ShowCfgKey::FaderFreeGroups, 1);
    } else if (MsgBox_OkCancel("Reset all fader free", 1) == 1) {
      PageInit_ResetAllFreeFaders();
      ShowCfg_Set(ShowCfgKey::FaderFreeGroups, 0);
    }
  }
  if (f.use_key) {
    y = f.y1 + 450;
    if (check(f.x1 + 10, y + 15, SysCfg_Get(1) == 0, "Load")) {
      SysCfg_Set(1, 0);
      redraw();
    }
    if (check(f.x1 + 100, y + 15, SysCfg_Get(1) != 0, "Goto")) {
      SysCfg_Set(1, 1);
      redraw();
    }
  }
  // Runs after the boxes, which were drawn with the value read earlier in the pass. A change of
  // setting 41, from the box above or from elsewhere, invalidates them so that the next pass shows
  // it.
  if (SysCfg_Get(41) != g_setting41_copy) {
    g_setting41_copy = SysCfg_Get(41);
    redraw();
  }
  if (Popup_ButtonRow(0) == 1) Popup_Close();
}

void PrefsPopup_Close() { SysCfg_Save(2); }

// ======== TEST ========

int TestPopup_State() { return g_test_state; }

// The text names what OK would do, not the present state: 0 offers to switch on, another value to
// switch off, and 255 means the object has no processing.
std::string TestPopup_Prompt(int state) {
  if (state == 255) return "NO PROCESSING !";
  return state == 0 ? " PUT TEST ON ? " : " PUT TEST OFF ? ";
}

std::string TestPopup_FrequencyText(int step) {
  char text[24];
  // The steps are geometric, each about 3.8 % above the last. Step 0 gives 16.625, shown as "17
  // Hz", and the last step, 191, comes to about 20 kHz.
  std::snprintf(text, sizeof text, "%.0f Hz", 15.625 * std::pow(1.03817, step) + 1.0);
  return text;
}

void TestPopup_Open() {
  Popup_DrawMessage(kPopupTest, "");
  const PopupGeometry g = Popup_GetTitleAndSize(kPopupTest);
  Draw_FramedLabel(g.x + 20, g.y + 40, 240, 90, kFrameShadow, kWhite, "FILE ADJUST");
  g_test_page = HeldPage::Current();
  g_test_object = Sel_GetTarget(1);
  // Read once at opening; from then on the popup works with this copy, which the source and
  // frequency controls may set back to 0.
  g_test_state = Page_Get(Page(), PageSection::ProcObjects, g_test_object, PageField::TestSignal);
}

void TestPopup_Run() {
  const PopupGeometry g = Popup_GetTitleAndSize(kPopupTest);
  const int x = g.x, y = g.y, w = g.width, h = g.height;
  if (g_test_state == 255) {
    // The same text is drawn twice, one pixel apart and in two colours, so the first copy shows as
    // an edge behind the second.
    Draw_Text(x + w / 2 - 1, y + h - 81, kAlignCentreX, 132, kWhite, kTransparent, TestPopup_Prompt(255));
    Draw_Text(x + w / 2, y + h - 80, kAlignCentreX, 132, 66, kTransparent, TestPopup_Prompt(255));
  } else {
    Draw_Text(x + w / 2, y + h - 80, kAlignCentreX, 132, 226, 11, TestPopup_Prompt(g_test_state));
  }
  static constexpr const char* kSources[3] = {"White noise", "Pink noise", "Oscillator"};
  // Stored values of setting 2, in the order of the captions in kSources; the two arrays must be
  // kept in step.
  static constexpr int kValues[3] = {192, 193, 195};
  for (int s = 0; s < 3; ++s)
    if (CheckBox_Run(s, x + 30, y + 60 + 20 * s, SysCfg_Get(2) == kValues[s] ? 1 : 0, kSources[s], 3, 0, 0, 0) != 0) {
      SysCfg_Set(2, kValues[s]);
      Dsp_SendClockSource();
      CheckBox_InvalidateAll();
      // A new source makes the popup offer switching on again, so OK then writes 1 even if the
      // signal was on at opening. 255 is kept, since there is nothing to switch.
      if (g_test_state != 255) g_test_state = 0;
    }
  const int n = SysCfg_Get(3);
  if (int d = StepBox_Run(0, x + 130, y + 100, 70, 15, TestPopup_FrequencyText(n), kStepFont, kStepColour)) {
    // The range matches the steps TestPopup_FrequencyText is meant for. The new value is sent at
    // once, without waiting for OK.
    SysCfg_Set(3, std::clamp(n + d, 0, 191));
    Dsp_SendClockSource();
    Button_InvalidateAll();
    if (g_test_state != 255) g_test_state = 0;
  }
  const int row = Popup_ButtonRow(g_test_state != 255 ? 1 : 0);
  if (row == 1) {
    // Without processing the page is not even asked for, and OK only closes.
    const int page = g_test_state != 255 ? g_test_page.Row("the test signal is left as it is") : -1;
    // Writes the opposite of the remembered state: 0 becomes 1, and 1 becomes 0.
    if (page >= 0) Page_Set(page, PageSection::ProcObjects, g_test_object, PageField::TestSignal, 0, 0, 1 - g_test_state);
    Popup_Close();
  } else if (row == 2 || InputEvent_GetCode() == 164) {
    Popup_Close();
  }
}

// ======== INSERT ========

const std::vector<InsertRow>& InsertPopup_Rows() { return g_rows; }

// Builds the rows from the page on stage and the show configuration: "No Insert", then the
// internal process if offered, then the usable entries of three tables. Row numbers are therefore
// not entry numbers; each row carries its own table and entry.
void InsertPopup_BuildRows() {
  g_rows.clear();
  const int page = Page();
  InsertRow none;
  none.name = "No Insert";
  // Must stay the first row, because InsertPopup_Run takes row 0 as the wish to remove the insert.
  g_rows.push_back(none);
  // A selection in section 5 gets no internal process row, which is why this row is recognised by
  // its flag and not by its position.
  if (Sel_GetTarget(0) != 5) {
    InsertRow ip;
    ip.name = "INT PROCESS";
    char text[24];
    std::snprintf(text, sizeof text, "%02d FREE / 16", Insert_FreeProcessCount(page));
    ip.input = text;
    ip.internal_process = 1;
    g_rows.push_back(ip);
  }
  for (int t = 0; t < 3; ++t) {
    // The table number is also the configuration key, and further down the object group of the
    // send name.
    const auto key = static_cast<ShowCfgKey>(t);
    const int capacity = ShowCfg_Get(ShowCfgKey::Capacity, t);
    for (int e = 0; e < capacity; ++e) {
      // Field 18 is the index of the return object. 255 means there is none, and the entry is left
      // out of the list.
      if (ShowCfg_Get(key, e, 18) == 255) continue;
      InsertRow r;
      r.entry = static_cast<std::uint8_t>(e);
      r.table = static_cast<std::uint8_t>(t);
      r.name = Padded(ShowCfg_AccessText(AccessMode::Get, key, e, 12, ""), 8, 16);
      r.send = Padded(PageObj_GetText(page, t, e, 12), 4, 5);
      // The return may lie in another group than the send: field 17 gives its group and field 18
      // its index.
      r.ret = Padded(PageObj_GetText(page, ShowCfg_Get(key, e, 17), ShowCfg_Get(key, e, 18), 12), 4, 5);
      int group = objgroup::kProcObjects;
      // Answers the object that uses this entry, or 255 when it is free, and sets `group` to the
      // kind of that object.
      const int o = Insert_FindUser(page, t, e, &group);
      r.user = static_cast<std::uint8_t>(o);
      if (o != 255) {
        if (group == objgroup::kProcObjects) {
          // For a processing object the owning strip is found under the same index in the Buses
          // section; the other groups find theirs in Mixes.
          const int owner = Page_Get(page, PageSection::Buses, o, PageField::Owner);
          r.channel = Page_GetText(page, PageSection::Strips, owner, PageField::ShortName);
          const int io = Page_Get(page, PageSection::ProcObjects, o, PageField::Patch);
          r.input = Page_GetText(page, PageSection::IoChannels, io, PageField::ShortName);
        } else {
          const int owner = Page_Get(page, PageSection::Mixes, o, PageField::Owner);
          r.channel = Page_GetText(page, PageSection::Strips, owner, PageField::ShortName);
          // Users from the other groups have no input patch to name, so the column stays blank.
          r.input = "    ";
        }
        r.on_off = PageObj_Get(page, group, o, objfield::kInsertOn) != 0 ? "ON" : "OFF";
      }
      // Padded only now, so that free entries, whose texts are still empty, keep the columns
      // aligned too.
      r.channel = Padded(r.channel, 4, 5);
      r.input = Padded(r.input, 4, 20);
      g_rows.push_back(std::move(r));
    }
  }
}

std::string InsertPopup_ItemText(const InsertRow& r) {
  // Bars separate the six columns. An entry with the shortest padding takes 8 + 4 + 4 + 4 + 4 + 3
  // letters and 5 bars, 32 in all; anything past 41 is cut from the right.
  return Bounded(r.name + "|" + r.send + "|" + r.ret + "|" + r.channel + "|" + r.input + "|" + r.on_off, 41);
}

void InsertPopup_Open() {
  g_insert_target = {HeldPage::Current(), SelGroup(), Sel_GetTarget(1)};
  // The rows must exist before the list is set up, since its length and item texts come from them.
  InsertPopup_BuildRows();
  Popup_DrawMessage(kPopupInsert, "");
  const PopupGeometry g = Popup_GetTitleAndSize(kPopupInsert);
  // Centres the list in the popup; its width of 390 is six columns of 65, the same spacing the
  // headings use.
  const int lx = g.x + (g.width - 390) / 2, ly = g.y + 60;
  List_Setup(kInsertList, lx, ly, 0, static_cast<int>(g_rows.size()), 10, 15, 390, 2, 0, 65);
  static constexpr const char* kHeads[6] = {"NAME", "SEND", "RETURN", "CHANNEL", "INPUT", "ON/OFF"};
  for (int c = 0; c < 6; ++c) Draw_Text(lx + 5 + 65 * c, ly - 15, kAlignLeft, 2, kWhite, kTransparent, kHeads[c]);
  for (std::size_t i = 0; i < g_rows.size(); ++i)
    List_SetItemText(kListItemText, kInsertList, static_cast<int>(i), InsertPopup_ItemText(g_rows[i]));
  List_Redraw(kInsertList);
}

void InsertPopup_Run() {
  List_Run(kInsertList, true, InputEvent_GetCode());
  const int row = Popup_ButtonRow(1);
  if (row == 0) return;
  if (row == 1) {
    const int group = g_insert_target.group;
    const int i = g_insert_target.index;
    const int r = List_GetProperty(kListSelection, kInsertList);
    // Without a valid selection the page is not asked for, and OK just closes.
    const int page = r >= 0 && r < static_cast<int>(g_rows.size()) ? g_insert_target.page.Row("no insert is changed") : -1;
    if (page >= 0) {
      // A copy, not a reference: the calls below may run further passes, and rebuilding the rows
      // in one of them would leave a reference dangling.
      const InsertRow chosen = g_rows[static_cast<std::size_t>(r)];
      if (chosen.internal_process != 0) {
        Insert_AssignInternalProcess(page, group, i);
      } else if (r == 0) {
        Insert_AskRemove(page, group, i);
      } else {
        Insert_Assign(page, group, i, chosen.table, chosen.entry, 1);
      }
    }
  }
  // The questions ran passes: close only this popup, if it is still on top.
  if (Popup_IsOnTop(kPopupInsert)) Popup_Close();
}

// ======== TALKBACK ========

int TalkbackPopup_OpenedSet() { return g_talk_set; }

// Finds the strip whose talkback flag stands for `strip`. A follower is replaced by the strip it
// is controlled by, one step only; the answer is 255 if that is out of range or does not act on a
// mix.
int Talkback_Destination(int page, int strip) {
  int s = strip;
  if (Topology_Query(page, s, stripq::kFollower) != 0) s = Topology_Query(page, s, stripq::kControlled);
  if (s < 0 || s >= kStripSlots) return 255;
  if (Topology_Query(page, s, stripq::kActsOnMix) == 0) return 255;
  return s;
}

void TalkbackPopup_Open() {
  const PopupGeometry g = Popup_GetTitleAndSize(kPopupTalkback);
  const int x = g.x, y = g.y;
  g_talk_box = Objects_LendTalkbackBox(&FPopupDraw(), 30, 30);
  Objects_FillTalkbackInputs();
  // Remembered because TalkbackSet is set to 255 to close the popup, while TalkbackPopup_Close
  // still needs the set that was opened.
  g_talk_set = State_Get(StateKey::TalkbackSet);
  Popup_DrawMessage(kPopupTalkback, "");
  int right = 30 + 150, top = 30;
  if (g_talk_box != nullptr) {
    right = g_talk_box->Left() + g_talk_box->Width();
    top = g_talk_box->Top();
  }
  Draw_Text(right + 5, top + 5, kAlignLeft, 3, kWhite, 0, "TALKBACK MIC");
  // The strips are laid out inside the popup while it is open; TalkbackPopup_Close hands them back
  // to the mix screen.
  Strip_SetLayout(x, y + 135, 0, 80, g.width);
  Desk_SetCustomLeds(1);
  Draw_FramedLabel(x + 22, y + 20, 380, 65, kFrameShadow, kWhite, "PREFERENCES");
  Draw_Text(x + 500, y + 40, kAlignCentreX, 4, 226, 0, "TALKBACK");
  char text[16];
  // Sets count from 0 but are shown from 1, so set 0 reads "No 1".
  std::snprintf(text, sizeof text, "No %d", g_talk_set + 1);
  Draw_Text(x + 500, y + 65, kAlignCentreX, 132, 226, 0, text);
  g_level_dirty = g_dim_dirty = g_box_dirty = true;
  g_talk_first_pass = true;
  Button_InvalidateAll();
  CheckBox_InvalidateAll();
}

// Runs the preference boxes, the strips with their destination buttons, and the two knobs, then
// the desk keys. Closing is decided last, from TalkbackSet.
void TalkbackPopup_Run() {
  const PopupGeometry g = Popup_GetTitleAndSize(kPopupTalkback);
  const int x = g.x, y = g.y;
  const int page = Page();
  if (g_talk_first_pass && g_talk_box != nullptr) {
    g_talk_box->SetEnabled(false);
    g_talk_box->SetEnabled(true);
  }
  g_talk_first_pass = false;
  if (CheckBox_Run(0, x + 30, y + 60, State_Get(StateKey::TalkbackPreFader) != 0 ? 1 : 0, "PRE FADER", 3, 0, 0, 0)) {
    InvertKey(StateKey::TalkbackPreFader);
    CheckBox_InvalidateAll();
  }
  if (CheckBox_Run(1, x + 145, y + 60, State_Get(StateKey::TalkbackPreMute) != 0 ? 1 : 0, "PRE MUTE", 3, 0, 0, 0)) {
    InvertKey(StateKey::TalkbackPreMute);
    CheckBox_InvalidateAll();
  }
  // The sense is inverted: the box is ticked when the state is 0. Any other value makes
  // TalkbackPopup_Close clear the destinations.
  if (CheckBox_Run(2, x + 255, y + 60, State_Get(StateKey::TalkbackStatic) == 0 ? 1 : 0, "STATIC ROUTING", 3, 0, 0,
                   0)) {
    InvertKey(StateKey::TalkbackStatic);
    CheckBox_InvalidateAll();
  }
  Strip_DrawAll();
  for (int s = 0; s < 80; ++s) {
    // Kind 255 marks an empty strip slot, which gets no button.
    if (PageObj_Get(page, objgroup::kStrips, s, objfield::kStripKind) == 255) continue;
    const int d = Talkback_Destination(page, s);
    // Three cases: 255 for no destination, drawn as an inactive button, otherwise 1 or 0 for the
    // flag. A follower shows the flag of the strip that controls it.
    const int flag = d == 255 ? 255 : (State_GetAt(StateKey::TalkbackFlags, 0, 0, d) == 1 ? 1 : 0);
    if (Button_Run(s, Strip_GetX(s), y + 140, 7, 12, flag == 255 ? kButtonInactive : flag, "", 0, 0, 0) != 0)
      ToggleDestination(page, s);
  }
  // Only the first 80 strips have a fader on the surface.
  for (int s = 0; s < 80; ++s) Desk_SetFaderLed(s, State_GetAt(StateKey::TalkbackFlags, 0, 0, s) == 1 ? 1 : 0);

  const int code = InputEvent_GetCode();
  // These two codes make a knob step count four times; the clamps below still hold the limits.
  const int boost = code == 151 || code == 152 ? 4 : 1;
  {
    const int level = State_Get(StateKey::TalkbackLevel);
    char text[24];
    // Gain_StepToDb answers in tenths of a decibel, hence the division by 10.
    std::snprintf(text, sizeof text, "%+3.1f dB", Gain_StepToDb(level) / 10.0);
    // Scales the level to the knob's travel: the highest level, 127, gives 190.
    const int d = Knob_Draw(x + 610, y + 55, static_cast<int>(level * 1.5), text, 231, 2, true, "level", &g_level_dirty, 3);
    if (d != 0) {
      State_Set(StateKey::TalkbackLevel, std::clamp(level + d * boost, 0, 127));
      g_level_dirty = true;
    }
  }
  {
    const int dim = State_Get(StateKey::TalkbackDim);
    char text[24];
    std::snprintf(text, sizeof text, "%+3.1f dB", Gain_StepToDb(dim) / 10.0);
    const int d = Knob_Draw(x + 680, y + 55, static_cast<int>(dim * 1.8), text, 255, 66, true, "dim", &g_dim_dirty, 1);
    if (d != 0) {
      // Dim stops at 102, lower than the level's 127, and is scaled by 1.8 above, so its highest
      // position is 183.
      State_Set(StateKey::TalkbackDim, std::clamp(dim + d * boost, 0, 102));
      g_dim_dirty = true;
    }
  }
  switch (code) {
    case 48:
    case 124:
      // F9 and Escape close the popup only while no desk is connected. They do so by setting
      // TalkbackSet, which the check at the end of the pass picks up.
      if (!Desk_IsConnected()) State_Set(StateKey::TalkbackSet, 255);
      break;
    case 121:
    case 122:
      Strip_SelectChannel(State_Get(StateKey::CurrentStrip), code);
      break;
    case 127:
      ToggleDestination(page, State_Get(StateKey::CurrentStrip));
      break;
    // This event brings its own strip number, so the strip is selected first and then toggled,
    // whatever was current before.
    case 192: {
      const int strip = InputEvent_GetValue1();
      Strip_SelectChannel(strip, 0);
      ToggleDestination(page, strip);
      break;
    }
    default: break;
  }
  // 255 is the closing signal wherever it was set, so other code can close the popup through this
  // state too.
  if (State_Get(StateKey::TalkbackSet) == 255) Popup_Close();
}

void TalkbackPopup_Close() {
  // The box is returned before the pointer is cleared, so no later pass can touch a control that
  // is no longer lent.
  Objects_ReturnTalkbackBox();
  g_talk_box = nullptr;
  MixScreen_SetStripLayout();
  Desk_SetCustomLeds(0);
  // TalkbackSet may already be 255 here. The opened set is put back while the flags are cleared,
  // and 255 is written again at the end, so keep this order.
  State_Set(StateKey::TalkbackSet, g_talk_set);
  // Without static routing the destinations end with the popup. The loop covers all strip slots,
  // not just the 80 that have buttons.
  if (State_Get(StateKey::TalkbackStatic) != 0)
    for (int s = 0; s < kStripSlots; ++s) State_SetAt(StateKey::TalkbackFlags, 0, 0, s, 0);
  State_Set(StateKey::TalkbackSet, 255);
}
