#pragma once
// The surface's frames as the desk library needs them: configuration and fader frames.
// Bytes are gathered up to the 0xFF that ends a frame; the frame is then known by its length
// together with its type. A run longer than any frame is dropped whole at its 0xFF.
#include <array>
#include <cstddef>
#include <cstdint>

namespace desk {

inline constexpr std::uint8_t kEnd = 0xFF;
inline constexpr std::size_t kFaderFrameLength = 114;
inline constexpr std::uint8_t kFaderFrameType = 1;
inline constexpr std::size_t kConfigFrameLength = 43;
inline constexpr std::uint8_t kConfigFrameType = 2;
inline constexpr std::size_t kModules = 20;
inline constexpr std::size_t kFaders = 80;
inline constexpr std::size_t kFadersPerModule = 4;
inline constexpr std::uint8_t kConnectRequest = 0xF7;
inline constexpr std::uint8_t kMotorFrame = 0xF8;

enum class FrameKind { None, Config, Faders };

class FrameReader {
 public:
  // One byte; the kind of frame it completed.
  FrameKind Take(std::uint8_t byte);

  // The last configuration frame: which faders are present and how many.
  bool configured() const { return configured_; }
  bool Present(std::size_t fader) const { return fader < kFaders && present_[fader]; }
  int FaderCount() const { return count_; }
  // The raw positions of the last fader frame.
  const std::array<std::uint8_t, kFaders>& positions() const { return positions_; }

 private:
  std::array<std::uint8_t, kFaderFrameLength> buffer_{};
  std::size_t length_ = 0;
  bool overlong_ = false;
  bool configured_ = false;
  std::array<bool, kFaders> present_{};
  int count_ = 0;
  std::array<std::uint8_t, kFaders> positions_{};
};

}  // namespace desk
