/*
 * Maps an isolation item to its bit through a lookup table, then reads or rewrites that bit in a
 * little-endian word the caller owns.
 */
#include "deskora/model/assign.h"

#include "deskora/model/le_bytes.h"

using namespace dk;

namespace {
constexpr uint16_t kItemBits[17] = {0x0040, 0x0000, 0x2000, 0x0080, 0x1000, 0x4000,
                                    0x0800, 0x8000, 0x0200, 0x0400, 0x0100, 0x0008,
                                    0x0001, 0x0020, 0x0010, 0x0002, 0x0004};
}  // namespace

uint16_t Assign_ItemBit(int item) { return InRange(item, 17) ? kItemBits[item] : 0; }

uint8_t Assign_FlagBitAccess(AccessMode mode, int value, uint8_t* word, int item) {
  const uint16_t bit = Assign_ItemBit(item);
  if (bit == 0) return 255;
  uint16_t w = LoadU16(word);
  if (IsStore(mode)) {
    // 2 and 200 set the bit by the first test, -1 by the second; 0 and -2 clear it.
    const bool on = value > 1 || (value & 1) != 0;
    w = on ? static_cast<uint16_t>(w | bit) : static_cast<uint16_t>(w & ~bit);
    StoreU16(word, w);
  }
  return (w & bit) != 0 ? 1 : 0;
}
