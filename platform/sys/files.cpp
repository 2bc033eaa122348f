/*
 * Thin wrappers over POSIX file calls that turn errno into an Error naming the action and the
 * path. Reads and writes go through whole buffers in memory, and CopyFile is built from the two.
 * Replacement of content goes through a temporary file and a rename, so a failure part way leaves
 * the target as it was. The path-based queries answer false or nullopt for a path that cannot be
 * examined.
 */
#include "platform/sys/files.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace plat::sys {
namespace fs = std::filesystem;

namespace {

// Takes the error number as an argument so that callers can save errno before cleanup calls change
// it.
Error Fail(std::string_view what, const fs::path& path, int err) {
  return Error{std::string(what) + " \"" + path.string() + "\": " + ErrorText(err)};
}

Error Fail(std::string_view what, const fs::path& path, const std::error_code& ec) {
  return Error{std::string(what).append(" \"").append(path.string()).append("\": ").append(ec.message())};
}

}  // namespace

// Writing zero bytes succeeds without touching `fd`. On failure part of the data may already be
// written.
bool WriteAll(int fd, const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write of nothing sets no errno and could repeat forever, so it is reported as an I/O
    // error.
    if (w == 0) {
      errno = EIO;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

std::string ErrorText(int error_number) {
  // strerrordesc_np gives a fixed, untranslated text and null for an unknown number, so the result
  // does not depend on the locale.
  const char* text = ::strerrordesc_np(error_number);
  return text != nullptr ? text : "Error unknow";
}

Result<int> OpenOwnFolder(const fs::path& folder, OwnFolder how) {
  // An existing entry is no error here; whether it is an acceptable folder is decided below.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return Fail("Cannot create", folder, errno);
  // Checked on the open folder: the name cannot be swapped between the check and the use.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // O_NOFOLLOW and O_DIRECTORY make open refuse a link or a plain file, which gets a clearer
    // message than the errno text.
    if (errno == ELOOP || errno == ENOTDIR)
      return Error{"Cannot use \"" + folder.string() + "\": it is not a folder"};
    return Fail("Cannot use", folder, errno);
  }
  struct stat st{};
  // These are the permission bits that must be clear. Mode 0755 passes 022 (result 0) but fails
  // 077 (result 055). An existing folder with wider permissions is refused, not tightened.
  const mode_t closed = how == OwnFolder::Private ? 077 : 022;
  if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid() || (st.st_mode & closed) != 0) {
    ::close(fd);
    return Error{"Cannot use \"" + folder.string() + "\": " +
                 (how == OwnFolder::Private ? "it is not a private folder of this user"
                                            : "it is not a folder of this user that no one else can write")};
  }
  return fd;
}

Status PrepareOwnFolder(const fs::path& folder, OwnFolder how) {
  auto fd = OpenOwnFolder(folder, how);
  if (!fd) return Error{fd.error()};
  ::close(*fd);
  return {};
}

bool FileExists(const fs::path& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const fs::path& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Status CreateFolder(const fs::path& path) {
  // The umask narrows 0777, as usual for new folders.
  if (::mkdir(path.c_str(), 0777) != 0) return Fail("Cannot create folder", path, errno);
  return {};
}

Status CreateFolders(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return Fail("Cannot create folder", path, ec);
  if (!FolderExists(path)) return Fail("Cannot create folder", path, ENOTDIR);
  return {};
}

Status RemoveFile(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) return Fail("Cannot delete", path, errno);
  return {};
}

Status RemoveFolder(const fs::path& path) {
  if (::rmdir(path.c_str()) != 0) return Fail("Cannot remove folder", path, errno);
  return {};
}

Status RenameFile(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return Fail("Cannot rename", from, errno);
  return {};
}

// The source is held in memory whole, so its size is bounded by memory. The copy gets default
// permissions, not those of the source.
Status CopyFile(const fs::path& from, const fs::path& to, bool overwrite) {
  if (!overwrite && fs::exists(to)) return Fail("Cannot copy to", to, EEXIST);
  auto data = ReadWholeFile(from);
  if (!data) return Error{data.error()};
  const auto status = WriteFileAtomic(to, data->data(), data->size());
  if (!status) return status;
  // The modification time is carried over as a best effort: failing to read or set it does not
  // fail a copy whose content is already in place.
  if (auto t = FileModified(from)) (void)SetFileModified(to, *t);
  return {};
}

Result<std::vector<std::uint8_t>> ReadWholeFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail("Cannot open", path, errno);
  std::vector<std::uint8_t> data;
  std::uint8_t buf[65536];
  // Reads until end of file instead of trusting the reported size, which is 0 for files under
  // /proc and may change during the read.
  for (;;) {
    const ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return Fail("Cannot read", path, err);
    }
    if (r == 0) break;
    data.insert(data.end(), buf, buf + r);
  }
  ::close(fd);
  return data;
}

Status WriteFileAtomic(const fs::path& path, const void* data, std::size_t size) {
  // The process id separates processes and the counter separates calls within one, giving names
  // such as "a.txt.tmp123-0".
  static std::atomic<unsigned> counter{0};
  fs::path temp = path;
  temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  // O_EXCL fails on an existing name, so a leftover or a link there is never written through.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return Fail("Cannot create", temp, errno);
  // The flush must come before the rename; otherwise a crash could leave the new name on content
  // that never reached the disk.
  if (!WriteAll(fd, data, size) || ::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return Fail("Cannot write", path, err);
  }
  // Some file systems report a delayed write error only at close, so this result counts too.
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return Fail("Cannot write", path, err);
  }
  // The temporary file lies in the target's folder because rename cannot cross file systems. It
  // replaces an existing target whatever that file's own write permission.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return Fail("Cannot write", path, err);
  }
  return {};
}

std::optional<std::uint64_t> FileSize(const fs::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::optional<FileTime> FileModified(const fs::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileTime(std::chrono::duration_cast<FileTime::duration>(
      std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
}

Status SetFileModified(const fs::path& path, FileTime time) {
  const auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
  struct timespec times[2];
  times[0].tv_sec = 0;
  // Leaves the access time unchanged.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(ns / 1'000'000'000);
  times[1].tv_nsec = static_cast<long>(ns % 1'000'000'000);
  // Division truncates toward zero, but tv_nsec must lie in 0 to 999'999'999. For -1.5 s it gives
  // -1 s and -500'000'000 ns, which becomes -2 s and 500'000'000 ns.
  if (times[1].tv_nsec < 0) {
    times[1].tv_nsec += 1'000'000'000;
    times[1].tv_sec -= 1;
  }
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    return Fail("Cannot set the time of", path, errno);
  return {};
}

// Looks at the mode bit alone, not at whether this process could write. A missing file counts as
// not read-only.
bool IsReadOnly(const fs::path& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

Status SetReadOnly(const fs::path& path, bool read_only) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return Fail("Cannot change", path, errno);
  mode_t mode = st.st_mode & 07777;
  // Setting clears write permission for everyone, but clearing restores only the owner's: 0664
  // becomes 0444, then 0644.
  mode = read_only ? (mode & ~mode_t{S_IWUSR | S_IWGRP | S_IWOTH}) : (mode | S_IWUSR);
  if (::chmod(path.c_str(), mode) != 0) return Fail("Cannot change", path, errno);
  return {};
}

Status ClearReadOnly(const fs::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return Fail("Cannot change", path, errno);
  }
  // Returning early avoids a chmod, which would fail on a writable file owned by another user.
  if (st.st_mode & S_IWUSR) return {};
  return SetReadOnly(path, false);
}

Result<DiskSpace> GetDiskSpace(const fs::path& path) {
  struct statvfs vfs{};
  if (::statvfs(path.c_str(), &vfs) != 0) return Fail("Cannot read the disk space of", path, errno);
  DiskSpace space;
  // Both counts are in units of f_frsize, and f_bavail leaves out blocks reserved for root. The
  // cast makes the product 64 bits wide.
  space.free = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  space.total = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  return space;
}

// "a\r\nb" gives "a" and "b" with `ended` false; "a\n\n" gives "a" and an empty line with `ended`
// true. Empty text gives no lines and leaves `ended` true. The views die with the caller's text.
TextLines SplitTextLines(std::string_view text) {
  TextLines out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    out.ended = end != std::string_view::npos;
    if (!out.ended) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.lines.push_back(line);
    // After an unended last line this lies past the text's size, which ends the loop.
    start = end + 1;
  }
  return out;
}

}  // namespace plat::sys
