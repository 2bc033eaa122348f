#include "deskora/app/main_window.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "deskora/app/main_menu.h"
#include "deskora/app/startup.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/engine/interface_port.h"
#include "deskora/engine/timing.h"
#include "deskora/screens/app_message.h"
#include "deskora/screens/app_port.h"
#include "deskora/screens/copy_paste.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/effect_bay.h"
#include "deskora/screens/effect_bay_panel.h"
#include "deskora/toolkit/window_port.h"
#include "deskora/windows/effect_window.h"
#include "deskora/windows/graphic_eq.h"
#include "deskora/windows/playlist.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/ui_types.h"
#include "platform/ui/window.h"

namespace {
constexpr int kWidth = 800;
constexpr int kHeight = 600;

class MainWindow : public plat::ui::Form {
 public:
  MainWindow() {
    SetBorderStyle(plat::ui::BorderStyle::None);
    SetBounds(plat::ui::Rect{0, 0, kWidth, kHeight});
    double_buffered = true;
    on_paint = [](plat::gfx::Canvas& c) {
      const auto& back = Draw_Image(kImageBackBuffer);
      c.Copy(plat::gfx::Point{0, 0}, back, plat::gfx::Rect{0, 0, back.width(), back.height()});
    };
    on_mouse_move = [](unsigned shift, plat::ui::Point p) { MainWindow_MouseMove(static_cast<int>(shift), p.x, p.y); };
    on_mouse_down = [](plat::ui::Button b, unsigned shift, plat::ui::Point p) {
      MainWindow_MouseDown(b, static_cast<int>(shift), p.x, p.y);
    };
    on_mouse_up = [](plat::ui::Button b, unsigned shift, plat::ui::Point p) {
      MainWindow_MouseUp(b, static_cast<int>(shift), p.x, p.y);
    };
    on_key_down = [](int& key, unsigned shift) { MainWindow_KeyDown(key, static_cast<int>(shift)); };
    on_key_press = [](char& c) { Keyboard_OnKeyPress(static_cast<unsigned char>(c)); };
    on_message = [this](unsigned m, plat::ui::WParam, plat::ui::LParam lp, plat::ui::LResult&) {
      if (m == plat::ui::msg::kWindowPosChanging && lp != 0) {
        MainWindowProc_PosChanging(bounds(), *reinterpret_cast<const plat::ui::Rect*>(lp));
      }
      return false;  // the form's own handling follows
    };
  }

 protected:
  // The back buffer covers the whole window: a background under it would only be painted over.
  void PaintBackground(plat::gfx::Canvas&) override {}
};

std::unique_ptr<MainWindow> g_window;

// The console PC has no window manager to drag in: the window stays put there.
void DragMainWindow() {
  if (!g_window) return;
  plat::ui::ReleaseCapture();
  plat::ui::SendMessage(g_window->Handle(), plat::ui::msg::kSysCommand, plat::ui::sys_command::kMove | 2);
}
std::function<void()> g_drag = DragMainWindow;
plat::ui::Form* g_child = nullptr;

// The child window shows the back buffer's rows under it: the part of them drawn since the
// last pass is painted again, at once, as the blit always did.
void InvalidateChildWindow(const plat::gfx::Rect& changed) {
  if (!g_child || !g_child->Handle() || !g_child->visible()) return;
  const plat::gfx::Rect part = changed.Offset(0, -g_child->Top());
  plat::ui::Invalidate(g_child->Handle(), &part, false);
  plat::ui::UpdateWindow(g_child->Handle());
}
}  // namespace

void MainWindow_Create() {
  if (g_window) return;
  g_window = std::make_unique<MainWindow>();
  plat::ui::Form::SetMainForm(g_window.get());
  MainMenu_Attach(g_window.get());
  BayPanel_Attach(g_window.get());
  g_window->Show();
}

void MainWindow_Destroy() {
  Effects_Reset();
  BayPanel_Detach();
  MainMenu_Detach();
  if (plat::ui::Form::MainForm() == g_window.get()) plat::ui::Form::SetMainForm(nullptr);
  g_child = nullptr;
  g_window.reset();
}

void MainWindow_Blit() {
  // Most passes draw little or nothing (meters, a clock): only what was drawn on the back
  // buffer since the last pass is painted and shown again, and nothing when nothing was. Each
  // part of it is painted at once, so that parts far apart are not painted as one.
  for (const plat::gfx::Rect& changed : Draw_Image(kImageBackBuffer).TakeChangedParts()) {
    if (g_window) {
      plat::ui::Invalidate(g_window->Handle(), &changed, false);
      plat::ui::UpdateWindow(g_window->Handle());
    }
    InvalidateChildWindow(changed);
  }
}

int MainWindow_GetEventCode() { return InputEvent_GetCode(); }

bool MainWindow_TakesScreenInput() {
  if (!g_window) return true;
  const auto active = plat::ui::GetActiveWindow();
  return active == plat::ui::kNoWindow || active == g_window->Handle() || TFEffect::IsEffectWindow(active) ||
         Equ_IsActiveForm() || Playlist_IsActiveForm();
}

void MainWindow_InstallHandlers() {
  plat::ui::SetMessageHook(AppMessage);
  plat::ui::SetIdleHandler([] {
    if (!AppIdle()) {
      plat::ui::ClearIdleHandler();
      plat::ui::Terminate(Startup_ExitCode());
      return true;
    }
    // A pass that found nothing waits for input, a port or the next tick.
    if (Startup_LastPassWasBusy()) return false;
    plat::ui::SetIdleTimeout(Startup_IdleWaitMs());
    return true;
  });
}

bool MainWindow_IsKeyDown(int virtual_key) { return plat::ui::IsKeyDown(virtual_key); }
int MainWindow_KeyF1() { return plat::ui::key::kF1; }

void MainWindow_MouseMove(int, int x, int y) {
  if (Playlist_Exists()) Playlist_EndCellEdit();
  Mouse_SetPosition(x, y);
}

void MainWindow_MouseDown(plat::ui::Button button, int, int x, int y) {
  // A press anywhere but on the choice list closes it.
  BayPanel_HideList();
  if (y < 20 && x < 300 && !Embedded_IsConsolePc()) {
    g_drag();
  } else {
    // The press is where the window received it: the last move it saw may be far from there
    // (the pointer came over another window, or a box).
    Mouse_SetPosition(x, y);
    Mouse_SetButtonState(button == plat::ui::Button::Left ? 1 : button == plat::ui::Button::Right ? 2 : 4);
  }
  Timing_Trigger();
}

void MainWindow_MouseUp(plat::ui::Button, int, int, int) { Mouse_SetButtonState(0); }

void MainWindow_KeyDown(int& key, int shift) {
  Keyboard_OnKeyDown(key, shift);
  Timing_Trigger();
}

void MainWindowProc_PosChanging(const plat::ui::Rect& current, const plat::ui::Rect& next) {
  if (!Playlist_Exists() || !Playlist_IsVisible()) return;
  const int dx = next.left - current.left;
  const int dy = next.top - current.top;
  if (dx == 0 && dy == 0) return;
  if (Playlist_GetLeft() < current.left + current.Width()) Playlist_MoveBy(dx, dy);
}

void MainWindow_SetDragHookForTests(std::function<void()> hook) { g_drag = hook ? std::move(hook) : DragMainWindow; }
plat::ui::Form* MainWindow_Form() { return g_window.get(); }
void MainWindow_SetChildWindow(plat::ui::Form* child) { g_child = child; }
plat::ui::Form* MainWindow_ChildWindow() { return g_child; }

// Through the window's own events, so that a child window's mouse is handled the same way.
void MainWindow_MouseDown(plat::ui::Button button, unsigned shift, int x, int y) {
  if (g_window && g_window->on_mouse_down) g_window->on_mouse_down(button, shift, plat::ui::Point{x, y});
}
void MainWindow_MouseMove(unsigned shift, int x, int y) {
  if (g_window && g_window->on_mouse_move) g_window->on_mouse_move(shift, plat::ui::Point{x, y});
}
void MainWindow_MouseUp(plat::ui::Button button, unsigned shift, int x, int y) {
  if (g_window && g_window->on_mouse_up) g_window->on_mouse_up(button, shift, plat::ui::Point{x, y});
}

// What the surface's menu and copy keys do, and the main loop back after the calibration
// wizard.
namespace {
bool MainWindowActive() {
  const plat::ui::Form* main = MainWindow_Form();
  return main != nullptr && plat::ui::GetActiveWindow() == main->Handle();
}

const bool g_engine_surface_here = [] {
  EngineUiHooks& h = EngineUi_Hooks();
  h.menu_key = [](MenuItem item) {
    if (MainWindowActive() || Playlist_IsActiveForm() || Equ_IsActiveForm()) MainMenu_Click(item);
  };
  h.copy_key = [](int strip) {
    if (MainWindowActive()) CopyPaste_Copy(strip, 1);
  };
  h.restore_main_loop = MainWindow_InstallHandlers;
  return true;
}();

// The toolkit's forms open over the main window and hand it their mouse.
const bool g_toolkit_window_here = [] {
  WindowPort& port = Window_Port();
  port.main_form = MainWindow_Form;
  port.child_window = MainWindow_ChildWindow;
  port.set_child_window = MainWindow_SetChildWindow;
  port.mouse_down = [](plat::ui::Button button, int shift, int x, int y) { MainWindow_MouseDown(button, shift, x, y); };
  port.mouse_move = [](int shift, int x, int y) { MainWindow_MouseMove(shift, x, y); };
  port.mouse_up = [](plat::ui::Button button, int shift, int x, int y) { MainWindow_MouseUp(button, shift, x, y); };
  port.key_down = MainWindow_KeyDown;
  return true;
}();

// The screen manager drops the input of a window that does not pass it on.
const bool g_app_window_here = (App_Port().takes_screen_input = MainWindow_TakesScreenInput, true);
}  // namespace
