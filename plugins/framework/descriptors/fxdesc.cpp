// fxdesc FOLDER: writes the descriptor file of every effect ("<library>.dat") into FOLDER.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "plugins/framework/plug_descriptor.h"

// Each descriptor goes to a ".tmp" file first and is then renamed to its final name, so an open or
// write failure reported here leaves an existing .dat as it was. The first failure ends the run
// with 1, and files renamed before it stay.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fxdesc FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  // The error code is not tested here; a folder that could not be made shows up when the first
  // file fails to open.
  std::filesystem::create_directories(folder, ec);
  for (const PlugKind& k : PlugKinds()) {
    const PlugDescriptorBytes bytes = Plug_MakeDescriptor(k);
    const std::filesystem::path path = folder / (std::string(k.library) + ".dat");
    const std::filesystem::path tmp = path.string() + ".tmp";
    {
      // The inner scope closes the stream before the rename.
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      if (!out) {
        std::fprintf(stderr, "fxdesc: cannot write %s\n", tmp.c_str());
        return 1;
      }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
      std::fprintf(stderr, "fxdesc: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
