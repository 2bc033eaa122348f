// Speed of the locator over the real network library and simulated boards on loopback:
// a scan of 32 boards (all listed within the scan's 2 s, each row added in under 5 ms: its
// ping runs off the window's thread), the time unreachable rows hold the window (one, and
// twenty at once: well under the ping time-out, 300 ms), and an upgrade of 1 MiB (under 2 s).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "platform/netcfg/qlp.h"
#include "platform/sys/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/test_hooks.h"
#include "sim/net_boards.h"
#include "tools/locator/device_form.h"
#include "tools/locator/locator_app.h"

namespace {

using Clock = std::chrono::steady_clock;

// A private settings root for the run, pointing the library at the boards.
struct Setting {
  std::filesystem::path root;
  explicit Setting(const sim::NetBoards& boards) {
    char templ[] = "/tmp/locator-bench-XXXXXX";
    root = mkdtemp(templ);
    plat::sys::SetSettingsRoot(root);
    (void)plat::sys::WriteStringSetting("QLP", "Discovery addresses", "127.0.0.1");
    (void)plat::sys::WriteDwordSetting("QLP", "Port", boards.port());
    (void)plat::sys::WriteDwordSetting("QLP", "Ping time-out", 300);
  }
  ~Setting() {
    plat::sys::SetSettingsRoot({});
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

std::unique_ptr<sim::NetBoards> Boards(int count, bool unreachable) {
  sim::NetBoardsConfig config;
  for (int i = 0; i < count; ++i) {
    sim::NetBoardConfig b;
    char id[32];
    std::snprintf(id, sizeof id, "00-50-C2-1A-00-00-01-%02X", i);
    b.id = id;
    b.address = "127.0.0." + std::to_string(10 + i);
    b.name = "BOARD " + std::to_string(i);
    b.unreachable = unreachable;
    b.silent_ms = 0;  // takes the next image at once
    config.boards.push_back(b);
  }
  std::string error;
  auto boards = sim::NetBoards::Start(config, &error);
  if (!boards) {
    std::fprintf(stderr, "boards: %s\n", error.c_str());
    std::abort();
  }
  return boards;
}

void Pump(const std::function<bool()>& done, int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (!done() && Clock::now() < deadline) {
    plat::ui::ProcessMessages();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// One scan of the main window over `count` boards: the time until every board is listed
// (manual time) and the longest time one row took to add.
void Scan(benchmark::State& state, int count, bool unreachable) {
  auto boards = Boards(count, unreachable);
  Setting setting(*boards);
  plat::ui::ResetWindowSystem();
  plat::ui::SetApplicationTitle("locator");
  Locator_CreateForms(false);
  double worst_row = 0, rows = 0, total_row = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    DeviceForm->ScanExecute();
    // Each row's time: AddDevice, which starts its ping.
    DeviceForm->QLPInterface1->OnDeviceFound = [&](TQLPInterface*, const TDeviceInfo& d) {
      const auto t0 = Clock::now();
      DeviceForm->AddDevice(d);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      worst_row = std::max(worst_row, ms);
      total_row += ms;
      ++rows;
    };
    Pump([&] { return DeviceForm->DeviceList->Count() == count; }, 10000);
    const double listed = std::chrono::duration<double>(Clock::now() - start).count();
    if (DeviceForm->DeviceList->Count() != count) state.SkipWithError("not every board was listed");
    state.SetIterationTime(listed);
    Pump([] { return !DeviceForm->QLPInterface1->Timer1.enabled(); }, 5000);  // the scan's end
  }
  state.counters["worst_row_ms"] = worst_row;
  state.counters["mean_row_ms"] = rows > 0 ? total_row / rows : 0;
  Locator_DestroyForms();
  plat::ui::ResetWindowSystem();
}

void BM_ScanOf32Boards(benchmark::State& state) { Scan(state, 32, false); }
BENCHMARK(BM_ScanOf32Boards)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UnreachableRow(benchmark::State& state) { Scan(state, 1, true); }
BENCHMARK(BM_UnreachableRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TwentyUnreachableRows(benchmark::State& state) { Scan(state, 20, true); }
BENCHMARK(BM_TwentyUnreachableRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void Ignore(int, const void*) {}

void BM_Upgrade1MiB(benchmark::State& state) {
  auto boards = Boards(1, false);
  Setting setting(*boards);
  plat::ui::ResetWindowSystem();
  QLPSetApplicationCallback(&Ignore, 0);
  const std::string file = setting.root / "image.bin";
  {
    std::vector<char> bytes(1 << 20);
    std::mt19937 random(3);
    for (auto& b : bytes) b = static_cast<char>(random());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  for (auto _ : state) {
    if (QLPUpgradeDevice(file.c_str(), "127.0.0.10") != 0) state.SkipWithError("upgrade failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (1 << 20));
  QLPSetApplicationCallback(nullptr, 0);
  plat::ui::ResetWindowSystem();
}
BENCHMARK(BM_Upgrade1MiB)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
