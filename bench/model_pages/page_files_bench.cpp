// Page records on disk and between buffers: the summed file of one page on tmpfs, a page
// load, a page reset and a recall.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/model/files.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_defaults.h"
#include "deskora/model/page_files.h"
#include "deskora/model/sum_file.h"

namespace {

constexpr std::size_t kPage = 135839;

// A data folder on tmpfs (/dev/shm when there is one), made the current directory.
struct TmpfsFolder {
  // Remembers the old directory before switching, then creates the data folder and the SHOW1
  // folder inside it. SHOW1 must match the show name given to PageFile_Save and PageFile_Load
  // below.
  TmpfsFolder() {
    const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "dkpages.XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    folder = ::mkdtemp(name.data());
    saved = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    Files_CreateDataFolder();
    std::filesystem::create_directories(folder + "/FILES12J/SHOW1");
  }
  ~TmpfsFolder() {
    std::filesystem::current_path(saved);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::string folder;
  std::filesystem::path saved;
};

// Built on first use and shared by the benchmarks that call it. From that call until program exit
// the process stays in the temporary folder.
TmpfsFolder& Folder() {
  static TmpfsFolder f;
  return f;
}

// Runs its body once per process. Later calls return at once and do not undo what earlier
// benchmarks left in the state, so each benchmark must set up the pages and flags it depends on.
// The 10 pages cover the indices 3 to 7 used below.
void Model() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  PageBuf_Allocate();
  State_Set(StateKey::PageCount, 10);
  State_SetName(StateKey::ShowName, 0, "SHOW1");
}

void BM_SumFileWritePage(benchmark::State& state) {
  const std::string path = Folder().folder + "/PAGE.PGE";
  std::vector<std::uint8_t> record(kPage);
  std::mt19937 rng(1);
  for (auto& b : record) b = static_cast<std::uint8_t>(rng());
  for (auto _ : state) {
    // Every iteration writes to the same path, so after the first one an existing file is being
    // replaced.
    if (SumFile_Write(path, record.data(), record.size()) != 1) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (kPage + 4));
}
BENCHMARK(BM_SumFileWritePage);

void BM_SumFileReadPage(benchmark::State& state) {
  const std::string path = Folder().folder + "/PAGE.PGE";
  std::vector<std::uint8_t> record(kPage, 7);
  // Writes its own file, so this benchmark also works when it is run alone, without the write
  // benchmark before it.
  SumFile_Write(path, record.data(), record.size());
  for (auto _ : state) {
    if (SumFile_Read(path, record.data(), record.size()) != 1) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(record.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (kPage + 4));
}
BENCHMARK(BM_SumFileReadPage);

void BM_PageFileLoad(benchmark::State& state) {
  Folder();
  Model();
  // Page 3 is only the source: it is reset and saved once, untimed. The loop loads that file into
  // page 4, so the number 2, the show and the page name must be the same in both calls.
  PageInit_ResetPage(3, "SONG");
  PageFile_SetFreeMegabytesForTests(1000);
  PageFile_Save(3, 2, "SHOW1", "SONG");
  for (auto _ : state) {
    if (PageFile_Load(4, 2, "SHOW1", "SONG") != 1) state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_PageFileLoad)->Unit(benchmark::kMillisecond);

void BM_PageResetAlone(benchmark::State& state) {
  Model();
  // No folder is set up here: only the page in memory is reset, which gives a figure to set
  // against the load above.
  for (auto _ : state) PageInit_ResetPage(5, "SONG");
}
BENCHMARK(BM_PageResetAlone)->Unit(benchmark::kMillisecond);

// Every isolation item of every strip, bus and mix set: the most a recall copies.
void BM_RecallAllIsolated(benchmark::State& state) {
  Model();
  PageInit_ResetPage(6, "A");
  PageInit_ResetPage(7, "B");
  // Sets 17 items for 84 strips, 105 buses and 50 mix sets, 17 x 239 = 4063 flags, all to the
  // argument. Writing them with 0 matters too, because the flags outlive a benchmark.
  for (int i = 0; i < 17; ++i) {
    for (int s = 0; s < 84; ++s) State_SetAt(StateKey::RelaxStrips, s, i, 0, state.range(0));
    for (int b = 0; b < 105; ++b) State_SetAt(StateKey::RelaxBuses, b, i, 0, state.range(0));
    for (int m = 0; m < 50; ++m) State_SetAt(StateKey::RelaxMixes, m, i, 0, state.range(0));
  }
  for (auto _ : state) PageBuf_Recall(6, 7);
}
// Argument 0 is the same recall with nothing isolated, so the difference from argument 1 is the
// cost of the isolation.
BENCHMARK(BM_RecallAllIsolated)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A usual show: the levels and mutes of the 84 strips isolated.
void BM_RecallLevelsIsolated(benchmark::State& state) {
  Model();
  PageInit_ResetPage(6, "A");
  PageInit_ResetPage(7, "B");
  for (int i = 0; i < 17; ++i) {
    // The comparison yields 1 for items 11 and 12 and 0 for the other 15, so 84 x 2 = 168 flags
    // are set.
    for (int s = 0; s < 84; ++s) State_SetAt(StateKey::RelaxStrips, s, i, 0, i == 11 || i == 12);
    // Buses and mixes are cleared explicitly, since the previous benchmark's last run leaves them
    // all at 1 and Model() does not reset them.
    for (int b = 0; b < 105; ++b) State_SetAt(StateKey::RelaxBuses, b, i, 0, 0);
    for (int m = 0; m < 50; ++m) State_SetAt(StateKey::RelaxMixes, m, i, 0, 0);
  }
  for (auto _ : state) PageBuf_Recall(6, 7);
}
BENCHMARK(BM_RecallLevelsIsolated)->Unit(benchmark::kMicrosecond);

}  // namespace
