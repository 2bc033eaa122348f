#pragma once

#include <cstdint>

namespace plat::sys {

// The version data every binary carries, in its own section ".plat_version".
// The reader (version.h) finds the section by its name and checks the magic; the layout
// is fixed:
//   offset 0   16 bytes  magic "\x01PLAT-VERSION\x01\x02\x03"
//   offset 16  4 x u16   version numbers (major, minor, release, build), little-endian
//   offset 24  64 bytes  file-version text, zero terminated
//   offset 88  32 bytes  module name, zero terminated
struct VersionRecord {
  char magic[16];
  std::uint16_t numbers[4];
  char text[64];
  char module[32];
};
static_assert(sizeof(VersionRecord) == 120);

}  // namespace plat::sys
