#pragma once

// Inside libplatform only: whether the X server answers, asked on a connection of its own
// from a thread of its own: it tells a server that has stopped (a stopped or hung X server, a
// network display cut off for a while) from a window's thread that is only busy. The
// window's thread makes no call on the window's connection while a ping is late; nothing is
// given up, and once the server answers again the window is shown whole.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace plat::ui::present {

class DisplayPing {
 public:
  using Clock = std::chrono::steady_clock;

  // Connects to `display` (as XOpenDisplay names it) and pings it every `period` from a
  // thread of its own. `answered_again` runs on that thread when the server answers a ping
  // that was late, `lost` when its connection fails (the server gone, stopped or not), after
  // which the thread ends; both must only post (they may not call into the display). Null
  // when the server cannot be reached.
  static std::unique_ptr<DisplayPing> Start(const std::string& display, std::chrono::milliseconds period,
                                            std::chrono::milliseconds late_after,
                                            std::function<void()> answered_again, std::function<void()> lost);
  ~DisplayPing();  // stops the thread (which never waits on the server to end)
  DisplayPing(const DisplayPing&) = delete;
  DisplayPing& operator=(const DisplayPing&) = delete;

  // Any thread: a ping has waited longer than `late_after` for its answer. False once the
  // connection has failed (the server gone): the window's own connection then finds the
  // loss, asked when `lost` runs.
  bool Late() const { return LateAt(Clock::now()); }
  bool LateAt(Clock::time_point now) const;
  // Pings answered so far (tests).
  long Answered() const { return answered_.load(); }

 private:
  struct Connection;
  DisplayPing(std::unique_ptr<Connection> c, std::chrono::milliseconds period, std::chrono::milliseconds late_after,
              std::function<void()> answered_again, std::function<void()> lost);
  void Run();

  std::unique_ptr<Connection> c_;
  const std::chrono::milliseconds period_;
  const std::chrono::milliseconds late_after_;
  const std::function<void()> answered_again_;
  const std::function<void()> lost_;
  std::atomic<Clock::rep> waiting_since_{0};  // 0: no ping waits for its answer
  std::atomic<long> answered_{0};
  int stop_fd_ = -1;
  std::thread thread_;
};

}  // namespace plat::ui::present
