/*
 * Picks calls out of one shared list by their first word, and empties it together with the
 * start-up state.
 */
#include "tests/support/call_record.h"

#include "deskora/engine/kavi_link.h"
#include "deskora/app/startup.h"

namespace call_record {

std::vector<std::string> calls;

std::vector<std::string> CallsNamed(const std::string& name) {
  std::vector<std::string> out;
  for (const auto& c : calls) {
    // The added space keeps "Send" from matching "SendAll 1".
    if (c == name || c.rfind(name + " ", 0) == 0) out.push_back(c);
  }
  return out;
}

void Reset() {
  calls.clear();
  Startup_SetDoneForTests(true);
  Kavi_SystemRecord() = Kavi_System_Record{};
}

}  // namespace call_record
