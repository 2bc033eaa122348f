/*
 * Sets up an effect for the view benchmarks in OpenEffect's constructor and undoes it in the
 * destructor, so a benchmark just holds one as a local. The constructor resets the window system,
 * redirects the settings, loads the library, resolves its entry points, then calls init, create
 * and the two view openers in that order. Child finds a control among the main view's children,
 * and Click drives one through injected input. The window system and the settings root are
 * process-wide, so two of these objects must not live at once.
 */
#pragma once

// An effect's library opened by its system name from the run tree, as a host opens it,
// with one object whose main and mini views are open in headless host windows on the
// virtual clock, and the first block taken.

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/sys/dynlib.h"
#include "platform/sys/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "plugins/framework/fxgui_api.h"
#include "plugins/framework/zr2ctl_core.h"

namespace fxbench {

namespace ui = plat::ui;

inline ui::LResult HostProc(ui::WindowId w, unsigned m, ui::WParam wp, ui::LParam lp) {
  return ui::DefaultWindowProc(w, m, wp, lp);
}
inline void* Parent(ui::WindowId w) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(w)); }

struct OpenEffect {
  std::filesystem::path root;
  plat::sys::Library lib;
  FXGUI_Handle_Fn destroy = nullptr;
  FXGUI_End_Fn end = nullptr;
  FXGUI_SendRTData_Fn send_rt = nullptr;
  FXGUI_AskForDSPParam_Fn ask_new = nullptr;
  FXGUI_GenericRemoteSendValue_Fn remote_send = nullptr;
  void* h = nullptr;
  ui::WindowId main = ui::kNoWindow, mini = ui::kNoWindow;

  OpenEffect(const std::string& library, int main_width, int main_height) {
    ui::ResetWindowSystem();
    ui::UseVirtualClock(true);
    ui::SetStallHandler([](const std::string&) {});
    // The process id keeps two runs at the same time out of each other's settings.
    root = std::filesystem::temp_directory_path() / (library + "_bench_" + std::to_string(::getpid()));
    plat::sys::SetSettingsRoot(root);
    const auto saved = std::filesystem::current_path();
    // The library is opened by a relative path, so the current directory has to be the run tree's
    // plugs folder for that one call; it is put back right after.
    std::filesystem::current_path(std::filesystem::path(DK_DIST) / "plugs");
    lib = plat::sys::Library::Open("../plugs/" + library + ".dll").value();
    std::filesystem::current_path(saved);
    auto init = lib.FindFunction<FXGUI_Init_Fn>("FXGUI_Init");
    auto create = lib.FindFunction<FXGUI_Create_Fn>("FXGUI_Create");
    auto provide = lib.FindFunction<FXGUI_ProvideInformations_Fn>("FXGUI_ProvideInformations");
    auto open_main = lib.FindFunction<FXGUI_OpenView_Fn>("FXGUI_OpenMainView");
    auto open_mini = lib.FindFunction<FXGUI_OpenView_Fn>("FXGUI_OpenMiniView");
    destroy = lib.FindFunction<FXGUI_Handle_Fn>("FXGUI_Destroy");
    end = lib.FindFunction<FXGUI_End_Fn>("FXGUI_End");
    send_rt = lib.FindFunction<FXGUI_SendRTData_Fn>("FXGUI_SendRTData");
    ask_new = lib.FindFunction<FXGUI_AskForDSPParam_Fn>("FXGUI_AskForNewDSPParam");
    remote_send = lib.FindFunction<FXGUI_GenericRemoteSendValue_Fn>("FXGUI_GenericRemoteSendValue");
    init(nullptr);
    h = create(2, nullptr, nullptr);
    for (int kind : {FXGUI_PROVIDE_POLLED, FXGUI_PROVIDE_DELTA}) provide(h, kind, 1, nullptr);
    ui::SetScreenSize(plat::gfx::Size{1100, 720});
    ui::RegisterWindowClass(ui::WindowClass{"BenchHost", HostProc});
    const ui::WindowId host = ui::CreateWindow(
        ui::CreateParams{"BenchHost", "effect", ui::style::kVisible, ui::Rect{0, 0, main_width, main_height + 50}, 0, 0});
    // The rectangle is given by its edges: 1057 - 760 = 297 and 79 - 20 = 59, the size the mini
    // view is opened with.
    const ui::WindowId mini_host = ui::CreateWindow(
        ui::CreateParams{"BenchHost", "mini", ui::style::kVisible, ui::Rect{760, 20, 1057, 79}, 0, 0});
    open_main(h, Parent(host), 0, 50, main_width, main_height);
    open_mini(h, Parent(mini_host), 0, 0, 297, 59);
    // Relies on each opener having made its view a child of the host window it was given.
    main = ui::GetChildren(host).front();
    mini = ui::GetChildren(mini_host).front();
    ui::ProcessMessages();
    FXGUI_DSPParamMessage m{};
    ask_new(h, &m);
  }
  ~OpenEffect() {
    // The object goes before the library's end call, and the settings root is let go before its
    // directory is deleted. lib is a member, so it outlives this body.
    destroy(h);
    end();
    ui::ResetWindowSystem();
    plat::sys::SetSettingsRoot({});
    std::filesystem::remove_all(root);
  }
  // A copy would destroy the same handle twice.
  OpenEffect(const OpenEffect&) = delete;
  OpenEffect& operator=(const OpenEffect&) = delete;

  // A control of the main view by id and class; with (x, y) also by its place.
  ui::WindowId Child(unsigned id, const char* cls, int x = -1, int y = -1) const {
    for (ui::WindowId c : ui::GetChildren(main)) {
      const ui::Rect r = ui::GetWindowPlacement(c);
      if (ui::GetControlId(c) == static_cast<int>(id) && ui::GetClassName(c) == cls &&
          (x < 0 || (r.left == x && r.top == y)))
        return c;
    }
    return ui::kNoWindow;
  }
  void Click(ui::WindowId w) {
    // Injected input takes screen coordinates, hence the conversion of a point just inside the
    // control.
    const ui::Point p = ui::ClientToScreen(w, ui::Point{4, 4});
    ui::InjectMouseMove(p);
    ui::InjectClick(p);
    ui::ProcessMessages();
    ui::AdvanceTime(1000);
  }
};

}  // namespace fxbench
