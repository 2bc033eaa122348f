// The meters: an acquisition's computation over a full show with a kavi table that answers
// at once (goal under 100 us), the port operations of an acquisition against the simulated
// interface board, and drawing the 84 strip bars against one full-frame copy (goal within
// 1x).
#include <benchmark/benchmark.h>

#include "deskora/engine/boards.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/engine/meters.h"
#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/show_config.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/mix_screen.h"
#include "deskora/screens/screens.h"
#include "deskora/toolkit/skin_regions.h"
#include "kavi/frame.h"
#include "kavi/link.h"
#include "sim/interface_board.h"

namespace {

std::int32_t Local() { return kKaviLocal; }
// A fixed value per code, cut to a byte: code 10 gives 370 & 0xFF = 114.
std::int32_t Lec(std::int32_t code) { return (code * 37) & 0xFF; }
// Fills out with values from 88 to 179 that vary with kind and position: kind 2, start 5, i 3
// gives 88 + 34 = 122. It returns 1 without any port access, so the benchmark times the
// acquisition's own computation.
std::int32_t Info(std::int32_t kind, std::int32_t* out, std::int32_t start, std::int32_t count) {
  for (int i = 0; i < count; ++i) out[i] = 88 + (kind * 13 + start + i) % 92;
  return 1;
}

// 64 INPUT strips on their buses, 20 mix strips owning the 50 mixes.
void Show() {
  // The page buffers have to exist before the page writes below.
  PageBuf_Allocate();
  State_Set(StateKey::PageCount, 1);
  State_Set(StateKey::CurrentPage, 0);
  Kavi_SystemRecord().racks[0].slots[KAVI_SLOT_DSP].board_type = BOARD_DSP;
  const auto kind = [](int strip, int k) { ShowCfg_Set(ShowCfgKey::PageGroups, 100, 75, strip, k); };
  for (int s = 0; s < 64; ++s) kind(s, 0);
  // Strips 64 to 71 get kind 3, 72 to 79 kind 4, 80 and 81 kind 5, 82 kind 9 and 83 kind 2.
  for (int s = 64; s < 84; ++s) kind(s, s < 72 ? 3 : s < 80 ? 4 : s < 82 ? 5 : s == 82 ? 9 : 2);
  // Buses 0 to 63 belong to the strip of the same number and the rest get 255. The back links on
  // the next line must agree with these owners.
  for (int b = 0; b < 105; ++b) Page_Set(0, PageSection::Buses, b, PageField::Owner, 0, 0, b < 64 ? b : 255);
  for (int s = 0; s < 64; ++s) Page_Set(0, PageSection::Strips, s, PageField::BackLink, 0, 0, s);
  // Mixes are dealt out in turn over the 20 strips: mixes 0, 20 and 40 go to strip 64. The last
  // two, 48 and 49, go to strip 82, which also has 18 and 38.
  for (int m = 0; m < 50; ++m) Page_Set(0, PageSection::Mixes, m, PageField::Owner, 0, 0, m >= 48 ? 82 : 64 + m % 20);
  // Each mix strip links back to its lowest mix: strip 82 to mix 18.
  for (int s = 64; s < 84; ++s) Page_Set(0, PageSection::Strips, s, PageField::BackLink, 0, 0, s - 64);
  // The mix screen with its strips laid out: the strips' tables are read, the link meters
  // (Kavi screen) are not.
  Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
  MixScreen_SetStripLayout();
}

void BM_AcquireComputation(benchmark::State& state) {
  Show();
  auto& table = Kavi_SystemRecord().table;
  // The cast drops the function's type, so the compiler no longer checks these signatures against
  // what the table's callers expect.
  table.entry[KAVI_POS_STATUS_KAVI] = reinterpret_cast<Kavi_Entry>(&Local);
  table.entry[KAVI_POS_LEC_RAP] = reinterpret_cast<Kavi_Entry>(&Lec);
  table.entry[KAVI_POS_REQUETE_INFO_DSP] = reinterpret_cast<Kavi_Entry>(&Info);
  for (auto _ : state) Meter_Acquire();
  state.counters["strip5"] = Meter_Tables().meters[kMeterFirstStrip + 5].level;
}
BENCHMARK(BM_AcquireComputation)->Unit(benchmark::kMicrosecond);

// kavi's own link code over the simulated board, in this process.
class SimPort : public kavi::PortBackend {
 public:
  void Out(std::uint16_t port, std::uint8_t value) override { board.Out(port, value); }
  std::uint8_t In(std::uint16_t port) override { return board.In(port); }
  sim::InterfaceBoard board{sim::InterfaceBoard::Parse("dsp id 22\nlink_meters 100\nmeter_ramp 1 88 180\n")};
};
SimPort* g_port = nullptr;
std::int32_t KaviStatus() { return kavi::Status(); }
// Adapts kavi's function to the table's 32-bit signature; only the low byte of code gets through,
// so 0x12C becomes 0x2C.
std::int32_t KaviLec(std::int32_t code) { return kavi::LecRap(static_cast<std::uint8_t>(code)); }
std::int32_t KaviInfo(std::int32_t kind, std::int32_t* out, std::int32_t start, std::int32_t count) {
  return kavi::RequeteInfoDSP(kind, out, start, count);
}

void BM_AcquirePortOperations(benchmark::State& state) {
  Show();
  SimPort port;
  g_port = &port;
  kavi::ResetLinkForTest();
  // The backend points at a local, so it has to be cleared before this function returns.
  kavi::SetPortBackend(&port);
  kavi::StatusPut(kKaviLocal);
  auto& table = Kavi_SystemRecord().table;
  table.entry[KAVI_POS_STATUS_KAVI] = reinterpret_cast<Kavi_Entry>(&KaviStatus);
  table.entry[KAVI_POS_LEC_RAP] = reinterpret_cast<Kavi_Entry>(&KaviLec);
  table.entry[KAVI_POS_REQUETE_INFO_DSP] = reinterpret_cast<Kavi_Entry>(&KaviInfo);
  long operations = 0;
  std::size_t commands = 0;
  for (auto _ : state) {
    // Clearing on each pass limits the counts to one acquisition; the counters then show those of
    // the last.
    port.board.ClearInspection();
    const long before = port.board.port_operations();
    Meter_Acquire();
    operations = port.board.port_operations() - before;
    commands = 0;
    for (const auto& c : port.board.commands()) commands += c.kind == sim::Command::DspInfo ? 1 : 0;
  }
  state.counters["port_ops"] = static_cast<double>(operations);
  state.counters["dsp_requests"] = static_cast<double>(commands);
  kavi::SetPortBackend(nullptr);
  g_port = nullptr;
}
BENCHMARK(BM_AcquirePortOperations)->Unit(benchmark::kMicrosecond);

// The images are loaded on the first call only, while target 0 is selected on every call, so each
// drawing benchmark starts on the same target.
void LoadImages() {
  static bool loaded = false;
  if (!loaded) (void)Draw_LoadScreenImagesFrom(plat::sys::ThisModule());
  loaded = true;
  Draw_SelectTarget(0);
}

void BM_Draw84StripBars(benchmark::State& state) {
  LoadImages();
  auto& t = Meter_TablesForTest();
  // Levels climb by 3 per strip so that the bars differ in height: strip 10 has level 30, peak 50
  // and reduction 10.
  for (int s = 0; s < kMeterStrips; ++s) {
    MeterRecord& r = t.meters[static_cast<std::size_t>(kMeterFirstStrip + s)];
    r.level = static_cast<float>(s * 3);
    r.peak = r.level + 20;
    r.reduction = static_cast<float>(s);
  }
  const auto& l = skin::kMeterStripLevel;
  const auto& p = skin::kMeterStripPeak;
  // One pass draws all the bars, which makes its time comparable with one full-frame copy. They
  // stand in two rows of 42, 19 pixels apart: strip 41 is at x 783, y 120, and strip 42 starts
  // again at x 4, y 360.
  for (auto _ : state)
    for (int s = 0; s < kMeterStrips; ++s)
      Meter_DrawBar(l.x1, l.y1, p.x1, p.y1, l.Height(), l.Width(), 4 + (s % 42) * 19, s < 42 ? 120 : 360,
                    kMeterTableStrips, s, s % 2 == 0 ? 0 : 2);
}
BENCHMARK(BM_Draw84StripBars)->Unit(benchmark::kMicrosecond);

void BM_FullFrameCopy(benchmark::State& state) {
  LoadImages();
  // The corners are inclusive, hence the - 1 on width and height.
  for (auto _ : state) Draw_Blit(0, 0, kScreenWidth - 1, kScreenHeight - 1, 0, 0, kImageBackground);
}
BENCHMARK(BM_FullFrameCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
