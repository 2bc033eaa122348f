// The desk library's C entry points over one session at a time.
#include <memory>
#include <mutex>
#include <string>

#include "platform/desk/desk.h"
#include "platform/desk/session.h"

#define DESK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Guards the session pointer: open and close replace it while senders may use it.
std::mutex g_mutex;
std::unique_ptr<desk::Session> g_session;
std::string g_error;

std::unique_ptr<desk::Session> Take() {
  std::lock_guard lock(g_mutex);
  return std::move(g_session);
}
}  // namespace

DESK_EXPORT int32_t desk_nbfad(void) {
  std::lock_guard lock(g_mutex);
  return g_session ? g_session->FaderCount() : 0;
}

DESK_EXPORT int32_t desk_open(int32_t port, desk_callback callback) {
  Take().reset();  // joined outside the lock: its callback may be sending
  auto session = desk::Session::Open(port, callback);
  std::lock_guard lock(g_mutex);
  if (!session.ok()) {
    g_error = session.error();
    return -1;
  }
  g_error.clear();
  g_session = std::move(*session);
  return 0;
}

DESK_EXPORT int32_t desk_close(void) {
  Take().reset();
  return 0;
}

DESK_EXPORT int32_t desk_toggle(void) { return 0; }
DESK_EXPORT int32_t desk_light_on(void) { return 0; }
DESK_EXPORT int32_t desk_select(void) { return 0; }
DESK_EXPORT int32_t desk_clignote_voyants(void) { return 0; }
DESK_EXPORT int32_t desk_refresh(void) { return 0; }
DESK_EXPORT int32_t desk_label(void) { return 0; }

DESK_EXPORT int32_t desk_fader_position(int32_t fader, int32_t position) {
  if (fader < 0 || fader >= DESK_FADERS || position < 0 || position > 255) return -1;
  std::lock_guard lock(g_mutex);
  if (!g_session) return -1;
  return g_session->SendMotor(fader, position) ? 0 : -1;
}

DESK_EXPORT const char* desk_last_error(void) {
  std::lock_guard lock(g_mutex);
  return g_error.c_str();
}
