/*
 * Checks how a drive's kind is worked out from its file system type and its removable flag, and
 * how the processor's name is read from a cpuinfo text. One test feeds the type and flag in
 * directly, and another asks about real paths.
 */
#include "platform/sys/machine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "test_support.h"

namespace {

using namespace plat::sys;

TEST(Machine, DriveKindFollowsTheFileSystemAndTheRemovableFlag) {
  struct Case {
    const char* type;
    bool removable;
    DriveKind kind;
  };
  // A disc file system wins over the flag: iso9660 marked removable is still CdRom, while ext4
  // turns from HardDisk to Removable.
  const Case cases[] = {
      {"ext4", false, DriveKind::HardDisk},   {"btrfs", false, DriveKind::HardDisk},
      {"overlay", false, DriveKind::HardDisk}, {"vfat", true, DriveKind::Removable},
      {"ext4", true, DriveKind::Removable},    {"nfs4", false, DriveKind::Network},
      {"cifs", false, DriveKind::Network},     {"fuse.sshfs", false, DriveKind::Network},
      {"iso9660", true, DriveKind::CdRom},     {"udf", false, DriveKind::CdRom},
      {"tmpfs", false, DriveKind::Ram},        {"ramfs", false, DriveKind::Ram},
      {"proc", false, DriveKind::Unknown},     {"", false, DriveKind::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(DriveKindOf(c.type, c.removable), c.kind) << c.type << " " << c.removable;
}

TEST(Machine, DriveKindOfAPath) {
  systest::TempFolder dir;
  EXPECT_EQ(GetDriveKind(dir / "missing" / "folder"), DriveKind::NoRoot);
  EXPECT_EQ(GetDriveKind("/proc/self"), DriveKind::Unknown);
  // The folder's own mount decides, not the root's.
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  while (std::getline(mounts, line)) {
    // The spaces around the mount point make it match as a whole field, so a mount below it does
    // not count.
    if (line.find(" /dev/shm ") != std::string::npos && line.find(" - tmpfs ") != std::string::npos) {
      EXPECT_EQ(GetDriveKind("/dev/shm"), DriveKind::Ram);
    }
  }
}

TEST(Machine, ProcessorNameIsTheFirstModelName) {
  systest::TempFolder dir;
  // Two spaces end the first model name and must be trimmed.
  dir.Write("cpuinfo", "processor\t: 0\nvendor_id\t: Test\nmodel name\t: Test CPU @ 2.00GHz  \n\nprocessor\t: 1\n"
                       "model name\t: Second\n");
  EXPECT_EQ(GetProcessorName(dir / "cpuinfo"), "Test CPU @ 2.00GHz");
  dir.Write("bare", "processor\t: 0\nBogoMIPS\t: 48.00\n");
  // A readable file without a model name gives an empty string; a file that is not there gives no
  // value.
  EXPECT_EQ(GetProcessorName(dir / "bare"), "");
  EXPECT_EQ(GetProcessorName(dir / "none"), std::nullopt);
}

}  // namespace
