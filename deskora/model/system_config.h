#pragma once
// The machine's configuration: one record of 736 bytes, zero at start, read by index.
//
// Layout (offset, size, content):
//     0   52  settings 0..25, 16-bit each (index i at 2 i)
//    52    3  reserved
//    55   20  copy options of the overram screen
//    75   20  copy options of the paste screen
//    95    6  settings 27, 30, 29, 28, 31, 32, one byte each
//   101    2  setting 33, 16-bit
//   103   11  settings 34..44, one byte each
//   114  620  20 saved core configurations of 31 bytes
//   734    2  settings 45, 46
#include <array>
#include <cstdint>

namespace syscfg {
constexpr int kWords = 0;
constexpr int kCopyOptionsA = 55;
constexpr int kCopyOptionsB = 75;
constexpr int kBytes27To32 = 95;  // 27, 30, 29, 28, 31, 32
constexpr int kSetting33 = 101;
constexpr int kBytes34To44 = 103;
constexpr int kCoreConfigs = 114;
constexpr int kCoreConfigSize = 31;
constexpr int kBytes45To46 = 734;
constexpr int kSize = 736;
static_assert(kCopyOptionsA == kWords + 26 * 2 + 3 && kCopyOptionsB == kCopyOptionsA + 20);
static_assert(kBytes27To32 == kCopyOptionsB + 20 && kSetting33 == kBytes27To32 + 6);
static_assert(kBytes34To44 == kSetting33 + 2 && kCoreConfigs == kBytes34To44 + 11);
static_assert(kBytes45To46 == kCoreConfigs + 20 * kCoreConfigSize && kSize == kBytes45To46 + 2);
}  // namespace syscfg

struct SystemConfig {
  std::array<uint8_t, syscfg::kSize> bytes{};
};
static_assert(sizeof(SystemConfig) == 736);

SystemConfig& SysCfg_Block();

// Settings 0..46. Some answer a constant whatever is stored (16 = 32, 17 = 50, 18 = 104,
// 19 = 104, 22 = 100, 23 = 64, 24 = 149, 25 = 148, 26 = 0); 43 reads 0 unless 41 is set;
// indexes outside 0..46 answer 0.
int SysCfg_Get(int index);
// Indexes 0..25 store 16 bits, 27..46 one byte (33: 16 bits); 26 and others store nothing.
void SysCfg_Set(int index, int value);
