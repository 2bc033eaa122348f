#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#include "platform/api.h"
#include "platform/sys/result.h"

// One running instance of a program. The first instance holds the lock named after the
// program; a second one finds it held, asks the holder to come forward and then ends.
//
// A named lock lives in a folder only the user can reach (the "locks" folder of the settings
// root, else "/tmp/deskora-<uid>" when no settings are kept; never one the environment names
// for this start alone; made private when missing and refused when not private):
// "<name>.lock" is held with an advisory file lock (let go by the kernel when the holder
// dies) and "<name>.sock" takes the requests, from processes of the same user only.
//
// A folder's lock is an advisory lock on the folder itself: one holder per folder, however
// the folder is named and whatever the environment of the programs that ask.
namespace plat::sys {

class PLAT_API NamedLock {
 public:
  ~NamedLock();  // lets the lock go
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;

  struct Attempt {
    std::unique_ptr<NamedLock> lock;  // null: another instance holds it
    bool request_delivered = false;   // the holder got the come-forward request
  };

  // Takes the lock, or asks its holder to come forward. Names are letters, digits, '.',
  // '-' and '_'. `folder` empty: the user's runtime folder.
  static Result<Attempt> Acquire(std::string_view name, const std::filesystem::path& folder = {});

  // Takes the lock on `folder` (which must exist). A read-only folder can be locked: nothing
  // is written into it. Its holder is not asked to come forward (request_delivered false).
  static Result<Attempt> AcquireFolder(const std::filesystem::path& folder);

  // Called on the lock's own listening thread for each request; hand the work to the GUI
  // thread. Set it right after Acquire; requests before then are only counted.
  void OnComeForward(std::function<void()> callback);
  // True once per request received since the last call (for a GUI thread that polls).
  bool TakeComeForwardRequest();

 private:
  NamedLock() = default;
  void Listen();

  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int stop_fd_ = -1;
  std::filesystem::path socket_path_;
  std::thread listener_;
  std::atomic<int> requests_{0};
  std::mutex callback_mutex_;
  std::function<void()> callback_;
};

}  // namespace plat::sys
