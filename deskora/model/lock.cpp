#include "deskora/model/lock.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "deskora/model/console_state.h"

namespace {
LockState g_lock;
}  // namespace

LockState& Lock_State() { return g_lock; }

int Lock_GetFlag(int n) { return n >= 0 && n <= 2 ? g_lock.bytes[lockstate::kFlags + n] : 0; }

int Lock_IsCurrentShowLocked() {
  if (Lock_GetFlag(2) != 0) return 1;
  if (Lock_GetFlag(1) == 0) return 0;
  const char* p = reinterpret_cast<const char*>(g_lock.bytes.data() + lockstate::kStartFile);
  const std::string start(p, strnlen(p, 20));
  const std::string show = State_GetName(StateKey::ShowName, 0);
  return strcasecmp(start.c_str(), show.c_str()) == 0 ? 1 : 0;
}
