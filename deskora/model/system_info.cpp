/*
 * Answers disk space and the kernel version text, both of which can be supplied from outside
 * through setters.
 */
#include "deskora/model/system_info.h"

#include "deskora/model/files.h"
#include "platform/sys/files.h"

namespace {

constexpr uint64_t kMinimumFree = 25000;

DiskSpaceQuery& Query() {
  static DiskSpaceQuery query;
  return query;
}

std::optional<plat::sys::DiskSpace> SpaceOf(const std::string& path) {
  // A query that has been set replaces the platform call entirely, including its failures.
  if (Query()) return Query()(path);
  auto space = plat::sys::GetDiskSpace(path);
  if (!space) return std::nullopt;
  return *space;
}

std::string& KernelVersion() {
  static std::string text;
  return text;
}

}  // namespace

// Despite the bool-like name it returns an amount: the total when which is 0, otherwise the free
// space. An amount of 0 also stands for a failed query.
uint64_t Disk_HasFreeSpace(int root, int which) {
  const std::string drive = root == kRootRemovable ? Files_RemovableRoot() : std::string(".");
  const auto space = SpaceOf(drive);
  if (!space) return 0;
  if (which == 0) return space->total;
  // Free space below the minimum counts as none: 24999 answers 0, 25000 answers 25000.
  return space->free < kMinimumFree ? 0 : space->free;
}

std::string Sys_GetKernelVersion() { return KernelVersion(); }

void Sys_SetKernelVersion(const std::string& text) { KernelVersion() = text; }

void Disk_SetSpaceQuery(DiskSpaceQuery query) { Query() = std::move(query); }
