/*
 * Decides whether the program shows an SDL window or runs headless, opens and closes that window,
 * and makes beeps. The StartPresenter without arguments gathers the choice and the options from
 * environment and settings and hands them to the other form, which stops what was running before
 * it opens anything. g_open holds the presenter while a window is in use, and g_kind tells Beep
 * whether to try the display's sound.
 */
#include "platform/present/present.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <errno.h>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/present/scenario_control.h"
#include "platform/present/sdl_presenter.h"
#include "platform/sys/clock.h"
#include "platform/sys/process.h"
#include "platform/sys/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"

namespace plat::ui {
namespace {

PresenterKind g_kind = PresenterKind::Headless;
std::unique_ptr<Presenter> g_open;
// Closed presenters stay allocated: another thread may still be waking one.
std::vector<std::unique_ptr<Presenter>> g_retired;

std::mutex g_beeps_mutex;
std::vector<BeepRecord> g_beeps;

// Only `value` is lowered, so `word` must be given in lower case.
bool Is(std::string_view value, std::string_view word) {
  return value.size() == word.size() &&
         std::equal(value.begin(), value.end(), word.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Nothing for "auto", an empty or an unknown word, so the caller goes on to its next source.
std::optional<PresenterKind> Forced(std::string_view value) {
  if (Is(value, "sdl")) return PresenterKind::Sdl;
  if (Is(value, "headless")) return PresenterKind::Headless;
  return std::nullopt;
}

// A variable that is set but empty counts as no display.
bool DisplayPresent() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

int ScreenSetting(std::string_view name, int fallback) {
  auto v = sys::ReadDwordSetting(sys::kPlatformKey, name);
  if (!v) return fallback;
  // Out-of-range values are pulled in, not refused: 100 becomes 320 and 10000 becomes 8192.
  return static_cast<int>(std::clamp<std::uint32_t>(*v, 320, 8192));
}

}  // namespace

PresenterKind ChoosePresenter(std::string_view environment, std::string_view setting, bool display) {
  // A forced "sdl" wins even with no display present; StartPresenter then falls back to headless
  // if opening fails.
  if (auto k = Forced(environment)) return *k;
  if (auto k = Forced(setting)) return *k;
  return display ? PresenterKind::Sdl : PresenterKind::Headless;
}

PresenterOptions PresenterOptionsFromSettings() {
  PresenterOptions o;
  o.title = program_invocation_short_name;
  o.screen = Size{ScreenSetting("Screen width", 800), ScreenSetting("Screen height", 600)};
  o.full_screen = sys::ReadDwordSetting(sys::kPlatformKey, "Full screen").value_or(sys::IsConsolePc() ? 1 : 0) != 0;
  o.hold_f1 = sys::ReadDwordSetting(sys::kPlatformKey, "F1 held at start").value_or(0) != 0;
  return o;
}

PresenterKind StartPresenter() {
  const char* env = std::getenv("DESKORA_PRESENTER");
  const PresenterKind kind =
      ChoosePresenter(env ? env : "", sys::StringSetting(sys::kPlatformKey, "Presenter", "auto"), DisplayPresent());
  // A program's own run: no test is there to take a stall.
  SetStallReports(false);
  // Must come before the scenario control, which wraps the presenter set at that moment; the
  // StopPresenter inside this call would also end a control started earlier.
  const PresenterKind started = StartPresenter(kind, PresenterOptionsFromSettings());
  // An operator scenario drives the program through the display's own events.
  if (const char* control = std::getenv("DESKORA_CONTROL"); control != nullptr && *control != 0)
    (void)present::StartScenarioControl(control);  // says on standard error why not
  return started;
}

PresenterKind StartPresenter(PresenterKind kind, const PresenterOptions& options) {
  StopPresenter();
  SetScreenSize(options.screen);
  if (options.hold_f1) SetKeyDown(key::kF1, true);
  if (kind == PresenterKind::Sdl) {
    PresenterOptions o = options;
    if (o.title.empty()) o.title = program_invocation_short_name;
    std::string error;
    g_open = present::OpenSdlPresenter(o, error);
    if (!g_open) {
      std::fprintf(stderr, "display: %s; going on without a window\n", error.c_str());
      return g_kind = PresenterKind::Headless;
    }
    SetPresenter(g_open.get());
    SetHeadless(false);
  }
  return g_kind = kind;
}

void StopPresenter() {
  // The control goes first, because it forwards to the presenter closed below.
  present::StopScenarioControl();
  if (g_open) {
    SetPresenter(nullptr);
    present::CloseSound();
    present::CloseSdlPresenter(*g_open);
    // The move leaves g_open null, so a second stop skips this block.
    g_retired.push_back(std::move(g_open));
    SetHeadless(true);
  }
  g_kind = PresenterKind::Headless;
}

PresenterKind CurrentPresenterKind() { return g_kind; }

void Beep(int hz, int ms) {
  {
    // The lock covers just the record, so TakeBeeps on another thread need not wait for the tone
    // to end.
    std::lock_guard lock(g_beeps_mutex);
    g_beeps.push_back(BeepRecord{hz, ms});
  }
  // A beep without length is still recorded, but neither sounds nor sleeps.
  if (ms <= 0) return;
  // When no tone can be played, the sleep below takes its place, so the caller is held for the
  // same length.
  if (g_kind == PresenterKind::Sdl && present::PlayTone(hz, ms)) return;
  sys::Sleep(std::chrono::milliseconds(ms));
}

std::vector<BeepRecord> TakeBeeps() {
  std::lock_guard lock(g_beeps_mutex);
  return std::exchange(g_beeps, {});
}

}  // namespace plat::ui
