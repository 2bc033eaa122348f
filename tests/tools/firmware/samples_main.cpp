// firmware_samples FOLDER: writes the sample firmware files of the rehearsal tree.
#include <cstdio>
#include <exception>

#include "tests/tools/firmware/generator.h"

int main(int argc, char** argv) {
  // Exactly one folder is taken. Exit status 2 means wrong usage, 1 that creating the folder or a
  // file threw, 0 that all three samples were written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: firmware_samples FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  try {
    // An existing folder is accepted, and missing parents are created as well.
    std::filesystem::create_directories(folder);
    firmware_gen::WriteFile(folder / "QB8_3.5.1.bin", firmware_gen::BoardImage(23, 3, 5, 1, 351));
    firmware_gen::WriteFile(folder / "RK8_1.1.0.plg", firmware_gen::BoardImage(24, 1, 1, 0, 110));
    firmware_gen::WriteFile(folder / "DSP_1.20.ld3",
                            firmware_gen::DspText(1, 20, firmware_gen::RandomBytes(4096, 120)));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "firmware_samples: %s\n", e.what());
    return 1;
  }
  return 0;
}
