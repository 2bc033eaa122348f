#pragma once

// Our own firmware files for the loader's tests, its benchmark and the rehearsal tree:
// board images with a chosen trailer, and DSP texts with a correct checksum, the key pair
// at the loader's key position and every later pair scrambled with it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace firmware_gen {

// Bytes of a repeatable pseudo-random sequence.
std::vector<std::uint8_t> RandomBytes(std::size_t count, std::uint32_t seed);

// A whole board image: random contents, then family, major, minor and build.
std::vector<std::uint8_t> BoardImage(int family, int major, int minor, int build,
                                     std::uint32_t seed = 1);

struct DspOptions {
  bool lowercase = false;        // hexadecimal letters written "a".."f"
  int key_a = 0x0E, key_b = 0x06;  // the key pair's two characters
};

// The data part: one pair per byte (pairs counted from 24), the key pair inserted at the
// key position and every pair after it scrambled.
std::string DspPairs(const std::vector<std::uint8_t>& data, const DspOptions& options = {});

// "c<checksum>\n" + body: the checksum of the body's text from its first "v" for the given
// version.
std::string WithDspChecksum(const std::string& body, int major, int minor);

// A whole DSP file: "v<major>r<minor>h", then "x" and the data pairs.
std::string DspText(int major, int minor, const std::vector<std::uint8_t>& data,
                    const DspOptions& options = {});

void WriteFile(const std::filesystem::path& path, const std::string& text);
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace firmware_gen
