// EtherSound requests and remote-module packets against the instant simulator: requests
// per second and the port operations each one costs.

#include <benchmark/benchmark.h>

#include "kavi/ethersound.h"
#include "kavi/link.h"
#include "kavi/remote_modules.h"
#include "sim/interface_board.h"

namespace {

// The benchmarks that address a nex pass 20, the id given to the device on core0.
constexpr const char* kNetwork = R"(
es_device local id 1 firmware 0x1234
es_device core0 id 20 nex
)";

class SimPort : public kavi::PortBackend {
 public:
  void Out(std::uint16_t port, std::uint8_t value) override { board.Out(port, value); }
  std::uint8_t In(std::uint16_t port) override { return board.In(port); }
  sim::InterfaceBoard board{sim::InterfaceBoard::Parse(kNetwork)};
};

// Runs `op` per iteration; reports its rate and its port operations.
template <class Op>
void Requests(benchmark::State& state, bool semaphore, Op op) {
  SimPort port;
  // The state of all three modules outlives a benchmark, so each one starts by resetting it,
  // before the new board is attached.
  kavi::ResetLinkForTest();
  kavi::ResetEtherSoundForTest();
  kavi::ResetRemoteModulesForTest();
  kavi::SetPortBackend(&port);
  kavi::StatusPut(1);
  // Taken before the loop, so its port operations are not charged to the requests. After a refusal
  // the loop runs no iterations, but the clean-up below still does.
  if (semaphore && kavi::Es_Semaphore(1) != 1) state.SkipWithError("semaphore refused");
  long operations = 0;
  std::int64_t runs = 0;
  for (auto _ : state) {
    const long before = port.board.port_operations();
    if (!op()) {
      state.SkipWithError("request failed");
      break;
    }
    // Overwritten by each run, so the counter reports the last request's cost, not an average.
    operations = port.board.port_operations() - before;
    // The inspection log would grow without end.
    if (++runs % 1024 == 0) port.board.ClearInspection();
  }
  state.counters["port_ops"] = static_cast<double>(operations);
  state.counters["per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // The release needs the board, so it comes before the backend is detached. The backend must be
  // detached before returning, because port is a local that kavi holds by pointer.
  kavi::Es_Semaphore(0);
  kavi::SetPortBackend(nullptr);
  kavi::ResetLinkForTest();
}

void BM_EsRead(benchmark::State& state) {
  Requests(state, false, [] { return kavi::Es_Read(10) >= 0; });
}
BENCHMARK(BM_EsRead);

void BM_CommandES2Block256(benchmark::State& state) {
  Requests(state, false, [] {
    std::uint16_t values[256];
    return kavi::CommandES2(1, 0, 8, values) == 1;
  });
}
BENCHMARK(BM_CommandES2Block256);

void BM_SemaphoreTakeAndRelease(benchmark::State& state) {
  // One run is the pair, so port_ops covers both the take and the release. It passes false because
  // the semaphore must be free when the run starts.
  Requests(state, false, [] { return kavi::Es_Semaphore(1) == 1 && kavi::Es_Semaphore(0) == 0; });
}
BENCHMARK(BM_SemaphoreTakeAndRelease);

void BM_NexStatusRead(benchmark::State& state) {
  Requests(state, true, [] { return kavi::Nex_Status_Read(20) == 1; });
}
BENCHMARK(BM_NexStatusRead);

void BM_NexEqualiserBlock(benchmark::State& state) {
  Requests(state, true, [] {
    std::uint8_t bands[31] = {};
    return kavi::RemoteQB8KX_Equ31_NEX(20, 0, 1, bands) == kavi::COMMAND_NEX_OK;
  });
}
BENCHMARK(BM_NexEqualiserBlock);

}  // namespace
