/*
 * Draws numbers from one 64-bit Mersenne Twister that the process shares, holding its lock across
 * each draw and each reseed.
 */
#include "platform/sys/random.h"

#include <mutex>
#include <random>

namespace plat::sys {
namespace {

struct Source {
  std::mutex mutex;
  std::mt19937_64 engine{std::random_device{}()};
};

Source& source() {
  static Source* s = new Source;
  return *s;
}

}  // namespace

void SeedRandom(std::uint64_t seed) {
  std::lock_guard lock(source().mutex);
  source().engine.seed(seed);
}

std::uint32_t RandomNumber() {
  std::lock_guard lock(source().mutex);
  return static_cast<std::uint32_t>(source().engine() >> 32);
}

int RandomBelow(int n) {
  // Without this, n = 0 would ask for the range 0 to -1, which the distribution does not allow.
  if (n <= 0) return 0;
  std::lock_guard lock(source().mutex);
  std::uniform_int_distribution<int> d(0, n - 1);
  return d(source().engine);
}

}  // namespace plat::sys
