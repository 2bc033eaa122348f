#pragma once

// The time-entry context: the settings of the time-entry dialogs, stored whole as one
// 44-byte binary value beside the library's options.
//
//   offset size  field                                   default
//   0      5x2   note indexes (0..14), 0xFFFF after last  2, FFFF, FFFF, FFFF, FFFF
//   10     2     padding                                  0
//   12     4     replace mode (1 a note replaces)         1
//   16     4     tempo, bpm (float)                       120.0
//   20     4     id of the field focused at opening       10 (low 16 bits stored)
//   24     4     sample rate, Hz                          44100
//   28     4     ticks per quarter note                   96
//   32     4     time-signature numerator                 4
//   36     4     time-signature denominator (1..16)       4
//   40     4     video frames per second (float)          25.0

#include <array>
#include <cstddef>
#include <cstdint>

struct Dial_tCtx {
  static constexpr std::uint16_t kNoNote = 0xFFFF;
  static constexpr int kMaxNotes = 5;
  static constexpr int kNoteCount = 15;

  std::array<std::uint16_t, kMaxNotes> notes{2, kNoNote, kNoNote, kNoNote, kNoNote};
  std::uint32_t replace = 1;
  float tempo = 120.0f;
  std::uint32_t focus_id = 10;
  std::int32_t sample_rate = 44100;
  std::int32_t ticks_per_quarter = 96;
  std::int32_t numerator = 4;
  std::int32_t denominator = 4;
  float fps = 25.0f;

  friend bool operator==(const Dial_tCtx&, const Dial_tCtx&) = default;
};

namespace dial_ctx {
inline constexpr std::size_t kSize = 44;
inline constexpr std::size_t kNotes = 0;
inline constexpr std::size_t kPadding = 10;
inline constexpr std::size_t kReplace = 12;
inline constexpr std::size_t kTempo = 16;
inline constexpr std::size_t kFocusId = 20;
inline constexpr std::size_t kSampleRate = 24;
inline constexpr std::size_t kTicks = 28;
inline constexpr std::size_t kNumerator = 32;
inline constexpr std::size_t kDenominator = 36;
inline constexpr std::size_t kFps = 40;
static_assert(kNotes + 2 * Dial_tCtx::kMaxNotes == kPadding && kPadding + 2 == kReplace);
static_assert(kFps + 4 == kSize);
}  // namespace dial_ctx

using Dial_tCtxBytes = std::array<std::uint8_t, dial_ctx::kSize>;

// Duration of each note index in quarter notes: plain, triplet and dotted rows.
extern const float kDialNoteQuarters[Dial_tCtx::kNoteCount];

Dial_tCtxBytes Dial_EncodeCtx(const Dial_tCtx& ctx);
// The stored value is outside input: each field that is out of its range (a note index
// past the table, a tempo, sample rate or tick count that is not positive, an unknown
// time signature, a negative or non-finite frame rate) falls back to its default.
Dial_tCtx Dial_DecodeCtx(const Dial_tCtxBytes& bytes);

// The host's tempo for the time-entry dialog (the value's float bits): when it differs
// from the context's, an open dialog is closed as cancelled and the tempo stored.
void ZR2CTL_SetTempo(std::uint32_t tempo_bits);
