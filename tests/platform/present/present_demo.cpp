// Shows a small form through the presenter chosen as at program start and reports how much
// of a core the program used while it sat idle.
//   present_demo [seconds] [--clock] [--beep]
//   --clock: a clock on the form redraws every second; --beep: beeps once at start

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/present/present.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

using namespace plat;
using namespace plat::ui;

namespace {

// Set from the command line before the window exists; the paint handler then reads it.
bool g_clock = false;

// Two timers come in here. Timer 1 only asks for a repaint, and painting reads the time afresh;
// timer 2 ends Run() and with it the measured stretch.
LResult Form(WindowId w, unsigned m, WParam wp, LParam lp) {
  switch (m) {
    case msg::kPaint: {
      PaintSession ps = BeginPaint(w);
      gfx::Canvas& c = *ps.canvas;
      Rect r = GetClientRect(w);
      c.FillRect(r, gfx::Rgb{236, 233, 216});
      c.SetFont(gfx::MakeFont("Arial", 12, 700));
      c.SetTextColor(gfx::kBlack);
      c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
      char text[64] = "Idle";
      if (g_clock) {
        std::time_t now = std::time(nullptr);
        std::strftime(text, sizeof text, "%H:%M:%S", std::localtime(&now));
      }
      c.DrawText(r, text, gfx::text_flags::kSingleLine | gfx::text_flags::kCenter | gfx::text_flags::kVCenter);
      EndPaint(w);
      return 0;
    }
    case msg::kTimer:
      if (wp == 1) Invalidate(w);
      if (wp == 2) Terminate(0);
      return 0;
    case msg::kClose:
      Terminate(0);
      return 0;
    default:
      return DefaultWindowProc(w, m, wp, lp);
  }
}

// User and system time of the whole process, its threads included, so work on a presenter's own
// thread counts too. 1 s of user and 0.25 s of system time give 1.25.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 10;
  bool beep = false;
  // Whatever is not a flag is taken as the number of seconds. Text that is no number reads as 0
  // and is raised to 1, so the run has a length to divide by.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--clock") == 0) g_clock = true;
    else if (std::strcmp(argv[i], "--beep") == 0) beep = true;
    else seconds = std::max(1, std::atoi(argv[i]));
  }
  if (StartPresenter() != PresenterKind::Sdl) {
    std::fprintf(stderr, "present_demo: no display\n");
    return 1;
  }
  // Timed before the first CPU reading, so the beep is not counted as idle time.
  if (beep) {
    const auto b0 = std::chrono::steady_clock::now();
    Beep(1000, 50);
    std::printf("a beep of 50 ms took %.0f ms\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - b0).count());
  }
  RegisterWindowClass(WindowClass{"DemoForm", Form, 0});
  WindowId w = CreateWindow(CreateParams{"DemoForm", "Demo", style::kCaption | style::kVisible, Rect{200, 150, 600, 450}, kNoWindow, 0});
  SetActiveWindow(w);
  if (g_clock) SetTimer(w, 1, 1000);
  ProcessMessages();  // shown; from here on the program is idle
  // Both figures are differences from here, which leaves out the cost of starting up and of the
  // first paint.
  const double cpu0 = CpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  SetTimer(w, 2, seconds * 1000);
  Run();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = CpuSeconds() - cpu0;
  // For example, 0.05 s of CPU over 10 s of wall time prints as 0.50%.
  std::printf("idle for %.1f s: %.3f s of CPU, %.2f%% of a core\n", wall, cpu, 100.0 * cpu / wall);
  StopPresenter();
  return 0;
}
