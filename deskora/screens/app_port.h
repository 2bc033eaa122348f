#pragma once
// The screens' and windows' way up to the application: what they ask of the start-up, the
// main loop, the main window's menu and the service tools. The application's modules fill
// in the entries when linked (a static installer beside their routines); an empty entry
// does nothing and answers as if the console had started on a loaded configuration with no
// quit on the way. The main window's forms and mouse and key handlers come through the
// toolkit's window port, the console PC flag through the model's screen port. GUI thread
// only.

struct AppPort {
  // ---- Start-up and quit ----
  // No system configuration was loaded yet (the first start).
  bool (*first_start)() = [] { return false; };
  // The setup screen saved the first configuration.
  void (*config_loaded)() = [] {};
  // A quit signal waits for the next pass: a modal window that detaches the main loop
  // closes on it.
  bool (*quit_signal_pending)() = [] { return false; };
  // The quit's saves, then the hardware stopped; false when the operator goes on.
  bool (*shutdown)() = [] { return false; };
  // Ends the program with `code` at once, after a hand-over to another program.
  void (*end_process)(int code) = [](int) {};

  // ---- The main window and its menu ----
  // Whether the active window's input reaches the screens.
  bool (*takes_screen_input)() = [] { return true; };
  // The menu shortcuts, with the Shift, Ctrl and Alt held now: true when one took the key.
  bool (*menu_shortcut)(int key) = [](int) { return false; };

  // ---- The service programs (the setup screen's rows) ----
  void (*firmware_update)() = [] {};
  void (*start_task_manager)() = [] {};
};

AppPort& App_Port();
