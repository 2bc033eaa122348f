// gfx_demo [OUT.png]: writes the drawing layer's demonstration sheet.
#include <cstdio>

#include "platform/gfx/image_file.h"
#include "tests/platform/gfx/demo_sheet.h"

int main(int argc, char** argv) {
  const char* out = argc > 1 ? argv[1] : "gfx_demo.png";
  // The path goes to stdout only after the save succeeded; on failure the error goes to stderr and
  // the exit code is 1.
  auto status = plat::gfx::SavePng(out, gfx_demo::DrawDemoSheet());
  if (!status) {
    std::fprintf(stderr, "gfx_demo: %s\n", status.error.c_str());
    return 1;
  }
  std::printf("%s\n", out);
  return 0;
}
