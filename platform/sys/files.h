#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"
#include "platform/sys/result.h"

// Files and folders. Paths here are Linux paths; the system's own paths go through
// TranslatePath (paths.h) first.
namespace plat::sys {

using FileTime = std::chrono::system_clock::time_point;

PLAT_API bool FileExists(const std::filesystem::path& path);    // a regular file
PLAT_API bool FolderExists(const std::filesystem::path& path);  // a directory

// One level; fails when the folder exists already or its parent is missing.
PLAT_API Status CreateFolder(const std::filesystem::path& path);
// Every missing level; succeeds when the folder exists already.
PLAT_API Status CreateFolders(const std::filesystem::path& path);
PLAT_API Status RemoveFile(const std::filesystem::path& path);
PLAT_API Status RemoveFolder(const std::filesystem::path& path);  // an empty folder
PLAT_API Status RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);
PLAT_API Status CopyFile(const std::filesystem::path& from, const std::filesystem::path& to,
                         bool overwrite);

PLAT_API Result<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path);
// Writes a temporary file beside `path`, flushes it to the disk and renames it into place:
// `path` holds either its old content or all of the new, with the default permissions.
PLAT_API Status WriteFileAtomic(const std::filesystem::path& path, const void* data,
                                std::size_t size);
// Writes all `size` bytes to `fd`, through interruptions and short writes; false with errno
// set when the file takes no more.
PLAT_API bool WriteAll(int fd, const void* data, std::size_t size);

PLAT_API std::optional<std::uint64_t> FileSize(const std::filesystem::path& path);
PLAT_API std::optional<FileTime> FileModified(const std::filesystem::path& path);
PLAT_API Status SetFileModified(const std::filesystem::path& path, FileTime time);

// The read-only attribute is the owner's write permission.
PLAT_API bool IsReadOnly(const std::filesystem::path& path);
PLAT_API Status SetReadOnly(const std::filesystem::path& path, bool read_only);
// Before a write over a file that may be read-only; a missing file is not an error.
PLAT_API Status ClearReadOnly(const std::filesystem::path& path);

struct DiskSpace {
  std::uint64_t free = 0;   // bytes this user may still write
  std::uint64_t total = 0;  // bytes of the file system
};
PLAT_API Result<DiskSpace> GetDiskSpace(const std::filesystem::path& path);

// Folders that decide what this user's programs run or answer (settings, locks, control
// sockets) must be this user's alone. The folder is made with mode 0700 when it is missing;
// it is taken only when it is a folder (not a link) of this user that no one else may write
// to (`OwnFolder::Private`: nor enter). Gives the folder open (close it), or says why not.
enum class OwnFolder { NoOtherWriters, Private };
PLAT_API Result<int> OpenOwnFolder(const std::filesystem::path& folder, OwnFolder how);
// OpenOwnFolder without keeping the folder open.
PLAT_API Status PrepareOwnFolder(const std::filesystem::path& folder, OwnFolder how);

// The lines of a text file read whole, as every reader of the console's text files takes
// them: '\n' ends a line and a '\r' just before it goes with it (a file written with CR LF
// line ends by an editor of another system); a last line without its end is a line all the
// same, and `ended` says whether it had one. Whether the file is whole is the reader's to
// judge from its entries: a last entry that does not parse, or rows missing, is a file cut
// short, while a missing final line end alone is no damage.
struct TextLines {
  std::vector<std::string_view> lines;  // views into the text given
  bool ended = true;
};
PLAT_API TextLines SplitTextLines(std::string_view text);

// The runtime's text for an error number; "Error unknow" for a number past its table.
PLAT_API std::string ErrorText(int error_number);

}  // namespace plat::sys
