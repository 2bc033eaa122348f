#pragma once

#include <functional>
#include <thread>

// Inside libplatform only. Timer threads must not inherit the idle priority that the
// GUI thread takes (an unprivileged thread cannot raise itself again), so once that
// priority is set, they are started by a launcher thread that kept the normal one.
namespace plat::sys::detail {

// Starts a thread at the process's normal priority.
std::thread StartNormalThread(std::function<void()> body);

// Called on the thread about to lower itself, before it does.
void KeepNormalPriorityLauncher();

}  // namespace plat::sys::detail
