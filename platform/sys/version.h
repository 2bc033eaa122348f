#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/api.h"

// The version data that the build embeds in every binary (version_record.h), read back
// from the file.
namespace plat::sys {

struct VersionInfo {
  std::array<std::uint16_t, 4> numbers{};  // major, minor, release, build
  std::string text;                        // the file-version text
  std::string module;                      // the module name the build gave the binary
};

// Version of a program or library named by the system's own path ("../kavi/kavi.dll");
// nothing when the file is missing or carries no version data.
PLAT_API std::optional<VersionInfo> ReadVersion(std::string_view system_path);
// The same for a Linux path.
PLAT_API std::optional<VersionInfo> ReadVersionOfFile(const std::filesystem::path& path);
// The running program's own.
PLAT_API std::optional<VersionInfo> ThisProgramVersion();

}  // namespace plat::sys
