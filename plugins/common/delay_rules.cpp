/*
 * Maps a signed percentage to filter or balance coefficients, with a separate formula for each
 * sign.
 */
#include "plugins/common/delay_rules.h"

#include <cmath>

namespace fx {

Balance BalancePair(float percent) {
  // 25 gives (0.75, 1): only the side being left is turned down.
  const float y = percent * 0.01f;
  if (y < 0.0f) return {1.0f, 1.0f + y};
  return {1.0f - y, 1.0f};
}

Damping OnePoleDamping(float percent) {
  if (percent >= 0.0f) {
    const float c = percent * 0.0098f;
    return {c, 1.0f - std::fabs(c), 0.0f};
  }
  // -50 gives c = 0.85 and a = -0.15.
  float c = percent * 0.003f + 1.0f;
  if (c > 0.998f) c = 0.998f;
  return {c, std::fabs(c) - 1.0f, 1.0f};
}

}  // namespace fx
