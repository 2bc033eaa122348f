// Hand-run fuzzing of the bay file loader.
//
//   effect_bay_fuzz [seconds] [seed]
//
// Each round writes a bay file of random bytes (whole files, now and then longer, and now
// and then a mutated valid one), loads it into a random rack and checks what the wanted
// table holds: names of at most 31 characters, flag bytes untouched. Build with the
// sanitizers; a crash or a sanitizer report is a finding. Not part of CI.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/model/effect_blocks.h"
#include "deskora/model/page_buffers.h"
#include "deskora/screens/effect_bay_panel.h"

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1u;
  std::mt19937 rng(seed);
  const auto root = std::filesystem::temp_directory_path() / ("dkbayfuzz_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  State_Block() = ConsoleState{};
  State_Set(StateKey::PageCount, 3);
  State_Set(StateKey::CurrentPage, 1);
  for (int slot = 0; slot < 8; ++slot) State_SetAt(StateKey::BoardTable, slot, 0, 0, 7);
  PageBuf_Allocate();
  EffectBlocks_Allocate();
  std::vector<std::uint8_t> valid(bayfile::kSize, 0);
  for (int i = 0; i < 4; ++i) std::snprintf(reinterpret_cast<char*>(valid.data() + i * bayfile::kInsertSize), 32, "plug%d", i);
  const std::string path = (root / "FUZZ.bay").string();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  long rounds = 0, findings = 0;
  while (std::chrono::steady_clock::now() < end) {
    std::vector<std::uint8_t> file;
    if (rng() % 4 == 0) {
      file = valid;
      for (int n = 0, k = 1 + static_cast<int>(rng() % 16); n < k; ++n) file[rng() % file.size()] = static_cast<std::uint8_t>(rng());
    } else {
      file.resize(bayfile::kSize + (rng() % 8 == 0 ? rng() % 64 : 0));
      for (auto& b : file) b = static_cast<std::uint8_t>(rng() % 3 == 0 ? 0 : rng());
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    const int rack = static_cast<int>(rng() % 64);
    const bool flag = FxSlot_IsPageIndependent(rack, 1);
    if (BayFile_Load(rack, path) != 1) {
      ++findings;
      std::fprintf(stderr, "round %ld: a whole file was refused\n", rounds);
    }
    for (int i = 0; i < 4; ++i) {
      if (FxSlot_GetName(rack, i).size() > 31) {
        ++findings;
        std::fprintf(stderr, "round %ld: name of insert %d too long\n", rounds, i);
      }
    }
    if (FxSlot_IsPageIndependent(rack, 1) != flag) {
      ++findings;
      std::fprintf(stderr, "round %ld: flag byte changed\n", rounds);
    }
    ++rounds;
  }
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  std::printf("%ld rounds, %ld findings\n", rounds, findings);
  return findings == 0 ? 0 : 1;
}
