#include "platform/present/display_ping.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>

namespace plat::ui::present {

struct DisplayPing::Connection {
  xcb_connection_t* c = nullptr;
  ~Connection() {
    if (c) xcb_disconnect(c);
  }
};

std::unique_ptr<DisplayPing> DisplayPing::Start(const std::string& display, std::chrono::milliseconds period,
                                                std::chrono::milliseconds late_after,
                                                std::function<void()> answered_again,
                                                std::function<void()> lost) {
  auto c = std::make_unique<Connection>();
  // Made while the window's own connection has just been answered: the server runs.
  c->c = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
  if (!c->c || xcb_connection_has_error(c->c)) return nullptr;
  std::unique_ptr<DisplayPing> p(new DisplayPing(std::move(c), period, late_after, std::move(answered_again), std::move(lost)));
  if (p->stop_fd_ < 0) return nullptr;
  p->thread_ = std::thread([raw = p.get()] { raw->Run(); });
  return p;
}

DisplayPing::DisplayPing(std::unique_ptr<Connection> c, std::chrono::milliseconds period,
                         std::chrono::milliseconds late_after, std::function<void()> answered_again,
                         std::function<void()> lost)
    : c_(std::move(c)),
      period_(period),
      late_after_(late_after),
      answered_again_(std::move(answered_again)),
      lost_(std::move(lost)),
      stop_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

DisplayPing::~DisplayPing() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t r = ::write(stop_fd_, &one, sizeof one);
    thread_.join();
  }
  if (stop_fd_ >= 0) ::close(stop_fd_);
}

bool DisplayPing::LateAt(Clock::time_point now) const {
  const Clock::rep since = waiting_since_.load();
  return since != 0 && now - Clock::time_point(Clock::duration(since)) >= late_after_;
}

void DisplayPing::Run() {
  xcb_connection_t* c = c_->c;
  const int fd = xcb_get_file_descriptor(c);
  // Waits for the connection (when `on_fd`) or the stop, at most `ms`; false once stopped.
  auto wait = [&](bool on_fd, int ms) {
    pollfd set[2] = {{stop_fd_, POLLIN, 0}, {fd, POLLIN, 0}};
    return !(::poll(set, on_fd ? 2 : 1, ms) > 0 && (set[0].revents & POLLIN));
  };
  for (;;) {
    const auto sent = Clock::now();
    // A clock that reads 0 would read as no ping at all.
    waiting_since_ = std::max<Clock::rep>(sent.time_since_epoch().count(), 1);
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(c);
    xcb_flush(c);
    for (;;) {
      void* reply = nullptr;
      xcb_generic_error_t* error = nullptr;
      // Reads what has come without waiting; a broken connection answers at once.
      if (xcb_poll_for_reply(c, cookie.sequence, &reply, &error)) {
        std::free(reply);
        std::free(error);
        break;
      }
      if (xcb_connection_has_error(c)) break;
      // Woken by the answer (or the stop); the lateness is read from the clock by whoever asks.
      if (!wait(true, -1)) {
        waiting_since_ = 0;
        return;
      }
    }
    const bool was_late = LateAt(Clock::now());
    waiting_since_ = 0;
    if (xcb_connection_has_error(c)) {
      // The server is gone: a window's thread asleep while the ping was late would not
      // learn it from its own connection.
      if (lost_) lost_();
      return;
    }
    ++answered_;
    if (was_late && answered_again_) answered_again_();
    if (!wait(false, static_cast<int>(period_.count()))) return;
  }
}

}  // namespace plat::ui::present
