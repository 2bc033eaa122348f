/*
 * Builds firmware test files in memory and writes them to disk. For a DSP file, the data become
 * character pairs, then the version and the marker go before them, and the checksum record comes
 * last because it covers the finished text. Random contents depend only on the seed, so equal
 * arguments give equal files.
 */
#include "tests/tools/firmware/generator.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>

#include "tools/firmware/image_files.h"

namespace firmware_gen {

std::vector<std::uint8_t> RandomBytes(std::size_t count, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(count);
  // The standard fixes this generator's sequence, so a seed gives the same bytes with any library.
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random() >> 24);
  return bytes;
}

std::vector<std::uint8_t> BoardImage(int family, int major, int minor, int build, std::uint32_t seed) {
  auto image = RandomBytes(0x80000, seed);
  image[0x7FFFC] = static_cast<std::uint8_t>(family);
  image[0x7FFFD] = static_cast<std::uint8_t>(major);
  image[0x7FFFE] = static_cast<std::uint8_t>(minor);
  image[0x7FFFF] = static_cast<std::uint8_t>(build);
  return image;
}

std::string DspPairs(const std::vector<std::uint8_t>& data, const DspOptions& options) {
  const char* digits = options.lowercase ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string text;
  text.reserve(data.size() * 2 + 2);
  int pair = 24;
  for (std::uint8_t byte : data) {
    // The position is 64: with 40 data bytes or fewer the loop ends first and no key pair is
    // written.
    if (pair == kDspKeyPairPosition) {
      text += static_cast<char>(options.key_a);
      text += static_cast<char>(options.key_b);
      ++pair;
    }
    const char high = digits[byte >> 4], low = digits[byte & 15];
    if (pair < kDspKeyPairPosition) {
      text += high;
      text += low;
    } else {
      // The loader turns (a, b) into (b ^ kb, a ^ ka).
      text += static_cast<char>(low ^ options.key_a);
      // With the default key, 0xC4 becomes '4' ^ 0x0E = ':' and then 'C' ^ 0x06 = 'E'.
      text += static_cast<char>(high ^ options.key_b);
    }
    ++pair;
  }
  return text;
}

std::string WithDspChecksum(const std::string& body, int major, int minor) {
  const auto v = body.find('v');
  if (v == std::string::npos) throw std::invalid_argument("a DSP body needs its \"v\"");
  int sum = 'v';
  for (std::size_t i = v + 1; i < body.size(); ++i) sum = (sum + static_cast<unsigned char>(body[i])) & 0xFFF;
  // For "vx" at version 1.1 the sum is 118 + 120 - 1 = 237 and the record 32767 - (2 + 237 + 1) =
  // 32527.
  sum = (sum - 1) & 0xFFF;
  return "c" + std::to_string(32767 - (2 * major + sum + minor)) + "\n" + body;
}

std::string DspText(int major, int minor, const std::vector<std::uint8_t>& data, const DspOptions& options) {
  char version[32];
  std::snprintf(version, sizeof version, "v%03dr%03dh\n", major, minor);
  return WithDspChecksum(std::string(version) + "x" + DspPairs(data, options), major, minor);
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  // Binary mode keeps newlines and raw bytes exactly as the checksum counted them.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace firmware_gen
