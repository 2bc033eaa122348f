#pragma once
// Test-only view of the temporary definitions in pending.cpp: what they were called with,
// and the answers tests give them. Each block goes away with the module that replaces it.
#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/sys/clock.h"

namespace pending {






// Restores every default answer and clears the records.
void Reset();

}  // namespace pending
