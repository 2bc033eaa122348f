#pragma once

#include <cstdint>

namespace plat::gfx {

// An RGB colour. The system's own numbers come in two orders: COLORREF-style
// 0x00BBGGRR (FromColorRef) and 0xRRGGBB as written in colour tables (FromHex).
struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  static constexpr Rgb FromColorRef(std::uint32_t v) {
    return Rgb{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
               static_cast<std::uint8_t>(v >> 16)};
  }
  static constexpr Rgb FromHex(std::uint32_t v) {
    return Rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
               static_cast<std::uint8_t>(v)};
  }
  constexpr std::uint32_t ToColorRef() const {
    return std::uint32_t{r} | (std::uint32_t{g} << 8) | (std::uint32_t{b} << 16);
  }
  constexpr std::uint32_t ToHex() const {
    return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | std::uint32_t{b};
  }
  // The image pixel of this colour, opaque.
  constexpr std::uint32_t ToPixel() const { return 0xFF000000u | ToHex(); }
  static constexpr Rgb FromPixel(std::uint32_t p) { return FromHex(p & 0xFFFFFFu); }
  friend constexpr bool operator==(Rgb, Rgb) = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};

}  // namespace plat::gfx
