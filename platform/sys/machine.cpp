/*
 * Answers from the kernel's text files under /proc and /sys. For a drive, the path is resolved,
 * matched to a mount in the mount list, and that mount's file system type and device flag are
 * mapped to a kind. The processor name comes from the first usable "model name" line of a list.
 * Failures to read become ordinary answers such as NoRoot, Unknown or nullopt.
 */
#include "platform/sys/machine.h"

#include <array>
#include <fstream>
#include <sstream>
#include <vector>

namespace plat::sys {
namespace fs = std::filesystem;

namespace {

// Mount points in the mount list write blanks, tabs, newlines and backslashes as \ooo.
std::string Unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Needs three more characters after the backslash; anything that is not three octal digits is
    // copied as it stands. "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
    if (s[i] == '\\' && i + 3 < s.size()) {
      const auto octal = [](char c) { return c >= '0' && c <= '7'; };
      if (octal(s[i + 1]) && octal(s[i + 2]) && octal(s[i + 3])) {
        out.push_back(static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// Whether mount point m holds path p (both absolute, without "." or "..").
bool Holds(const std::string& m, const std::string& p) {
  // Root needs its own case, as the character after its slash is not another slash. Elsewhere the
  // match must end at a component: "/mnt" holds "/mnt/a" but not "/mntx".
  if (m == "/") return true;
  return p.compare(0, m.size(), m) == 0 && (p.size() == m.size() || p[m.size()] == '/');
}

struct Mount {
  std::string device;  // "major:minor"
  std::string type;
};

// The mount that holds the path: the longest mount point over it, the later one on a tie
// (a mount over a mount hides the first).
std::optional<Mount> MountOf(const std::string& path) {
  std::ifstream in("/proc/self/mountinfo");
  if (!in) return std::nullopt;
  std::optional<Mount> best;
  std::size_t best_length = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    std::string word;
    while (fields >> word) f.push_back(word);
    // Six fixed fields come first, then a varying number of optional ones up to a lone "-"; the
    // type follows it. In "36 35 98:0 / /mnt rw shared:1 - ext4 ..." the dash is field 7 and the
    // type field 8.
    std::size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (f.size() < 5 || dash + 1 >= f.size()) continue;
    const std::string point = Unescape(f[4]);
    // Only a shorter point is skipped, so an equally long later one replaces the earlier.
    if (!Holds(point, path) || point.size() < best_length) continue;
    best_length = point.size();
    best = Mount{f[2], f[dash + 1]};
  }
  return best;
}

bool ReadsOne(const fs::path& flag) {
  std::ifstream in(flag);
  char c = 0;
  return in.get(c) && c == '1';
}

// The removable flag of a block device, or of the disk that holds the partition.
bool IsRemovable(const std::string& device) {
  std::error_code ec;
  // The entry is a link into the device tree, where a partition's folder lies inside its disk's.
  // File systems without a block device, such as tmpfs, have no entry and count as not removable.
  fs::path node = fs::canonical(fs::path("/sys/dev/block") / device, ec);
  if (ec) return false;
  if (fs::exists(node / "partition", ec)) node = node.parent_path();
  return ReadsOne(node / "removable");
}

}  // namespace

DriveKind DriveKindOf(std::string_view t, bool removable) {
  static constexpr std::array<std::string_view, 2> kRam = {"tmpfs", "ramfs"};
  static constexpr std::array<std::string_view, 2> kCd = {"iso9660", "udf"};
  static constexpr std::array<std::string_view, 11> kNetwork = {
      "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "9p", "fuse.sshfs", "fuse.glusterfs"};
  static constexpr std::array<std::string_view, 17> kDisk = {
      "ext2", "ext3", "ext4", "xfs", "btrfs", "vfat", "msdos", "exfat", "ntfs", "ntfs3",
      "fuseblk", "f2fs", "jfs", "reiserfs", "hfsplus", "zfs", "overlay"};
  // Names match exactly and with regard to case. The removable flag matters only for the disk
  // list, so a CD-ROM stays CdRom whatever its flag.
  const auto in = [t](const auto& list) {
    for (std::string_view n : list)
      if (n == t) return true;
    return false;
  };
  if (in(kRam)) return DriveKind::Ram;
  if (in(kCd)) return DriveKind::CdRom;
  if (in(kNetwork)) return DriveKind::Network;
  if (in(kDisk)) return removable ? DriveKind::Removable : DriveKind::HardDisk;
  return DriveKind::Unknown;
}

DriveKind GetDriveKind(const fs::path& path) {
  std::error_code ec;
  // Resolving links gives the absolute form that Holds expects and finds the mount of the link's
  // target. Any failure here, not only a missing path, answers NoRoot.
  const fs::path real = fs::canonical(path, ec);
  if (ec) return DriveKind::NoRoot;
  const std::optional<Mount> mount = MountOf(real.string());
  if (!mount) return DriveKind::Unknown;
  return DriveKindOf(mount->type, IsRemovable(mount->device));
}

std::optional<std::string> GetProcessorName(const fs::path& list) {
  std::ifstream in(list);
  if (!in) return std::nullopt;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) != 0) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::size_t start = line.find_first_not_of(" \t", colon + 1);
    // A label with nothing after its colon ends the search with an empty name.
    if (start == std::string::npos) return std::string();
    std::size_t end = line.find_last_not_of(" \t\r");
    // Blanks around the value are dropped: in "model name\t: X1 " the value starts at 13 and ends
    // at 14, so two characters are taken.
    return line.substr(start, end + 1 - start);
  }
  return std::string();
}

}  // namespace plat::sys
