#include "deskora/model/crossfade.h"

#include <cmath>

#include "deskora/model/console_state.h"

double Xfade_GetSpeedFactor() {
  const int t = State_Get(StateKey::CrossfadeTime) & 0xFF;
  const double f = t <= 64 ? t / 64.0 : (t - 64) / 7.0 + 1.0;
  // Cut to hundredths (integer part of f x 100, times 0.01).
  const double cut = std::trunc(f * 100.0) * 0.01;
  return cut >= 0.1 ? cut : 0.0001;
}
