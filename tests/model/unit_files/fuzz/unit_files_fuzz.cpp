// Hand-run fuzzing of the export file reader and the unit defaults loaders.
//
//   unit_files_fuzz [seconds] [seed]
//
// Half the rounds mutate a valid export file (random bytes, then B, the name, the page
// count and current page, and the difference records), recompute every sum behind the
// mutation so that the input reaches the checks after them, and import it: a refused file
// must leave the console state and the pages as they were. The other half mutate valid
// ".dpc", ".cfn" and ".cin" files (bytes, lengths; sums recomputed) and load them with the
// box answered OK and random ticks. Build with the sanitizers; a crash, a sanitizer report
// or a refused file that changed the model is a finding. Not part of CI.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/model/files.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/show_file.h"
#include "deskora/model/sum_file.h"
#include "deskora/model/unit_defaults.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/export_file.h"
#include "deskora/app/main_window.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/toolkit/unit_defaults_popup.h"
#include "platform/sys/module.h"
#include "platform/ui/message_box_script.h"
#include "platform/ui/test_hooks.h"
#include "tests/support/show_replacement.h"

namespace {

using namespace exportfile;
using Bytes = std::vector<std::uint8_t>;

std::mt19937 rng;

int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

void Poke(Bytes& f, std::size_t at) {
  if (at >= f.size()) return;
  switch (Pick(5)) {
    case 0: f[at] = static_cast<std::uint8_t>(rng()); break;
    case 1: f[at] = 0xFF; break;
    case 2: f[at] = 0; break;
    case 3: f[at] = 0xFE; break;
    default: f[at] ^= static_cast<std::uint8_t>(1u << Pick(8)); break;
  }
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const Bytes& f) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
}

void StoreSum(Bytes& f, std::size_t at, std::size_t n) {
  if (at + n + 4 <= f.size()) dk::StoreU32(f.data() + at + n, SumFile_ByteSum(f.data() + at, n));
}

// Walks the file as the reader does and writes every sum it passes; stops where the file
// stops making sense.
void Resum(Bytes& f) {
  if (f.size() < 4) return;
  std::size_t at = dk::LoadU32(f.data());
  if (at > f.size()) return;
  StoreSum(f, at, kStateSize);
  if (at + kStateSize > f.size()) return;
  const int count = std::min<int>(dk::LoadU16(f.data() + at + kPageCountAt), kMaxPages);
  at += kStateSize + 4;
  StoreSum(f, at, kPageSize);
  at += kPageSize + 4;
  StoreSum(f, at, kPageSize);
  if (at + kPageSize > f.size()) return;
  Bytes page(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(at + kPageSize));
  at += kPageSize + 4;
  for (int i = 1; i < count && at < f.size(); ++i) {
    const auto used = DeskFile_DecodeDiff(f.data() + at, f.size() - at, page.data());
    if (!used) return;
    at += *used;
    if (at + 4 > f.size()) return;
    dk::StoreU32(f.data() + at, SumFile_ByteSum(page.data(), kPageSize));
    at += 4;
  }
}

void MutateExport(Bytes& f) {
  const std::size_t b = dk::LoadU32(f.data());
  const int rounds = 1 + Pick(8);
  for (int i = 0; i < rounds; ++i) {
    switch (Pick(6)) {
      case 0: Poke(f, static_cast<std::size_t>(Pick(4))); break;  // B
      case 1: Poke(f, b + static_cast<std::size_t>(Pick(9))); break;  // the name
      case 2: Poke(f, b + kPageCountAt + static_cast<std::size_t>(Pick(2))); break;
      case 3: Poke(f, b + kCurrentPageAt + static_cast<std::size_t>(Pick(2))); break;
      case 4: {  // the difference records: pairs, skips and end pairs
        const std::size_t first = b + kStateSize + 4 + 2 * (kPageSize + 4);
        if (first < f.size()) Poke(f, first + static_cast<std::size_t>(Pick(static_cast<int>(f.size() - first))));
        break;
      }
      default: Poke(f, static_cast<std::size_t>(Pick(static_cast<int>(f.size())))); break;
    }
  }
  if (Pick(4) != 0) Resum(f);
  if (Pick(10) == 0) f.resize(static_cast<std::size_t>(Pick(static_cast<int>(f.size()) + 1)));
  if (Pick(20) == 0) f.resize(f.size() + static_cast<std::size_t>(Pick(4096)), static_cast<std::uint8_t>(rng()));
}

// A summed file of payload n: bytes mutated, the sum mostly recomputed, the length now and
// then changed.
void MutateSummed(Bytes& f, std::size_t n) {
  const int rounds = 1 + Pick(16);
  for (int i = 0; i < rounds; ++i) Poke(f, static_cast<std::size_t>(Pick(static_cast<int>(f.size()))));
  if (Pick(4) != 0) StoreSum(f, 0, n);
  if (Pick(10) == 0) f.resize(static_cast<std::size_t>(Pick(static_cast<int>(f.size()) + 8)));
}

// Each box: random ticks, then OK. Kept to two waiting at most (a load asks twice at most);
// a message box that takes one is answered with its first button.
void ScriptBoxes() {
  while (plat::ui::PendingModalScripts() < 2) {
    const int ticks = Pick(8);
    plat::ui::PushModalScript([ticks](plat::ui::ModalContext& c) {
      TFPopupDefault& box = FPopupDefault();
      if (c.window() == box.Handle()) {
        box.PrefLab->SetChecked((ticks & 1) != 0);
        box.PrefGain->SetChecked((ticks & 2) != 0);
        box.PrefPatch->SetChecked((ticks & 4) != 0);
      }
      if (!c.Click("BtnOK")) c.End(1);
    });
  }
}

struct Model {
  Bytes state, live, page0, page1;
  static Model Take() {
    auto copy = [](int n) { return Bytes(PageBuf_Get(n)->bytes.begin(), PageBuf_Get(n)->bytes.end()); };
    return {Bytes(State_Block().bytes.begin(), State_Block().bytes.end()), copy(PageBuf_Live()), copy(0), copy(1)};
  }
  bool operator==(const Model& o) const {
    return state == o.state && live == o.live && page0 == o.page0 && page1 == o.page1;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  rng.seed(argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1u);

  auto dir = std::filesystem::temp_directory_path() / ("dkunitfuzz." + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  plat::ui::UseVirtualClock(true);
  plat::ui::SetStallHandler([](const std::string&) {});
  Draw_LoadScreenImagesFrom(plat::sys::ThisModule());
  MainWindow_Create();
  MsgBox_CreateForms();
  PopupDefault_Create();
  Files_CreateDataFolder();
  PageBuf_Allocate();

  // A three-page show to export, and unit files to start from.
  Show_NewDefaults("FUZZ", true);
  State_Set(StateKey::PageCount, 3);
  State_Set(StateKey::CurrentPage, 0);
  for (int p = 0; p < 3; ++p) {
    Page_InitText(p, PageSection::Header, 0, PageField::PageName, 0, 0, "PG" + std::to_string(p));
    for (int i = 0; i < 500; ++i) PageBuf_Get(p)->bytes[100 + rng() % (kPageSize - 100)] = static_cast<std::uint8_t>(rng());
  }
  const std::string export_path = (dir / "FUZZ.12J").string();
  if (DeskFile_Export(export_path) != 1) {
    std::fprintf(stderr, "could not write the seed export file\n");
    return 2;
  }
  const Bytes valid_export = ReadFile(export_path);

  CSaveInputProcess& in = UnitDefaults_InputProcess();
  in.kind = 4;
  in.name = "kaviin";
  CSaveOutputMix& mix = UnitDefaults_OutputMix();
  mix.kind = 0;
  mix.code = 14;
  mix.name = "kaviout";
  CSaveDio& dio = UnitDefaults_Dio();
  dio.kind = 1;
  dio.code = 5;
  dio.name = "diolineout";
  dio.inputs.kind = 5;
  dio.inputs.name = "diolinein";
  in.Save();
  mix.Save();
  dio.Save();
  struct Seed {
    std::string path;
    std::size_t payload;  // 0: raw
    Bytes bytes;
  };
  std::vector<Seed> seeds;
  for (const auto& [name, ext, n] : std::vector<std::tuple<std::string, std::string, std::size_t>>{
           {"kaviin", "dpc", 1664}, {"kaviin", "cfn", 314}, {"kaviout", "dpc", 9152}, {"kaviout", "cfn", 268},
           {"diolineout", "dpc", 9152}, {"diolineout", "cin", 0}, {"diolinein", "dpc", 1664}}) {
    const std::string path = Files_BuildPath(kRootProgram, kDataFolderArg, name, ext);
    seeds.push_back({path, n, ReadFile(path)});
  }

  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  long rounds = 0, imported = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (Pick(2) == 0) {
      Bytes f = valid_export;
      MutateExport(f);
      WriteFile(export_path, f);
      const Model before = Model::Take();
      auto image = DeskFile_ReadImage(export_path);
      int applied = 0;
      if (image) {
        auto buffer = std::make_unique<ImportBuffer>();
        applied = DeskFile_ReadBody(GoAnsweringNo(), *buffer, *image, export_path, "FILE IMPORTING..");
      }
      if (applied == 0 && !(Model::Take() == before)) {
        std::fprintf(stderr, "a refused export file changed the model (%zu bytes)\n", f.size());
        return 1;
      }
      imported += applied;
      // Now and then the whole import, saving and all.
      if (Pick(40) == 0) ImportThroughDoor(export_path, ".12J");
    } else {
      for (Seed& s : seeds) {
        Bytes f = s.bytes;
        if (s.payload != 0) {
          MutateSummed(f, s.payload);
        } else {
          Poke(f, static_cast<std::size_t>(Pick(static_cast<int>(f.size()))));
          if (Pick(3) == 0) f.resize(static_cast<std::size_t>(Pick(800)));
        }
        WriteFile(s.path, f);
      }
      ScriptBoxes();
      in.Load();
      ScriptBoxes();
      mix.Load();
      ScriptBoxes();
      dio.Load();
    }
    plat::ui::TakeShownMessageBoxes();
    // Shows made by whole imports go; the seed stays.
    for (const auto& e : std::filesystem::directory_iterator(dir / "FILES12J")) {
      if (e.is_directory()) std::filesystem::remove_all(e.path());
    }
    ++rounds;
  }
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  std::printf("%ld rounds (%ld export files applied) in %d s, no finding\n", rounds, imported, seconds);
  return 0;
}
