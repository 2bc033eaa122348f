#pragma once
// The console's main window: 800 x 600, borderless, showing the main loop's back buffer.

// Creates the main window once (the application's main form) and shows it.
void MainWindow_Create();
// Destroys it (tests).
void MainWindow_Destroy();
// Copies the back buffer to the screen.
void MainWindow_Blit();
// The current input event's code.
int MainWindow_GetEventCode();
// Whether the active window is one whose input reaches the screens (the main window).
bool MainWindow_TakesScreenInput();
// Installs the main loop as the application's idle handler.
void MainWindow_InstallHandlers();
// Key state for the start-up's F1 question.
bool MainWindow_IsKeyDown(int virtual_key);
int MainWindow_KeyF1();

// ---- For the console's own forms (message boxes, child windows) ----
namespace plat::ui {
class Form;
enum class Button;
}  // namespace plat::ui

// The main window's form; null before MainWindow_Create.
plat::ui::Form* MainWindow_Form();
// The full-screen child window shown over the screens (null: none). The blit copies the
// back buffer's rows under it into it.
void MainWindow_SetChildWindow(plat::ui::Form* child);
plat::ui::Form* MainWindow_ChildWindow();
// The main window's mouse handlers, in its client coordinates.
void MainWindow_MouseDown(plat::ui::Button button, unsigned shift, int x, int y);
void MainWindow_MouseMove(unsigned shift, int x, int y);
void MainWindow_MouseUp(plat::ui::Button button, unsigned shift, int x, int y);
