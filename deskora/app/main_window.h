#pragma once
#include <functional>

#include "platform/ui/test_hooks.h"
#include "platform/ui/ui_types.h"

// The console's main window: 800 x 600, borderless, showing the main loop's back buffer.

// Creates the main window once (the application's main form) and shows it.
void MainWindow_Create();
// Destroys it (tests).
void MainWindow_Destroy();
// Copies the back buffer to the screen.
void MainWindow_Blit();
// The current input event's code.
int MainWindow_GetEventCode();
// Whether the active window is one whose input reaches the screens (the main window or an
// effect window).
bool MainWindow_TakesScreenInput();
// Installs the main loop as the application's idle handler.
void MainWindow_InstallHandlers();
// Key state for the start-up's F1 question.
bool MainWindow_IsKeyDown(int virtual_key);
int MainWindow_KeyF1();

// The main window's input handlers; other windows forward theirs here in main-window
// coordinates. A press in the strip y < 20, x < 300 drags the window (not on the console PC).
void MainWindow_MouseMove(int shift, int x, int y);
void MainWindow_MouseDown(plat::ui::Button button, int shift, int x, int y);
void MainWindow_MouseUp(plat::ui::Button button, int shift, int x, int y);
void MainWindow_KeyDown(int& key, int shift);
// The main window is about to move from `current` to `next`: the play list follows it.
void MainWindowProc_PosChanging(const plat::ui::Rect& current, const plat::ui::Rect& next);
// Tests: what a press in the drag strip does (null: the real drag).
void MainWindow_SetDragHookForTests(std::function<void()> hook);

// ---- For the console's own forms (message boxes, child windows) ----
namespace plat::ui {
class Form;
}  // namespace plat::ui

// The main window's form; null before MainWindow_Create.
plat::ui::Form* MainWindow_Form();
// The full-screen child window shown over the screens (null: none). The blit copies the
// back buffer's rows under it into it.
void MainWindow_SetChildWindow(plat::ui::Form* child);
plat::ui::Form* MainWindow_ChildWindow();
