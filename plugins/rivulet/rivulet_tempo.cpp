/*
 * Turns button taps or a host tempo into a detected tempo and applies detected or typed tempos to
 * the context's delays. Tap and HostTempo record the tempo and start two countdowns; Tick runs
 * them down and, with Auto Fit on, refits the delays to an applicable tempo. The old tempo must
 * still be in the context when RefitDelays is called, so the new one is written afterwards.
 * Functions that take a context and return true have changed it, and the caller must store it.
 */
#include "plugins/rivulet/rivulet_tempo.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plugins/common/fx_dsp_math.h"

namespace rivulet {

bool TempoApplicable(float bpm) { return bpm >= 40.0f && bpm <= 400.0f; }

float ContextTempo(const Context& c) { return fx::Clamp(c.F32(ctx::kTempo), 40.0f, 400.0f, 120.0f); }

void TempoTracker::Tap(std::int64_t reading) {
  if (frequency_ == 0) return;
  if (tap_countdown_ < 1) {
    tap_count_ = 0;
    detected_valid_ = false;
    intervals_[0] = intervals_[1] = intervals_[2] = 0;
  }
  tap_countdown_ = kTapCountdownTicks;
  const std::int64_t interval = reading - last_reading_;
  last_reading_ = reading;
  if (tap_count_ == 0) {
    tap_count_ = 1;
    return;
  }
  const int n = ++tap_count_;
  // A counter that ran backwards or an interval of ages both end up at the clamps below.
  std::int64_t ms;
  if (interval < 0)
    ms = 0;
  else if (interval > std::numeric_limits<std::int64_t>::max() / 1000)
    ms = std::numeric_limits<std::int64_t>::max() / 1000;
  else
    ms = interval * 1000 / frequency_;
  // Averages up to four intervals: taps 500, 520 and 480 ms apart give 500 ms.
  std::int64_t average;
  if (n == 2)
    average = ms;
  else if (n == 3)
    average = (ms + intervals_[2]) / 2;
  else if (n == 4)
    average = (ms + intervals_[2] + intervals_[1]) / 3;
  else
    average = (ms + intervals_[2] + intervals_[1] + intervals_[0]) / 4;
  intervals_[0] = intervals_[1];
  intervals_[1] = intervals_[2];
  intervals_[2] = ms;
  // Also keeps the division below away from zero. 2000 ms gives 30 BPM, which is detected but not
  // applicable.
  average = std::clamp<std::int64_t>(average, 150, 2000);
  detected_tempo_ = 60000.0f / float(average);
  // About one and a half beats in 200 ms ticks: 500 ms gives 1 + int(3.75) = 4.
  auto_countdown_ = std::max(3, 1 + int(0.0075 * double(average)));
  detected_valid_ = true;
}

bool TempoTracker::HostTempo(float bpm) {
  if (!std::isfinite(bpm) || bpm < 10.0f) return false;
  detected_tempo_ = bpm;
  tap_countdown_ = kTapCountdownTicks;
  auto_countdown_ = 3;
  detected_valid_ = true;
  return true;
}

bool TempoTracker::Tick(Context& c) {
  if (tap_countdown_ > 0) {
    ++blink_;
    --tap_countdown_;
    if (!detected_valid_) return false;
    const bool auto_fit = c.U32(ctx::kOptions) & kAutoFit;
    // Without Auto Fit this stands still, leaving the tempo on show for ScaleFit.
    if (auto_fit) --auto_countdown_;
    if (auto_countdown_ >= 1) return false;
    detected_valid_ = false;
    tap_countdown_ = 0;
    if (!auto_fit || !TempoApplicable(detected_tempo_)) return false;
    RefitDelays(c, c.F32(ctx::kTempo), detected_tempo_);
    c.SetF32(ctx::kTempo, detected_tempo_);
    return true;
  }
  // First tick after the countdown ended: the detected tempo leaves the display.
  if (blink_ != 0) {
    blink_ = 0;
    detected_valid_ = false;
  }
  return false;
}

bool TempoTracker::ScaleFit(Context& c) {
  if (blink_ == 0 || !TempoApplicable(detected_tempo_)) return false;
  tap_countdown_ = 0;
  c.SetF32(ctx::kTempo, detected_tempo_);
  return true;
}

void RefitDelays(Context& c, float old_tempo, float new_tempo) {
  // The stored tempo may come from outside: one outside 40..400 counts as no change.
  const double from = TempoApplicable(old_tempo) ? old_tempo : new_tempo;
  const double ratio = fx::Clamp(c.F32(ctx::kTimeRatio), 0.5f, 2.0f, 1.0f);
  for (int k = 0; k < kTaps; ++k) {
    const double delay = fx::Clamp(c.F32(ctx::TapDelay(k)), 0.0f, 8.0f, 0.0f);
    // With ratio 1, 0.5 s at 120 BPM becomes 0.6 s at 100.
    const double fitted = delay * ratio * (from / double(new_tempo));
    c.SetF32(ctx::TapDelay(k), float(std::clamp(fitted, 0.0, 8.0)));
  }
  c.SetF32(ctx::kTimeRatio, 1.0f);
}

bool FixDelay(Context& c) {
  const float ratio = c.F32(ctx::kTimeRatio);
  if (ratio == 1.0f) return false;
  const float r = fx::Clamp(ratio, 0.5f, 2.0f, 1.0f);
  for (int k = 0; k < kTaps; ++k) c.SetF32(ctx::TapDelay(k), c.F32(ctx::TapDelay(k)) * r);
  c.SetF32(ctx::kTimeRatio, 1.0f);
  return true;
}

bool EnterTempo(Context& c, float bpm) {
  if (!TempoApplicable(bpm)) return false;
  if (c.U32(ctx::kOptions) & kAutoFit) RefitDelays(c, c.F32(ctx::kTempo), bpm);
  c.SetF32(ctx::kTempo, bpm);
  return true;
}

}  // namespace rivulet
