// Speed of copy and paste and of overram on an 84-strip console: one input pasted onto ten
// strips (goal: under 20 ms) and one strip written into 500 pages (under 1 s).
#include <benchmark/benchmark.h>

#include <cstring>

#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/page_record.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config_file.h"
#include "deskora/screens/copy_paste.h"

namespace {

// Times pasting one strip onto ten others and writing one strip into 500 pages. Prepare lays out
// the pages once per program and sets the page count each time, so page data written by one
// benchmark is still there for the next. Each benchmark then resets the copy and paste state,
// makes its selections and times only the apply call, repeated with the same selections.
constexpr int kPage = 0;

void SetKind(int strip, int kind) { ShowCfg_Set(ShowCfgKey::PageGroups, 100, pgitem::kStripKind, strip, kind); }
void SetBus(int bus, int owner) { Page_Set(kPage, PageSection::Buses, bus, PageField::Owner, 0, 0, owner); }

void Prepare(int pages) {
  static const bool ready = [] {
    PageBuf_Allocate();
    for (int b = 0; b < 105; ++b) SetBus(b, 255);
    for (int s = 0; s < 84; ++s) SetKind(s, 255);
    for (int s = 0; s < 64; ++s) {
      SetKind(s, 0);
      SetBus(s, s);
    }
    // Page 0 has to be complete by now, since the other 499 pages are copies of it.
    for (int p = 1; p < 500; ++p) PageBuf_Copy(kPage, p);
    return true;
  }();
  (void)ready;
  State_Set(StateKey::PageCount, pages);
  State_Set(StateKey::CurrentPage, kPage);
  std::memset(SysCfg_GetRecord(0), 1, 20);
  std::memset(SysCfg_GetRecord(1), 1, 20);
}

void BM_PasteOntoTenStrips(benchmark::State& state) {
  Prepare(1);
  CopyPaste_ResetForTests();
  CopyPaste_Copy(3, 0);
  Paste_Prepare();
  // The reset above leaves no destination chosen, so one toggle each selects strips 10 to 19. The
  // source, strip 3, is not among them.
  for (int s = 10; s < 20; ++s) Paste_ToggleDestination(s);
  for (auto _ : state) benchmark::DoNotOptimize(Paste_Apply(SysCfg_GetRecord(1)));
}
BENCHMARK(BM_PasteOntoTenStrips)->Unit(benchmark::kMillisecond);

void BM_OverramInto500Pages(benchmark::State& state) {
  Prepare(500);
  CopyPaste_ResetForTests();
  Overram_ToggleStrip(5, 1);
  for (int p = 0; p < 500; ++p) Overram_SetPageMark(p, 1);
  for (auto _ : state) Overram_Apply();
}
BENCHMARK(BM_OverramInto500Pages)->Unit(benchmark::kMillisecond);

}  // namespace
