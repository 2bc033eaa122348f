/*
 * Keeps the machine's settings in one byte block and translates setting indexes to places in it.
 * Other code can also take the whole block, for instance to load or save it.
 */
#include "deskora/model/system_config.h"

#include "deskora/model/le_bytes.h"

using namespace dk;

namespace {

SystemConfig g_config;

// Byte offset of a one-byte setting, -1 for the others.
int ByteOffset(int index) {
  // The first six are not stored in index order, so each is named; 34 to 44 are consecutive, which
  // puts setting 36 at 103 + 2 = 105.
  switch (index) {
    case 27: return syscfg::kBytes27To32 + 0;
    case 30: return syscfg::kBytes27To32 + 1;
    case 29: return syscfg::kBytes27To32 + 2;
    case 28: return syscfg::kBytes27To32 + 3;
    case 31: return syscfg::kBytes27To32 + 4;
    case 32: return syscfg::kBytes27To32 + 5;
    case 45: return syscfg::kBytes45To46 + 0;
    case 46: return syscfg::kBytes45To46 + 1;
    default: return index >= 34 && index <= 44 ? syscfg::kBytes34To44 + index - 34 : -1;
  }
}

}  // namespace

SystemConfig& SysCfg_Block() { return g_config; }

int SysCfg_Get(int index) {
  // Fixed answers come before the lookup, so a value stored under such an index remains in the
  // block but is not returned.
  switch (index) {
    case 16: return 32;
    case 17: return 50;
    case 18: return 104;
    case 19: return 104;
    case 22: return 100;
    case 23: return 64;
    case 24: return 149;
    case 25: return 148;
    case 26: return 0;
    case 33: return LoadU16(g_config.bytes.data() + syscfg::kSetting33);
    case 43:
      if (SysCfg_Get(41) == 0) return 0;
      break;
    default: break;
  }
  if (InRange(index, 26)) return LoadU16(g_config.bytes.data() + 2 * index);
  const int off = ByteOffset(index);
  return off < 0 ? 0 : g_config.bytes[off];
}

// Values are cut to the width of their slot without a range check: 256 in a one-byte setting
// stores 0.
void SysCfg_Set(int index, int value) {
  if (InRange(index, 26)) {
    StoreU16(g_config.bytes.data() + 2 * index, static_cast<uint16_t>(value));
  } else if (index == 33) {
    StoreU16(g_config.bytes.data() + syscfg::kSetting33, static_cast<uint16_t>(value));
  } else if (const int off = ByteOffset(index); off >= 0) {
    g_config.bytes[off] = static_cast<uint8_t>(value);
  }
}
