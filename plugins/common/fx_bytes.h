// Byte-exact blocks: plug-in contexts and DSP parameter blocks are arrays of
// little-endian 32-bit words at fixed offsets, never structs.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>

namespace fx {

inline std::uint32_t LoadU32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
inline void StoreU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
  p[2] = std::uint8_t(v >> 16);
  p[3] = std::uint8_t(v >> 24);
}

// A fixed-size little-endian block with word accessors at byte offsets.
template <std::size_t N>
struct Bytes {
  static_assert(N % 4 == 0, "blocks are whole 32-bit words");
  static constexpr std::size_t kSize = N;
  std::array<std::uint8_t, N> b{};

  std::uint32_t U32(std::size_t off) const {
    assert(off % 4 == 0 && off + 4 <= N);
    return LoadU32(b.data() + off);
  }
  std::int32_t I32(std::size_t off) const { return std::int32_t(U32(off)); }
  float F32(std::size_t off) const { return std::bit_cast<float>(U32(off)); }

  void SetU32(std::size_t off, std::uint32_t v) {
    assert(off % 4 == 0 && off + 4 <= N);
    StoreU32(b.data() + off, v);
  }
  void SetI32(std::size_t off, std::int32_t v) { SetU32(off, std::uint32_t(v)); }
  void SetF32(std::size_t off, float v) { SetU32(off, std::bit_cast<std::uint32_t>(v)); }
  // Stores a double computation rounded once to single precision.
  void SetRoundedF32(std::size_t off, double v) { SetF32(off, float(v)); }
  // The same value in the channel 1 and channel 2 words.
  void SetPairF32(std::size_t off, float v) {
    SetF32(off, v);
    SetF32(off + 4, v);
  }

  std::uint8_t* data() { return b.data(); }
  const std::uint8_t* data() const { return b.data(); }
  static constexpr std::size_t size() { return N; }
  friend bool operator==(const Bytes&, const Bytes&) = default;
};

// The 16-byte type identifier of a plug-in, as stored in its descriptor and object.
struct PlugInTypeId {
  std::array<std::uint8_t, 16> bytes{};
  friend bool operator==(const PlugInTypeId&, const PlugInTypeId&) = default;
};

// An identifier printed as four 32-bit words is stored little-endian word by word.
constexpr PlugInTypeId TypeIdFromWords(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2,
                                       std::uint32_t w3) {
  PlugInTypeId id;
  const std::uint32_t w[4] = {w0, w1, w2, w3};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) id.bytes[std::size_t(4 * i + k)] = std::uint8_t(w[i] >> (8 * k));
  return id;
}

// The four words "%08X %08X %08X %08X" as the about box prints them.
std::string TypeIdWordsText(const PlugInTypeId& id);

// Where the control library keeps an effect's options: the settings root of its maker.
enum class SettingsRoot { kHalvicor, kQandor };

// Template constants that the framework's descriptor and object need from an effect.
struct PlugInInfo {
  const char* name;          // descriptor name (64 bytes, zero-padded)
  const char* description;   // descriptor description (256 bytes)
  const char* short_name;    // up to 8 bytes, the preset file extension
  PlugInTypeId type_id;
  std::array<std::uint8_t, 4> version;  // least significant first
  const char* version_text;
  std::array<std::uint32_t, 3> channel_formats;
  std::uint32_t main_width, main_height;
  SettingsRoot settings_root;
  std::uint32_t object_size;
  std::uint32_t context_size;
  std::uint32_t block_size;
  std::uint32_t rt_values;
  std::uint32_t auto_rows, remote_rows;
};

}  // namespace fx
