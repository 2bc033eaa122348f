/*
 * Turns a key and up to five integers into one byte, word or fixed-width text in the console-state
 * block, and reads or writes it there. A few keys hold no field here and instead call the insert,
 * delay, patch or console-state code. Indexes are checked against their table before an offset is
 * built from them, because a neighbouring table starts right where one ends. Show files store the
 * block byte for byte, so changing an offset or a size here makes shows already saved read
 * wrongly.
 */
#include "deskora/model/show_config.h"

#include <algorithm>
#include <cstring>

#include "deskora/model/console_state.h"
#include "deskora/model/inserts.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/selection.h"

using namespace dk;

namespace {

// Also a value that fields store, for example a bus owner reset to 255, so a caller cannot tell an
// empty field from a refused address.
constexpr int kNotAddressed = 255;
constexpr int kEntrySize = 11;
// 16 name bytes, 1 configured byte, 84 + 84 strip bytes, 105 + 105 bus bytes and 48 pairs of delay
// owners: 395 + 96 = 491.
constexpr int kPageGroupSize = 491;
constexpr int kPageGroupCount = 101;

uint8_t* At(int offset) { return State_Block().at(offset); }

int Byte(AccessMode mode, int value, int offset, int max = 255) {
  return Param_Byte(mode, value, At(offset), 0, static_cast<uint8_t>(max));
}

int Word(AccessMode mode, int value, int offset, int max) {
  return Param_Short(mode, value, At(offset), static_cast<int16_t>(max));
}

// The table is not checked here: callers pass only 0, 1 or 2.
int InsertTableOffset(int table) {
  static constexpr int kOffsets[3] = {cs::kInsertTables, cs::kInsertTable1, cs::kInsertTable2};
  return kOffsets[table];
}

int Capacity(int group) {
  switch (group) {
    case 0: case 2: case 4: case 6: return 64;
    case 1: case 5: return 16;
    case 21: return 50;
    case 38: {
      // The size follows a stored word: 0 gives 16, 1 gives 32, 2 or more gives 64, and a negative
      // word gives 0.
      const int w = LoadI16(At(cs::kGroup38Word));
      return w < 2 ? std::clamp(16 * w + 16, 0, 64) : 64;
    }
    default: return group >= 56 && group <= 63 ? 64 : kNotAddressed;
  }
}

int PageGroupOffset(int entry) { return cs::kPageGroups + kPageGroupSize * entry; }

// The value to store comes after the indexes the item needs: in c for the configured flag, in d
// for strip and bus items, in e for delay owners.
int PageGroupItem(AccessMode mode, int entry, int item, int c, int d, int e) {
  if (!InRange(entry, kPageGroupCount)) return kNotAddressed;
  const int base = PageGroupOffset(entry);
  switch (item) {
    case pgitem::kConfigured: return Byte(mode, c, base + 16);
    case pgitem::kStripKind: return InRange(c, 84) ? Byte(mode, d, base + 17 + c) : kNotAddressed;
    case pgitem::kStereoMember: return InRange(c, 84) ? Byte(mode, d, base + 101 + c) : kNotAddressed;
    case pgitem::kBusOwner: return InRange(c, 105) ? Byte(mode, d, base + 185 + c) : kNotAddressed;
    case pgitem::kBusSubIndex: return InRange(c, 105) ? Byte(mode, d, base + 290 + c) : kNotAddressed;
    case pgitem::kDelayOwners:
      if (!InRange(c, 48) || (d != 8 && d != 9)) return kNotAddressed;
      return Byte(mode, e, base + 395 + 2 * c + (d - 8));
    default: return kNotAddressed;
  }
}

// Writes a text of at most width characters, zero-filling the rest of the field; reads
// never run past the field.
std::string Text(AccessMode mode, int offset, int width, std::string_view text) {
  char* p = reinterpret_cast<char*>(At(offset));
  if (IsStore(mode)) {
    // Stops at a zero inside the text as well as at the width, and a text that fills the width is
    // stored with no closing zero.
    const size_t n = std::min(strnlen(text.data(), text.size()), static_cast<size_t>(width));
    std::memset(p, 0, width);
    std::memcpy(p, text.data(), n);
  }
  return std::string(p, strnlen(p, width));
}

}  // namespace

int ShowCfg_Access(AccessMode mode, ShowCfgKey show_key, int a, int b, int c, int d, int e) {
  const int key = static_cast<int>(show_key);
  switch (key) {
    case 0: case 1: case 2: {
      if (!InRange(a, Capacity(key))) return kNotAddressed;
      const int entry = InsertTableOffset(key) + kEntrySize * a;
      switch (b) {
        case 18: return Byte(mode, c, entry + 0);
        case 17: return Byte(mode, c, entry + 1);
        case 19:
          // Creating and deleting are actions with nothing to read back, so Get is refused before
          // either can run.
          if (!IsStore(mode)) return kNotAddressed;
          Insert_Create(key, a, c, d);
          return 0;
        case 20:
          if (!IsStore(mode)) return kNotAddressed;
          Insert_Delete(key, a);
          return 0;
        default: return kNotAddressed;
      }
    }
    case 4: case 5: case 6: case 7:
      return b == 34 || b == 35 ? IoConfig_FindChannelByPatch(key, a, b) : kNotAddressed;
    case 15:
      if (a == 16) return 152 + b;
      if (a == 23 || a == 24) return 200 + b;
      return kNotAddressed;
    case 23: case 24:
      if (!InRange(a, 50) || b != 16) return kNotAddressed;
      return Delay_FindOrAssign(Sel_GetPage(), mode == AccessMode::Get ? 1 : 0, key, a, c);
    case 32:
      if (!InRange(a, 48)) return kNotAddressed;
      // The limit of 48 also protects the words of keys 40 and 42, which start directly behind
      // these flags.
      if (b == 77) return Byte(mode, c, cs::kDelayLineFlags + a);
      if (b == 8 || b == 9) return Byte(mode, c, cs::kDelayOwnersShowWide + 2 * a + (b - 8));
      return kNotAddressed;
    case 39: return Word(mode, a, cs::kPatchScreenWords + 0, 86);
    case 41: return Word(mode, a, cs::kPatchScreenWords + 2, 86);
    case 43: return Word(mode, a, cs::kPatchScreenWords + 4, 86);
    case 44: return Word(mode, a, cs::kPatchScreenWords + 6, 86);
    case 40: return Word(mode, a, cs::kDelayLineFlags + 48, 86);
    case 42: return Word(mode, a, cs::kDelayLineFlags + 50, 86);
    case 45: return Byte(mode, a, cs::kShowCfg45);
    case 46: return Byte(mode, a, cs::kShowCfg46);
    // The playlist fields share one run: three columns of 25 words at 0, 50 and 100, four bounds
    // at 150 to 157, then a word at 158 and a byte at 160.
    case 47: return InRange(a, 4) ? Word(mode, b, cs::kPlaylist + 150 + 2 * a, 32767) : kNotAddressed;
    case 48: return InRange(a, 25) ? Word(mode, b, cs::kPlaylist + 2 * a, 255) : kNotAddressed;
    case 49: return InRange(a, 25) ? Word(mode, b, cs::kPlaylist + 50 + 2 * a, 255) : kNotAddressed;
    case 50: return InRange(a, 25) ? Word(mode, b, cs::kPlaylist + 100 + 2 * a, 24) : kNotAddressed;
    case 51: return Word(mode, a, cs::kPlaylist + 158, 255);
    case 52: return Byte(mode, a, cs::kPlaylist + 160);
    case 53: return State_Get(StateKey::PageCount);
    case 77: return Byte(mode, a, cs::kShowCfg77 + 0);
    case 78: return PageGroupItem(mode, a, b, c, d, e);
    case 82: return Byte(mode, a, cs::kShowCfg77 + 1, 1);
    case 83: return Byte(mode, a, cs::kShowCfg77 + 2, 64);
    case 84: return InRange(a, 400) ? Byte(mode, b, cs::kGeqOptions + a, 1) : kNotAddressed;
    case 85: return InRange(a, 400) ? Byte(mode, b, cs::kGeqOptions + 400 + a, 3) : kNotAddressed;
    case 86: return Capacity(a);
    default: return kNotAddressed;
  }
}

int ShowCfg_Get(ShowCfgKey key, int a, int b, int c, int d) {
  return ShowCfg_Access(AccessMode::Get, key, a, b, c, d, 0);
}

// The position of the value depends on the key: a for a single field, b for a simple table, later
// for nested ones.
int ShowCfg_Set(ShowCfgKey key, int a, int b, int c, int d, int e) {
  return ShowCfg_Access(AccessMode::Set, key, a, b, c, d, e);
}

std::string ShowCfg_AccessText(AccessMode mode, ShowCfgKey show_key, int a, int item, std::string_view text) {
  const int key = static_cast<int>(show_key);
  switch (key) {
    case 0: case 1: case 2:
      if (item != 12 || !InRange(a, Capacity(key))) return {};
      return Text(mode, InsertTableOffset(key) + kEntrySize * a + 2, 8, text);
    case 54: return State_GetName(StateKey::ShowName, 0);
    case 73:
      if (!InRange(a, 6)) return {};
      // Units are 17 bytes apart but only 16 are written, so the last byte of each is left
      // untouched.
      return Text(mode, cs::kUnitNames + 17 * a, 16, text);
    case 78:
      if (item != pgitem::kName || !InRange(a, kPageGroupCount)) return {};
      return Text(mode, PageGroupOffset(a), 16, text);
    default: return {};
  }
}
