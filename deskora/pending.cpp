// Call records that tests of the model and shell still share (the routines that once stood
// in here for modules not yet built are all gone; the running program records nothing).
#include "deskora/pending_hooks.h"

#include <algorithm>

#include "deskora/engine/kavi_link.h"
#include "deskora/pending_shell_hooks.h"
#include "deskora/pending_show_hooks.h"
#include "deskora/shell/frames.h"
#include "deskora/shell/setup_screen.h"
#include "deskora/shell/startup.h"
#include "deskora/shell/draw.h"

namespace pending {
void Reset() {}
}  // namespace pending

// Records of routines the program calls every pass keep only their newest entries.
template <class T>
void KeepNewest(std::vector<T>& record) {
  constexpr std::size_t kMax = 100000;
  if (record.size() >= kMax) record.erase(record.begin(), record.begin() + kMax / 2);
}

// ---- Record of the pending routines the show files call (deskora/pending_show_hooks.h) ----
namespace pending_show {
std::vector<std::string> calls;
bool recording = false;

void Reset() {
  calls.clear();
  recording = true;
  // Model tests run as after a finished start-up.
  Startup_SetDoneForTests(true);
  Kavi_SystemRecord() = Kavi_System_Record{};
}

std::vector<std::string> CallsNamed(const std::string& name) {
  std::vector<std::string> out;
  for (const auto& c : calls) {
    if (c == name || c.rfind(name + " ", 0) == 0) out.push_back(c);
  }
  return out;
}

namespace {
void Record(std::string call) {
  if (!recording) return;
  KeepNewest(calls);
  calls.push_back(std::move(call));
}
}  // namespace
}  // namespace pending_show

// ---- Record of the pending routines the shell toolkit calls (deskora/pending_shell_hooks.h) ----
namespace pending_shell {
bool recording = false;

void Reset() {
  recording = true;
}
}  // namespace pending_shell



