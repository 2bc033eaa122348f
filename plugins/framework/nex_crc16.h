#pragma once

// CRC-16/CCITT-FALSE (polynomial 0x1021, initial 0xFFFF, no reflection, no final XOR), as
// the plug-in descriptor files and the remote modules' packets carry it. Shared by the
// descriptor generator and kavi, so both sides compute the same check.

#include <cstddef>
#include <cstdint>

inline std::uint16_t Nex_Crc16(const std::uint8_t* bytes, std::size_t count, std::uint16_t crc = 0xFFFF) {
  for (std::size_t i = 0; i < count; ++i) {
    crc = static_cast<std::uint16_t>(crc ^ (bytes[i] << 8));
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}
