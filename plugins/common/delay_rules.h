// Coefficient rules of the delay effects (the tap delay and the chorus). Both take a
// percentage and work in single precision.
#pragma once

namespace fx {

// Where an input goes: -100 gives (1, 0), 0 gives (1, 1), +100 gives (0, 1).
struct Balance {
  float first, second;
};
Balance BalancePair(float percent);

// A one-pole damping filter: towards the highs for x >= 0 (mode 0), towards the lows for
// x < 0 (mode 1, c at most 0.998).
struct Damping {
  float c, a, mode;
};
Damping OnePoleDamping(float percent);

}  // namespace fx
