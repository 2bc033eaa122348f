#pragma once
// Facts about the machine that the show model reports or checks: free disk space and the
// system version text.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/sys/files.h"

// Free bytes (which non-zero) or the size (which 0) of the disk that holds the root's data
// folder: the current directory for roots 0 and 2, the removable medium for root 1. Free
// space below 25,000 bytes counts as none; a disk that cannot be asked counts as 0.
uint64_t Disk_HasFreeSpace(int root, int which);

// The system version text of the console PC, filled at start-up.
std::string Sys_GetKernelVersion();
void Sys_SetKernelVersion(const std::string& text);

// Test seam: answers the disk-space question in place of the platform (null restores it).
using DiskSpaceQuery = std::function<std::optional<plat::sys::DiskSpace>(const std::string& path)>;
void Disk_SetSpaceQuery(DiskSpaceQuery query);
