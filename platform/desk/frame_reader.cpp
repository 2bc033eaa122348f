/*
 * Gathers serial bytes into frames and keeps what the last good ones said. A configuration frame
 * changes only presence and count, a fader frame only positions; other frames change nothing.
 */
#include "platform/desk/frame_reader.h"

#include <algorithm>

namespace desk {

static_assert(kFaderFrameLength >= kConfigFrameLength);
static_assert(kModules * kFadersPerModule == kFaders);

FrameKind FrameReader::Take(std::uint8_t byte) {
  if (length_ == buffer_.size()) {
    // Longer than any frame: noise or a lost end byte. Nothing of it is trusted.
    overlong_ = true;
    // Restarts the buffer so that no byte is written past its end, while the flag condemns the run
    // until its end byte.
    length_ = 0;
  }
  buffer_[length_++] = byte;
  if (byte != kEnd) return FrameKind::None;
  const std::size_t length = length_;
  const bool overlong = overlong_;
  length_ = 0;
  overlong_ = false;
  if (overlong || length < 2) return FrameKind::None;
  const std::uint8_t type = buffer_[length - 2];
  if (length == kConfigFrameLength && type == kConfigFrameType) {
    count_ = 0;
    for (std::size_t s = 0; s < kModules; ++s) {
      const bool there = buffer_[s] != 0;
      // Slot 2 covers faders 8 to 11.
      for (std::size_t k = 0; k < kFadersPerModule; ++k) present_[s * kFadersPerModule + k] = there;
      if (there) count_ += static_cast<int>(kFadersPerModule);
    }
    configured_ = true;
    return FrameKind::Config;
  }
  if (length == kFaderFrameLength && type == kFaderFrameType) {
    std::copy_n(buffer_.begin(), kFaders, positions_.begin());
    return FrameKind::Faders;
  }
  return FrameKind::None;
}

}  // namespace desk
