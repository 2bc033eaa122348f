// Port-operation costs of the link against the instant simulator, and framed commands per
// second. A cost other than the handshake's fixed count fails the benchmark.

#include <benchmark/benchmark.h>

#include <vector>

#include "kavi/flash.h"
#include "kavi/frame.h"
#include "kavi/link.h"
#include "kavi/sysdeps.h"
#include "sim/interface_board.h"

namespace {

class SimPort : public kavi::PortBackend {
 public:
  void Out(std::uint16_t port, std::uint8_t value) override { board.Out(port, value); }
  std::uint8_t In(std::uint16_t port) override { return board.In(port); }
  sim::InterfaceBoard board{sim::InterfaceBoard::Parse("dsp sync_reply 77")};
};

// Runs `op` and checks that each run costs exactly `expected` port operations.
template <class Op>
void PortCost(benchmark::State& state, long expected, Op op) {
  SimPort port;
  kavi::ResetLinkForTest();
  kavi::SetPortBackend(&port);
  kavi::StatusPut(1);
  long operations = 0;
  for (auto _ : state) {
    const long before = port.board.port_operations();
    op();
    operations = port.board.port_operations() - before;
    if (operations != expected) {
      state.SkipWithError("unexpected port-operation count");
      break;
    }
  }
  state.counters["port_ops"] = static_cast<double>(operations);
  kavi::SetPortBackend(nullptr);
}

void BM_ByteOnAddress7(benchmark::State& state) {
  PortCost(state, 5, [] { kavi::OutPort(0xFF, 7); });
}
BENCHMARK(BM_ByteOnAddress7);

void BM_LecRap(benchmark::State& state) {
  PortCost(state, 12, [] { benchmark::DoNotOptimize(kavi::LecRap(99)); });
}
BENCHMARK(BM_LecRap);

void BM_ReplyByte(benchmark::State& state) {
  PortCost(state, 11, [] { benchmark::DoNotOptimize(kavi::Kavi_Reply_Byte()); });
}
BENCHMARK(BM_ReplyByte);

// A framed command with a short reply: 0xFA, address, sum, 0xEF, 0xFF and one LecRap.
void BM_FramedCommand(benchmark::State& state) {
  SimPort port;
  kavi::ResetLinkForTest();
  kavi::SetPortBackend(&port);
  kavi::StatusPut(1);
  for (auto _ : state) {
    std::uint8_t frame[kavi::kFrameBufferSize] = {0xFA, 0x08};
    kavi::Kavi_Reply_Record reply;
    benchmark::DoNotOptimize(kavi::Kavi_Frame_Send(frame, 2, reply, kavi::kFrameShortReply));
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  kavi::SetPortBackend(nullptr);
}
BENCHMARK(BM_FramedCommand);

// A confirmed command: bytes, sum, 0xFF, the 200-read pause, LecRap and the closing pair.
void BM_ConfirmedCommand(benchmark::State& state) {
  SimPort port;
  kavi::ResetLinkForTest();
  kavi::SetPortBackend(&port);
  kavi::StatusPut(1);
  const std::uint8_t sync[3] = {0xF6, 0x41, 1};
  for (auto _ : state) benchmark::DoNotOptimize(kavi::Kavi_Send_CRC(3, sync));
  state.counters["commands_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  kavi::SetPortBackend(nullptr);
}
BENCHMARK(BM_ConfirmedCommand);

}  // namespace

// Writing a 512 KiB image into the simulated serial flash, pauses at zero: port operations
// per image byte (each group of 3 data bytes costs 4 link bytes, plus the page overhead).
namespace {

class QuietPort : public kavi::PortBackend {
 public:
  void Out(std::uint16_t port, std::uint8_t value) override { board.Out(port, value); }
  std::uint8_t In(std::uint16_t port) override { return board.In(port); }
  sim::InterfaceBoard board{sim::InterfaceBoard::Parse("board 0.2 QB8")};
};

void BM_FlashImageWrite(benchmark::State& state) {
  QuietPort port;
  kavi::ResetLinkForTest();
  kavi::SetPortBackend(&port);
  kavi::SetPauseHook([](int) {});
  kavi::StatusPut(1);
  std::vector<std::uint8_t> image(kavi::kFlashImageSize);
  std::uint32_t seed = 1;
  for (auto& b : image) b = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
  double per_byte = 0;
  for (auto _ : state) {
    const long before = port.board.port_operations();
    if (!kavi::UpdateFlash_WriteFlash_QB8(16, image.data(), kavi::kFlashImageSize, nullptr,
                                          nullptr)) {
      state.SkipWithError("image write failed");
      break;
    }
    per_byte = static_cast<double>(port.board.port_operations() - before) / kavi::kFlashImageSize;
    if (per_byte > 9) {
      state.SkipWithError("more than 9 port operations per image byte");
      break;
    }
  }
  state.counters["port_ops_per_byte"] = per_byte;
  state.SetBytesProcessed(state.iterations() * kavi::kFlashImageSize);
  kavi::SetPauseHook(nullptr);
  kavi::SetPortBackend(nullptr);
}
BENCHMARK(BM_FlashImageWrite)->Unit(benchmark::kMillisecond);

}  // namespace
