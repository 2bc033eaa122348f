// What the operator sees of monitoring: the mix screen's PFL/AFL and mode buttons and the
// MONITORING popup.
#include "deskora/screens/monitor_popup.h"

#include <string_view>

#include "deskora/engine/desk_input.h"
#include "deskora/engine/input_event.h"
#include "deskora/model/console_state.h"
#include "deskora/model/monitor.h"
#include "deskora/toolkit/draw.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/popups.h"
#include "deskora/screens/screens.h"
#include "deskora/screens/widgets.h"

namespace {

// Stands where a strip number is expected when no strip is meant.
constexpr int kNone = 255;

int Key(StateKey key) { return State_Get(key); }
void SetKey(StateKey key, int value) { State_Set(key, value); }

}  // namespace

// ---- The mix screen's buttons ----

namespace {

constexpr int kLabelFont = 1;
constexpr int kLabelColour = 25;   // on the popup's light page
constexpr int kButtonColour = 226; // on the mix screen's dark panel
constexpr int kButtonType = 180;

std::string_view ModeName(int mode) {
  static constexpr std::string_view kNames[] = {"PFL", "AFL", "APL"};
  return mode >= 0 && mode <= 2 ? kNames[mode] : std::string_view{};
}

// A panel box lit by `lit`, its label centred on the box.
void DrawMonitorButton(int y1, int y2, int lit, std::string_view label) {
  Draw_PanelBox(641, y1, 701, y2, lit, kButtonType);
  Draw_Text(647 + 25, y1 + 5, kAlignCentreX, kLabelFont, kButtonColour, kTransparent, label);
}

}  // namespace

void Monitor_DrawPflAflButton() {
  // PflAfl is taken as a switch: 0 shows PFL and every other value AFL, so APL can appear on the
  // mode button but not on this one.
  DrawMonitorButton(84, 121, Key(StateKey::InputCued), ModeName(Key(StateKey::PflAfl) != 0 ? 1 : 0));
}

void Monitor_DrawModeButton() { DrawMonitorButton(123, 160, Key(StateKey::MixCued), ModeName(Key(StateKey::MonitorMode))); }

// ---- The MONITORING popup ----

namespace {

constexpr int kTitleFont = 129;  // font 1, bold
constexpr int kCloseEvent = 206;
// Rows 70 pixels apart from 40, their check boxes 17 pixels below the title.
enum Row { kPriority, kMono, kHeadphone, kOutputSelect, kSoloRow, kSoloInPlaceRow, kRows };
constexpr std::string_view kRowTitles[kRows] = {"PRIORITY", "MONO", "HEADPHONE", "ON OUTPUT SELECT", "SOLO",
                                                "SOLO IN PLACE"};
constexpr int kColumns[] = {30, 110, 190};
// The enum order sets the place on the page as well as the title: kSoloRow is 4, so its title
// stands at 40 + 280 = 320 and its check boxes at 337.
int RowY(Row row) { return 40 + 70 * row; }
int BoxY(Row row) { return RowY(row) + 17; }

int g_solo_seen = -1;  // key 5 at the popup's last pass

void DrawPopupPage() {
  Popup_DrawMessage(kPopupMonitoring, "");
  for (int row = 0; row < kRows; ++row)
    Draw_Text(20, RowY(Row(row)), kAlignLeft, kTitleFont, kLabelColour, kTransparent, kRowTitles[row]);
  // The fresh page has covered the widgets, so they must be marked for drawing again on the next
  // pass.
  Button_InvalidateAll();
  CheckBox_InvalidateAll();
  g_solo_seen = Key(StateKey::Solo);
}

bool Box(int slot, Row row, int column, bool on, std::string_view text) {
  return CheckBox_Run(slot, kColumns[column], BoxY(row), on ? 1 : 0, text, kLabelFont, 0, 0, 0) != 0;
}

void Toggle(StateKey key) { SetKey(key, Key(key) == 0 ? 1 : 0); }

// Turning mono off is unconditional; turning it on is refused with a message while MonitorMode is
// 2, and the key then stays 0.
void ToggleMono() {
  if (Key(StateKey::MonoMonitoring) != 0) {
    SetKey(StateKey::MonoMonitoring, 0);
  } else if (Key(StateKey::MonitorMode) == 2) {
    MsgBox_Ok("Mono monitoring for outputs impossible in APL mode", 0);
  } else {
    SetKey(StateKey::MonoMonitoring, 1);
  }
}

void ToggleSoloInPlaceMode() {
  if (Monitor_IsSoloInPlace()) {
    Monitor_SetSoloInPlace(false);
    return;
  }
  // Only switching on asks first. Any answer but 1 returns before the mode, the cues or the fader
  // key flags have changed.
  if (MsgBox_OkCancel("Solo in place ON ", 1) != 1) return;
  Monitor_SetSoloInPlace(true);
  Monitor_ClearAllCues();
  Desk_ClearFaderKeyFlags();
}

}  // namespace

void PopupMonitoring_Open() { DrawPopupPage(); }

void PopupMonitoring_Run() {
  if (Key(StateKey::Solo) != g_solo_seen) DrawPopupPage();
  const int priority = Key(StateKey::MonitorPriority);
  // The two boxes share one key: 0 lights Input, 1 lights Output and 2 neither. A click on the lit
  // box writes 2, a click on the other moves the priority there. Both test the value read before
  // either ran.
  if (Box(0, kPriority, 0, priority == 0, "Input")) SetKey(StateKey::MonitorPriority, priority == 0 ? 2 : 0);
  if (Box(1, kPriority, 1, priority == 1, "Output")) SetKey(StateKey::MonitorPriority, priority == 1 ? 2 : 1);
  if (Box(2, kPriority, 2, Key(StateKey::MasterIfNoCue) != 0, "Master if no cue")) {
    Toggle(StateKey::MasterIfNoCue);
    Monitor_ToggleCue(kNone);
  }
  if (Box(3, kMono, 0, Key(StateKey::MonoMonitoring) != 0, "On")) ToggleMono();
  // Unlike the priority boxes these work as a radio pair: clicking the lit one writes the value it
  // already has.
  if (Box(4, kHeadphone, 0, Key(StateKey::HeadphoneSource) == 1, "Select")) SetKey(StateKey::HeadphoneSource, 1);
  if (Box(5, kHeadphone, 1, Key(StateKey::HeadphoneSource) == 0, "Cue")) SetKey(StateKey::HeadphoneSource, 0);
  if (Box(6, kOutputSelect, 0, Key(StateKey::SendInputToMonitoring) != 0, "Send input to monitoring"))
    Toggle(StateKey::SendInputToMonitoring);
  if (Button_Run(1, 260, BoxY(kOutputSelect) - 4, 60, 20, 0, "GRID", 0, 0, 0)) {
    Popup_ClearStack();
    Popup_Close();
    Screen_Request(kScreenLinkMonitor);
    // The popup is closed, so the remaining rows and the button row must not run in this pass.
    return;
  }
  if (Box(7, kSoloRow, 0, Key(StateKey::Solo) != 0, "On")) {
    // Cues are dropped when solo goes off as well as on; the next pass sees the new value and
    // redraws the page.
    Toggle(StateKey::Solo);
    Monitor_ClearAllCues();
  }
  if (Box(8, kSoloRow, 1, Key(StateKey::SoloFollowSelect) != 0, "Follow select")) Toggle(StateKey::SoloFollowSelect);
  if (Box(9, kSoloInPlaceRow, 0, Monitor_IsSoloInPlace(), "On")) ToggleSoloInPlaceMode();

  const int answer = Popup_ButtonRow(1);
  // Both answers and the close event do the same: each setting was written when its box was
  // clicked, so nothing is rolled back here.
  if (answer == 1 || answer == 2 || InputEvent_GetCode() == kCloseEvent) Popup_Close();
}

void PopupMonitoring_Close() {
  // Leaving solo in place changes what the mix screen's strips show.
  if (Screen_IsCurrent(kScreenMix) && Monitor_State().solo_in_place_at_close != 0 && !Monitor_IsSoloInPlace())
    Screen_ForceReenter();
  // Has to follow the comparison above, which needs the value remembered at the previous close.
  Monitor_RememberSoloInPlaceAtClose();
}
