#include "deskora/app/service_tools.h"

#include "deskora/app/startup.h"
#include "deskora/engine/boards.h"
#include "deskora/model/show_quit.h"
#include "deskora/screens/app_port.h"
#include "deskora/toolkit/message_boxes.h"
#include "platform/sys/process.h"
#include "platform/ui/message_box.h"

std::vector<std::string> Firmware_Restart_Argument() { return {""}; }

int ServiceTool_Check(const std::string& system_path) {
  const auto found = plat::sys::FindProgram(system_path);
  if (found.ok()) return 1;
  MsgBox_Ok(found.error(), kMsgIconError);
  return 0;
}

void Setup_FirmwareUpdate() {
  // Nothing irreversible happens before the loader is known to be there.
  if (ServiceTool_Check(kFirmwareProgram) == 0) return;
  if (MsgBox_OkCancel("During update, the sound will be muted : Continue", 1) != 1) return;
  Show_Quit(1);
  // A page question answered with Cancel keeps the console running.
  if (Show_IsQuitting() == 0) return;
  Dsp_ResendAll();
  if (!Startup_Shutdown()) return;
  const auto started = plat::sys::StartProgram(kFirmwareProgram, Firmware_Restart_Argument());
  if (!started.ok()) {
    // The console's own boxes would run passes after the shut-down.
    plat::ui::MessageBox(started.error(), "deskora");
    Startup_EndProcess(1);
    return;
  }
  Startup_EndProcess(0);
}

void Setup_StartTaskManager() {
  if (ServiceTool_Check(kTaskManagerProgram) == 0) return;
  const auto started = plat::sys::StartProgram(kTaskManagerProgram, {""});
  if (!started.ok()) MsgBox_Ok(started.error(), kMsgIconError);
}

namespace {
// The setup screen's rows.
const bool g_app_service_tools_here = [] {
  AppPort& port = App_Port();
  port.firmware_update = Setup_FirmwareUpdate;
  port.start_task_manager = Setup_StartTaskManager;
  return true;
}();
}  // namespace
