/*
 * Keeps a table of named core records inside the system configuration block, keyed by a MAC of
 * three 16-bit words. Saving copies a core's MAC, name and board kinds from the console state into
 * a record, and applying copies the name and kinds back. The list for the drop-down merges the
 * devices found with the stored records. An all-zero MAC marks a free record, so lookups refuse
 * it. Units are numbered from 2, so core 0 is unit 2.
 */
#include "deskora/windows/core_configs.h"

#include <cstdio>
#include <cstring>

#include "deskora/engine/ethersound_link.h"
#include "deskora/model/console_state.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/show_config.h"
#include "deskora/toolkit/message_boxes.h"

namespace {

// Does no range check: the index must have passed Valid or come from a loop or search within the
// table.
std::uint8_t* Record(int index) { return SysCfg_Block().bytes.data() + corecfg::Offset(index); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Two hexadecimal digits at `at`, -1 when the text stops or holds something else.
int HexByte(std::string_view text, std::size_t at) {
  if (at + 2 > text.size()) return -1;
  const int hi = HexDigit(text[at]), lo = HexDigit(text[at + 1]);
  return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

bool Valid(int index) { return index >= 0 && index < corecfg::kRecords; }

}  // namespace

bool CoreMac_IsZero(const CoreMac& mac) { return mac[0] == 0 && mac[1] == 0 && mac[2] == 0; }

std::string CoreMac_Text(const CoreMac& mac) {
  char text[24];
  // Each word prints high byte first, so 0x1234 gives "12.34". The text takes 17 characters and a
  // terminator.
  std::snprintf(text, sizeof text, "%02X.%02X.%02X.%02X.%02X.%02X", (mac[0] >> 8) & 255, mac[0] & 255,
                (mac[1] >> 8) & 255, mac[1] & 255, (mac[2] >> 8) & 255, mac[2] & 255);
  return text;
}

CoreMac CoreMac_Parse(std::string_view text) {
  CoreMac mac{};
  for (int w = 0; w < 3; ++w) {
    // Each word spans six characters with its separators, which are skipped unchecked. A bad digit
    // zeroes its own word only; the others are kept.
    const int hi = HexByte(text, static_cast<std::size_t>(6 * w)), lo = HexByte(text, static_cast<std::size_t>(6 * w + 3));
    mac[static_cast<std::size_t>(w)] = hi < 0 || lo < 0 ? 0 : hi * 256 + lo;
  }
  return mac;
}

CoreMac CoreConfig_Mac(int index) {
  if (!Valid(index)) return {};
  const std::uint8_t* r = Record(index);
  return {dk::LoadU16(r + corecfg::kMac0), dk::LoadU16(r + corecfg::kMac1), dk::LoadU16(r + corecfg::kMac2)};
}

std::string CoreConfig_Alias(int index) {
  if (!Valid(index)) return {};
  const char* a = reinterpret_cast<const char*>(Record(index) + corecfg::kAlias);
  // The length is bounded, so an alias without a terminator still ends after 16 characters.
  return std::string(a, strnlen(a, corecfg::kAliasSize - 1));
}

int CoreConfig_Kind(int index, int slot) {
  if (!Valid(index) || slot < 0 || slot >= corecfg::kKindCount) return 0;
  return Record(index)[corecfg::kKinds + slot];
}

int CoreConfig_Find(int mac0, int mac1, int mac2, std::string* alias) {
  // Stored words load as 0 to 65535, so the arguments are cut to 16 bits to compare equal; -1
  // becomes 65535.
  const CoreMac mac{mac0 & 0xFFFF, mac1 & 0xFFFF, mac2 & 0xFFFF};
  // A zero MAC is what a free record holds, never a core.
  if (CoreMac_IsZero(mac)) return -1;
  for (int i = corecfg::kRecords - 1; i >= 0; --i) {
    if (CoreConfig_Mac(i) != mac) continue;
    if (alias != nullptr) *alias = CoreConfig_Alias(i);
    return i;
  }
  return -1;
}

std::vector<CoreConfigItem> CoreConfig_Items() {
  std::vector<CoreConfigItem> items{{"NO CORE", -1}};
  // Marks records already shown with a found device, so that the second loop does not list them
  // again.
  std::array<bool, corecfg::kRecords> marked{};
  const EsDeviceList& list = EsRemote_DeviceList();
  // The second limit keeps the index inside the list even if the count is larger.
  for (int d = 0; d < list.count && d < kEsDeviceListMax; ++d) {
    const auto& r = list.records[static_cast<std::size_t>(d)];
    const CoreMac mac{r.mac[0], r.mac[1], r.mac[2]};
    std::string text = CoreMac_Text(mac) + "       : ";
    std::string alias;
    if (const int i = CoreConfig_Find(mac[0], mac[1], mac[2], &alias); i >= 0) {
      marked[static_cast<std::size_t>(i)] = true;
      text += alias;
    }
    items.push_back({text, 0});
  }
  for (int i = 0; i < corecfg::kRecords; ++i) {
    const CoreMac mac = CoreConfig_Mac(i);
    if (CoreMac_IsZero(mac) || marked[static_cast<std::size_t>(i)]) continue;
    items.push_back({CoreMac_Text(mac) + "       : " + CoreConfig_Alias(i), 1});
  }
  return items;
}

void CoreConfig_Save(int tag, const std::string& alias) {
  const int core = tag - 2;
  if (core < 0 || core >= 4) return;
  const CoreMac mac{Core_GetMacWord(core, 0), Core_GetMacWord(core, 1), Core_GetMacWord(core, 2)};
  // Checked before the question, as a core without a MAC could not be found again.
  if (CoreMac_IsZero(mac)) return;
  if (MsgBox_OkCancel("Save Core Configuration", 1) != 1) return;
  int index = CoreConfig_Find(mac[0], mac[1], mac[2], nullptr);
  // Runs only when the MAC has no record yet and stops at the first free one. Saving a known core
  // overwrites its record, which works even with the table full.
  for (int i = 0; index < 0 && i < corecfg::kRecords; ++i)
    if (CoreMac_IsZero(CoreConfig_Mac(i))) index = i;
  if (index < 0) {
    MsgBox_Ok("Only 20 configurations can be save", 2);
    return;
  }
  std::uint8_t* r = Record(index);
  dk::StoreU16(r + corecfg::kMac0, static_cast<std::uint16_t>(mac[0]));
  dk::StoreU16(r + corecfg::kMac1, static_cast<std::uint16_t>(mac[1]));
  dk::StoreU16(r + corecfg::kMac2, static_cast<std::uint16_t>(mac[2]));
  // Clearing all 17 bytes first removes the tail of a longer old name and leaves a terminator
  // after at most 16 copied characters.
  std::memset(r + corecfg::kAlias, 0, corecfg::kAliasSize);
  std::memcpy(r + corecfg::kAlias, alias.data(), std::min<std::size_t>(alias.size(), corecfg::kAliasSize - 1));
  for (int s = 0; s < corecfg::kKindCount; ++s)
    r[corecfg::kKinds + s] = static_cast<std::uint8_t>(State_GetAt(StateKey::BoardTable, s, tag, 0));
}

int CoreConfig_Apply(int mac0, int mac1, int mac2, int core) {
  if (core < 0 || core >= 4) return 0;
  const CoreMac mac{mac0 & 0xFFFF, mac1 & 0xFFFF, mac2 & 0xFFFF};
  if (CoreMac_IsZero(mac)) return 0;
  int found = 0;
  // Goes through the whole table upwards, so with duplicates the last match is written last and
  // prevails, the same record CoreConfig_Find picks.
  for (int i = 0; i < corecfg::kRecords; ++i) {
    if (CoreConfig_Mac(i) != mac) continue;
    found = 1;
    // A linked core reports its own boards.
    if (Core_GetState(core) == 0)
      for (int s = 0; s < corecfg::kKindCount; ++s)
        State_SetAt(StateKey::BoardTable, s, core + 2, 0, CoreConfig_Kind(i, s));
    ShowCfg_AccessText(AccessMode::Set, ShowCfgKey::UnitNames, core + 2, 0, CoreConfig_Alias(i));
  }
  return found;
}

// Zeroing the MAC is enough to free the record. The old alias and kinds stay in the bytes, still
// readable by index, until a save overwrites them.
void CoreConfig_Clear(int index) {
  if (!Valid(index)) return;
  std::uint8_t* r = Record(index);
  dk::StoreU16(r + corecfg::kMac0, 0);
  dk::StoreU16(r + corecfg::kMac1, 0);
  dk::StoreU16(r + corecfg::kMac2, 0);
}
