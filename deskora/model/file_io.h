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
// Test seam: with recording on, each step taken (or met by a fault) is kept, with its path.
struct StepRecord {
  Step step;
  std::string path;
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
// Creates one folder; true also when a folder is there already.
bool MakeFolder(const std::string& path);
// Makes the entries of a folder (its renames, creations and removals) durable.
bool SyncFolder(const std::string& folder);
// Removes a folder with everything in it, depth first. The entry named `first`, when
// given, goes before every other one. Links are removed, never followed.
bool RemoveFolderTree(const std::string& folder, const std::string& first = {});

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
