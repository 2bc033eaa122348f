#pragma once

// The firmware files that the loader writes into the boards, and the checks and reads that
// fill the selected-file record. Problems are shown in the platform's plain message box.
//
// Board image (QB8, QB8ZR and RK8 boards; "*.bin", "*.plg"): exactly 524,288 bytes, all of
// it written to the board's flash; its last four bytes are the trailer.
//
//   offset    size      field
//   0         0x7FFFC   flash contents
//   0x7FFFC   1         family: 23 QB8 and QB8ZR, 24 RK8
//   0x7FFFD   1         version major
//   0x7FFFE   1         version minor
//   0x7FFFF   1         version build
//
// DSP board text ("*.ld3"), read character by character; each marker letter is found by
// its first occurrence, from the start of the file or after the previous step:
//
//   "c"  (first of the file) followed by the checksum as a decimal number
//   "v"  followed by the major: 1 to 3 digits
//   "r"  after the "v", followed by the minor: 1 to 3 digits (without any "r" in the file,
//        major and minor are the codes of the two characters after "v")
//   "h"  after the minor: a DSP board file (family 15)
//   "x"  after the "h": data to the end of the file, two characters per byte, the first
//        the high nibble
//
// Data pairs are counted from 24 (the image starts with 24 zero bytes). The pair at
// kDspKeyPairPosition is the key (ka, kb) and is not data; every later pair (a, b) stands
// for the pair (b XOR kb, a XOR ka). Checksum: S starts at 118 (the code of "v"), adds the
// code of every character after the first "v" and -1 for the end of the file, each step
// modulo 4096; the number after "c" must be 32767 - (2 x major + minor + S). Versions
// above 255 count as 255.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// The loader's selected file: filled by the file dialog and the checks below.
struct Firmware_SelectedFile {
  std::string name;
  std::uint32_t length = 0;  // bytes to write: the whole image, or 24 + the DSP data pairs
  std::int32_t family = 0;   // 23, 24 or 15
  std::int32_t major = 0;
  std::int32_t minor = 0;
  std::int32_t build = 0;
};

inline constexpr std::uint32_t kBoardImageSize = 0x80000;
inline constexpr std::uint32_t kImageFamilyOffset = 0x7FFFC;
inline constexpr std::uint32_t kImageMajorOffset = 0x7FFFD;
inline constexpr std::uint32_t kImageMinorOffset = 0x7FFFE;
inline constexpr std::uint32_t kImageBuildOffset = 0x7FFFF;
static_assert(kImageFamilyOffset == kBoardImageSize - 4);
static_assert(kImageBuildOffset == kBoardImageSize - 1);

inline constexpr std::int32_t kFamilyQb8 = 23;  // QB8 and QB8ZR boards
inline constexpr std::int32_t kFamilyRk8 = 24;
inline constexpr std::int32_t kFamilyDsp = 15;

// The DSP image: this many zero bytes, then one byte per data pair.
inline constexpr std::uint32_t kDspImageStart = 24;
// Pair number (counted from kDspImageStart) of the key pair; the same in every DSP file.
inline constexpr int kDspKeyPairPosition = 64;
static_assert(kDspKeyPairPosition >= static_cast<int>(kDspImageStart));
inline constexpr int kDspChecksumSeed = 'v';
inline constexpr int kDspChecksumBase = 32767;
inline constexpr int kVersionCap = 255;

// Where a file is read to: one board image, or a DSP image.
using FirmwareBuffer = std::array<std::uint8_t, kBoardImageSize>;
inline std::unique_ptr<FirmwareBuffer> NewFirmwareBuffer() { return std::make_unique<FirmwareBuffer>(); }

// The file types of a board family's images, separated by ';': "*.plg;*.bin" for the QB8
// and QB8ZR (board types 6 and 8), "*.plg" for the RK8 (7); nullptr for other types.
const char* Image_File_Type(int board_type);
// Whether the file's name is of one of those types (without regard to case).
bool Image_File_IsOfFamilyType(const std::string& file_name, int board_type);

// Reads the trailer of a board image for a slot of board type `board_type` (6 QB8,
// 7 RK8, 8 QB8ZR). A file that cannot be opened is refused silently. A whole image of
// another family, or a file of another size or trailer whose name is not of the family's
// type, is refused with "It is not a QB8 file" / "It is not a RK8 file"; one whose name is
// of the family's type with "It is a damaged QB8 file" / "It is a damaged RK8 file". On
// acceptance the record gets the length, family and version.
bool Image_File_Check(Firmware_SelectedFile& file, int board_type);

// Reads the whole image: "No file found!" when the file cannot be opened; false when it
// does not hold exactly one image.
bool Image_File_Read(const Firmware_SelectedFile& file, FirmwareBuffer& buffer);

// Tests a DSP text: version, markers, checksum, then the length through Dsp_File_Count.
// Refusals before the count are silent. On acceptance the record gets family 15, the
// version and the length.
bool Dsp_File_Check(Firmware_SelectedFile& file);

// The record's length := the image size, 24 + the data pairs (the key pair and a last
// single character are not data). "Can not find file !" when the file cannot be opened,
// " corrupted file !" without an "x" or when the image would not fit the buffer.
bool Dsp_File_Count(Firmware_SelectedFile& file);

// Descrambles the data pairs into the image of the record's length: " Can not find file ! "
// when the file cannot be opened, " Corrupted file! " without an "x" or when the data end
// before the image does, " corrupted file !" for a length the buffer cannot hold. Never
// writes past the image.
bool Dsp_File_Read(const Firmware_SelectedFile& file, FirmwareBuffer& buffer);

// A hexadecimal digit's value: "A"-"F" and "a"-"f" 10-15, any other character its low
// four bits.
constexpr int Dsp_Nibble(int c) {
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c & 0x0F;
}
