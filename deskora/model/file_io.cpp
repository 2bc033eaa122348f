/*
 * Carries out file changes as named steps and reads files whole or up to a limit. Writes, flushes,
 * renames, removals and folder changes ask TakeStep first, which can refuse them, check that an
 * Operation is open, record them or inject a failure. AtomicFile builds on those steps: Open makes
 * a temporary beside the target, Write fills it, and Commit flushes it and renames it over the
 * target; without a Commit the temporary is removed. The fault plans, the recording and the
 * current operation are process-wide state without locking. Failures are told by the return value,
 * with errno kept across the cleanup.
 */
#include "deskora/model/file_io.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include <algorithm>

namespace fileio {
namespace {

struct FaultPlan {
  int countdown = 0;
  WriteFault fault = WriteFault::None;
};

FaultPlan& plan() {
  static FaultPlan p;
  return p;
}

// The fault due on this write call, if any.
WriteFault TakeWriteFault() {
  // Counts write calls down and fires once: armed with 3, two calls pass, the third takes the
  // fault and the plan is empty again. A flush fault is left for TakeFlushFault, which ignores the
  // countdown.
  auto& p = plan();
  if (p.fault == WriteFault::None || p.fault == WriteFault::FlushFails) return WriteFault::None;
  if (--p.countdown > 0) return WriteFault::None;
  return std::exchange(p.fault, WriteFault::None);
}

bool TakeFlushFault() {
  auto& p = plan();
  if (p.fault != WriteFault::FlushFails) return false;
  p.fault = WriteFault::None;
  return true;
}

// A countdown of 0 means no fault is armed; n means the nth step from now is hit.
struct StepPlan {
  int countdown = 0;
  StepFault fault = StepFault::Fail;
  bool recording = false;
  std::vector<StepRecord> taken;
};

StepPlan& steps() {
  static StepPlan p;
  return p;
}

bool g_writes_refused = false;

struct OpState {
  std::optional<Op> current;
  int strict = -1;  // -1: from the environment at the first step
  bool logged = false;
  // Strict only: the process stops before the nth step of this operation, as a power cut
  // in the middle of it would stop it (DESKORA_STOP_AT_STEP=Identifier:n).
  std::optional<Op> stop_in;
  int stop_countdown = 0;
};

OpState& ops() {
  static OpState s;
  return s;
}

// Gives the operation's name as spelled in the code, which is what DESKORA_STOP_AT_STEP is
// compared with; OpName gives the text instead.
const char* OpIdentifier(Op op) {
  switch (op) {
#define FILEIO_OP_IDENTIFIER(name, text) \
  case Op::name:                        \
    return #name;
    FILEIO_OPERATIONS(FILEIO_OP_IDENTIFIER)
#undef FILEIO_OP_IDENTIFIER
  }
  return "?";
}

void ReadEnvironment(OpState& s) {
  const char* strict = std::getenv("DESKORA_STRICT_FILE_OPS");
  s.strict = strict != nullptr && std::strcmp(strict, "1") == 0 ? 1 : 0;
  const char* stop = std::getenv("DESKORA_STOP_AT_STEP");
  // A stop is taken from the environment only when strictness came from there too.
  if (s.strict != 1 || stop == nullptr) return;
  const std::string text = stop;
  const auto colon = text.find(':');
  if (colon == std::string::npos) return;
  // The whole text before the colon must equal an identifier. An unknown name leaves stop_in
  // empty, and a count that is no number becomes 0; either way the process is never stopped here.
  for (Op op : kOperations)
    if (text.compare(0, colon, OpIdentifier(op)) == 0) s.stop_in = op;
  s.stop_countdown = std::atoi(text.c_str() + colon + 1);
}

// A step outside every operation: fatal when strict, else told once.
void CheckDeclared(Step step, const std::string& path) {
  auto& s = ops();
  if (s.strict < 0) ReadEnvironment(s);
  if (s.current) {
    // The count runs on over repeated runs of the same operation, since nothing resets it when one
    // ends. With a count of 3, two steps are taken and the process exits before the third.
    if (s.stop_in == s.current && s.stop_countdown > 0 && --s.stop_countdown == 0) {
      std::fprintf(stderr, "deskora: stopped before %s %s\n", StepName(step), path.c_str());
      std::fflush(stderr);
      std::_Exit(kStoppedExitCode);
    }
    return;
  }
  if (s.strict == 1) {
    std::fprintf(stderr, "deskora: file step outside a declared operation: %s %s\n", StepName(step), path.c_str());
    std::fflush(stderr);
    std::_Exit(kUndeclaredExitCode);
  }
  if (!s.logged) {
    s.logged = true;
    std::fprintf(stderr, "deskora: file step outside a declared operation (taken): %s %s\n", StepName(step),
                 path.c_str());
  }
}

// Whether the step may be taken; a stop ends the process here.
bool TakeStep(Step step, const std::string& path) {
  // Refusal comes first, so a refused step is neither recorded nor counted towards a stop or a
  // fault.
  if (g_writes_refused) {
    errno = EROFS;
    return false;
  }
  CheckDeclared(step, path);
  auto& p = steps();
  if (p.recording) p.taken.push_back(StepRecord{step, path, ops().current});
  // The countdown reaches 0 on the step that is hit, which also disarms the plan: later steps pass
  // until InjectStepFault is called again.
  if (p.countdown == 0 || --p.countdown > 0) return true;
  if (p.fault == StepFault::Stop) std::_Exit(kStoppedExitCode);
  errno = EIO;
  return false;
}

// write(2) with the injected faults.
ssize_t WriteOnce(int fd, const std::uint8_t* data, std::size_t n, const std::string& path) {
  if (!TakeStep(Step::Write, path)) return -1;
  switch (TakeWriteFault()) {
    case WriteFault::Short:
      // Of 100 bytes, 50 are written and the next call fails with ENOSPC, so the caller's loop
      // over partial writes is exercised. A single byte cannot be split and fails at once.
      if (n > 1) {
        ssize_t part = ::write(fd, data, n / 2);
        if (part >= 0) {
          // The remainder meets a full disk.
          InjectWriteFault(1, WriteFault::NoSpace);
        }
        return part;
      }
      errno = ENOSPC;
      return -1;
    case WriteFault::NoSpace:
      errno = ENOSPC;
      return -1;
    default:
      return ::write(fd, data, n);
  }
}

// A bare name lies in the current folder, and the slash of a path directly under the root is kept;
// otherwise the result would be empty.
std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The umask can be read only by setting it, so it is swapped out and put back, once per process. A
// mask of 022 gives 0644.
mode_t NewFileMode() {
  static const mode_t mode = [] {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

}  // namespace

const char* StepName(Step step) {
  switch (step) {
    case Step::Write: return "write";
    case Step::Flush: return "flush";
    case Step::Rename: return "rename";
    case Step::RemoveFile: return "remove file";
    case Step::MakeFolder: return "make folder";
    case Step::RemoveFolder: return "remove folder";
    case Step::SyncFolder: return "sync folder";
  }
  return "?";
}

const char* OpName(Op op) {
  switch (op) {
#define FILEIO_OP_NAME(name, text) \
  case Op::name:                  \
    return text;
    FILEIO_OPERATIONS(FILEIO_OP_NAME)
#undef FILEIO_OP_NAME
  }
  return "?";
}

// Only the outermost Operation sets and clears the current one. A nested one changes nothing, so
// its steps count as part of the operation that called it.
Operation::Operation(Op op) : outer_(!ops().current) {
  if (outer_) ops().current = op;
}

Operation::~Operation() {
  if (outer_) ops().current.reset();
}

const Op* Operation::Current() { return ops().current ? &*ops().current : nullptr; }

void SetStrictOperations(bool on) {
  // Read first because a strict value of 0 or 1 keeps CheckDeclared from reading the environment
  // later, and a stop asked for there would be lost.
  if (ops().strict < 0) ReadEnvironment(ops());
  ops().strict = on ? 1 : 0;
}

void InjectStepFault(int nth, StepFault fault) {
  auto& p = steps();
  p.countdown = nth < 1 ? 1 : nth;
  p.fault = fault;
}

void ClearStepFault() { steps().countdown = 0; }

void RefuseWrites(bool on) { g_writes_refused = on; }
bool WritesRefused() { return g_writes_refused; }

// Clears the list when switched off as well, so the steps must be fetched with TakeRecordedSteps
// before that.
void RecordSteps(bool on) {
  steps().recording = on;
  steps().taken.clear();
}

std::vector<StepRecord> TakeRecordedSteps() { return std::exchange(steps().taken, {}); }

bool Rename(const std::string& from, const std::string& to) {
  return TakeStep(Step::Rename, from + " -> " + to) && ::rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveFile(const std::string& path) { return TakeStep(Step::RemoveFile, path) && ::unlink(path.c_str()) == 0; }

bool RemoveFolder(const std::string& path) {
  return TakeStep(Step::RemoveFolder, path) && ::rmdir(path.c_str()) == 0;
}

bool MakeFolder(const std::string& path) {
  if (!TakeStep(Step::MakeFolder, path)) return false;
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  const int err = errno;
  struct stat st {};
  // A folder already there counts as made, also through a symbolic link, since stat follows it. A
  // file of that name is still a failure, reported with mkdir's errno.
  if (err == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  errno = err;
  return false;
}

bool SyncFolder(const std::string& folder) {
  if (!TakeStep(Step::SyncFolder, folder)) return false;
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  const bool ok = ::fsync(dfd) == 0;
  const int err = errno;
  ::close(dfd);
  errno = err;
  return ok;
}

std::optional<std::vector<std::string>> RemovalOrder(const std::string& folder, const std::string& first) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  // The first one named, then the rest in a fixed order.
  std::sort(names.begin(), names.end(), [&first](const std::string& a, const std::string& b) {
    // With c as first, the names b, c, a come out as c, a, b. If first is not in the folder, the
    // order is plainly sorted.
    if ((a == first) != (b == first)) return a == first;
    return a < b;
  });
  return names;
}

// Goes on past an entry that cannot be removed, so as much as possible goes, but then keeps the
// folder and returns false. The name in first is not handed down to subfolders.
bool RemoveFolderTree(const std::string& folder, const std::string& first) {
  const auto names = RemovalOrder(folder, first);
  if (!names) return false;
  bool ok = true;
  for (const std::string& name : *names) {
    const std::string path = folder + "/" + name;
    struct stat st {};
    // lstat does not follow links, so a link to a folder is unlinked itself and the folder's
    // contents stay. An entry that has vanished since the listing is skipped.
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode) ? !RemoveFolderTree(path) : !RemoveFile(path)) ok = false;
  }
  if (!ok) return false;
  return RemoveFolder(folder);
}

void InjectWriteFault(int nth, WriteFault fault) {
  plan() = FaultPlan{nth < 1 ? 1 : nth, fault};
}

void ClearWriteFault() { plan() = FaultPlan{}; }

// Matches the pattern AtomicFile::Open builds: a dot, the target's name, a dot and six letters or
// digits, as in .a.FX.x1Y2z3. The shortest match has nine characters.
bool IsTemporaryName(const std::string& name) {
  constexpr std::size_t kUnique = 6;  // mkostemp's XXXXXX
  if (name.size() < 2 + 1 + kUnique || name[0] != '.' || name[name.size() - kUnique - 1] != '.') return false;
  for (std::size_t i = name.size() - kUnique; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

AtomicFile::~AtomicFile() { Abort(); }

// The source gives up its descriptor, so its destructor cannot close the one now owned here.
AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      failed_(other.failed_),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    // Drops this object's own unfinished temporary before taking over the other's.
    Abort();
    fd_ = std::exchange(other.fd_, -1);
    failed_ = other.failed_;
    target_ = std::move(other.target_);
    temp_ = std::move(other.temp_);
  }
  return *this;
}

bool AtomicFile::Open(const std::string& target) {
  Abort();
  if (target.empty()) {
    errno = ENOENT;
    return false;
  }
  // Creating the temporary is not a step, so the refusal has to be checked here as well.
  if (g_writes_refused) {
    errno = EROFS;
    return false;
  }
  target_ = target;
  // The temporary sits in the target's folder because rename cannot cross file systems. A target
  // /shows/a.FX gives /shows/.a.FX.XXXXXX, whose last six characters mkostemp fills in.
  std::string pattern = FolderOf(target) + "/." + BaseOf(target) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  ::fchmod(fd, NewFileMode());
  fd_ = fd;
  failed_ = false;
  temp_ = name.data();
  return true;
}

// Repeats until all bytes are taken, as write may accept only part. After a failure failed_ stays
// set: later writes return false and Commit discards the file, so a file with a gap never replaces
// the target.
bool AtomicFile::Write(const void* data, std::size_t n) {
  if (fd_ < 0 || failed_) {
    if (fd_ < 0) errno = EBADF;
    return false;
  }
  auto* p = static_cast<const std::uint8_t*>(data);
  while (n > 0) {
    ssize_t done = WriteOnce(fd_, p, n, target_);
    if (done < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      return false;
    }
    // No progress without an error is treated as a full disk; otherwise the loop could run
    // forever.
    if (done == 0) {
      errno = ENOSPC;
      failed_ = true;
      return false;
    }
    p += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
}

bool AtomicFile::Commit() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  if (failed_) {
    int saved = errno;
    Abort();
    errno = saved ? saved : EIO;
    return false;
  }
  // The order matters: the data is flushed before the rename, so that a power cut cannot leave the
  // target's name on contents that never reached the disk. Until the rename succeeds the previous
  // target is untouched.
  bool ok = true;
  if (TakeFlushFault()) {
    errno = EIO;
    ok = false;
  } else if (!TakeStep(Step::Flush, target_) || ::fsync(fd_) != 0) {
    ok = false;
  }
  int saved = errno;
  // The descriptor is closed even after a failed flush, but a close error is reported only when
  // nothing failed before it.
  if (::close(std::exchange(fd_, -1)) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && !Rename(temp_, target_)) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    ::unlink(temp_.c_str());
    temp_.clear();
    errno = saved;
    return false;
  }
  // The temporary's name no longer exists; clearing it keeps the next Abort or the destructor from
  // trying to unlink it.
  temp_.clear();
  // Makes the rename durable; a folder that cannot be synced is not an error of the write.
  (void)SyncFolder(FolderOf(target_));
  return true;
}

// Can be called at any time, also with nothing open. It unlinks directly and not through
// RemoveFile, so cleanup works while writes are refused and takes no step.
void AtomicFile::Abort() {
  int saved = errno;
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  errno = saved;
}

int OpenForReading(const std::string& path) {
  if (path.empty()) return -1;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  // A folder can be opened read-only too, so anything but a regular file is turned away here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Collects partial reads until n bytes, the end of the file or an error. The last two both just
// give a smaller count.
std::size_t ReadFd(int fd, void* buffer, std::size_t n) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd, out + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  return got;
}

void CloseFd(int fd) {
  if (fd >= 0) ::close(fd);
}

std::optional<std::size_t> ReadInto(const std::string& path, void* buffer, std::size_t limit) {
  int fd = OpenForReading(path);
  if (fd < 0) return std::nullopt;
  std::size_t got = ReadFd(fd, buffer, limit);
  ::close(fd);
  return got;
}

// Allocates the full limit up front, then shrinks to what was read. A longer file is cut at the
// limit without a sign of it, so a caller that must notice passes one byte more than it accepts.
std::optional<std::vector<std::uint8_t>> ReadUpTo(const std::string& path, std::size_t limit) {
  std::vector<std::uint8_t> data(limit);
  auto got = ReadInto(path, data.data(), limit);
  if (!got) return std::nullopt;
  data.resize(*got);
  return data;
}

bool CanOpenForReading(const std::string& path) {
  int fd = OpenForReading(path);
  CloseFd(fd);
  return fd >= 0;
}

// Looks at the name itself, so a symbolic link counts even when its target is gone.
bool Exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

}  // namespace fileio
