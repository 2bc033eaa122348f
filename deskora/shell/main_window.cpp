/*
 * Owns the one borderless main window and ties it to the main loop. Painting copies the back
 * buffer image into it, mouse and key events go on to the input poll, and the idle handler calls
 * AppIdle. A registered child form gets its own rows of the same back buffer on each blit. The
 * mouse functions do nothing while there is no window.
 */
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
    // Passes 1 for left, 2 for right and 4 for any other button; a release of any button passes 0.
    on_mouse_down = [](plat::ui::Button b, unsigned, plat::ui::Point) {
      Mouse_SetButtonState(b == plat::ui::Button::Left ? 1 : b == plat::ui::Button::Right ? 2 : 4);
    };
    on_mouse_up = [](plat::ui::Button, unsigned, plat::ui::Point) { Mouse_SetButtonState(0); };
    on_key_down = [](int& key, unsigned shift) { Keyboard_OnKeyDown(key, static_cast<int>(shift)); };
    on_key_press = [](char& c) { Keyboard_OnKeyPress(static_cast<unsigned char>(c)); };
  }
};

std::unique_ptr<MainWindow> g_window;
// Not owned here: whoever registers the form must clear it before the form dies.
plat::ui::Form* g_child = nullptr;

// The child window shows the back buffer's rows under it.
void BlitChildWindow() {
  if (!g_child || !g_child->Handle() || !g_child->visible()) return;
  const auto& back = Draw_Image(kImageBackBuffer);
  // A child at top 45 and 500 high shows back buffer rows 45 to 545; columns start at 0 whatever
  // its left edge is.
  const int top = g_child->Top();
  plat::ui::WindowCanvas(g_child->Handle())
      .Copy(plat::gfx::Point{0, 0}, back, plat::gfx::Rect{0, top, g_child->Width(), top + g_child->Height()});
}
}  // namespace

void MainWindow_Create() {
  if (g_window) return;
  g_window = std::make_unique<MainWindow>();
  plat::ui::Form::SetMainForm(g_window.get());
  g_window->Show();
}

void MainWindow_Destroy() {
  // The toolkit's main form pointer is cleared before the window is freed, so it can't dangle;
  // another form set as main is left alone.
  if (plat::ui::Form::MainForm() == g_window.get()) plat::ui::Form::SetMainForm(nullptr);
  g_child = nullptr;
  g_window.reset();
}

void MainWindow_Blit() {
  if (g_window) g_window->Invalidate();
  BlitChildWindow();
}

int MainWindow_GetEventCode() { return InputEvent_GetCode(); }

bool MainWindow_TakesScreenInput() {
  // Without a main window, or with no window active, input still reaches the screens; another
  // active window holds it back.
  if (!g_window) return true;
  const auto active = plat::ui::GetActiveWindow();
  return active == plat::ui::kNoWindow || active == g_window->Handle();
}

void MainWindow_InstallHandlers() {
  plat::ui::SetIdleHandler([] {
    if (!AppIdle()) {
      // The handler is removed before Terminate so that no later idle call enters AppIdle again.
      plat::ui::ClearIdleHandler();
      plat::ui::Terminate(0);
      return true;
    }
    return false;
  });
}

bool MainWindow_IsKeyDown(int virtual_key) { return plat::ui::IsKeyDown(virtual_key); }
int MainWindow_KeyF1() { return plat::ui::key::kF1; }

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
