#pragma once
// A recording surface library: motor frames are answered at once, on the caller's thread,
// by a report of where each fader went.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/desk/desk.h"

namespace fakedesk {

struct Motor {
  int fader;
  int position;
};

struct State {
  int opens = 0, closes = 0;
  int open_port = -1;
  int open_answer = 0;
  std::string open_error;
  std::vector<Motor> motors;
  std::map<int, int> offsets;  // fader: reports position + k (or - k at the ends)
  std::set<int> silent;        // faders that never report
  std::set<std::string> missing;  // entry points the lookup does not find
  desk_callback callback = nullptr;
};

State& S();
void Reset();
// The lookup for Desk_BindFrom.
const std::function<void*(const char*)>& Lookup();

}  // namespace fakedesk
