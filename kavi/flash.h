#pragma once

// Firmware update of the boards: the DSP board's boot loader (one byte at a time) and the
// serial flash of the QB8/RK8 boards through the interface's byte tunnel. The DSP calls
// expect the caller to enter and leave programming mode around them; each QB8/RK8 call
// opens and closes the tunnel itself and always leaves it closed.

#include <cstdint>

#include "kavi/kavi_api.h"

namespace kavi {

// The flash image of a QB8/RK8 board: 2048 pages of 256 bytes.
inline constexpr int kFlashPageSize = 256;
inline constexpr int kFlashPages = 2048;
inline constexpr int kFlashImageSize = kFlashPageSize * kFlashPages;

// CRC-16/CMS (polynomial 0x8005, initial 0xFFFF, MSB first), carried over the image.
std::uint16_t Image_Crc16(std::uint16_t crc, const std::uint8_t* bytes, int count);

// DSP board boot loader.
void UpdateFlash_Fin_ModeProg_DSP();
bool UpdateFlash_ModeProg_DSP();
bool UpdateFlash_Version_FPGA_DSP(std::uint8_t* out);
bool UpdateFlash_ReadFlash_DSP(std::int32_t address, std::uint8_t* out);
bool UpdateFlash_EraseFlash_DSP();
bool UpdateFlash_WriteFlash_DSP(std::int32_t address, std::uint8_t value);

// QB8/RK8 serial flash; `board` is the board's slot address on the interface.
bool UpdateFlash_ModeProg_QB8(std::uint8_t board);
void UpdateFlash_Fin_ModeProg_QB8();
void UpdateFlash_CS_FLASH_QB8(std::uint8_t select);
bool UpdateFlash_EraseFlash_QB8(std::uint8_t board);
// `length` must be the image size; anything else is refused.
bool UpdateFlash_WriteFlash_QB8(std::uint8_t board, const std::uint8_t* image, std::int32_t length,
                                Kavi_Progress_Fn progress, void* user);
// Reads the 256 bytes at 0x7FFF00..0x7FFFFF; true when the tunnel opened.
bool UpdateFlash_ReadFlash_QB8(std::uint8_t board, std::uint8_t* out);
// The board's CRC covers the 512 KiB image area.
bool UpdateFlash_TestCRC_QB8(std::uint8_t board, const std::uint8_t* data, std::int32_t length);

// Pieces of the tunnel protocol, for tests.
// Sends one page as groups of up to three data bytes; a data byte 255 closes its group.
void Tunnel_PageProgram(std::int32_t address, const std::uint8_t* page);

}  // namespace kavi
