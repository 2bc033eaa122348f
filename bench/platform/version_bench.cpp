// The version reader on a crafted header (65,535 section headers of the argument's size) in
// a 5 GB sparse file: should say "none" in under 10 ms.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sys/version.h"

static void BM_VersionOfCraftedSparseFile(benchmark::State& state) {
  std::string folder = (std::filesystem::temp_directory_path() / "dkversion.XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path file = std::filesystem::path(folder) / "sparse.so";
  std::string header(64, '\0');
  header.replace(0, 6, "\x7f" "ELF\x02\x01");
  header[0x28] = 64;
  header[0x3a] = static_cast<char>(state.range(0) & 0xff);
  header[0x3b] = static_cast<char>(state.range(0) >> 8);
  header[0x3c] = header[0x3d] = '\xff';
  header[0x3e] = 1;
  std::ofstream(file, std::ios::binary) << header;
  std::filesystem::resize_file(file, 5ull << 30);
  for (auto _ : state) benchmark::DoNotOptimize(plat::sys::ReadVersionOfFile(file));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_VersionOfCraftedSparseFile)->Arg(64)->Arg(0xffff)->Unit(benchmark::kMillisecond);
