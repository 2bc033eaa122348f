#include "deskora/model/crossfade.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "deskora/model/console_state.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/operator.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/screen_port.h"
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
// The bits of the page left that the fade's passes have changed: all the fade gives back at
// its end. Every other bit of the page is the operator's.
std::unique_ptr<PageRecord> g_mixed;
// The page left as the last pass left it: a change found on it at the next pass is the
// operator's (or a paste's), whose relaxed fields every page takes then.
std::unique_ptr<PageRecord> g_after_pass;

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

class Interpolation {
 public:
  Interpolation(int current, int source, int target, double k)
      : current_(current), source_(source), target_(target), k_(k) {}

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

 private:
  int current_, source_, target_;
  double k_;
};

void Stop() {
  Hardware_Port().flash_led(kCrossfadeLed);
  g_xf.running = 0;
  Hardware_Port().set_crossfade_lock(0);
}

// Each byte of `to`: its mixed bits from `mixed`, the others from `own`.
void Merge(const PageRecord& own, const PageRecord& mixed, PageRecord& to) {
  for (std::size_t i = 0; i < to.bytes.size(); ++i) {
    const uint8_t m = g_mixed->bytes[i];
    to.bytes[i] = static_cast<uint8_t>((own.bytes[i] & ~m) | (mixed.bytes[i] & m));
  }
}

// The page a fade leaves is the operator's throughout: what the fade mixes into it waits in the
// crossfade source, the rest is changed on the page itself (48 V, phase, a patch, the texts,
// the effect blocks). The source is brought up to the page but for the mixed bits: the page
// as recalled.
void SyncSource(int page) {
  PageRecord* p = PageBuf_Get(page);
  PageRecord* s = PageBuf_Get(PageBuf_XfadeSource());
  if (p == nullptr || s == nullptr || p == s || !g_mixed) return;
  const auto own = std::make_unique<PageRecord>(*s);
  PageBuf_Copy(page, PageBuf_XfadeSource());
  Merge(*p, *own, *s);
}

// The page left gets back what the fade mixed, as at every end of a fade, and keeps every
// other change made to it meanwhile; its effect blocks are never the fade's. Under
// Xfade_AsRecalled it holds its own values already, with what was changed since.
void RestoreSource(int page) {
  PageRecord* p = PageBuf_Get(page);
  const PageRecord* s = PageBuf_Get(PageBuf_XfadeSource());
  if (page == g_as_recalled || p == nullptr || s == nullptr || p == s || !g_mixed) return;
  Merge(*p, *s, *p);
}

// The record alone, no effect block (the fade mixes none).
void CopyRecord(int from, int to) {
  const PageRecord* a = PageBuf_Get(from);
  PageRecord* b = PageBuf_Get(to);
  if (a != nullptr && b != nullptr && a != b) b->bytes = a->bytes;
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
  PageRecord* page = PageBuf_Get(current);
  if (page == nullptr) return;
  // The relaxed fields are one value on every page: those of the page left when it was
  // changed since the last pass (an edit made on it stays), else the target's (a mute key
  // acts there).
  const bool edited = g_after_pass && g_after_pass->bytes != page->bytes;
  PageBuf_Recall(edited ? current : target, live);
  PageBuf_Recall(live, source);
  PageBuf_Recall(live, current);
  if (edited) PageBuf_Recall(live, target);

  if (!g_mixed) g_mixed = std::make_unique<PageRecord>();
  static PageRecord before;  // one pass's, kept off the stack
  before = *page;

  // The fade's values are no operator's change: no page is marked modified by them.
  const PageTrackingSuspended untracked;
  const double k = g_xf.total > 0.0 ? std::clamp(g_xf.elapsed / g_xf.total, 0.0, 1.0) : 1.0;
  Interpolation in(current, source, target, k);

  const int buses = std::min(SysCfg_Get(18), 104);
  const int mixes = std::min(SysCfg_Get(17), kMixes);
  for (int i = 0; i < kStrips; ++i) in.Level(PageSection::Strips, i);
  for (int i = 0; i < buses; ++i) in.Level(PageSection::Buses, i);
  for (int i = 0; i < mixes; ++i) in.Level(PageSection::Mixes, i);

  const auto sends = [&](PageSection s, int count) {
    for (int i = 0; i < count; ++i)
      for (int to = 0; to < kStrips; ++to) {
        in.Value(s, i, PageField::Route, to, route::kSend);
        in.Value(s, i, PageField::Route, to, route::kPan);
      }
  };
  sends(PageSection::Strips, kStrips);
  sends(PageSection::Buses, 105);
  sends(PageSection::Mixes, kMixes);

  for (int o = 0; o < kProcObjects; ++o) {
    for (int band = 0; band < 4; ++band)
      for (int code = 0; code < 3; ++code) in.Value(PageSection::ProcObjects, o, PageField::Eq, band, code);
    for (int code = 3; code <= 7; ++code) {
      in.Value(PageSection::ProcObjects, o, PageField::Gate, 0, code);
      in.Value(PageSection::ProcObjects, o, PageField::Compressor, 0, code);
    }
  }
  for (int c = 0; c < kIoChannels; ++c) in.Value(PageSection::IoChannels, c, PageField::Gain, 0, 0);
  // What the pass changed is the fade's to give back.
  for (std::size_t i = 0; i < page->bytes.size(); ++i) g_mixed->bytes[i] |= before.bytes[i] ^ page->bytes[i];
  if (!g_after_pass) g_after_pass = std::make_unique<PageRecord>();
  *g_after_pass = *page;
}

void Xfade_Start(int n) {
  if (!InRange(n, std::min<int>(PageCount(), PageBuf_UserPageCount()))) return;
  // The builder holds the current page's layout: no fade starts under it, as no recall does
  // (Sel_GotoPage's words).
  if (Screen_Port().is_current(kScreenBuilder)) {
    Operator_Ok("You can't change page in this screen", 0);
    return;
  }
  if (g_xf.running != 0) {
    Xfade_EndAtTarget();
    if (n == CurrentPage()) return;
  }
  g_xf.running = 1;
  g_xf.target = n;
  if (!g_mixed) g_mixed = std::make_unique<PageRecord>();
  g_mixed->bytes.fill(0);
  g_after_pass.reset();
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
  g_mixed.reset();
  g_after_pass.reset();
}
