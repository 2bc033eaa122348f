#pragma once

// The framework's test plug-in: a 16-byte context (bypass, gain, mode, amount) and a
// 40-byte block; two automation rows, three remote rows, two metered values.

#include <vector>

#include "plugins/framework/fxplug.h"

namespace testplug {

inline constexpr int kContextSize = 16, kBlockSize = 40, kRtBytes = 8;
inline constexpr std::array<std::uint32_t, 4> kTypeId = {0x12345678u, 0x9ABCDEF0u, 0x04030201u, 0x08070605u};

// What the last meter drawing saw (levels in dB), for the tests.
extern std::vector<float> g_levels;

}  // namespace testplug
