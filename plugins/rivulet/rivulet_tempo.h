// The tap delay's tempo machinery: tap-tempo detection from a high-resolution counter,
// the host's tempo, the 200 ms tempo tick, Scale Fit, refitting and fixing the delays.
// Pure state on the object; the views redraw from it and drive the tick.
#pragma once

#include <cstdint>

#include "plugins/rivulet/rivulet_dsp.h"

namespace rivulet {

inline constexpr int kTapCountdownTicks = 20;  // 4 s of 200 ms ticks

class TempoTracker {
 public:
  // frequency: the counter's ticks per second; 0 when there is no counter (the Tap button
  // then does nothing, host tempos still work).
  explicit TempoTracker(std::int64_t frequency) : frequency_(frequency) {}

  // A value notification of the Tap button, with the counter read at that moment.
  void Tap(std::int64_t reading);

  // The host's tempo (kind 10): finite values of 10 and more are accepted and shown.
  // Returns false (the export answers -1) for anything else.
  bool HostTempo(float bpm);

  // One 200 ms tick. With Auto Fit on, a detected tempo within 40..400 is applied when its
  // countdown runs out (the delays refitted, the tempo replaced). Returns true when the
  // context changed and the block must be recomputed.
  bool Tick(Context& c);

  // Scale Fit: while a detected tempo within 40..400 is on show, it becomes the tempo; the
  // delays stay. Returns true when the tempo changed.
  bool ScaleFit(Context& c);

  // A click on the tempo display: the detected tempo is no longer shown or applied.
  void ClearShown() {
    tap_countdown_ = 0;
    detected_valid_ = false;
  }

  bool tap_available() const { return frequency_ != 0; }
  bool detected_valid() const { return detected_valid_; }
  float detected_tempo() const { return detected_tempo_; }
  int tap_count() const { return tap_count_; }
  int tap_countdown() const { return tap_countdown_; }
  int auto_countdown() const { return auto_countdown_; }
  int blink() const { return blink_; }

 private:
  std::int64_t frequency_;
  int tap_countdown_ = 0;
  int auto_countdown_ = 0;
  int blink_ = 0;
  int tap_count_ = 0;
  bool detected_valid_ = false;
  std::int64_t intervals_[3] = {0, 0, 0};  // ms, the last one at index 2
  std::int64_t last_reading_ = 0;
  float detected_tempo_ = 120.0f;
};

// Tempos that may be applied to the delays.
bool TempoApplicable(float bpm);

// A context's tempo as the control library's time entry gets it: a context set by a host
// may hold anything, so the tempo is kept within 40..400 (NaN gives the default 120).
float ContextTempo(const Context& c);

// Refit from the old to the new tempo: every delay becomes delay x ratio x old / new,
// kept within 0..8 s, and the time ratio 1. The new tempo must be applicable.
void RefitDelays(Context& c, float old_tempo, float new_tempo);

// Fix Delay: when the time ratio is not exactly 1, every delay becomes delay x ratio and
// the ratio 1. Returns false (nothing done) when it is 1.
bool FixDelay(Context& c);

// Typed tempo entry: a value within 40..400 replaces the tempo, refitting the delays when
// Auto Fit is on. Returns false when the value is refused.
bool EnterTempo(Context& c, float bpm);

}  // namespace rivulet
