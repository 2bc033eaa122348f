#pragma once

// Commands to the effects boards: what recognition calls of them.

#include <cstdint>

namespace kavi {

// Reads the tap tempo of an effects board: 0 (out set when a tempo could be derived),
// -1 no reply or no new tap.
std::int32_t TAPTimingQB8(std::int32_t rack, std::int32_t slot, float* out);

}  // namespace kavi
