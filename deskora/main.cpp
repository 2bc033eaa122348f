// The program entry: the main window, the marker of the console PC, the
// screen images, the start-up, then the main loop until quit.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "deskora/app/main_window.h"
#include "deskora/app/startup.h"
#include "deskora/model/files.h"
#include "deskora/model/operator.h"
#include "deskora/model/show_build.h"
#include "deskora/model/unit_defaults.h"
#include "deskora/toolkit/draw.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/popups.h"
#include "deskora/toolkit/unit_defaults_popup.h"
#include "deskora/windows/activity.h"
#include "deskora/windows/debug.h"
#include "deskora/windows/display_frequency.h"
#include "deskora/windows/fader_calibration.h"
#include "deskora/windows/graphic_eq.h"
#include "deskora/windows/link_io.h"
#include "deskora/windows/link_monitor.h"
#include "deskora/windows/objects.h"
#include "deskora/windows/page_groups.h"
#include "deskora/windows/patch_window.h"
#include "deskora/windows/playlist.h"
#include "deskora/windows/playlist_settings.h"
#include "deskora/windows/stereo.h"
#include "deskora/windows/synchro.h"
#include "deskora/windows/text_entry.h"
#include "platform/present/present.h"
#include "platform/sys/files.h"
#include "platform/sys/named_lock.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

int main(int argc, char** argv) {
  // The data folders sit beside the program.
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) std::filesystem::current_path(self.parent_path(), ec);

  // From here on a signal quits through the main loop, which saves first.
  Startup_InstallQuitSignals();
  // One program on one data folder: a second one would write the same files on its quit.
  // The lock is the folder's own, so no environment of a second start can miss it.
  Files_CreateDataFolder();
  const std::string data_folder = Files_DataFolderPath();
  auto instance = plat::sys::NamedLock::AcquireFolder(data_folder);
  if (instance.ok() && !instance->lock) {
    std::fprintf(stderr, "deskora: the console program is already running on %s\n", data_folder.c_str());
    return 1;
  }
  if (!instance.ok()) std::fprintf(stderr, "deskora: %s; going on without the lock\n", instance.error().c_str());
  // What the start has to tell waits for the console to run (the first main-loop pass).
  Operator_HoldNotices();
  // A data folder that cannot be written is left as it is: the start writes nothing into
  // it and says so once.
  Show_LeaveReadOnlyDataFolder();
  // Saves killed half-way leave their temporaries; only the lock's holder may clear them.
  Files_RemoveLeftTemporaries();
  // Left at normal priority: the main loop waits when idle, and at idle priority a loaded
  // machine starves the console's screen and keys.
  plat::ui::SetExceptionReporter([](const std::string& what) { plat::ui::ShowException(what); });
  // A window on the display when there is one, else headless on the stored show.
  plat::ui::StartPresenter();
  Startup_PresenterOpen();
  MainWindow_Create();
  Playlist_CreateForm();
  PlaylistSettings_CreateForm();
  // The profiler's trigger stands armed from here: the first press or byte captures.
  Activity_CreateForm();
  MsgBox_CreateForms();
  PopupDefault_Create();
  Objects_CreateForm();
  PatchWindow_Create();
  LinkIO_Create();
  LinkMonitor_Create();
  Synchro_CreateForm();
  Form2_CreateForm();
  Stereo_CreateForm();
  TextEntry_CreateForms();
  PopupDraw_Create();
  Debug_CreateForm();
  PageGroups_CreateForms();
  Equ_CreateForm();
  FaderCal_CreateForm();
  Embedded_CheckVersion();
  Draw_LoadScreenImages();
  int code = 0;
  if (Startup_Run() != 0) {
    if (Startup_IsDebugCommandLine(argc, argv)) Debug_Show();
    code = plat::ui::Run();
  }
  // Every window goes here, in this order, while the window system, the plug-in libraries
  // and the presenter are still there: left to the static destructors, forms would go in
  // no set order, some after the windows they live on. The child window and the lent
  // panels go before the forms they live on, the forms before the main window, whose
  // going takes the effect windows and plug-in instances with it; the presenter last.
  PatchWindow_Destroy();
  LinkIO_Destroy();
  LinkMonitor_Destroy();
  FaderCal_DestroyForm();
  Equ_DestroyForm();
  PageGroups_DestroyForms();
  Debug_DestroyForm();
  PopupDraw_Destroy();
  TextEntry_DestroyForms();
  Stereo_DestroyForm();
  Form2_DestroyForm();
  Synchro_DestroyForm();
  Objects_DestroyForm();
  PopupDefault_Destroy();
  MsgBox_DestroyForms();
  Activity_DestroyForm();
  PlaylistSettings_DestroyForm();
  Playlist_DestroyForm();
  MainWindow_Destroy();
  plat::ui::StopPresenter();
  return code;
}
