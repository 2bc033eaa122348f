// The system setup screen: two sets of rows edited with minus and plus, the service set
// shown once the access word was typed.
#include "deskora/screens/setup_screen.h"

#include "deskora/screens/app_port.h"
#include "deskora/screens/effect_bay_panel.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "deskora/engine/boards.h"
#include "deskora/engine/desk_port.h"
#include "deskora/engine/ethersound_link.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/engine/midi.h"
#include "deskora/engine/tick_timers.h"
#include "deskora/model/access_words.h"
#include "deskora/model/console_state.h"
#include "deskora/model/files.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_answers.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_files.h"
#include "deskora/model/page_nav.h"
#include "deskora/model/show_build.h"
#include "deskora/model/show_file.h"
#include "deskora/model/show_replace.h"
#include "deskora/model/system_config.h"
#include "deskora/model/system_config_file.h"
#include "deskora/screens/console_builder.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/frames.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/screens.h"
#include "deskora/windows/activity.h"
#include "deskora/windows/debug.h"
#include "deskora/windows/fader_calibration.h"

namespace {
constexpr int kRoot = 2;
constexpr int kFirstRows = 10, kSecondRows = 6;
// The value boxes start at kX and the label boxes 150 pixels to their left; rows lie 20 apart, so
// the first set fills y 90 to 270 and the service set y 440 to 540.
constexpr int kX = 400, kFirstY = 90, kSecondY = 440, kRowStep = 20;
constexpr int kFont = 1;
constexpr int kBoxColour = 22, kSelectedColour = 31, kTextColour = 226;
constexpr int kUp = 105, kDown = 109, kMinus = 121, kPlus = 122, kSwitchSet = 126;
// Stands for no port in both port settings; the other values are zero-based port numbers, shown
// one higher.
constexpr int kDisabled = 255;
constexpr int kSerialMax = 14;
constexpr int kSleepStep = 10, kSleepMax = 200;
// The two counts must differ: pages_to_make holds one of them, and that alone tells which "Make
// pages" row shows "WAIT...".
constexpr int kFirstSetPages = 50, kServicePages = 500;
// One less than the size of the typed array, which leaves room for the terminating zero.
constexpr int kTypedMax = 15;
// System settings edited here.
constexpr int kSetNewDesign = 0, kSetSerial = 10, kSetFaderKind = 12, kSetVuTdf = 21, kSetConsole = 29,
              kSetParallel = 40, kSetSleep = 45;

SetupScreenState s_;
// Lives outside s_, so it keeps its value when entering the screen clears that state.
int g_dsp_limitation = 0;
// What the ACTIVITY CONTROLER row shows: the window may close by its own close box.
bool g_activity_drawn = false;

const char* YesNo(int on) { return on != 0 ? "YES" : "NO"; }

std::string PortText(int setting) {
  if (setting == kDisabled) return "Disable";
  return std::to_string(setting + 1);
}

std::string ConsoleText(int type) {
  switch (type) {
    case 0: return "VR80";
    case 1: return "HIGH STAGE";
    case 2: return "VR48";
    default: return "";
  }
}

// The order of the labels must match the case numbers in ChangeFirst and in SetupScreen_Value for
// set 0; a row outside the table gives an empty label.
std::string FirstLabel(int row) {
  static const char* const kLabels[kFirstRows] = {
      "Console",      "Serial Port Number", "Parallel Port Number", "New Design", "MIDI CABLE TEST",
      "MIDI SETUP",   "Make 50 pages",      "Sleep",                "Fader's Calibration", "Firmware Update"};
  return row >= 0 && row < kFirstRows ? kLabels[row] : "";
}

// Row 0 is composed from kServicePages, so its table entry is only an empty placeholder that keeps
// the other labels at their row numbers.
std::string SecondLabel(int row) {
  if (row == 0) {
    char text[32];
    std::snprintf(text, sizeof text, "Make %d pages", kServicePages);
    return text;
  }
  static const char* const kLabels[kSecondRows] = {"",   "TASK MANAGER", "DSP LIMITATION", "ACTIVITY CONTROLER",
                                                   "Vu TDF", "Graph Debug"};
  return row > 0 && row < kSecondRows ? kLabels[row] : "";
}

// The make's round, kept until the build replaces the show on a later pass.
std::optional<ShowReplacement> g_make;

// A new show of n pages replaces the current one: each modified page is offered for saving
// first, as at every change of show, and Cancel (or a save that fails) abandons the make; an
// existing show of the same name is only overwritten when confirmed.
bool ConfirmMakePages(int n) {
  // A refused round stays here unused, because pages_to_make then remains 0; the next attempt's
  // emplace replaces it.
  g_make.emplace("no show is made", true);
  if (!g_make->AskRound()) return false;
  // The name carries the last page's zero-based number: 50 pages give "49PAGE" and 500 give
  // "499PAGE".
  const std::string show = std::to_string(n - 1) + "PAGE";
  if (Files_ShowFileExists(kFileTypeShow, kRoot, show, show) && MsgBox_OkCancel("Overwrite file " + show, 1) != 1)
    return false;
  return true;
}

// Only records the request; SetupScreen_Run builds the show further down, after the row was drawn
// with "WAIT...". A request made while another is pending is ignored.
void MakePages(int n) {
  if (s_.pages_to_make != 0) return;
  if (ConfirmMakePages(n)) s_.pages_to_make = n;
}

// The fader kind follows from the console type (1 for type 0, otherwise 0), so the two settings
// are written together here to stay in agreement.
void SetConsoleType(int type) {
  SysCfg_Set(kSetConsole, type);
  SysCfg_Set(kSetFaderKind, type == 0 ? 1 : 0);
  HwSync_RequestResendAll();
}

void ChangeFirst(int row, int change) {
  if (change == 0) return;
  switch (row) {
    case 0: {
      const int type = SysCfg_Get(kSetConsole);
      // Minus moves the type up and plus moves it down, within 0 to 2 and without wrapping: from
      // "VR80" (0), minus gives "HIGH STAGE" (1).
      if (change < 0 && type < 2) {
        SetConsoleType(type + 1);
        HwSync_RequestCheck();
      } else if (change > 0 && type > 0 && type <= 2) {
        SetConsoleType(type - 1);
      }
      break;
    }
    case 1: {
      const int port = SysCfg_Get(kSetSerial);
      int next = port;
      if (change < 0) {
        // "Disable" lies below port 0. Minus on 0 gives 255 and on 255 changes nothing; plus on
        // 255 gives 0 and on 14 stays there. Plain arithmetic would turn 255 into 254, a port that
        // does not exist in this range.
        next = port == 0 ? kDisabled : (port == kDisabled ? kDisabled : port - 1);
      } else {
        next = port == kDisabled ? 0 : (port < kSerialMax ? port + 1 : port);
      }
      // At either end of the range nothing is stored and the port is not opened again.
      if (next == port) break;
      SysCfg_Set(kSetSerial, next);
      // Makes SetupScreen_Run draw every row again later in the pass, since other rows, such as
      // the fader calibration's "GO" or "NO DESK", depend on the connection.
      s_.config_changed = 1;
      Desk_OpenPort();
      break;
    }
    case 2: {
      const int port = SysCfg_Get(kSetParallel);
      int next = port;
      // The steps run Disable, 0, 1. The tests look at port and not at next, so a single press
      // cannot move two steps.
      if (change < 0) {
        if (port == 0) next = kDisabled;
        if (port == 1) next = 0;
      } else {
        if (port == 0) next = 1;
        if (port == kDisabled) next = 0;
      }
      if (next == port) break;
      SysCfg_Set(kSetParallel, next);
      s_.config_changed = 1;
      Init_Port_Parallele(next);
      // A plus step that gets here has ended on port 0 or 1, so the link and the boards are looked
      // at again through the port just initialised.
      if (change > 0) {
        Timer_Set(7, 0);
        KaviLink_Watchdog();
        Boards_ReadConfiguration();
      }
      break;
    }
    case 3: SysCfg_Set(kSetNewDesign, change > 0 ? 1 : 0); break;
    // Sets a flag only; the test itself runs in SetupScreen_Value each time the row's value is
    // fetched.
    case 4: s_.cable_test = change > 0 ? 1 : 0; break;
    case 5:
      if (change > 0) s_.send_sysex = 1;
      break;
    case 6:
      if (change > 0) MakePages(kFirstSetPages);
      break;
    case 7: {
      const int sleep = SysCfg_Get(kSetSleep);
      // Minus needs at least a full step, so a stored 5 stays 5. Plus is clamped, so a stored 195
      // becomes 200 and not 205.
      if (change < 0 && sleep >= kSleepStep) SysCfg_Set(kSetSleep, sleep - kSleepStep);
      if (change > 0 && sleep < kSleepMax) SysCfg_Set(kSetSleep, std::min(sleep + kSleepStep, kSleepMax));
      break;
    }
    case 8:
      if (change > 0 && Desk_IsConnected()) {
        // Input is cleared first so that the press which started the wizard is not taken as its
        // first answer.
        InputEvent_Clear();
        FaderCal_RunWizard();
      }
      break;
    case 9:
      if (change > 0) App_Port().firmware_update();
      break;
    default: break;
  }
}

void ChangeSecond(int row, int change) {
  if (change == 0) return;
  switch (row) {
    case 0:
      if (change > 0) MakePages(kServicePages);
      break;
    case 1:
      if (change > 0) App_Port().start_task_manager();
      break;
    case 2: g_dsp_limitation = change > 0 ? 1 : 0; break;
    case 3:
      if (change > 0) {
        Activity_Show();
      } else {
        Activity_Hide();
      }
      break;
    case 4:
      SysCfg_Set(kSetVuTdf, change > 0 ? 1 : 0);
      // The setting is stored for the configuration file, and the panel is told separately so that
      // the change shows at once.
      BayPanel_ShowPassTime(change > 0);
      break;
    case 5:
      if (change > 0) {
        Debug_Show();
      } else {
        Debug_Close();
      }
      break;
    default: break;
  }
}

// SetupScreen_RowOfSet chooses the set from second_set, so the old row must be drawn unselected
// before the flag changes. Row 0 exists in both sets, whereas a selection of 9 from the first set
// would have no row in the second.
void SwitchSet() {
  SetupScreen_RowOfSet(0, s_.selection, 0);
  s_.second_set = 1 - s_.second_set;
  s_.selection = 0;
  SetupScreen_RowOfSet(1, s_.selection, 0);
}

// Codes 1 to 26 are the letters, 1 giving 'A' and 26 giving 'Z'; 0 means the code is not a letter.
int LetterOf(int code) { return code >= 1 && code <= 26 ? 'A' + code - 1 : 0; }

// Letters that occur in the word are gathered, and its first letter starts the gathering again.
// Any other code, including a letter the word lacks, makes the gathered text be compared, so the
// word takes effect on the first such code after its last letter.
void CollectAccessWord(int code) {
  const std::string word = AccessWords_SystemSetup();
  const int letter = LetterOf(code);
  if (letter != 0 && !word.empty() && word.find(static_cast<char>(letter)) != std::string::npos) {
    if (letter == word[0]) s_.typed_count = 0;
    // Once 15 letters are held, further ones are dropped, so typed_count stays a valid index for
    // the terminator.
    if (s_.typed_count < kTypedMax) s_.typed[static_cast<std::size_t>(s_.typed_count++)] = static_cast<char>(letter);
    return;
  }
  s_.typed[static_cast<std::size_t>(s_.typed_count)] = '\0';
  // The count test keeps an empty word from matching an empty buffer.
  if (s_.typed_count > 0 && std::string(s_.typed.data(), static_cast<std::size_t>(s_.typed_count)) == word) {
    s_.typed.fill('\0');
    s_.typed_count = 0;
    // The service set stays open until the screen is entered again, which clears the whole state.
    s_.service_unlocked = 1;
    SetupScreen_DrawAll(s_.selection);
  }
}
}  // namespace

const SetupScreenState& SetupScreen_State() { return s_; }
int DspLimitation() { return g_dsp_limitation; }

void SetupScreen_ResetForTests() {
  s_ = SetupScreenState{};
  g_dsp_limitation = 0;
  g_activity_drawn = false;
}

// Builds the text from the live settings and windows at each call. It is not a pure read: with the
// cable test on, fetching row 4 of set 0 runs Midi_TestCable. Any set other than 0 means the
// service set.
std::string SetupScreen_Value(int set, int row) {
  if (set == 0) {
    switch (row) {
      case 0: return ConsoleText(SysCfg_Get(kSetConsole));
      case 1: return PortText(SysCfg_Get(kSetSerial));
      case 2: return PortText(SysCfg_Get(kSetParallel));
      case 3: return YesNo(SysCfg_Get(kSetNewDesign));
      case 4:
        if (s_.cable_test == 0) return "NO";
        return Midi_TestCable() ? "OK" : "BAD";
      case 5: return s_.send_sysex != 0 ? "WAIT..." : "NO";
      case 6: return s_.pages_to_make == kFirstSetPages ? "WAIT..." : "NO";
      case 7: return std::to_string(SysCfg_Get(kSetSleep));
      case 8: return Desk_IsConnected() ? "GO" : "NO DESK";
      case 9: return "GO";
      default: return "";
    }
  }
  switch (row) {
    case 0: return s_.pages_to_make == kServicePages ? "WAIT..." : "NO";
    case 1: return "NO";
    case 2: return YesNo(g_dsp_limitation);
    // Asks the window itself instead of a remembered choice, because it can be closed without this
    // row being used.
    case 3: return YesNo(Activity_IsVisible() ? 1 : 0);
    case 4: return YesNo(SysCfg_Get(kSetVuTdf));
    case 5: return YesNo(Remote_TestFlag() != 0 ? 1 : 0);
    default: return "";
  }
}

namespace {
// The rows' text stands a few pixels above their boxes, in the gap between two rows: that gap
// gets the frame's background back before a value is drawn again, so that a shorter value
// leaves nothing of a longer one. The frame tiles the skin's rows as Screen_DrawFrame does.
constexpr int kTextRise = 3;
void ClearAboveBox(int x, int y, int width) {
  for (int r = y - kTextRise; r < y; ++r) {
    const int skin_row = r < 89 ? 21 + (r - 45) : r < 532 ? 24 + (r - 89) % 65 : 24 + (r - 532);
    Draw_Blit(x, skin_row, x + width, skin_row + 1, x, r, kImageSkin);
  }
}
}  // namespace

void SetupScreen_DrawRow(int x, int y, int selected, const std::string& label, const std::string& value) {
  // Only the strip above the value is restored; a row's label does not change, so redrawing it in
  // place leaves nothing behind.
  ClearAboveBox(x, y, 151);
  Draw_FillRect(x - 150, y, x - 10, y + 16, 0, kBoxColour);
  Draw_FillRect(x, y, x + 150, y + 16, 0, kBoxColour);
  const int colour = selected != 0 ? kSelectedColour : kTextColour;
  Draw_Text(x - 148, y, kAlignLeft, kFont, colour, kTransparent, label);
  Draw_Text(x + 4, y, kAlignLeft, kFont, colour, kTransparent, value);
}

// The change is applied before the value is fetched, so the row is drawn with its new value. A
// change of 0 merely redraws.
void SetupScreen_Row(int selected, int row, int change) {
  ChangeFirst(row, change);
  // Drawing the cable test's row unselected ends the test.
  if (row == 4 && selected == 0) s_.cable_test = 0;
  SetupScreen_DrawRow(kX, kFirstY + kRowStep * row, selected, FirstLabel(row), SetupScreen_Value(0, row));
  s_.row_count = kFirstRows;
}

void SetupScreen_ServiceRow(int selected, int row, int change) {
  ChangeSecond(row, change);
  // Records what this drawing shows. SetupScreen_Run compares it with the window on each pass and
  // would redraw the row endlessly if it were not updated here.
  if (row == 3) g_activity_drawn = Activity_IsVisible();
  SetupScreen_DrawRow(kX, kSecondY + kRowStep * row, selected, SecondLabel(row), SetupScreen_Value(1, row));
  s_.row_count = kSecondRows;
}

void SetupScreen_RowOfSet(int selected, int row, int change) {
  if (s_.second_set == 0) {
    SetupScreen_Row(selected, row, change);
  } else {
    SetupScreen_ServiceRow(selected, row, change);
  }
}

// Draws the rows unselected and then the chosen one over its plain version. Since row 4 of the
// first set is among them, a full redraw also ends a running cable test. The final call leaves
// row_count set for the current set.
void SetupScreen_DrawAll(int selection) {
  for (int r = 0; r < kFirstRows; ++r) SetupScreen_Row(0, r, 0);
  if (s_.service_unlocked != 0)
    for (int r = 0; r < kSecondRows; ++r) SetupScreen_ServiceRow(0, r, 0);
  SetupScreen_RowOfSet(1, selection, 0);
}

// Starts afresh at each opening: first row selected, service set hidden again, nothing pending.
void SetupScreen_Enter() {
  const int dsp = g_dsp_limitation;
  s_ = SetupScreenState{};
  g_dsp_limitation = dsp;
  Screen_DrawFrame("SYSTEM SETUP");
  SetupScreen_DrawAll(0);
}

// Handles one input code per pass. Keys come first and draw their rows, then the requests they
// left in s_ are carried out, so "WAIT..." is already drawn when a long action begins.
void SetupScreen_Run() {
  const int code = InputEvent_GetCode();
  // Redrawing the selected row fetches its value again, which repeats the cable test on every pass
  // while it is on.
  if (s_.cable_test != 0) SetupScreen_RowOfSet(1, s_.selection, 0);
  if (code == kUp && s_.selection > 0) {
    SetupScreen_RowOfSet(0, s_.selection, 0);
    --s_.selection;
    SetupScreen_RowOfSet(1, s_.selection, 0);
  }
  if (code == kDown) {
    const int last = (s_.second_set == 0 ? kFirstRows : kSecondRows) - 1;
    if (s_.selection < last) {
      SetupScreen_RowOfSet(0, s_.selection, 0);
      ++s_.selection;
      // On the last row, Down goes on to the top of the other set, in both directions, but only
      // once the service set is open.
      SetupScreen_RowOfSet(1, s_.selection, 0);
    } else if (s_.service_unlocked != 0) {
      SwitchSet();
    }
  }
  if (code == kMinus) SetupScreen_RowOfSet(1, s_.selection, -1);
  if (code == kPlus) SetupScreen_RowOfSet(1, s_.selection, 1);
  if (code == kSwitchSet && s_.service_unlocked != 0) SwitchSet();
  // Row 3 is highlighted only if the cursor really stands on it in the service set; otherwise it
  // is refreshed as an unselected row.
  if (s_.service_unlocked != 0 && Activity_IsVisible() != g_activity_drawn)
    SetupScreen_ServiceRow(s_.second_set != 0 && s_.selection == 3 ? 1 : 0, 3, 0);
  CollectAccessWord(code);
  if (s_.pages_to_make != 0) {
    const int n = s_.pages_to_make;
    // The pages changed since the round are asked about before the build replaces them.
    const std::optional<ShowReplacement::Go> go = g_make ? g_make->Replace() : std::nullopt;
    // The round is finished whether or not the build goes ahead; clearing it and the count lets a
    // later request start a new one.
    g_make.reset();
    s_.pages_to_make = 0;
    if (go) {
      Builder_RequestApply();
      Show_BuildNew(*go, kRoot, n);
    }
    // Runs after a refusal too, to turn "WAIT..." back into "NO".
    SetupScreen_DrawAll(s_.selection);
    if (go) Screen_Request(kScreenBuilder);
  }
  if (s_.config_changed != 0) {
    SetupScreen_DrawAll(s_.selection);
    s_.config_changed = 0;
  }
  if (s_.send_sysex != 0) {
    // Cleared before the redraw below, which would otherwise show "WAIT..." again.
    s_.send_sysex = 0;
    Midi_SendSysexFile(kRoot);
    SetupScreen_DrawAll(s_.selection);
  }
}

// The settings are saved first. At first start the console is then built from the chosen type, and
// its state and live page are saved only after the configuration and monitor mixes exist;
// config_loaded is reported last.
int SetupScreen_Leave() {
  SysCfg_Save(kRoot);
  if (App_Port().first_start()) {
    Builder_InitFaderMap(SysCfg_Get(kSetConsole));
    Builder_ScanFaderKinds();
    Builder_ApplyConfiguration();
    Show_CreateMonitorMixes();
    Show_SaveState(kRoot);
    const int live = PageBuf_Live();
    PageFile_Save(live, kRoot, State_GetName(StateKey::ShowName, 0),
                  Page_GetText(live, PageSection::Header, 0, PageField::PageName));
    App_Port().config_loaded();
  }
  return 1;
}

void SetupScreens_Register() {
  Screen_Register(kScreenSystemSetup, {SetupScreen_Enter, SetupScreen_Run, SetupScreen_Leave});
  // The help screen has only an enter step; it registers null for run and leave.
  Screen_Register(kScreenHelp, {HelpScreen_Enter, nullptr, nullptr});
}
