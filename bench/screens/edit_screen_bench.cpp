// Speed of entering the EDIT screen on a show of 500 pages with their page files (goal:
// under 100 ms): the show list, the page files on disk and the pages in memory are read.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/model/files.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_files.h"
#include "deskora/model/show_file.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/file_screens.h"
#include "platform/sys/module.h"

namespace {

constexpr int kPages = 500;

// The temporary data folder goes when the program ends.
struct Folder {
  std::filesystem::path path;
  ~Folder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};
Folder g_folder;

void Prepare() {
  static const bool ready = [] {
    if (!Draw_LoadScreenImagesFrom(plat::sys::ThisModule()).ok()) std::abort();
    std::string pattern = (std::filesystem::temp_directory_path() / "dkeditbench.XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    g_folder.path = name.data();
    std::filesystem::current_path(g_folder.path);
    Files_CreateDataFolder();
    PageBuf_Allocate();
    State_Set(StateKey::PageCount, kPages);
    State_Set(StateKey::CurrentPage, 0);
    State_SetName(StateKey::ShowName, 0, "BIGSHOW");
    for (int p = 0; p < kPages; ++p) {
      const std::string page = "PG" + std::to_string(p);
      Page_SetText(p, PageSection::Header, 0, PageField::PageName, 0, 0, page);
      PageFile_Save(p, 2, "BIGSHOW", page);
    }
    Show_SaveState(2);
    return true;
  }();
  (void)ready;
}

void BM_EditScreenEnter500Pages(benchmark::State& state) {
  Prepare();
  for (auto _ : state) EditScreen_Enter();
}
BENCHMARK(BM_EditScreenEnter500Pages)->Unit(benchmark::kMillisecond);

}  // namespace
