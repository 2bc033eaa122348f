// Hand-run fuzzing of the effect preset loader against the compressor on the simulated
// effects board.
//
//   windows_preset_fuzz [seconds] [seed]
//
// Each round writes a preset of random length around the compressor's context size (and
// now and then a mutated valid preset), loads it into the slot's active settings and the
// plug-in, and has the plug-in compute its block, which must stay finite. Build with the
// sanitizers; a crash or a sanitizer report is a finding. Not part of CI.

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "deskora/windows/effect_window.h"
#include "tests/windows/effect_fixture.h"

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1u;
  std::mt19937 rng(seed);
  const auto root = std::filesystem::temp_directory_path() / ("dkfuzz_" + std::to_string(::getpid()));
  effect_test::PlacedPlugin plugin;
  if (!plugin.Start(root)) {
    std::fprintf(stderr, "no compressor placed\n");
    return 2;
  }
  const effect_test::Bytes valid = plugin.Context();
  const std::string path = (root / "EFFECTS" / "FUZZ.x").string();
  std::filesystem::create_directories(root / "EFFECTS");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  long rounds = 0, findings = 0;
  while (std::chrono::steady_clock::now() < end) {
    effect_test::Bytes file;
    if (rng() % 4 == 0) {
      file = valid;
      for (int i = 0, n = 1 + static_cast<int>(rng() % 8); i < n; ++i) file[rng() % file.size()] = static_cast<uint8_t>(rng());
    } else {
      file.resize(rng() % (2 * valid.size() + 8));
      for (auto& b : file) b = static_cast<uint8_t>(rng());
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    Effect_LoadPreset(0, 0, path);
    if (rng() % 8 == 0) PageFx_Store(0, 0);
    std::size_t bad = 0;
    if (!effect_test::BlockIsFinite(plugin.Block(), &bad)) {
      ++findings;
      std::fprintf(stderr, "round %ld: block word %zu is not finite\n", rounds, bad);
    }
    ++rounds;
  }
  plugin.Stop();
  std::error_code ec;
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(root, ec);
  std::printf("%ld rounds, %ld findings\n", rounds, findings);
  return findings == 0 ? 0 : 1;
}
