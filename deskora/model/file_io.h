#pragma once

// Low-level file operations under the data folder.
//
// A console is switched off without warning, so a file is never rewritten in place: the
// new content goes to a temporary file in the same folder, every write and the flush are
// checked, and only then is it renamed over the old file. A failure at any step leaves the
// previous file as it was.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fileio {

// Test seam: makes one of the coming low-level writes fail, as a full disk or a failing
// device would. `nth` counts write calls from now (1 = the next one).
enum class WriteFault {
  None,
  Short,      // stores part of the data, then the rest fails with "no space"
  NoSpace,    // stores nothing and fails with "no space"
  FlushFails  // the writes pass, the flush to the device fails with an I/O error
};
void InjectWriteFault(int nth, WriteFault fault);
void ClearWriteFault();

// Every step that changes the disk - each write, the flush of a file, each rename, file
// removal, folder creation and removal, and the sync of a folder - goes through here, so
// that a test can fail one or stop the process before it, as a power cut would.
enum class Step { Write, Flush, Rename, RemoveFile, MakeFolder, RemoveFolder, SyncFolder };
const char* StepName(Step step);
enum class StepFault {
  Fail,  // the step is not taken and fails with an I/O error
  Stop   // the process ends before the step, with kStoppedExitCode and nothing more run
};
inline constexpr int kStoppedExitCode = 86;
// The nth coming step (1 = the next one) meets the fault.
void InjectStepFault(int nth, StepFault fault);
void ClearStepFault();

// Every stored operation that changes the data folder, in one list: each step above is
// taken inside one of them, so that every writer has a name, and a test walks each one.
#define FILEIO_OPERATIONS(X)                                          \
  X(Save, "FILE Save")                                                \
  X(PageSave, "PAGE Save")                                            \
  X(SaveAs, "FILE Save As")                                           \
  X(New, "FILE New")                                                  \
  X(NewFromTemplate, "FILE New from template")                        \
  X(Import, "FILE Import")                                            \
  X(Export, "FILE Export")                                            \
  X(Make, "Make pages")                                               \
  X(Load, "FILE Load")                                                \
  X(ShowDelete, "FILE Delete show")                                   \
  X(PageRename, "play-list rename")                                   \
  X(PageDelete, "play-list delete")                                   \
  X(PageKeptAside, "damaged page kept")                               \
  X(EffectMarking, "effect marking")                                  \
  X(Lock, "lock")                                                     \
  X(SystemConfig, "system configuration")                             \
  X(UnitDefaults, "unit defaults")                                    \
  X(Library, "library")                                               \
  X(StartRecovery, "start-up recovery")                               \
  X(DataFolder, "data folder made")                                   \
  X(DefaultFiles, "default files")                                    \
  X(LastShow, "last show at quit")                                    \
  X(FaderCalibration, "fader calibration")                            \
  X(ResetLog, "reset log")

enum class Op {
#define FILEIO_OP_ENUM(name, text) name,
  FILEIO_OPERATIONS(FILEIO_OP_ENUM)
#undef FILEIO_OP_ENUM
};
inline constexpr Op kOperations[] = {
#define FILEIO_OP_ALL(name, text) Op::name,
    FILEIO_OPERATIONS(FILEIO_OP_ALL)
#undef FILEIO_OP_ALL
};
const char* OpName(Op op);

// Declares the operation the steps of its lifetime belong to. One declared inside another
// is part of the outer one, which keeps its name: a save that New runs is New's.
class Operation {
 public:
  explicit Operation(Op op);
  ~Operation();
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;
  // The operation in force, if any.
  static const Op* Current();

 private:
  bool outer_;
};

// A step outside every operation is a writer missing from the list. Strict (the test
// programs and the scenarios, through DESKORA_STRICT_FILE_OPS=1 in the environment): it
// ends the process with a message naming the step and the path. Otherwise (a console in
// use) it is logged once on standard error and taken: a save is never lost to the list.
// A strict process stops before the nth step of an operation when the environment asks it
// (DESKORA_STOP_AT_STEP=New:3, the operation's identifier in the list).
void SetStrictOperations(bool on);
inline constexpr int kUndeclaredExitCode = 87;

// Test seam: with recording on, each step taken (or met by a fault) is kept, with its path
// and the operation it belongs to.
struct StepRecord {
  Step step;
  std::string path;
  std::optional<Op> op = std::nullopt;
};
void RecordSteps(bool on);
std::vector<StepRecord> TakeRecordedSteps();

// A data folder found read-only is left as it is: with writes refused, every step and the
// creation of a file fail with EROFS without touching the disk (root's writes included).
void RefuseWrites(bool on);
bool WritesRefused();

// The steps themselves; false (errno set) when the step failed.
bool Rename(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);
// Removes an empty folder.
bool RemoveFolder(const std::string& path);
// Creates one folder; true also when a folder is there already.
bool MakeFolder(const std::string& path);
// Makes the entries of a folder (its renames, creations and removals) durable.
bool SyncFolder(const std::string& folder);
// Removes a folder with everything in it, depth first. The entry named `first`, when
// given, goes before every other one. Links are removed, never followed.
bool RemoveFolderTree(const std::string& folder, const std::string& first = {});
// The entries of a folder ("." and ".." left out) in the order a removal takes them: the one
// named `first`, when given, then the rest by name. nullopt when it cannot be read.
std::optional<std::vector<std::string>> RemovalOrder(const std::string& folder, const std::string& first = {});

// Whether a file name is of the temporaries' pattern: "." + the target's name + "." + six
// letters or digits.
bool IsTemporaryName(const std::string& name);

// A file being written: created as a temporary beside `target`, renamed over it by
// Commit(). Destroying it uncommitted removes the temporary.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&& other) noexcept;

  // Creates the temporary; false (errno set) when the folder cannot take it.
  bool Open(const std::string& target);
  bool IsOpen() const { return fd_ >= 0; }

  // Writes all n bytes or fails (errno set). After a failure every later write and the
  // commit fail too.
  bool Write(const void* data, std::size_t n);

  // Flushes to the device and renames over the target; false (errno set) on any failure,
  // in which case the target is untouched and the temporary removed.
  bool Commit();

  // Drops the temporary; the target is untouched.
  void Abort();

  const std::string& target() const { return target_; }

 private:
  int fd_ = -1;
  bool failed_ = false;
  std::string target_;
  std::string temp_;
};

// A regular file opened for reading; -1 when it cannot be (missing, unreadable, a folder).
int OpenForReading(const std::string& path);
// Reads until n bytes, the end of the file or an error; the count read.
std::size_t ReadFd(int fd, void* buffer, std::size_t n);
void CloseFd(int fd);

// Reads up to `limit` bytes of a file into buffer; the count read, or nullopt when it
// cannot be opened (missing, unreadable, a folder).
std::optional<std::size_t> ReadInto(const std::string& path, void* buffer, std::size_t limit);

// Reads up to `limit` bytes of a file. nullopt when it cannot be opened (missing,
// unreadable, a folder); the vector may be shorter than `limit` when the file is.
std::optional<std::vector<std::uint8_t>> ReadUpTo(const std::string& path, std::size_t limit);

// Whether path names a regular file that can be opened for reading.
bool CanOpenForReading(const std::string& path);
// Whether anything (a file, a folder, a link) stands at the path.
bool Exists(const std::string& path);

}  // namespace fileio
