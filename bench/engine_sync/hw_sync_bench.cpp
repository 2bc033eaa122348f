// The synchronisation pass over a full show (64 INPUT strips with their buses, AUX, GROUP,
// MATRIX, MONITOR and MASTER strips owning all 50 mixes, every output patched), status
// LOCAL, with a kavi table that only counts. Goals: a quiet pass under 200 us (in PFL, and in
// AFL by the button and by the monitor mode, where the monitor rows are worked out each pass),
// a resend-all pass under 20 ms; the stream bytes and register writes are reported. The
// resend-all pass once more through kavi's own link to the simulated interface board
// reports what the parallel link must carry: the port operations the board counts.
#include <benchmark/benchmark.h>

#include "deskora/engine/boards.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/show_config.h"
#include "kavi/frame.h"
#include "kavi/link.h"
#include "sim/interface_board.h"

namespace {

long g_bytes = 0;
long g_writes = 0;
long g_frames = 0;
std::int32_t Status() { return kKaviLocal; }
void Dsp(std::int32_t) { ++g_bytes; }
void Port(std::int32_t, std::int32_t) { ++g_writes; }
std::int32_t Crc(std::int32_t, const std::uint8_t*) {
  ++g_frames;
  return 0;
}

void Setup() {
  PageBuf_Allocate();
  State_Set(StateKey::PageCount, 1);
  State_Set(StateKey::CurrentPage, 0);
  auto& table = Kavi_SystemRecord().table;
  table.entry[KAVI_POS_STATUS_KAVI] = reinterpret_cast<Kavi_Entry>(&Status);
  table.entry[KAVI_POS_OUT_DSP] = reinterpret_cast<Kavi_Entry>(&Dsp);
  table.entry[KAVI_POS_OUT_PORT] = reinterpret_cast<Kavi_Entry>(&Port);
  table.entry[KAVI_POS_KAVI_SEND_CRC] = reinterpret_cast<Kavi_Entry>(&Crc);
  Kavi_SystemRecord().racks[0].slots[KAVI_SLOT_DSP].board_type = BOARD_DSP;
  Boards_SetVersion(KAVI_SLOT_DSP, 0, 0, 4);
  Boards_SetVersion(KAVI_SLOT_CONTROL, 0, 0, 7);
  for (int slot = 0; slot < 8; ++slot) State_SetAt(StateKey::BoardTable, slot, 0, 0, slot < 4 ? BOARD_PW8D : BOARD_KX8D);
  for (int i = 0; i < 64; ++i) State_Block().bytes[cs::kInsertResources + i] = 255;
  const auto kind = [](int strip, int k) { ShowCfg_Set(ShowCfgKey::PageGroups, 100, 75, strip, k); };
  for (int s = 0; s < 64; ++s) kind(s, 0);
  for (int s = 64; s < 84; ++s) kind(s, s < 72 ? 3 : s < 80 ? 4 : s < 82 ? 5 : s == 82 ? 9 : 2);
  for (int b = 0; b < 105; ++b) {
    Page_Set(0, PageSection::Buses, b, PageField::Owner, 0, 0, b < 64 ? b : 255);
    Page_Set(0, PageSection::Buses, b, PageField::SubIndex, 0, 0, 255);
  }
  for (int m = 0; m < 50; ++m) {
    Page_Set(0, PageSection::Mixes, m, PageField::Owner, 0, 0, m >= 48 ? 82 : 64 + m % 20);
    Page_Set(0, PageSection::Mixes, m, PageField::SubIndex, 0, 0, 255);
    for (int part : {0, 1}) Page_Set(0, PageSection::Mixes, m, PageField::Resource, part, 0, part == 0 && m < 32 ? m : 255);
  }
  for (int c = 0; c < 144; ++c) {
    Page_Set(0, PageSection::ProcChannels, c, PageField::PatchKind, 0, 0, 14);
    Page_Set(0, PageSection::ProcChannels, c, PageField::Patch, 0, 0, c % 50);
    Page_Set(0, PageSection::ProcChannels, c, PageField::Gain, 0, 0, 100);
  }
  HwSync_ResetForTest();
  HwSync_RequestResendAll();
  HwSync_Pass();
}

void BM_QuietPass(benchmark::State& state) {
  Setup();
  g_bytes = g_writes = g_frames = 0;
  for (auto _ : state) HwSync_Pass();
  state.counters["stream_bytes"] = static_cast<double>(g_bytes + g_writes + g_frames);
}
BENCHMARK(BM_QuietPass)->Unit(benchmark::kMicrosecond);

// In AFL: by the PFL/AFL button (key PflAfl) or by the monitor mode (key MonitorMode).
void BM_QuietPassAfl(benchmark::State& state, StateKey key) {
  Setup();
  State_Set(key, 1);
  HwSync_Pass();
  g_bytes = g_writes = g_frames = 0;
  for (auto _ : state) HwSync_Pass();
  state.counters["stream_bytes"] = static_cast<double>(g_bytes + g_writes + g_frames);
  State_Set(key, 0);
}
BENCHMARK_CAPTURE(BM_QuietPassAfl, button, StateKey::PflAfl)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_QuietPassAfl, mode, StateKey::MonitorMode)->Unit(benchmark::kMicrosecond);

void BM_ResendAllPass(benchmark::State& state) {
  Setup();
  long bytes = 0, writes = 0, frames = 0;
  for (auto _ : state) {
    g_bytes = g_writes = g_frames = 0;
    HwSync_RequestResendAll();
    HwSync_Pass();
    bytes = g_bytes;
    writes = g_writes;
    frames = g_frames;
  }
  state.counters["stream_bytes"] = static_cast<double>(bytes);
  state.counters["register_writes"] = static_cast<double>(writes);
  state.counters["frames_43"] = static_cast<double>(frames);
}
BENCHMARK(BM_ResendAllPass)->Unit(benchmark::kMillisecond);

// kavi's link over the simulated board, in place of io32.
class SimPort : public kavi::PortBackend {
 public:
  explicit SimPort(const std::string& config) : board(sim::InterfaceBoard::Parse(config)) {}
  void Out(std::uint16_t port, std::uint8_t value) override { board.Out(port, value); }
  std::uint8_t In(std::uint16_t port) override { return board.In(port); }
  sim::InterfaceBoard board;
};

void LinkDsp(std::int32_t v) { kavi::OutDsp(static_cast<std::uint8_t>(v)); }
void LinkPort(std::int32_t v, std::int32_t address) { kavi::OutPort(static_cast<std::uint8_t>(v), address); }
std::int32_t LinkCrc(std::int32_t length, const std::uint8_t* bytes) { return kavi::Kavi_Send_CRC(length, bytes); }

void BM_ResendAllPassOverTheLink(benchmark::State& state) {
  Setup();
  SimPort port(
      "board 0.0 PW8D\nboard 0.1 PW8D\nboard 0.2 PW8D\nboard 0.3 PW8D\n"
      "board 0.4 KX8D\nboard 0.5 KX8D\nboard 0.6 KX8D\nboard 0.7 KX8D\n");
  kavi::ResetLinkForTest();
  kavi::SetPortBackend(&port);
  auto& table = Kavi_SystemRecord().table;
  table.entry[KAVI_POS_OUT_DSP] = reinterpret_cast<Kavi_Entry>(&LinkDsp);
  table.entry[KAVI_POS_OUT_PORT] = reinterpret_cast<Kavi_Entry>(&LinkPort);
  table.entry[KAVI_POS_KAVI_SEND_CRC] = reinterpret_cast<Kavi_Entry>(&LinkCrc);
  long bytes = 0, writes = 0, operations = 0;
  for (auto _ : state) {
    const long bytes0 = port.board.dsp_state().stream_bytes;
    const long writes0 = port.board.dsp_state().register_writes;
    port.board.ClearInspection();
    HwSync_RequestResendAll();
    HwSync_Pass();
    bytes = port.board.dsp_state().stream_bytes - bytes0;
    writes = port.board.dsp_state().register_writes - writes0;
    operations = port.board.port_operations();
  }
  kavi::SetPortBackend(nullptr);
  kavi::ResetLinkForTest();
  state.counters["stream_bytes"] = static_cast<double>(bytes);
  state.counters["register_writes"] = static_cast<double>(writes);
  state.counters["port_operations"] = static_cast<double>(operations);
}
BENCHMARK(BM_ResendAllPassOverTheLink)->Unit(benchmark::kMillisecond);

}  // namespace

