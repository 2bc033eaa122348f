#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"
#include "platform/sys/files.h"

// The system's fixed paths on Linux, and names looked up without regard to case.
namespace plat::sys {

// Translates one of the system's own paths:
//   '\' becomes '/'; a last name ending in ".dll" ends in ".so", ".exe" is dropped, ".bat"
//   becomes ".sh" (each without regard to case);
//   a drive "X:" becomes the folder of the setting "Drive X" (kPlatformKey), by default
//   "/" for C and "/mnt/x" for the other letters;
//   "\WINDOWS\SYSTEM32\" at the root (on drive C or without a drive) becomes the folder of
//   the setting "System folder", by default "/etc/deskora" (where the console PC keeps its
//   marker file "embedded.txt").
// "../kavi/kavi.dll" gives "../kavi/kavi.so"; "..\FIRMWARE\Firmware.exe" "../FIRMWARE/Firmware".
PLAT_API std::string TranslatePath(std::string_view system_path);

// The entry of `folder` whose name equals `name` without regard to case (the exact name
// first, then the first in name order); nothing when there is none.
PLAT_API std::optional<std::filesystem::path> FindNoCase(const std::filesystem::path& folder,
                                                        std::string_view name);

// Resolves each name of a path without regard to case, as far as the names exist; names
// past the first missing one are kept as given. Used to open the system's fixed paths.
PLAT_API std::filesystem::path ResolveNoCase(const std::filesystem::path& path);

// TranslatePath, then ResolveNoCase.
PLAT_API std::filesystem::path SystemPath(std::string_view system_path);

// '*' (any run of characters) and '?' (one character), without regard to case; "*.*" and
// "*" match every name.
PLAT_API bool MatchWildcard(std::string_view pattern, std::string_view name);

struct FolderEntry {
  std::string name;
  bool is_folder = false;
  std::uint64_t size = 0;
  FileTime modified{};
  bool read_only = false;
};

// Entries of `folder` (files and folders, "." and ".." left out) whose names match the
// wildcard `pattern`, in name order without regard to case. A pattern ending in ".dll",
// ".exe" or ".bat" is translated first, so "*.dll" lists the ".so" files. A missing
// folder lists nothing.
PLAT_API std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder,
                                             std::string_view pattern);

// ASCII case folding, as the system's names use it.
PLAT_API bool EqualNoCase(std::string_view a, std::string_view b);
PLAT_API std::string LowerAscii(std::string_view s);
// A list as a sentence gives it: "A", "A and B", "A, B and C".
PLAT_API std::string JoinAnd(const std::vector<std::string>& items);

}  // namespace plat::sys
