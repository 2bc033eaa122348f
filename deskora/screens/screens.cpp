#include "deskora/screens/screens.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>

#include "deskora/engine/desk_output.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/engine/interface_port.h"
#include "deskora/engine/midi.h"
#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/io_names.h"
#include "deskora/model/monitor.h"
#include "deskora/model/page_nav.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/show_quit.h"
#include "deskora/screens/app_port.h"
#include "deskora/screens/popups.h"
#include "deskora/screens/strips.h"
#include "deskora/screens/widgets.h"
#include "deskora/windows/hotkeys.h"
#include "deskora/windows/playlist.h"
#include "platform/present/present.h"
#include "platform/sys/clock.h"

namespace {
ScreenState g_state;
// The screen a forced re-entry left, entered again on the next pass.
int g_reentered = kScreenNone;
int g_redraw_passes = 0;  // passes left of a screen entered again as it stood
std::array<ScreenRoutines, kScreenCount> g_table{};

bool InTable(int id) { return id >= 0 && id < kScreenCount; }

constexpr int kCodeEscape = 124;
constexpr int kButtonClose = 498;
constexpr int kButtonSwap = 499;

// Keys that act on every screen, after the screen's own routine.
void RunGlobalKeys() {
  switch (InputEvent_GetCode()) {
    case 48:  // F9
      State_Set(StateKey::TalkbackSet, 0);
      Popup_Open(kPopupTalkback);
      break;
    case 52:  // Alt+A
      IoName_ToggleNumberStyle();
      Screen_ForceReenter();
      break;
    case 53:  // Alt+B
      Strip_ToggleMeterMode();
      break;
    case 55:  // Alt+D
      if (Xfade_HasSpeedStrip() != 0) Hotkey_ToggleCrossfade();
      break;
    case 61:  // Alt+J
      Hotkey_ToggleMtcRecord();
      break;
    case 66:  // Alt+O
    case 158:
      Page_TogglePreview();
      break;
    case 69:  // Alt+R
      EngineUi_SystemUpdating();
      if (g_state.current == kScreenBuilder) {
        HwSync_RequestResendAll();
        Desk_SendReset();
      } else {
        Screen_RefreshAfterPageChange();
      }
      break;
    case 70:  // Alt+S: the display settings of another system; nothing to start here
      break;
    case 75:  // Alt+X
      Hotkey_ToggleMidiIn();
      break;
    case 76:  // Alt+Y
      Hotkey_ToggleMidiOut();
      break;
    case 77:  // Alt+Z
      Hotkey_ToggleMtcPlay();
      break;
    case 187:
      Popup_Open(kPopupTalkback);
      break;
    case 202:
      Monitor_SwitchSource(InputEvent_GetValue1());
      State_Set(static_cast<StateKey>(48), State_Get(StateKey::MonitorSelection));
      break;
    default:
      break;
  }
}

void RunTopBar() {
  const bool main_view = g_state.current == kScreenMix || g_state.current == kScreenKavi;
  if (main_view) {
    if (Button_Run(kButtonClose, 783, 3, 14, 14, 0, "X", 0, 0, 0) != 0) Show_Quit(0);
  } else if (Button_Run(kButtonClose, 783, 3, 14, 14, 0, "X", kCodeEscape, 0, 0) != 0) {
    Screen_Request(g_state.previous_main);
  }
  if (Button_Run(kButtonSwap, 768, 3, 14, 14, 0, "_", 0, 0, 0) != 0) {
    Screen_Request(g_state.previous_main == 0 ? 1 : 0);
  }
}
}  // namespace

void Screen_Register(int id, const ScreenRoutines& routines) {
  if (InTable(id)) g_table[static_cast<std::size_t>(id)] = routines;
}

ScreenRoutines Screen_Routines(int id) { return InTable(id) ? g_table[static_cast<std::size_t>(id)] : ScreenRoutines{}; }

void Screen_Run() {
  // The screen entered again as it stood (the link or a core came or went) is no change of
  // the operator's: the play list over it stays while the screen draws itself whole again,
  // in this pass and the next (the mix screen's low-cut box, drawn late in a pass, covers
  // the insert button, which is drawn again in the pass after).
  const bool entered = g_state.current != g_state.wanted;
  if (entered) {
    g_state.current = g_state.wanted;
    g_redraw_passes = g_state.current == g_reentered ? 2 : 0;
    g_reentered = kScreenNone;
  }
  std::optional<PlaylistAutoHideSuspended> redrawing;
  if (g_redraw_passes > 0) {
    --g_redraw_passes;
    redrawing.emplace();
  }
  if (entered) {
    if (auto enter = Screen_Routines(g_state.current).enter) enter();
    Button_InvalidateAll();
    CheckBox_InvalidateAll();
  }
  if (!App_Port().takes_screen_input()) InputEvent_Clear();
  const int screen = g_state.current;
  if (auto run = Screen_Routines(screen).run) run();
  if (screen == kScreenMix) g_state.previous_main = 0;
  if (screen == kScreenKavi) g_state.previous_main = 1;
  RunTopBar();
  RunGlobalKeys();
}

void Screen_Request(int n) {
  if (Popup_RunTop() == 0) {
    const int current = g_state.current;
    if (auto leave = Screen_Routines(current).leave) {
      if (leave() == 0) return;
    }
    if (current == kScreenSystemSetup && Sel_CountStrips() == 0) n = kScreenBuilder;
    if (n != kScreenMix && n != kScreenKavi && n == g_state.wanted) {
      n = g_state.previous_main;
      if (n == g_state.wanted) n = kScreenMix;
    }
  }
  g_state.wanted = n;
  Mouse_SetCursorMode(3);
}

bool Screen_IsCurrent(int screen) { return g_state.current == screen; }
void Screen_SetPreviousMain(int n) { g_state.previous_main = n; }
int Screen_GetPreviousMain() { return g_state.previous_main; }

void Screen_ForceReenter() {
  StatusBar_Draw(1);
  if (g_state.current != kScreenNone) g_reentered = g_state.current;
  g_state.current = kScreenNone;
}

void Screen_RefreshAfterPageChange() {
  EngineUi_SystemUpdating();
  Midi_ResendAll();
  HwSync_RequestResendAll();
  Desk_SendReset();
  Screen_ForceReenter();
  Playlist_ApplyLayout();
  HwSync_RequestCheck();
}

bool Screen_IsPatchInOutFlagged() {
  if (g_state.current == kScreenPatchInput) return ShowCfg_Get(ShowCfgKey::PatchScreen40) == 70;
  if (g_state.current == kScreenPatchOutput) return ShowCfg_Get(ShowCfgKey::PatchScreen42) == 70;
  return false;
}

const ScreenState& Screen_State() { return g_state; }
void Screen_SetStateForTests(const ScreenState& state) {
  g_state = state;
  g_reentered = kScreenNone;
  g_redraw_passes = 0;
}

namespace {
int g_beeps = 0;
}  // namespace

int Util_BeepCount() { return g_beeps; }

void Util_Beep() {
  ++g_beeps;
  plat::ui::Beep(1000, 50);
  plat::sys::Sleep(std::chrono::milliseconds(100));
  plat::ui::Beep(1000, 50);
}

void Util_RemoveSpaces(std::string& text) { text.erase(std::remove(text.begin(), text.end(), ' '), text.end()); }

void Util_SwapInts(int& a, int& b) { std::swap(a, b); }

namespace {
// The model and the engine reach the screen manager through the model's screen port.
const bool g_model_port_here = [] {
  ScreenPort& port = Screen_Port();
  port.refresh_after_page_change = Screen_RefreshAfterPageChange;
  port.beep = Util_Beep;
  port.is_current = Screen_IsCurrent;
  port.request = Screen_Request;
  port.force_reenter = Screen_ForceReenter;
  return true;
}();
// The engine's link watch asks whether the input or output patch is flagged.
const bool g_engine_screens_here = [] {
  EngineUiHooks& h = EngineUi_Hooks();
  h.is_patch_in_out_flagged = Screen_IsPatchInOutFlagged;
  return true;
}();
}  // namespace
