// The export file: the difference codec each way, and the export and import of a 500-page
// show on tmpfs and on the disk of the current directory (the import saves every page file).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/screens/export_file.h"
#include "deskora/model/files.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/show_file.h"
#include "platform/ui/test_hooks.h"
#include "tests/support/show_replacement.h"

namespace {

using namespace exportfile;
using Page = std::vector<std::uint8_t>;

// Two pages that differ in a share of their bytes.
struct PagePair {
  // Builds the pair from a fixed seed, so each run of a given share measures the same bytes. The
  // record starts at kMaxDiffSize to give the encoder room for its worst case, and is cut to the
  // real length at the end.
  explicit PagePair(double share) : previous(kPageSize), page(kPageSize), record(kMaxDiffSize) {
    std::mt19937 rng(1);
    // Values stay in 0..7, so adding 1 below gives 1..8: a chosen byte always differs and never
    // wraps.
    for (auto& b : previous) b = static_cast<std::uint8_t>(rng() % 8);
    page = previous;
    std::bernoulli_distribution change(share);
    for (auto& b : page)
      if (change(rng)) b = static_cast<std::uint8_t>(b + 1);
    // The encoder fills the full-size buffer first, and the length it returns then trims the
    // record, so record.size() is what the decoder must be given.
    record.resize(DeskFile_EncodeDiff(previous.data(), page.data(), record.data()));
  }
  Page previous, page;
  std::vector<std::uint8_t> record;
};

void BM_EncodeDiff(benchmark::State& state, double share) {
  const PagePair pair(share);
  // A separate buffer of the full size is needed, because the pair is const and its own record has
  // been trimmed.
  std::vector<std::uint8_t> out(kMaxDiffSize);
  for (auto _ : state) {
    benchmark::DoNotOptimize(DeskFile_EncodeDiff(pair.previous.data(), pair.page.data(), out.data()));
  }
  // Throughput counts page bytes, not record bytes, so the figures for different shares can be
  // compared directly. The record's length is reported beside them.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPageSize);
  state.counters["record_bytes"] = static_cast<double>(pair.record.size());
}
BENCHMARK_CAPTURE(BM_EncodeDiff, identical, 0.0);
BENCHMARK_CAPTURE(BM_EncodeDiff, typical_0_1pct, 0.001);
BENCHMARK_CAPTURE(BM_EncodeDiff, tenth, 0.1);
BENCHMARK_CAPTURE(BM_EncodeDiff, every_byte, 1.0);

void BM_DecodeDiff(benchmark::State& state, double share) {
  const PagePair pair(share);
  // The record only makes sense against the previous page, so the target starts as a copy of it.
  // It is not restored between iterations: from the second one on, the record is applied to a page
  // already decoded.
  Page target = pair.previous;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DeskFile_DecodeDiff(pair.record.data(), pair.record.size(), target.data()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPageSize);
}
BENCHMARK_CAPTURE(BM_DecodeDiff, identical, 0.0);
BENCHMARK_CAPTURE(BM_DecodeDiff, typical_0_1pct, 0.001);
BENCHMARK_CAPTURE(BM_DecodeDiff, tenth, 0.1);
BENCHMARK_CAPTURE(BM_DecodeDiff, every_byte, 1.0);

// A folder made the current directory for one benchmark, under tmpfs or the disk.
struct Folder {
  // The old directory is read first because it is also the base for the disk case. Without
  // /dev/shm the tmpfs case falls back to it too, and its figure is then one for that disk.
  explicit Folder(bool tmpfs) {
    saved = std::filesystem::current_path();
    const std::filesystem::path base =
        tmpfs && std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm") : saved;
    std::string pattern = (base / "dkexport.XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy of
    // the pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    path = ::mkdtemp(name.data());
    std::filesystem::current_path(path);
    Files_CreateDataFolder();
  }
  ~Folder() {
    // Leave the folder before deleting it, so that the process is not left in a directory that no
    // longer exists. A removal error goes to ec and is ignored.
    std::filesystem::current_path(saved);
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path, saved;
};

// A 500-page show whose pages each change a few hundred bytes of the page before.
void BuildShow() {
  plat::ui::SetHeadless(true);
  plat::ui::UseVirtualClock(true);
  plat::ui::SetStallHandler([](const std::string&) {});
  PageBuf_Allocate();
  Show_NewDefaults("BIGSHOW", true);
  State_Set(StateKey::PageCount, kMaxPages);
  State_Set(StateKey::CurrentPage, 0);
  std::mt19937 rng(2);
  for (int p = 0; p < kMaxPages; ++p) {
    auto& bytes = PageBuf_Get(p)->bytes;
    // Each page starts as a copy of its finished predecessor, so changes accumulate: page 2 holds
    // the writes made to page 1 plus its own.
    if (p > 0) bytes = PageBuf_Get(p - 1)->bytes;
    // The first 100 bytes are spared. An offset may come up twice or receive the value it already
    // had, so 300 is the upper limit of changed bytes, not the exact number.
    for (int i = 0; i < 300; ++i) bytes[100 + rng() % (kPageSize - 100)] = static_cast<std::uint8_t>(rng());
    // Written after the random bytes, which could otherwise overwrite the name.
    Page_InitText(p, PageSection::Header, 0, PageField::PageName, 0, 0, "P" + std::to_string(p));
  }
}

void BM_Export500(benchmark::State& state, bool tmpfs) {
  BuildShow();
  Folder folder(tmpfs);
  const std::string path = (folder.path / "BIGSHOW.12J").string();
  for (auto _ : state) {
    if (DeskFile_Export(path) != 1) state.SkipWithError("export failed");
  }
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK_CAPTURE(BM_Export500, tmpfs, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export500, disk, false)->Unit(benchmark::kMillisecond);

void BM_Import500(benchmark::State& state, bool tmpfs) {
  BuildShow();
  Folder folder(tmpfs);
  const std::string path = (folder.path / "BIGSHOW.12J").string();
  // The file is exported once, before the loop, so only the import is timed.
  if (DeskFile_Export(path) != 1) state.SkipWithError("export failed");
  for (auto _ : state) {
    ImportThroughDoor(path, ".12J");
    if (State_Get(StateKey::PageCount) != kMaxPages) state.SkipWithError("import failed");
  }
}
BENCHMARK_CAPTURE(BM_Import500, tmpfs, true)->Unit(benchmark::kMillisecond);
// A fixed count keeps the library from choosing its own number of iterations, which bounds the run
// when every import saves all the page files to disk.
BENCHMARK_CAPTURE(BM_Import500, disk, false)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
