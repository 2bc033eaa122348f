/*
 * Looks colours up both ways in a fixed table: index to colour with a range check, and colour to
 * the lowest index that matches exactly.
 */
#include "deskora/toolkit/palette.h"

#include <array>
#include <cstdint>


std::optional<plat::gfx::Rgb> Palette_Colour(int index) {
  if (index < 0 || index >= kPaletteSize) return std::nullopt;
  return plat::gfx::Rgb::FromHex(kPaletteHex[static_cast<std::size_t>(index)]);
}

int Palette_FindExact(plat::gfx::Rgb c) {
  const std::uint32_t hex = c.ToHex();
  for (int i = 0; i < kPaletteSize; ++i)
    if (kPaletteHex[static_cast<std::size_t>(i)] == hex) return i;
  return kNoPaletteIndex;
}
