#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"
#include "platform/sys/result.h"

// The per-user settings store, in place of the registry.
//
// A key is a path of names separated by '\' ("Software\Deskora\Plugins\rivulet"); keys and
// value names compare without regard to case, as registry keys do. Each key is one text file
// "<root>/<key path in lower case>/.values", written to a temporary file and renamed into
// place, so a reader never sees half a file:
//
//   [deskora settings 1]
//   dword Fader hold = 3
//   string COM1 = /dev/ttyUSB0
//   binary Options = 01 00 ff
//
// Strings keep bytes 0x20-0x7e as they are and write every other byte, and '\', as \xHH.
// A key file that does not read back whole keeps the entries that read: the damaged file is
// copied to the first free name of ".values.damaged", ".values.damaged2", ... (never over an
// earlier one), the key's file is written again with those entries (a name set on two lines
// takes the later), and what was reset is reported; other keys are not touched.
//
// The root is "$XDG_CONFIG_HOME/deskora", else "~/.config/deskora", else
// "/tmp/deskora-settings-<uid>", made with mode 0700 and used only while it is a folder of
// this user that no one else can write. When it is not, no settings are kept: reads give
// nothing (the callers' defaults hold), writes fail, and the reason is reported once. The
// store prints nothing itself: the programs tell what TakeSettingsProblems gives. Tests
// redirect the root.
// Calls are thread-safe within the process.
namespace plat::sys {

enum class SettingType { Binary, Dword, String };

struct SettingValue {
  SettingType type = SettingType::Binary;
  std::vector<std::uint8_t> bytes;  // a dword is 4 bytes little-endian; a string has no zero

  static SettingValue FromDword(std::uint32_t v);
  static SettingValue FromString(std::string_view s);
  static SettingValue FromBinary(const void* data, std::size_t size);
};

struct SettingInfo {
  SettingType type;
  std::size_t size;
};

// Root of the store; an empty path restores the user's default.
PLAT_API void SetSettingsRoot(const std::filesystem::path& root);
// Empty when no settings are kept.
PLAT_API std::filesystem::path SettingsRoot();

// Reading gives nothing when the key or the value does not exist (or the key's file was
// damaged; see TakeSettingsProblems).
PLAT_API std::optional<SettingValue> ReadSetting(std::string_view key, std::string_view name);
PLAT_API std::optional<SettingInfo> QuerySetting(std::string_view key, std::string_view name);
PLAT_API std::optional<std::uint32_t> ReadDwordSetting(std::string_view key, std::string_view name);
PLAT_API std::optional<std::string> ReadStringSetting(std::string_view key, std::string_view name);
PLAT_API std::optional<std::vector<std::uint8_t>> ReadBinarySetting(std::string_view key,
                                                                    std::string_view name);
// A string setting, or `fallback` when it is absent or not a string.
PLAT_API std::string StringSetting(std::string_view key, std::string_view name,
                                   std::string_view fallback);

// Writing creates the key when needed. Names may not be empty, nor contain '=' or control
// characters, nor start or end with a space.
PLAT_API Status WriteSetting(std::string_view key, std::string_view name, const SettingValue& v);
PLAT_API Status WriteDwordSetting(std::string_view key, std::string_view name, std::uint32_t v);
PLAT_API Status WriteStringSetting(std::string_view key, std::string_view name, std::string_view v);
PLAT_API Status WriteBinarySetting(std::string_view key, std::string_view name, const void* data,
                                   std::size_t size);

PLAT_API Status DeleteSetting(std::string_view key, std::string_view name);
// Removes the key with its values and every key below it.
PLAT_API Status DeleteSettingsKey(std::string_view key);
PLAT_API bool SettingsKeyExists(std::string_view key);
// Value names of a key, in the order they were first written.
PLAT_API std::vector<std::string> ListSettings(std::string_view key);

// Texts of the damaged key files found since the last call, each told once (what could not be
// read, what is back to its default, where the damaged file is kept), and why no settings
// are kept.
PLAT_API std::vector<std::string> TakeSettingsProblems();
// Reads the keys' files now, so that a damaged one is found and set right before a program
// tells TakeSettingsProblems at its start.
PLAT_API void CheckSettingsKeys(std::initializer_list<std::string_view> keys);
// A service tool's start: checks its keys and prints every problem on standard error after
// "<program>: ", in the words the console's notice gives.
PLAT_API void PrintSettingsProblems(std::string_view program, std::initializer_list<std::string_view> keys);

// The key under which the platform keeps its own settings (device names, folders,
// commands): "Platform".
inline constexpr std::string_view kPlatformKey = "Platform";

// ---- Tests ----
// The folder in which the last fallback root is made ("/tmp"; empty restores it).
PLAT_API void SetSettingsFallbackParent(const std::filesystem::path& parent);

}  // namespace plat::sys
