/*
 * Turns a root, a folder and a name into one checked path, and does the data folder's upkeep,
 * write-error reports and plain file access on top of it. Files_BuildPath is the centre: it vets
 * the name, picks the base folder, matches the spelling on disk and leaves its result in a buffer
 * that the next call overwrites. Write errors pass through one reporter whose static flags decide
 * whether they are held, collected or shown. Reads use a bare descriptor, while writes go to a
 * temporary that File_Close commits. The plain-file and keep-aside functions declare no
 * fileio::Operation, so their callers must have one in force.
 */
#include "deskora/model/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <utility>

#include "deskora/model/operator.h"
#include "deskora/model/show_file.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

std::string& last_path() {
  static std::string p;
  return p;
}

std::string& last_extension() {
  static std::string e;
  return e;
}

std::string& removable_root() {
  static std::string r = "/media/floppy";
  return r;
}

// Program-given folders are written with backslashes.
std::string ToSlashes(std::string folder) {
  for (char& c : folder) {
    if (c == '\\') c = '/';
  }
  return folder;
}

std::string CurrentDir() {
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  return ec ? std::string(".") : cwd.string();
}

// The entry of `folder` that is `leaf` or differs from it only in case; `leaf` when
// there is none.
std::string ResolveCase(const std::string& folder, const std::string& leaf) {
  // An empty folder would name no directory to search, so the current one is searched instead.
  const auto found = plat::sys::FindNoCase(folder.empty() ? "." : folder, leaf);
  return found ? found->filename().string() : leaf;
}

void ReportWriteError(int err) { Operator_Ok(plat::sys::ErrorText(err), 3); }

constexpr std::array<const char*, 9> kReservedNames = {"AUX",  "CON",  "COM1", "COM2", "COM3",
                                                       "COM4", "LPT1", "LPT2", "PRN"};

// Stricter than Files_IsSafeName: the dot and the space are refused too, so "A.B" and "SHOW 1" can
// be path components but cannot be typed.
constexpr std::string_view kForbiddenTyped = ";=+<>|\"[] */?.\\";

}  // namespace

bool Files_IsSafeName(const std::string& name) {
  if (name.empty() || name == ".") return false;
  // Two dots are refused anywhere in the name, so "A..B" fails as well as "..".
  if (name.find("..") != std::string::npos) return false;
  // The bytes are taken as unsigned: where char is signed, one of 0x80 or more would be negative,
  // fall below 0x20 and get accented names refused.
  for (unsigned char c : name) {
    if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

void Files_SetRemovableRoot(const std::string& folder) { removable_root() = folder; }

std::string Files_RemovableRoot() { return removable_root(); }

std::string Files_BuildPath(int root, const std::string& folder, const std::string& name,
                            const std::string& extension) {
  std::string& out = last_path();
  // Cleared before the checks, so that each early return leaves "" in the buffer and not the path
  // of an earlier call.
  out.clear();
  // An empty name stands for the folder itself, never for a file: no ".PGE".
  const bool folder_itself = name.empty() && extension.empty();
  // An empty name with an extension gets here too and is refused by the check.
  if (!folder_itself && !Files_IsSafeName(name)) return {};
  if (!extension.empty() && !Files_IsSafeName(extension)) return {};

  std::string dir = folder == kDataFolderArg ? folder + Show_FileExtension() : folder;
  switch (root) {
    case kRootAsGiven: break;
    case kRootRemovable: dir = removable_root() + "/" + ToSlashes(dir); break;
    case kRootProgram: dir = CurrentDir() + "/" + ToSlashes(dir); break;
    default: return {};
  }

  std::string leaf = name;
  if (!extension.empty()) leaf += "." + extension;
  if (!leaf.empty()) {
    // Trailing slashes are dropped for the lookup only, and a lone "/" is kept so that the root
    // folder can still be searched.
    std::string parent = dir;
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    leaf = ResolveCase(parent, leaf);
  }

  // With an empty leaf the result ends in a slash, as in ".../FILES12J/"; callers that want the
  // bare folder strip it. With an empty folder the leaf stands alone, as a relative path.
  out = dir;
  if (!out.empty() && out.back() != '/') out += '/';
  out += leaf;
  return out;
}

std::string Files_GetPathBuffer() { return last_path(); }

bool Files_CreateDataFolder() {
  fileio::Operation op(fileio::Op::DataFolder);
  std::string path = Files_BuildPath(kRootProgram, kDataFolderArg, "", "");
  if (path.empty()) return false;
  path.pop_back();  // the trailing separator
  struct stat st {};
  // The result of MakeFolder is ignored because the second stat decides: a plain file standing at
  // the path also gives false.
  if (::stat(path.c_str(), &st) != 0) (void)fileio::MakeFolder(path);
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Files_DataFolderPath() {
  std::string path = Files_BuildPath(kRootProgram, kDataFolderArg, "", "");
  if (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

// Looks in the data folder and one level below it. Linked folders and linked files are passed
// over, so nothing outside the data folder is removed through a link.
int Files_RemoveLeftTemporaries() {
  fileio::Operation op(fileio::Op::StartRecovery);
  const std::string data = Files_DataFolderPath();
  if (data.empty() || fileio::WritesRefused()) return 0;
  int removed = 0;
  std::error_code ec;
  std::vector<std::filesystem::path> folders{data};
  for (const auto& entry : std::filesystem::directory_iterator(data, ec))
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) folders.push_back(entry.path());
  for (const auto& folder : folders) {
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
      if (!fileio::IsTemporaryName(entry.path().filename().string())) continue;
      if (fileio::RemoveFile(entry.path().string())) ++removed;
    }
  }
  return removed;
}

namespace {
// Holding comes before collecting: while both are on, a report is held and does not reach the
// collected list.
bool g_collecting_write_errors = false;
std::vector<std::string> g_write_errors;
bool g_holding_write_errors = false;
HeldWriteError g_held_write_error;
}  // namespace

void Files_ReportWriteError(const std::string& path, const std::string& message) {
  // Read before anything else, since the calls below may change errno. Callers must therefore
  // report before they do other work that could overwrite it.
  const int error = errno;
  if (g_holding_write_errors) {
    if (!g_held_write_error.any) g_held_write_error = HeldWriteError{true, path, message, error};
    return;
  }
  if (g_collecting_write_errors) {
    if (std::find(g_write_errors.begin(), g_write_errors.end(), path) == g_write_errors.end())
      g_write_errors.push_back(path);
    return;
  }
  // A read-only data folder has been told once, at the start.
  if (fileio::WritesRefused() && error == EROFS && Operator_NoticesHeld()) {
    std::fprintf(stderr, "deskora: could not write %s\n", path.c_str());
    return;
  }
  // The cause, as the system gives it ("No space left on device"), after a write that was
  // tried: a bare name (no path could be made of it) was refused before any.
  const bool tried = error != 0 && path.find('/') != std::string::npos;
  // A given message is shown alone, without path or cause. Otherwise a full disk gives three
  // lines: the heading, the path and the system's text.
  if (message.empty())
    Operator_Ok("File write error :\n" + path + (tried ? "\n" + plat::sys::ErrorText(error) : std::string()), 3);
  else Operator_Ok(message, 0);
}

void Files_BeginCollectingWriteErrors() {
  if (!g_collecting_write_errors) g_write_errors.clear();
  g_collecting_write_errors = true;
}

std::vector<std::string> Files_EndCollectingWriteErrors() {
  g_collecting_write_errors = false;
  return std::exchange(g_write_errors, {});
}

bool Files_CollectingWriteErrors() { return g_collecting_write_errors; }

void Files_HoldWriteErrors() {
  g_holding_write_errors = true;
  g_held_write_error = HeldWriteError{};
  // Cleared so that a report made without a failed system call is kept with 0 and not with an
  // error left from earlier work.
  errno = 0;
}

HeldWriteError Files_ReleaseWriteErrors() {
  g_holding_write_errors = false;
  return std::exchange(g_held_write_error, HeldWriteError{});
}

std::string Files_ExtensionOfType(int type) {
  switch (type) {
    case kFileTypePage: last_extension() = "PGE"; break;
    case kFileTypeShow: last_extension() = "CFG"; break;
    case kFileTypeLibrary: last_extension() = "LIB"; break;
    case kFileTypeExport: last_extension() = Show_FileExtension(); break;
    default: break;
  }
  return last_extension();
}

std::string Files_ShowFolderPath(int root, const std::string& show) {
  // Files_BuildPath takes an empty name as the folder itself, so without this check an empty show
  // would answer the whole data folder.
  if (show.empty()) return {};
  if (root == kRootRemovable) return Files_BuildPath(root, "", show, "");
  return Files_BuildPath(root, kDataFolderArg, show, "");
}

bool Files_ShowFileExists(int type, int root, const std::string& show, const std::string& name) {
  std::string folder = Files_ShowFolderPath(root, show);
  if (folder.empty()) return false;
  std::string path = Files_BuildPath(kRootAsGiven, folder, name, Files_ExtensionOfType(type));
  return fileio::CanOpenForReading(path);
}

std::int16_t Files_CountFolderEntries(int root, const std::string& folder, const std::string& name,
                                      const std::string& pattern) {
  std::string dir = Files_BuildPath(root, folder, name, "");
  if (dir.empty()) return 0;
  // "*.*" and an empty pattern match every name, with or without a dot.
  const bool all = pattern.empty() || pattern == "*";
  // For "PGE" this is "*.PGE", which a name without that ending does not match.
  const std::string wild = "*." + pattern;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  int count = 0;
  while (dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    if (all || plat::sys::MatchWildcard(wild, n)) ++count;
  }
  ::closedir(d);
  // Capped because a larger count does not fit the result: 40000 would come out as -25536.
  return static_cast<std::int16_t>(count > 32767 ? 32767 : count);
}

bool Files_IsReservedName(const std::string& name) {
  // The whole name is compared: "con" is reserved, "CONTROL" is not.
  for (const char* reserved : kReservedNames) {
    if (plat::sys::EqualNoCase(name, reserved)) return true;
  }
  return false;
}

bool Files_IsTypedName(const std::string& name) { return name.find_first_of(kForbiddenTyped) == std::string::npos; }

int Files_CheckReservedName(const std::string& name) {
  if (!Files_IsReservedName(name)) return 1;
  Operator_Ok(name + " is a reserved device name", 0);
  return 0;
}

int Files_CheckTypedName(const std::string& name) {
  if (Files_IsTypedName(name)) return 1;
  std::string message = "file name must not contain\n";
  for (char c : kForbiddenTyped) {
    message += ' ';
    message += c;
  }
  Operator_Ok(message, 0);
  return 0;
}

// ---- Plain files ----

bool File_Open(FileHandle& handle, const std::string& path, bool read) {
  // A handle used again is closed first; if it was writing, that puts the earlier file in place
  // over its own target, not over `path`.
  File_Close(handle, path);
  if (path.empty()) return false;
  if (read) {
    handle.read_fd = fileio::OpenForReading(path);
    return handle.read_fd >= 0;
  }
  return handle.out.Open(path);
}

bool File_Close(FileHandle& handle, const std::string&) {
  if (handle.read_fd >= 0) {
    ::close(std::exchange(handle.read_fd, -1));
    return true;
  }
  if (handle.out.IsOpen()) {
    // The new content reaches its target here and not in the writes, so a caller must check this
    // result before it counts the file as saved.
    if (!handle.out.Commit()) {
      ReportWriteError(errno);
      return false;
    }
  }
  return true;
}

// After a failure the handle is no longer open, so a later File_Close answers true. The failure
// shows in this result alone, and the caller must remember it.
bool File_WriteChecked(FileHandle& handle, const void* buffer, std::size_t n, std::string) {
  if (!handle.out.IsOpen()) return false;
  if (handle.out.Write(buffer, n)) return true;
  // Kept now, because dropping the temporary makes system calls that may change errno.
  int err = errno;
  // Drop the partial file before the box: its loop may run other file work.
  handle.out.Abort();
  ReportWriteError(err);
  return false;
}

std::size_t File_ReadRaw(FileHandle& handle, void* buffer, std::size_t n, const std::string&) {
  // A handle that is closed or open for writing gives 0, the same answer as the end of a file.
  if (handle.read_fd < 0) return 0;
  return fileio::ReadFd(handle.read_fd, buffer, n);
}

UnreadableFile Files_SetAsideUnreadable(int root, const std::string& name, const std::string& extension,
                                        const std::string& what, const std::string& outcome) {
  UnreadableFile result;
  const std::string path = Files_BuildPath(root, kDataFolderArg, name, extension);
  if (path.empty() || !fileio::Exists(path)) return result;
  result.present = true;
  const std::string kept = Files_KeepAside(root, name, extension);
  result.set_aside = !kept.empty();
  // With X.CFG moved to X.BAD2 and the default texts, this reads "X.CFG cannot be read: it is kept
  // as X.BAD2, the defaults are used".
  result.message = name + "." + extension + " " + what + ": " +
                   (result.set_aside ? "it is kept as " + kept + ", " : std::string("it is left as it is, ")) +
                   outcome;
  Operator_Notice(result.message, 3);
  return result;
}

std::string Files_AsideName(int root, const std::string& name, bool free) {
  std::string last;
  for (int n = 1; n < 1000; ++n) {
    const std::string extension = "BAD" + (n == 1 ? std::string() : std::to_string(n));
    const std::string path = Files_BuildPath(root, kDataFolderArg, name, extension);
    if (path.empty()) return {};
    if (!fileio::Exists(path)) return free ? name + "." + extension : last;
    last = name + "." + extension;
  }
  return free ? std::string() : last;
}

std::string Files_KeepAside(int root, const std::string& name, const std::string& extension) {
  const std::string path = Files_BuildPath(root, kDataFolderArg, name, extension);
  // A free name is found before the rename, since a rename would replace a file already standing
  // there. With all 999 taken the damaged file stays where it is.
  const std::string aside = Files_AsideName(root, name, true);
  if (path.empty() || aside.empty()) return {};
  const std::string to = Files_BuildPath(root, kDataFolderArg, aside, "");
  // The folder sync that follows makes the new name durable. Its failure is ignored, as the file
  // already stands under the aside name and the caller needs to know that name.
  if (to.empty() || !fileio::Rename(path, to)) return {};
  (void)fileio::SyncFolder(Files_DataFolderPath());
  return aside;
}
