#pragma once
// The named core configurations kept in the system configuration: which core (by MAC) had
// which name and board kinds, brought back when that MAC is chosen again. GUI thread only.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "deskora/model/system_config.h"

namespace corecfg {
// One record, little-endian words.
constexpr int kMac0 = 0;
constexpr int kMac1 = 2;
constexpr int kMac2 = 4;
constexpr int kAlias = 6;
constexpr int kAliasSize = 17;  // 16 characters and the terminator
constexpr int kKinds = 23;
constexpr int kKindCount = 8;   // slots A..H
constexpr int kRecordSize = 31;
constexpr int kRecords = 20;
static_assert(kMac1 == kMac0 + 2 && kMac2 == kMac1 + 2 && kAlias == kMac2 + 2);
static_assert(kKinds == kAlias + kAliasSize && kRecordSize == kKinds + kKindCount);
static_assert(kRecordSize == syscfg::kCoreConfigSize);
static_assert(syscfg::kCoreConfigs + kRecords * kRecordSize == syscfg::kBytes45To46);
constexpr int Offset(int record) { return syscfg::kCoreConfigs + kRecordSize * record; }
static_assert(Offset(kRecords) == 734);
}  // namespace corecfg

using CoreMac = std::array<int, 3>;

bool CoreMac_IsZero(const CoreMac& mac);
// "%02X.%02X.%02X.%02X.%02X.%02X", high byte of each word first.
std::string CoreMac_Text(const CoreMac& mac);
// Characters 0-1 and 3-4 make word 0, 6-7 and 9-10 word 1, 12-13 and 15-16 word 2; a word
// that is missing or does not read as four hexadecimal digits is 0.
CoreMac CoreMac_Parse(std::string_view text);

// Record i's fields (i 0..19).
CoreMac CoreConfig_Mac(int index);
std::string CoreConfig_Alias(int index);  // at most 16 characters
int CoreConfig_Kind(int index, int slot);

// The last record holding that MAC (its alias into *alias when given), -1 when none or when
// the MAC is all zero (a zero MAC marks a free record).
int CoreConfig_Find(int mac0, int mac1, int mac2, std::string* alias);

// The drop-down list of a core box: "NO CORE", the devices found (image 0), then the other
// stored records (image 1); image -1 for none.
struct CoreConfigItem {
  std::string text;
  int image;
};
std::vector<CoreConfigItem> CoreConfig_Items();

// Saves the core of unit `tag` (2..5) with its expected MAC, this alias and the kinds of
// its slots A..H, after the operator's confirmation.
void CoreConfig_Save(int tag, const std::string& alias);
// Brings the stored configuration of that MAC to core 0..3: the name always, the board
// kinds only while the core is not linked. 1 when a record was found.
int CoreConfig_Apply(int mac0, int mac1, int mac2, int core);
// Frees record `index`.
void CoreConfig_Clear(int index);
