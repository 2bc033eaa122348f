/*
 * Creates threads from a detached helper thread, so that they inherit its scheduling and not the
 * requester's. A requester queues a pointer to a Request on its own stack, wakes the helper and
 * blocks on the future until the std::thread, or the exception its creation threw, comes back.
 * While no helper runs, the caller creates the thread itself.
 */
#include "platform/sys/thread_launcher.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>

namespace plat::sys::detail {
namespace {

struct Request {
  std::function<void()> body;
  std::promise<std::thread> started;
};

struct Launcher {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Request*> queue;
  bool running = false;
};

// Never destroyed: its thread waits for requests until the process ends.
Launcher& launcher() {
  static Launcher* l = new Launcher;
  return *l;
}

void Serve() {
  auto& l = launcher();
  std::unique_lock lock(l.mutex);
  for (;;) {
    l.wake.wait(lock, [&] { return !l.queue.empty(); });
    Request* r = l.queue.front();
    l.queue.pop_front();
    // The mutex is free while a thread is created, so other requesters can queue meanwhile.
    lock.unlock();
    try {
      r->started.set_value(std::thread(std::move(r->body)));
    } catch (...) {
      r->started.set_exception(std::current_exception());
    }
    lock.lock();
  }
}

}  // namespace

void KeepNormalPriorityLauncher() {
  auto& l = launcher();
  std::lock_guard lock(l.mutex);
  if (l.running) return;
  std::thread(Serve).detach();
  l.running = true;
}

std::thread StartNormalThread(std::function<void()> body) {
  auto& l = launcher();
  Request request{std::move(body), {}};
  auto started = request.started.get_future();
  {
    std::lock_guard lock(l.mutex);
    if (!l.running) return std::thread(std::move(request.body));
    l.queue.push_back(&request);
  }
  l.wake.notify_one();
  return started.get();
}

}  // namespace plat::sys::detail
