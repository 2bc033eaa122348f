#pragma once

// Facts about the machine that a system report shows: the kind of drive that holds a path
// and the processor's name.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/api.h"

namespace plat::sys {

// The numbering of the system report.
enum class DriveKind : int {
  Unknown = 0,
  NoRoot = 1,  // the path does not exist
  Removable = 2,
  HardDisk = 3,
  Network = 4,
  CdRom = 5,
  Ram = 6,
};

// From the file system type of the mount that holds the path and the removable flag of
// its block device.
PLAT_API DriveKind GetDriveKind(const std::filesystem::path& path);
// The rule itself: a file system type as the kernel names it ("ext4", "tmpfs", "nfs4").
PLAT_API DriveKind DriveKindOf(std::string_view fs_type, bool removable);

// The "model name" of the kernel's processor list: nullopt when the list cannot be read,
// "" when it names no model.
PLAT_API std::optional<std::string> GetProcessorName(const std::filesystem::path& list = "/proc/cpuinfo");

}  // namespace plat::sys
