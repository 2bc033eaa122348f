#include "deskora/shell/main_window.h"

#include <memory>

#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/shell/draw.h"
#include "deskora/shell/startup.h"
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
    on_mouse_move = [](unsigned, plat::ui::Point p) { Mouse_SetPosition(p.x, p.y); };
    on_mouse_down = [](plat::ui::Button b, unsigned, plat::ui::Point) {
      Mouse_SetButtonState(b == plat::ui::Button::Left ? 1 : b == plat::ui::Button::Right ? 2 : 4);
    };
    on_mouse_up = [](plat::ui::Button, unsigned, plat::ui::Point) { Mouse_SetButtonState(0); };
    on_key_down = [](int& key, unsigned shift) { Keyboard_OnKeyDown(key, static_cast<int>(shift)); };
    on_key_press = [](char& c) { Keyboard_OnKeyPress(static_cast<unsigned char>(c)); };
  }
};

std::unique_ptr<MainWindow> g_window;
}  // namespace

void MainWindow_Create() {
  if (g_window) return;
  g_window = std::make_unique<MainWindow>();
  plat::ui::Form::SetMainForm(g_window.get());
  g_window->Show();
}

void MainWindow_Destroy() {
  if (plat::ui::Form::MainForm() == g_window.get()) plat::ui::Form::SetMainForm(nullptr);
  g_window.reset();
}

void MainWindow_Blit() {
  if (g_window) g_window->Invalidate();
}

int MainWindow_GetEventCode() { return InputEvent_GetCode(); }

bool MainWindow_TakesScreenInput() {
  if (!g_window) return true;
  const auto active = plat::ui::GetActiveWindow();
  return active == plat::ui::kNoWindow || active == g_window->Handle();
}

void MainWindow_InstallHandlers() {
  plat::ui::SetIdleHandler([] {
    if (!AppIdle()) {
      plat::ui::ClearIdleHandler();
      plat::ui::Terminate(0);
      return true;
    }
    return false;
  });
}

bool MainWindow_IsKeyDown(int virtual_key) { return plat::ui::IsKeyDown(virtual_key); }
int MainWindow_KeyF1() { return plat::ui::key::kF1; }
