// Building a show of 500 pages (499 page files and effect files, each written to a
// temporary, flushed and renamed), once on tmpfs (/dev/shm) and once on the disk that
// holds the build tree. Figures to report, no goal.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "deskora/model/console_state.h"
#include "deskora/model/files.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/show_build.h"
#include "tests/support/show_replacement.h"

namespace {

void BuildIn(benchmark::State& state, const std::filesystem::path& base) {
  std::error_code ec;
  const std::filesystem::path saved = std::filesystem::current_path();
  std::string pattern = (base / "dkbuild.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path folder = pattern;
  std::filesystem::current_path(folder);
  Files_CreateDataFolder();
  PageBuf_Allocate();
  for (auto _ : state) {
    State_Set(StateKey::PageCount, 1);
    Show_BuildNew(GoAnsweringNo(), 2, 500);
  }
  std::filesystem::current_path(saved);
  std::filesystem::remove_all(folder, ec);
}

void BM_BuildShow500_Tmpfs(benchmark::State& state) { BuildIn(state, "/dev/shm"); }
BENCHMARK(BM_BuildShow500_Tmpfs)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildShow500_Disk(benchmark::State& state) { BuildIn(state, std::filesystem::current_path()); }
BENCHMARK(BM_BuildShow500_Disk)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
