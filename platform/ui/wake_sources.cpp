// Descriptors whose readiness ends the loop's wait. A watcher thread polls them while the
// loop waits on a display; it only wakes the loop, so everything else stays on the GUI
// thread. It fires once per wait: a descriptor left readable cannot make the watcher spin.
// A loop with no display to wait on polls them itself.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/desktop_state.h"
#include "platform/ui/wake_sources.h"

namespace plat::ui {
namespace detail {
namespace {

class Watcher {
 public:
  int Add(int fd, bool idle_reads) {
    std::lock_guard lock(mutex_);
    if (control_ < 0) Start();
    const int key = next_key_++;
    fds_[key] = Source{fd, idle_reads};
    Nudge();
    return key;
  }

  void Remove(int key) {
    std::unique_lock lock(mutex_);
    if (fds_.erase(key) == 0) return;
    // Its owner may close the descriptor next: wait until the watcher no longer polls it.
    Nudge();
    const std::uint64_t wanted = generation_;
    rebuilt_.wait(lock, [&] { return polled_generation_ >= wanted; });
  }

  bool Any() {
    std::lock_guard lock(mutex_);
    return !fds_.empty();
  }

  void Arm() {
    std::lock_guard lock(mutex_);
    if (fds_.empty() || armed_) return;
    armed_ = true;
    Nudge();
  }

  // The idle handler's own sources leave the set (or come back) at once.
  void Rest(bool on) {
    std::lock_guard lock(mutex_);
    if (resting_ == on) return;
    resting_ = on;
    if (armed_) Nudge();
  }

  bool TakeReady() { return ready_.exchange(false); }
  void MarkReady() { ready_ = true; }

  void Append(std::vector<pollfd>& set) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, source] : fds_)
      if (Watched(source)) set.push_back(pollfd{source.fd, POLLIN, 0});
  }

 private:
  void Start() {
    control_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    std::thread([this] { Run(); }).detach();
  }

  // Under mutex_: the watcher rebuilds its set.
  void Nudge() {
    ++generation_;
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t r = ::write(control_, &one, sizeof one);
  }

  void Run() {
    std::vector<pollfd> set;
    for (;;) {
      std::uint64_t generation = 0;
      {
        std::lock_guard lock(mutex_);
        set.assign(1, pollfd{control_, POLLIN, 0});
        if (armed_)
          for (const auto& [key, source] : fds_)
            if (Watched(source)) set.push_back(pollfd{source.fd, POLLIN, 0});
        generation = polled_generation_ = generation_;
      }
      rebuilt_.notify_all();
      if (::poll(set.data(), static_cast<nfds_t>(set.size()), -1) < 0) continue;
      if (set[0].revents & POLLIN) {
        std::uint64_t drained = 0;
        [[maybe_unused]] ssize_t r = ::read(control_, &drained, sizeof drained);
      }
      bool fired = false;
      for (std::size_t i = 1; i < set.size(); ++i)
        if (set[i].revents != 0) fired = true;
      if (!fired) continue;
      {
        std::lock_guard lock(mutex_);
        // A set changed meanwhile may no longer hold the descriptor that fired.
        if (generation != generation_ || !armed_) continue;
        armed_ = false;
      }
      ready_ = true;
      WakeLoop();
    }
  }

  struct Source {
    int fd;
    bool idle_reads;
  };
  // Under mutex_.
  bool Watched(const Source& source) const { return !(resting_ && source.idle_reads); }

  std::mutex mutex_;
  std::condition_variable rebuilt_;
  std::map<int, Source> fds_;
  bool resting_ = false;
  int next_key_ = 1;
  bool armed_ = false;
  std::uint64_t generation_ = 0;
  std::uint64_t polled_generation_ = 0;
  int control_ = -1;
  std::atomic<bool> ready_{false};
};

// Lives as long as the process: its thread may still be in poll at exit.
Watcher& W() {
  static auto* w = new Watcher;
  return *w;
}

}  // namespace

void ArmWakeSources() { W().Arm(); }
bool TakeWakeSourceReady() { return W().TakeReady(); }
bool HaveWakeSources() { return W().Any(); }
void AppendWakeSources(std::vector<pollfd>& set) { W().Append(set); }
void MarkWakeSourceReady() { W().MarkReady(); }

}  // namespace detail

int AddWakeSource(int fd) { return detail::W().Add(fd, false); }
int AddIdleWakeSource(int fd) { return detail::W().Add(fd, true); }
void SetIdleResting(bool on) { detail::W().Rest(on); }
void RemoveWakeSource(int key) { detail::W().Remove(key); }

}  // namespace plat::ui
