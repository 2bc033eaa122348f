/*
 * Plain functions stand in for the library's entry points and share the one State behind S(),
 * where a test sets up answers and reads calls back. Lookup() gives out their addresses by name.
 * Reset() changes only the State, so a binding made earlier still reaches these functions.
 */
#include "tests/tools/faders/fake_desk.h"

namespace fakedesk {
namespace {

int32_t Nbfad() { return 80; }
int32_t Open(int32_t port, desk_callback cb) {
  ++S().opens;
  S().open_port = port;
  if (S().open_answer != 0) return S().open_answer;
  S().callback = cb;
  return 0;
}
int32_t Close() {
  ++S().closes;
  S().callback = nullptr;
  return 0;
}
int32_t Plain() { return 0; }
int32_t FaderPosition(int32_t fader, int32_t position) {
  S().motors.push_back({fader, position});
  if (S().callback == nullptr || S().silent.count(fader)) return 0;
  const auto it = S().offsets.find(fader);
  const int k = it == S().offsets.end() ? 0 : it->second;
  int reported = position + k;
  // Turning the offset round keeps the error's size: position 254 with k = 3 gives 257, so 251 is
  // reported.
  if (reported < 0 || reported > 255) reported = position - k;
  S().callback(DESK_EVENT_FADER, 0, fader, reported);
  return 0;
}
const char* LastError() { return S().open_error.c_str(); }

}  // namespace

State& S() {
  static State s;
  return s;
}

void Reset() { S() = State{}; }

const std::function<void*(const char*)>& Lookup() {
  static const std::function<void*(const char*)> find = [](const char* name) -> void* {
    const std::string n(name);
    if (S().missing.count(n)) return nullptr;
    if (n == "desk_nbfad") return reinterpret_cast<void*>(&Nbfad);
    if (n == "desk_open") return reinterpret_cast<void*>(&Open);
    if (n == "desk_close") return reinterpret_cast<void*>(&Close);
    if (n == "desk_fader_position") return reinterpret_cast<void*>(&FaderPosition);
    if (n == "desk_last_error") return reinterpret_cast<void*>(&LastError);
    // Any other name resolves to a function answering 0, so binding finds it.
    return reinterpret_cast<void*>(&Plain);
  };
  return find;
}

}  // namespace fakedesk
