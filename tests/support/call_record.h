#pragma once
// A record of calls that tests' own hooks write, in order, as "Name arg arg ...", so that a
// test can check what was called and in which order.
#include <string>
#include <vector>

namespace call_record {

extern std::vector<std::string> calls;

// The calls whose name is `name`.
std::vector<std::string> CallsNamed(const std::string& name);

// Clears the record; the model then runs as after a finished start-up, with kavi's system
// record cleared.
void Reset();

}  // namespace call_record
