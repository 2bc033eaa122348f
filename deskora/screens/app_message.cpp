#include "deskora/screens/app_message.h"

#include <string>

#include "deskora/engine/input_poll.h"
#include "deskora/engine/tick_timers.h"
#include "deskora/model/io_names.h"
#include "deskora/model/reset_log.h"
#include "deskora/model/show_quit.h"
#include "deskora/screens/app_port.h"
#include "deskora/screens/effect_bay_panel.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/toolkit/window_port.h"
#include "deskora/windows/effect_window.h"
#include "platform/ui/form.h"
#include "platform/ui/window.h"

namespace {
constexpr int kHardwareWaitTimer = 8;
constexpr int kHardwareWaitMs = 3000;
constexpr int kFirstDspSlot = 64;
constexpr int kDspResetColour = 21 | 111 << 8 | 28 << 16;
constexpr int kBoardResetColour = 1 | 8 << 8 | 104 << 16;

bool IsMainForm(plat::ui::WindowId w) {
  const plat::ui::Form* main = plat::ui::Form::MainForm();
  return main != nullptr && main->Handle() == w;
}

bool IsFunctionKey(int k) { return k >= plat::ui::key::kF1 && k < plat::ui::key::kF1 + 12; }
}  // namespace

bool AppMessage(plat::ui::Message& m) {
  namespace msg = plat::ui::msg;
  namespace key = plat::ui::key;
  switch (m.message) {
    case msg::kSysCommand:
      // Only the main window's close box asks to quit; another window's closes that window.
      if ((m.w & 0xFFF0) == plat::ui::sys_command::kClose && IsMainForm(m.window)) {
        Show_Quit(0);
        return true;
      }
      return false;
    case msg::kClose:
      // The display's close box: the same question as the menu's quit, never a bare exit.
      if (!IsMainForm(m.window)) return false;
      Show_Quit(0);
      return true;
    case msg::kKeyDown:
      if (m.w == static_cast<plat::ui::WParam>(key::kPageUp) || m.w == static_cast<plat::ui::WParam>(key::kPageDown)) {
        int k = static_cast<int>(m.w);
        Window_Port().key_down(k, 0);
        return true;
      }
      // An effect window that keeps the keyboard for its view leaves the function keys to
      // the main window, as when that one is active.
      if (IsFunctionKey(static_cast<int>(m.w)) && TFEffect::IsEffectWindow(plat::ui::GetTopLevel(m.window))) {
        int k = static_cast<int>(m.w);
        if (!App_Port().menu_shortcut(k)) Window_Port().key_down(k, static_cast<int>(plat::ui::ShiftState()));
        return true;
      }
      // The surface's Escape (posted without key data) closes the bay's choice list.
      if (m.w == static_cast<plat::ui::WParam>(key::kEscape) && m.l == 0) BayPanel_HideList();
      if (m.w == static_cast<plat::ui::WParam>(key::kTab)) {
        m.w = static_cast<plat::ui::WParam>(plat::ui::IsKeyDown(key::kShift) ? kKeyShiftTab : kKeyTab);
      }
      return false;
    case msg::kSysKeyUp:
      return m.w == static_cast<plat::ui::WParam>(key::kAlt);
    default:
      return false;
  }
}

void Board_NotifyEvent(int kind, int slot) {
  const std::string board = slot < kFirstDspSlot ? "KX8" : "DSP";
  switch (kind) {
    case 0:
      MsgBox_Reset("RESET " + board, slot < kFirstDspSlot ? kBoardResetColour : kDspResetColour);
      ResetLog_Append(slot, board);
      Timer_Set(kHardwareWaitTimer, kHardwareWaitMs);
      break;
    case 1:
      MsgBox_Ok("DATA ERROR BOARD " + board + " SLOT " + IoName_Number(slot), 0);
      break;
    case 2:
      MsgBox_Ok("TRANSMISSION ERROR " + board + " SLOT " + IoName_Number(slot), 0);
      break;
    default:
      break;
  }
}
