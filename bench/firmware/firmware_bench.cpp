// The firmware loader's speed: a DSP download through the run tree's kavi.so and the
// simulated DSP board, against the bare flash writes it is made of; and the check and read
// of a full-size DSP file, which the operator waits for after choosing it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/ui/test_hooks.h"
#include "tests/tools/firmware/generator.h"
#include "tools/firmware/download_form.h"
#include "tools/firmware/image_files.h"
#include "tools/firmware/kavi_host.h"
#include "tools/firmware/loader.h"

namespace {

namespace fs = std::filesystem;

// Counted from flash address 0, so it includes the bytes below kDspImageStart.
constexpr std::uint32_t kDownloadBytes = 32 * 1024;

// A run tree with kavi, io32 on its sim backend and a DSP board; the loader bound to it,
// its forms created, and a DSP file of kDownloadBytes image bytes.
class RunTree {
 public:
  RunTree() {
    // The process id keeps two runs at the same time out of each other's tree.
    root_ = fs::temp_directory_path() / ("fw_bench_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "kavi");
    fs::create_directories(root_ / "FIRMWARE");
    for (const char* file : {"kavi.so", "io32.so", "io32sim.so"}) {
      fs::copy_file(fs::path(DK_DIST) / "kavi" / file, root_ / "kavi" / file, fs::copy_options::overwrite_existing);
    }
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete on disk before any kavi call is made.
    std::ofstream(root_ / "kavi" / "io32.cfg") << "backend sim\nsim rack.sim\n";
    std::ofstream(root_ / "kavi" / "rack.sim") << "wt64 3 2 0x41\ndsp id 22 version 4.2.25\n";
    old_cwd_ = fs::current_path();
    // The forms are created and the downloads run from FIRMWARE, beside the kavi directory. The
    // previous directory is kept for the destructor.
    fs::current_path(root_ / "FIRMWARE");
    plat::ui::SetHeadless(true);
    Firmware_CreateWarningForm();
    Firmware_CreateLoaderForms();
    // The random data is shorter by kDspImageStart, so that data placed from that address ends
    // exactly at kDownloadBytes, the length tested below.
    data_ = firmware_gen::RandomBytes(kDownloadBytes - kDspImageStart, 3);
    firmware_gen::WriteFile(root_ / "dsp.ld3", firmware_gen::DspText(1, 20, data_));
    file_.name = (root_ / "dsp.ld3").string();
    // The check fills in the length that the download later relies on. A failure is only recorded
    // here, and each benchmark tests ok() before it uses the tree.
    ok_ = Dsp_File_Check(file_) && file_.length == kDownloadBytes && Form2 != nullptr;
  }
  ~RunTree() {
    // The loader is reset first, and the working directory is moved out of the tree before the
    // tree is deleted.
    Firmware_ResetForTests();
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }
  bool ok() const { return ok_; }
  const Firmware_SelectedFile& file() const { return file_; }
  const std::vector<std::uint8_t>& data() const { return data_; }

 private:
  fs::path root_, old_cwd_;
  Firmware_SelectedFile file_;
  std::vector<std::uint8_t> data_;
  bool ok_ = false;
};

// Programming mode and an erased flash before each timed run.
bool PrepareDspFlash() {
  // Programming mode is ended before it is entered again, so every run starts from the same state
  // whatever the last one left. If entering fails, the erase is not tried.
  kavi_call::UpdateFlash_Fin_ModeProg_DSP();
  return kavi_call::UpdateFlash_ModeProg_DSP() && kavi_call::UpdateFlash_EraseFlash_DSP();
}

void BM_DspDownloadBareWrites(benchmark::State& state) {
  RunTree tree;
  if (!tree.ok()) return state.SkipWithError("no run tree");
  std::vector<std::uint8_t> image(kDownloadBytes, 0);
  // Placing the data at kDspImageStart makes the index in the image equal to the flash address.
  // The bytes below it stay zero and are written too.
  std::copy(tree.data().begin(), tree.data().end(), image.begin() + kDspImageStart);
  for (auto _ : state) {
    // The erase is kept out of the measured time.
    state.PauseTiming();
    if (!PrepareDspFlash()) return state.SkipWithError("no DSP board");
    state.ResumeTiming();
    bool ok = true;
    // The first failed write ends the loop, and the two writes after it are then skipped as well.
    for (std::uint32_t a = 0; a < kDownloadBytes && ok; ++a) ok = kavi_call::UpdateFlash_WriteFlash_DSP(static_cast<std::int32_t>(a), image[a]);
    // The last two addresses of the 1 MiB range get 1 and 20, the same pair given to DspText for
    // the loader's file. They are not counted in the bytes processed.
    ok = ok && kavi_call::UpdateFlash_WriteFlash_DSP(0xFFFFE, 1) && kavi_call::UpdateFlash_WriteFlash_DSP(0xFFFFF, 20);
    if (!ok) return state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kDownloadBytes);
}
BENCHMARK(BM_DspDownloadBareWrites)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DspDownloadLoader(benchmark::State& state) {
  RunTree tree;
  if (!tree.ok()) return state.SkipWithError("no run tree");
  int repaints = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!PrepareDspFlash()) return state.SkipWithError("no DSP board");
    // The bar is reset before the repaint count is read, so a repaint caused by the reset is not
    // charged to the download.
    Form2->ProgressBar1.SetPosition(0);
    const int before = Firmware_ProgressRepaints();
    state.ResumeTiming();
    if (!Firmware_Download_Dsp(tree.file())) return state.SkipWithError("download failed");
    repaints = Firmware_ProgressRepaints() - before;
  }
  state.counters["repaints"] = repaints;
  // The limit is tested after the loop, on the last download's count only.
  if (repaints > 101) state.SkipWithError("more than 101 progress repaints");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kDownloadBytes);
}
BENCHMARK(BM_DspDownloadLoader)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A full-size DSP file: the largest image, about 1 MiB of text.
class FullDspFile {
 public:
  FullDspFile() {
    path_ = fs::temp_directory_path() / ("fw_bench_full_" + std::to_string(::getpid()) + ".ld3");
    // With kDspImageStart added, the image length comes to kBoardImageSize, which the check must
    // report.
    firmware_gen::WriteFile(path_, firmware_gen::DspText(2, 7, firmware_gen::RandomBytes(kBoardImageSize - kDspImageStart, 8)));
    file.name = path_.string();
  }
  ~FullDspFile() { fs::remove(path_); }
  Firmware_SelectedFile file;

 private:
  fs::path path_;
};

void BM_DspFileCheck(benchmark::State& state) {
  FullDspFile full;
  for (auto _ : state) {
    // A fresh copy for each run, so the check starts without the length that an earlier run filled
    // in.
    Firmware_SelectedFile file = full.file;
    if (!Dsp_File_Check(file) || file.length != kBoardImageSize) return state.SkipWithError("refused");
  }
  // The rate is in bytes of the text file, not of the image it holds as in the download
  // benchmarks.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * fs::file_size(full.file.name));
}
BENCHMARK(BM_DspFileCheck)->Unit(benchmark::kMillisecond);

void BM_DspFileRead(benchmark::State& state) {
  FullDspFile full;
  // Dsp_File_Check does not run here, so the length it would fill in is set by hand.
  full.file.length = kBoardImageSize;
  // Allocated once, so the timing covers the read alone.
  auto buffer = NewFirmwareBuffer();
  for (auto _ : state) {
    if (!Dsp_File_Read(full.file, *buffer)) return state.SkipWithError("refused");
    benchmark::DoNotOptimize(buffer->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * fs::file_size(full.file.name));
}
BENCHMARK(BM_DspFileRead)->Unit(benchmark::kMillisecond);

}  // namespace
