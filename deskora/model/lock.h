#pragma once
// The operator lock: three flags, a password and the start-file name.
//
// LockState (43 bytes, saved as they are):
//    0   1  "Outputs locked"
//    1   1  "Always start on this unmodified file"
//    2   1  "Cannot modify file or page"
//    3  20  password, zero-terminated
//   23  20  start-file show name, zero-terminated
#include <array>
#include <cstdint>

namespace lockstate {
constexpr int kFlags = 0;
constexpr int kPassword = 3;
constexpr int kStartFile = 23;
constexpr int kSize = 43;
static_assert(kPassword == kFlags + 3 && kStartFile == kPassword + 20 && kSize == kStartFile + 20);
}  // namespace lockstate

struct LockState {
  std::array<uint8_t, lockstate::kSize> bytes{};
};
static_assert(sizeof(LockState) == 43);

// The one lock state of the program, unlocked at start.
LockState& Lock_State();

// Flag n for n up to 2, else 0.
int Lock_GetFlag(int n);
// 1 when flag 2 is set, or flag 1 is set and the current show's name equals the start-file
// name (names compare without regard to case).
int Lock_IsCurrentShowLocked();
