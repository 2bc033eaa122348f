/*
 * Prints a plug-in type identifier as four little-endian hex words: stored bytes 04 03 02 01 come
 * out as 01020304.
 */
#include "plugins/common/fx_bytes.h"

#include <cstdio>

namespace fx {

std::string TypeIdWordsText(const PlugInTypeId& id) {
  char text[40];
  std::uint32_t w[4];
  for (int i = 0; i < 4; ++i) w[i] = LoadU32(id.bytes.data() + 4 * i);
  std::snprintf(text, sizeof text, "%08X %08X %08X %08X", unsigned(w[0]), unsigned(w[1]),
                unsigned(w[2]), unsigned(w[3]));
  return text;
}

}  // namespace fx
