#pragma once
// The page crossfade: moves the current page, pass by pass, from the state it had at the
// start to the state of a target page over the target's fade time scaled by the speed
// setting, then changes to the target and may chain on to the following page. Timed on
// the steady clock (plat::sys), so a test's virtual clock drives it. GUI thread only.

struct XfadeState {
  int running = 0;
  int target = 0;
  double remaining = 0.0;  // ms
  double elapsed = 0.0;    // ms
  double total = 0.0;      // remaining + elapsed
  double speed = 0.0;
  double previous_speed = 0.0;
};

// The crossfade speed factor from console-state key 25: t / 64 up to 64, else
// (t - 64) / 7 + 1, cut to hundredths; 0.0001 below 0.1.
double Xfade_GetSpeedFactor();

// Starts a crossfade to page n (a user page below the page count; any other does nothing).
// Called while a fade runs, by anything but the crossfade chaining on, it ends that fade on
// its target first (Xfade_EndAtTarget), and starts none when n is that target: a fade
// always starts from a page as recalled, never from one half-way.
void Xfade_Start(int n);
// One main-loop step.
void Xfade_Step();
// Ends a running crossfade at once on its target page and chains on to nothing: called
// before anything changes the current page or the order of the pages (a recall, an insert,
// a removal) and before a quit. Nothing when none runs.
void Xfade_EndAtTarget();
// Calls a running crossfade off, as Page Up does: the page it was leaving gets back what the
// fade mixed, keeps what was changed on it meanwhile, and stays current. Called before pages are read from disk (a show or page
// load, an import, a new show), whose buffers the fade would otherwise go on mixing into.
// Nothing when none runs.
void Xfade_Cancel();
int Xfade_IsRunning();
// The buffer that holds page as recalled, for whatever stores or exports it: while a fade
// runs, the page it leaves is mixed in place and its own mixed values wait in the crossfade
// source buffer, which this brings up to everything else the page holds now (header, texts,
// 48 V, phase...) first. Any other page is its own buffer.
int Xfade_StoredBuffer(int page);
// For a change made to pages as recalled in one go, with no pass between (a paste, an
// overram): while it stands, the page a running fade leaves holds its own values, so that the
// change reads and writes those; at its end the page as changed is what the page gets back at
// the fade's end, and the fade mixes on from it at once (no pass hears the page unmixed).
// Nothing while no fade runs; only the outermost of nested ones acts.
class Xfade_AsRecalled {
 public:
  Xfade_AsRecalled();
  ~Xfade_AsRecalled();
  Xfade_AsRecalled(const Xfade_AsRecalled&) = delete;
  Xfade_AsRecalled& operator=(const Xfade_AsRecalled&) = delete;

 private:
  bool acting_ = false;
};
// True while a fade runs and mixes the input gain of I/O channel c (c below 80): a gain set
// there meanwhile would be overwritten by the next pass, and the page gets its own back at
// the end.
bool Xfade_MixesInputGain(int c);
int Xfade_GetTargetPage();
// Seconds left while running; when idle the fade time of the next page at the present
// speed, 0 on the last page.
double Xfade_GetRemainingTime();
// 1 when a strip of the current page is a SPEED strip.
int Xfade_HasSpeedStrip();

// Steps of the engine.
void Xfade_InitTiming();
void Xfade_UpdateTiming();
void Xfade_Interpolate();

// The state, for the screens and tests; Xfade_Reset returns to the idle state of start-up.
const XfadeState& Xfade_State();
void Xfade_Reset();
