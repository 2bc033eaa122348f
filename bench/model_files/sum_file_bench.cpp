// Reading a show file (243,821 payload bytes and the sum) from the page cache.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "deskora/model/sum_file.h"

namespace {

constexpr std::size_t kShowPayload = 243821;

struct ShowFileOnDisk {
  // Writes one summed file of seeded random bytes into a fresh temporary folder, ready for
  // SumFile_Read to check and load.
  ShowFileOnDisk() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dkbench.XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    folder = ::mkdtemp(name.data());
    path = folder + "/SHOW1.CFG";
    std::vector<std::uint8_t> payload(kShowPayload);
    std::mt19937 rng(1);
    for (auto& b : payload) b = static_cast<std::uint8_t>(rng());
    SumFile_Write(path, payload.data(), payload.size());
  }
  ~ShowFileOnDisk() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::string folder;
  std::string path;
};

void BM_SumFileReadShow(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count. Being
  // static, the file is written only on the first call and removed at program exit.
  static ShowFileOnDisk file;
  std::vector<std::uint8_t> record(kShowPayload);
  for (auto _ : state) {
    if (SumFile_Read(file.path, record.data(), record.size()) != 1) {
      state.SkipWithError("read failed");
      // SkipWithError does not leave a range-based loop by itself, so the break ends it.
      break;
    }
    benchmark::DoNotOptimize(record.data());
  }
  // Each read covers the payload and its 4-byte sum: 243,825 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (kShowPayload + 4));
}
BENCHMARK(BM_SumFileReadShow);

void BM_ByteSum(benchmark::State& state) {
  // Summing a buffer in memory shows how much of the read time above is the sum itself.
  std::vector<std::uint8_t> payload(kShowPayload, 0xA5);
  for (auto _ : state) {
    benchmark::DoNotOptimize(SumFile_ByteSum(payload.data(), payload.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kShowPayload);
}
BENCHMARK(BM_ByteSum);

}  // namespace
