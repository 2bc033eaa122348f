// A quiet EtherSound exchange with four connected cores, against the instant simulator with
// kavi's code in-process: the CPU of one exchange (goal under 200 us), and the EtherSound
// requests and port operations it costs, between the idle polls (250) and at one (0).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "deskora/engine/boards.h"
#include "deskora/engine/ethersound_link.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/model/console_state.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/system_config.h"
#include "sim/interface_board.h"
#include "tests/engine/ethersound/inprocess_kavi.h"

namespace {

// The last two words of each core's address rise by one from core to core; the benchmark stores
// the same addresses in the console state, so change both together.
constexpr const char* kNetwork = R"(
es_device local id 1 mac 0x10.0x2000.0x3000 version 4 firmware 0x4200
es_guard 0x1234 0x4321
es_device core1 id 0x21 mac 0x10.0x2001.0x3001 version 4 firmware 0x4200 nex
es_device core2 id 0x22 mac 0x10.0x2002.0x3002 version 2 firmware 0x0031 nex
es_device core3 id 0x23 mac 0x10.0x2003.0x3003 version 4 firmware 0x1100 nex
es_device core4 id 0x24 mac 0x10.0x2004.0x3004 version 4 firmware 0x1100 nex
)";

class SimPort : public kavi::PortBackend {
 public:
  void Out(std::uint16_t port, std::uint8_t value) override { board.Out(port, value); }
  std::uint8_t In(std::uint16_t port) override { return board.In(port); }
  sim::InterfaceBoard board{sim::InterfaceBoard::Parse(kNetwork)};
};

// rfind with position 0 matches only at the start of a line, so this counts the log entries that
// begin with the prefix.
long Requests(const sim::InterfaceBoard& board) {
  const auto& log = board.log();
  return static_cast<long>(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("ethersound ", 0) == 0; }));
}

// The benchmark library may call this function several times, for each argument and while it
// settles the iteration count, so the process-wide state is reset on each entry.
void BM_QuietExchangeFourCores(benchmark::State& state) {
  const auto root = std::filesystem::temp_directory_path() / ("es_bench_" + std::to_string(::getpid()));
  // Must precede WriteUnlockSettings, so that the unlock settings land in the temporary root.
  plat::sys::SetSettingsRoot(root);
  es_test::WriteUnlockSettings();
  PageBuf_Allocate();
  State_Set(StateKey::PageCount, 1);
  State_Set(StateKey::CurrentPage, 0);
  SysCfg_Set(41, 1);
  Kavi_SystemRecord().racks[0].slots[KAVI_SLOT_DSP].board_type = BOARD_DSP;
  EsLink_ResetForTest();
  // Arg: how often a quiet exchange watches the network (0: every exchange is such a poll).
  EsLink_SetIdlePollForTest(std::chrono::milliseconds(state.range(0)));
  EsLink_SetUnitVersion(0, 4, 2);
  for (int core = 0; core < 4; ++core) {
    // Core 2, for example, gets 0x10, 0x2003, 0x3003, which is device core3 in kNetwork.
    const int mac[3] = {0x10, 0x2001 + core, 0x3001 + core};
    // Words are 8 bytes apart and cores 2 bytes apart within a word: word 1 of core 2 lies at
    // kCoreMacs + 12.
    for (int w = 0; w < 3; ++w)
      dk::StoreU16(State_Block().bytes.data() + cs::kCoreMacs + 8 * w + 2 * core, static_cast<std::uint16_t>(mac[w]));
  }
  SimPort port;
  kavi::ResetLinkForTest();
  kavi::ResetEtherSoundForTest();
  kavi::ResetRemoteModulesForTest();
  kavi::SetPortBackend(&port);
  kavi::StatusPut(1);
  es_test::BindInProcess();
  // Untimed exchanges in which the cores connect; the loop after them checks that all four reached
  // state 3.
  for (int i = 0; i < 8; ++i) EsRemote_Exchange();
  for (int core = 0; core < 4; ++core)
    if (Core_GetState(core) != 3) state.SkipWithError("a core did not connect");
  HwSync_ResetForTest();  // the connections' resends served: the exchanges are quiet
  EsRemote_Exchange();
  long requests = 0;
  long operations = 0;
  for (auto _ : state) {
    port.board.ClearInspection();
    const long before = port.board.port_operations();
    EsRemote_Exchange();
    // Overwritten on each pass, so the counters report the last exchange, not a sum or a mean.
    operations = port.board.port_operations() - before;
    requests = Requests(port.board);
  }
  state.counters["es_requests"] = static_cast<double>(requests);
  state.counters["port_ops"] = static_cast<double>(operations);
  // The backend is a raw pointer to the local port, so it is taken away before port goes out of
  // scope.
  kavi::SetPortBackend(nullptr);
  kavi::ResetLinkForTest();
  plat::sys::SetSettingsRoot("");
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_QuietExchangeFourCores)->Arg(250)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
