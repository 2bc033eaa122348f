#pragma once
// Start-up, main loop and shut-down.
#include <csignal>
#include <string>
#include <vector>

// Whether this is the console's own PC (its marker file exists).
bool Embedded_IsConsolePc();
// Reads the marker file of the console PC (path: setting, see startup.cpp).
void Embedded_CheckVersion();

// The start-up sequence; 1, or 0 when a quit signal stopped it between its steps (the
// ports closed, nothing saved: the program ends).
int Startup_Run();
// Set near the end of the start-up sequence.
bool Startup_IsDone();
// 1 while no system configuration was loaded (first start).
int Startup_IsFirstStart();
void Startup_SetConfigLoaded();

// The system-updating flag: the next pass shows "SYSTEM UPDATING.." around the hardware
// synchronisation; cleared at the end of every pass.
void Startup_SetSystemUpdating(int on);
int Startup_IsSystemUpdating();

// One main-loop pass. Answers false once the program has shut down (quit). A box opened
// inside a pass runs passes behind it; those skip the routines the box interrupted (the
// screen or popup, the hardware pass, the link watch, ...), and once a pass has begun the
// shut-down no pass work runs anywhere.
bool AppIdle();
// Whether the last pass found work (input, a screen to enter, a page step, a crossfade, the
// first or an updating pass): the next pass should follow at once. Otherwise the loop may
// wait for input or Startup_IdleWaitMs.
bool Startup_LastPassWasBusy();
// How long an idle loop may wait before the next pass: until just after the next tick of
// the tick timers, and at most 50 ms while the hardware is present.
int Startup_IdleWaitMs();

// SIGTERM, SIGINT and SIGHUP (the display's loss comes as one) quit without an operator: every
// open box ends as by Cancel and no other waits, the outermost pass closes the popups and quits as
// with the page question answered "Yes all" (the modified pages saved), and the program ends with
// 0 (1 when a file could not be written). During the start-up it ends between two steps, saving
// nothing. Another signal while quitting changes nothing, unless the quit has run longer than any
// save takes (20 s): then it ends the program at once, with 128 + the signal. The signals are
// taken by a thread of their own: call this before any other thread starts.
void Startup_InstallQuitSignals();
// The presenter is open (the display answered its opening). A quit signal before it ends the
// program at once with 0: nothing is open or written yet.
void Startup_PresenterOpen();
// A quit signal has arrived and waits for the next pass (a modal window that detaches the
// main loop closes on it, so that the quit can save).
bool Startup_QuitSignalPending();

// The quit's saves (show state, SYSTEM.CFG, LAST.CFG), then stops the timer and ports,
// resets the control surface and the parallel port. Files that could not be written are
// listed on standard error; for a signal the program's code becomes 1, an operator is
// asked whether to quit without them: false when he goes on (nothing stopped, the quit
// flag cleared).
bool Startup_Shutdown();
// The surface's closing stream: header, every fader's motor and label, end (816 bytes).
std::vector<unsigned char> Startup_SurfaceResetStream();

// Ends the program with `code` at once, after a hand-over to another program: no pass
// work runs any more (the pass that called it and those it is nested in return after their
// popup or screen step), every modal loop and the application loop end, and no quit step
// (shut-down, power-off) follows.
void Startup_EndProcess(int code);
// The code given to Startup_EndProcess; -1 while the program was not ended that way.
int Startup_EndCode();
// The program's exit code: Startup_EndProcess's, else the quit's.
int Startup_ExitCode();

// Switches the machine off (console PC, configured command only).
void MainWindow_ShutdownWindows();
// Passes that showed "SYSTEM UPDATING.." so far.
int Startup_UpdatingPasses();

// The command line is exactly "DEBUG": the diagnostics window shows from the start.
bool Startup_IsDebugCommandLine(int argc, const char* const* argv);

// Names of the start-up and pass steps as they ran, recorded only between
// Startup_RecordTrace(true) and (false) (tests read and clear it).
std::vector<std::string>& Startup_Trace();
void Startup_RecordTrace(bool on);
// Tests: what the quit signals' handler does.
void Startup_RaiseQuitSignalForTests(int signal = SIGTERM);
// Back to the state before any start, nothing recorded (tests).
void Startup_ResetForTests();
// Tests: the console-PC flag and the start-up-done flag without a start-up.
void Embedded_SetConsolePcForTests(bool on);
void Startup_SetDoneForTests(bool on);
