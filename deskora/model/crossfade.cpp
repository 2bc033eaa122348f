#include "deskora/model/crossfade.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "deskora/model/console_state.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "deskora/model/system_config.h"
#include "deskora/model/timecode.h"
#include "deskora/model/topology.h"
#include "platform/sys/clock.h"

using dk::InRange;

namespace {

constexpr int kStrips = 84;
constexpr int kMixes = 50;
constexpr int kProcObjects = 104;
constexpr int kIoChannels = 80;
constexpr int kCrossfadeLed = 6;

XfadeState g_xf;
plat::sys::SteadyTime g_mark{};
// The page left that holds its own values under Xfade_AsRecalled; -1 none.
int g_as_recalled = -1;

int PageCount() { return State_Get(StateKey::PageCount); }
int CurrentPage() { return Sel_GetPage(); }

// Milliseconds since the mark, and a new mark.
double TakeElapsedMs() {
  const plat::sys::SteadyTime now = plat::sys::SteadyNow();
  const double ms = std::chrono::duration<double, std::milli>(now - g_mark).count();
  g_mark = now;
  return std::max(ms, 0.0);
}

// source + k (target - source), whole part, on byte values.
int Mix(double k, int source, int target) {
  return static_cast<int>(k * (target - source) + source);
}

// Every field the fade mixes, level or byte value, handed to visit(section, index, field,
// sub1, sub2): what the fade writes into the page it leaves, and all it gives back at the end.
template <typename Visit>
void ForEachMixed(Visit&& visit) {
  const int buses = std::min(SysCfg_Get(18), 104);
  const int mixes = std::min(SysCfg_Get(17), kMixes);
  for (int i = 0; i < kStrips; ++i) visit(PageSection::Strips, i, PageField::Level, 0, 0);
  for (int i = 0; i < buses; ++i) visit(PageSection::Buses, i, PageField::Level, 0, 0);
  for (int i = 0; i < mixes; ++i) visit(PageSection::Mixes, i, PageField::Level, 0, 0);

  const auto sends = [&](PageSection s, int count) {
    for (int i = 0; i < count; ++i)
      for (int to = 0; to < kStrips; ++to) {
        visit(s, i, PageField::Route, to, route::kSend);
        visit(s, i, PageField::Route, to, route::kPan);
      }
  };
  sends(PageSection::Strips, kStrips);
  sends(PageSection::Buses, 105);
  sends(PageSection::Mixes, kMixes);

  for (int o = 0; o < kProcObjects; ++o) {
    for (int band = 0; band < 4; ++band)
      for (int code = 0; code < 3; ++code) visit(PageSection::ProcObjects, o, PageField::Eq, band, code);
    for (int code = 3; code <= 7; ++code) {
      visit(PageSection::ProcObjects, o, PageField::Gate, 0, code);
      visit(PageSection::ProcObjects, o, PageField::Compressor, 0, code);
    }
  }
  for (int c = 0; c < kIoChannels; ++c) visit(PageSection::IoChannels, c, PageField::Gain, 0, 0);
}

class Interpolation {
 public:
  Interpolation(int current, int source, int target, double k)
      : current_(current), source_(source), target_(target), k_(k) {}

  void operator()(PageSection s, int index, PageField field, int sub1, int sub2) {
    if (field == PageField::Level) {
      Level(s, index);
    } else {
      Value(s, index, field, sub1, sub2);
    }
  }

 private:
  // A byte field of the page, interpolated on its stored value.
  void Value(PageSection s, int index, PageField field, int sub1, int sub2) {
    const int a = Page_Get(source_, s, index, field, sub1, sub2) & 0xFF;
    const int b = Page_Get(target_, s, index, field, sub1, sub2) & 0xFF;
    Page_Set(current_, s, index, field, sub1, sub2, Mix(k_, a, b));
  }

  // A level, interpolated in fader steps.
  void Level(PageSection s, int index) {
    const int a = Gain_DbToStep(Page_Get(source_, s, index, PageField::Level)) & 0xFF;
    const int b = Gain_DbToStep(Page_Get(target_, s, index, PageField::Level)) & 0xFF;
    Page_Set(current_, s, index, PageField::Level, 0, 0, Gain_StepToDb(Mix(k_, a, b)));
  }

  int current_, source_, target_;
  double k_;
};

// The mixed fields of buffer from into buffer to, as stored; the rest of to stays.
void CopyMixed(int from, int to) {
  const PageTrackingSuspended untracked;
  ForEachMixed([&](PageSection s, int index, PageField field, int sub1, int sub2) {
    const int v = Page_Get(from, s, index, field, sub1, sub2);
    // Levels kept outside the page (MONITOR, SPEED) read the same from both: left alone.
    if (v != Page_Get(to, s, index, field, sub1, sub2)) Page_Set(to, s, index, field, sub1, sub2, v);
  });
}

void Stop() {
  Hardware_Port().flash_led(kCrossfadeLed);
  g_xf.running = 0;
  Hardware_Port().set_crossfade_lock(0);
}

// The record alone, no effect block (the fade mixes none).
void CopyRecord(int from, int to) {
  const PageRecord* a = PageBuf_Get(from);
  PageRecord* b = PageBuf_Get(to);
  if (a != nullptr && b != nullptr && a != b) b->bytes = a->bytes;
}

// The page a fade leaves is the operator's throughout: only what the fade mixes waits in the
// crossfade source. This brings the source up to everything else the page holds now (a
// header, texts, 48 V, phase, a patch changed meanwhile), so that the source is the page as
// recalled.
void SyncSource(int page) {
  PageRecord* p = PageBuf_Get(page);
  PageRecord* s = PageBuf_Get(PageBuf_XfadeSource());
  if (p == nullptr || s == nullptr || p == s) return;
  const auto mixing = std::make_unique<PageRecord>(*p);
  p->bytes = s->bytes;
  s->bytes = mixing->bytes;
  CopyMixed(page, PageBuf_XfadeSource());
  p->bytes = mixing->bytes;
}

// The page left gets back what the fade mixed, as at every end of a fade, and keeps every
// other change made to it meanwhile; its effect blocks are never the fade's. Under
// Xfade_AsRecalled it holds its own values already, with what was changed since.
void RestoreSource(int page) {
  if (page == g_as_recalled) return;
  CopyMixed(PageBuf_XfadeSource(), page);
}

}  // namespace

double Xfade_GetSpeedFactor() {
  const int t = State_Get(StateKey::CrossfadeTime) & 0xFF;
  const double f = t <= 64 ? t / 64.0 : (t - 64) / 7.0 + 1.0;
  // Cut to hundredths (integer part of f x 100, times 0.01).
  const double cut = std::trunc(f * 100.0) * 0.01;
  return cut >= 0.1 ? cut : 0.0001;
}

void Xfade_InitTiming() {
  g_xf.speed = g_xf.previous_speed = Xfade_GetSpeedFactor();
  g_xf.elapsed = 0.0;
  const double fade = Page_GetHeaderLong(g_xf.target, PageSection::Header, 0, PageField::FadeTime);
  g_xf.remaining = g_xf.total = fade * 100.0 / g_xf.speed;
  TakeElapsedMs();
}

void Xfade_UpdateTiming() {
  const double n = TakeElapsedMs();
  const double s = Xfade_GetSpeedFactor();
  const double stretch = g_xf.previous_speed / s;
  g_xf.remaining = std::max(g_xf.remaining * stretch - n, 0.0);
  g_xf.elapsed = n + g_xf.elapsed * stretch;
  g_xf.total = g_xf.remaining + g_xf.elapsed;
  g_xf.previous_speed = s;
  g_xf.speed = s;
}

void Xfade_Interpolate() {
  const int current = CurrentPage();
  const int source = PageBuf_XfadeSource();
  const int target = g_xf.target;
  const int live = PageBuf_Live();
  PageBuf_Recall(target, live);
  PageBuf_Recall(live, source);
  PageBuf_Recall(live, current);

  // The fade's values are no operator's change: no page is marked modified by them.
  const PageTrackingSuspended untracked;
  const double k = g_xf.total > 0.0 ? std::clamp(g_xf.elapsed / g_xf.total, 0.0, 1.0) : 1.0;
  ForEachMixed(Interpolation(current, source, target, k));
}

void Xfade_Start(int n) {
  if (!InRange(n, std::min<int>(PageCount(), PageBuf_UserPageCount()))) return;
  if (g_xf.running != 0) {
    Xfade_EndAtTarget();
    if (n == CurrentPage()) return;
  }
  g_xf.running = 1;
  g_xf.target = n;
  Hardware_Port().flash_led(kCrossfadeLed);
  Xfade_InitTiming();
  const int current = CurrentPage();
  PageBuf_Copy(current, PageBuf_XfadeSource());
  PageBuf_Recall(current, PageBuf_Live());
  PageBuf_Recall(PageBuf_Live(), n);
  Hardware_Port().refresh_surface();
  Hardware_Port().set_crossfade_lock(1);
}

void Xfade_Step() {
  if (g_xf.running == 0) return;
  const int code = Hardware_Port().input_event_code();
  const bool cancel = code == inputcode::kPageUp;
  const bool end_now = cancel || code == inputcode::kEscape || code == inputcode::kSurfaceStop ||
                       code == inputcode::kPageDown;
  if (g_xf.remaining > 0.0 && !end_now) {
    Xfade_UpdateTiming();
    Xfade_Interpolate();
    return;
  }
  // The crossfade's own page change and the fade it chains on to are no recall to settle:
  // it no longer runs while it makes them (nor does any box's passes step it).
  g_xf.running = 0;
  RestoreSource(CurrentPage());
  if (!cancel) Sel_GotoPage(g_xf.target);
  const int now = CurrentPage();
  if (cancel || now >= PageCount() - 1 ||
      Page_Get(now, PageSection::Header, 0, PageField::ChainOff) == 1) {
    Stop();
    return;
  }
  Timecode_LearnCue(now + 1);
  Xfade_Start(g_xf.target + 1);
}

void Xfade_EndAtTarget() {
  if (g_xf.running == 0) return;
  // Stopped before the page change: a box it opens runs passes, and no step of the fade may
  // run in them.
  RestoreSource(CurrentPage());
  Stop();
  Sel_GotoPage(g_xf.target);
}

void Xfade_Cancel() {
  if (g_xf.running == 0) return;
  RestoreSource(CurrentPage());
  Stop();
}

int Xfade_IsRunning() { return g_xf.running; }

int Xfade_StoredBuffer(int page) {
  if (g_xf.running == 0 || page != CurrentPage() || page == g_as_recalled) return page;
  SyncSource(page);
  return PageBuf_XfadeSource();
}

Xfade_AsRecalled::Xfade_AsRecalled() {
  if (g_xf.running == 0 || g_as_recalled != -1) return;
  acting_ = true;
  g_as_recalled = CurrentPage();
  SyncSource(g_as_recalled);
  CopyRecord(PageBuf_XfadeSource(), g_as_recalled);
}

Xfade_AsRecalled::~Xfade_AsRecalled() {
  if (!acting_) return;
  const int page = g_as_recalled;
  g_as_recalled = -1;
  // Ended meanwhile, the fade gave the page its values as they stood.
  if (g_xf.running == 0 || page != CurrentPage()) return;
  CopyRecord(page, PageBuf_XfadeSource());
  Xfade_Interpolate();
}

bool Xfade_MixesInputGain(int c) { return g_xf.running != 0 && c >= 0 && c < kIoChannels; }

int Xfade_GetTargetPage() { return g_xf.target; }

double Xfade_GetRemainingTime() {
  if (g_xf.running != 0) return g_xf.remaining / 1000.0;
  const int next = CurrentPage() + 1;
  if (next >= PageCount()) return 0.0;
  return Page_GetHeaderLong(next, PageSection::Header, 0, PageField::FadeTime) * 0.1 / Xfade_GetSpeedFactor();
}

int Xfade_HasSpeedStrip() {
  const int page = CurrentPage();
  for (int s = 0; s < kStrips; ++s)
    if (PageObj_Get(page, objgroup::kStrips, s, objfield::kStripKind) == stripkind::kSpeed) return 1;
  return 0;
}

const XfadeState& Xfade_State() { return g_xf; }

void Xfade_Reset() {
  g_xf = XfadeState{};
  g_as_recalled = -1;
}
