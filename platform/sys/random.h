#pragma once

#include <cstdint>

#include "platform/api.h"

// The process's random source: seeded from the machine at start, seedable by tests so
// that a run repeats. Thread-safe. Not for secrets.
namespace plat::sys {

PLAT_API void SeedRandom(std::uint64_t seed);
PLAT_API std::uint32_t RandomNumber();  // uniform over 32 bits
PLAT_API int RandomBelow(int n);        // uniform in 0..n-1; 0 when n <= 0

}  // namespace plat::sys
