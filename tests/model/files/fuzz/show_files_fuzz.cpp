// Hand-run fuzzing of the readers of the show file, SYSTEM.CFG and LAST.CFG.
//
//   show_files_fuzz [iterations] [seed]
//
// Each round mutates a valid file (random bytes, then bytes in the places that index
// tables: slots, names, counts), recomputes the byte sum so that the input passes the
// sum check and reaches the checks behind it, and runs the reader. Build with the
// sanitizers; a crash or a sanitizer report is a finding. Not part of CI.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "deskora/model/console_state.h"
#include "deskora/model/files.h"
#include "deskora/model/last_cfg.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/show_file.h"
#include "deskora/model/sum_file.h"
#include "deskora/model/system_config.h"
#include "deskora/model/system_config_file.h"
#include "platform/ui/message_box_script.h"

namespace {

std::mt19937 rng;

int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

void Mutate(std::vector<std::uint8_t>& payload, const std::vector<int>& hot_offsets) {
  int rounds = 1 + Pick(16);
  for (int i = 0; i < rounds; ++i) {
    std::size_t at = hot_offsets.empty() || Pick(2) ? static_cast<std::size_t>(Pick(static_cast<int>(payload.size())))
                                                     : static_cast<std::size_t>(hot_offsets[Pick(static_cast<int>(hot_offsets.size()))]);
    if (at >= payload.size()) continue;
    switch (Pick(4)) {
      case 0: payload[at] = static_cast<std::uint8_t>(rng()); break;
      case 1: payload[at] = 0xFF; break;
      case 2: payload[at] = 0; break;
      default: payload[at] ^= static_cast<std::uint8_t>(1u << Pick(8)); break;
    }
  }
}

void WriteSummed(const std::string& path, const std::vector<std::uint8_t>& payload, bool cut) {
  std::vector<std::uint8_t> bytes = payload;
  std::uint32_t sum = SumFile_ByteSum(payload.data(), payload.size());
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(sum >> (8 * i)));
  if (cut) bytes.resize(static_cast<std::size_t>(Pick(static_cast<int>(bytes.size()))));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  const int iterations = argc > 1 ? std::atoi(argv[1]) : 200;
  rng.seed(argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1u);

  auto dir = std::filesystem::temp_directory_path() / ("dkfuzz." + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  Files_CreateDataFolder();
  PageBuf_Allocate();

  // A valid show and system configuration to start from.
  Show_NewDefaults("FUZZ", true);
  State_Set(StateKey::PageCount, 5);
  Show_SaveState(2);
  SysCfg_Defaults();
  SysCfg_Save(2);
  const std::string show_path = Files_BuildPath(2, "FILES", "FUZZ", "") + "/FUZZ.CFG";
  const std::string cfg_path = Files_BuildPath(2, "FILES", "SYSTEM", "CFG");
  std::vector<std::uint8_t> show(showfile::kSize), cfg(syscfg::kSize);
  if (SumFile_Read(show_path, show.data(), show.size()) != 1 || SumFile_Read(cfg_path, cfg.data(), cfg.size()) != 1) {
    std::fprintf(stderr, "could not set up the seed files\n");
    return 2;
  }
  std::vector<int> show_hot;
  for (int i = 0; i < 9 + 160; ++i) show_hot.push_back(i);
  for (int i = 0; i < 40; ++i) show_hot.push_back(showfile::kPageNames + i);
  for (int i = 0; i < 120; ++i) show_hot.push_back(cs::kBoardTable + i);
  std::vector<int> cfg_hot;
  for (int i = 95; i < 114; ++i) cfg_hot.push_back(i);
  for (int i = 734; i < 736; ++i) cfg_hot.push_back(i);

  // Never answer a box: every one takes its first button.
  for (int n = 0; n < iterations; ++n) {
    auto s = show;
    Mutate(s, show_hot);
    WriteSummed(show_path, s, Pick(20) == 0);
    State_SetName(StateKey::ShowName, 0, "FUZZ");
    Show_LoadState(2);
    Show_SaveState(2);

    auto c = cfg;
    Mutate(c, cfg_hot);
    WriteSummed(cfg_path, c, Pick(20) == 0);
    SysCfg_Load(2);
    for (int i = 0; i < 50; ++i) SysCfg_Get(i);

    std::string text;
    int len = Pick(120);
    for (int i = 0; i < len; ++i) text.push_back(static_cast<char>(Pick(4) ? "AZaz09 ./\\:\r\n\t"[Pick(15)] : rng()));
    std::ofstream(Files_BuildPath(2, "FILES", "LAST", "CFG"), std::ios::trunc) << text;
    std::string name = LastCfg_Read();
    if (name.size() > 8 || !Files_IsSafeName(name)) {
      std::fprintf(stderr, "LAST.CFG gave an unusable name\n");
      return 1;
    }
    plat::ui::TakeShownMessageBoxes();
    // New shows made in place of damaged ones go; the seed show's folder stays.
    for (const auto& e : std::filesystem::directory_iterator(dir / "FILES12J")) {
      if (e.path().filename().string().rfind("CALVOR", 0) == 0) std::filesystem::remove_all(e.path());
    }
    std::filesystem::create_directories(std::filesystem::path(show_path).parent_path());
  }
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  std::printf("%d rounds, no finding\n", iterations);
  return 0;
}
