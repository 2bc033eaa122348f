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
