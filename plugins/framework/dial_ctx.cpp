/*
 * Converts the time-entry settings between their struct and the 44-byte stored image, and applies
 * a tempo sent by the host. Encoding writes fields as they are, apart from the focus id's mask;
 * the range checks sit in decoding.
 */
#include "plugins/framework/dial_ctx.h"

#include <bit>
#include <cmath>

#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl_core.h"
#include "plugins/framework/zr2ctl_state.h"

// Each row halves from left to right. The second row is 2/3 of the first and the third 1.5 times
// it, so a whole note gives 4, 2.6666667 and 6. The default index 2 is a quarter note, 1.0.
const float kDialNoteQuarters[Dial_tCtx::kNoteCount] = {
    4.0f, 2.0f, 1.0f, 0.5f, 0.25f,
    2.6666667f, 1.3333334f, 0.6666667f, 0.33333334f, 0.16666667f,
    6.0f, 3.0f, 1.5f, 0.75f, 0.375f,
};

namespace {

void Put16(Dial_tCtxBytes& b, std::size_t off, std::uint16_t v) {
  b[off] = static_cast<std::uint8_t>(v);
  b[off + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Dial_tCtxBytes& b, std::size_t off, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint16_t Get16(const Dial_tCtxBytes& b, std::size_t off) {
  return static_cast<std::uint16_t>(b[off] | (b[off + 1] << 8));
}
std::uint32_t Get32(const Dial_tCtxBytes& b, std::size_t off) {
  std::uint32_t v = 0;
  // The byte is widened to unsigned before the shift; as a promoted int, a top byte of 0x80 or
  // more would be shifted into the sign bit.
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{b[off + i]} << (8 * i);
  return v;
}

}  // namespace

Dial_tCtxBytes Dial_EncodeCtx(const Dial_tCtx& c) {
  // Zero-filling also sets the two padding bytes, which no Put call writes, so equal contexts give
  // equal images.
  Dial_tCtxBytes b{};
  for (int i = 0; i < Dial_tCtx::kMaxNotes; ++i) Put16(b, dial_ctx::kNotes + 2 * i, c.notes[i]);
  Put32(b, dial_ctx::kReplace, c.replace);
  Put32(b, dial_ctx::kTempo, std::bit_cast<std::uint32_t>(c.tempo));
  Put32(b, dial_ctx::kFocusId, c.focus_id & 0xFFFF);
  Put32(b, dial_ctx::kSampleRate, static_cast<std::uint32_t>(c.sample_rate));
  Put32(b, dial_ctx::kTicks, static_cast<std::uint32_t>(c.ticks_per_quarter));
  Put32(b, dial_ctx::kNumerator, static_cast<std::uint32_t>(c.numerator));
  Put32(b, dial_ctx::kDenominator, static_cast<std::uint32_t>(c.denominator));
  Put32(b, dial_ctx::kFps, std::bit_cast<std::uint32_t>(c.fps));
  return b;
}

Dial_tCtx Dial_DecodeCtx(const Dial_tCtxBytes& b) {
  const Dial_tCtx def;
  Dial_tCtx c;
  bool notes_ok = true;
  for (int i = 0; i < Dial_tCtx::kMaxNotes; ++i) {
    c.notes[i] = Get16(b, dial_ctx::kNotes + 2 * i);
    // One bad index rejects the whole list: 2, 15 falls back to the default single note 2, because
    // 15 is past the last index, 14.
    if (c.notes[i] != Dial_tCtx::kNoNote && c.notes[i] >= Dial_tCtx::kNoteCount) notes_ok = false;
  }
  if (!notes_ok) c.notes = def.notes;
  c.replace = Get32(b, dial_ctx::kReplace);
  c.tempo = std::bit_cast<float>(Get32(b, dial_ctx::kTempo));
  // The finite test is needed as well, since NaN would pass the comparison with zero.
  if (!std::isfinite(c.tempo) || c.tempo <= 0.0f) c.tempo = def.tempo;
  c.focus_id = Get32(b, dial_ctx::kFocusId) & 0xFFFF;
  c.sample_rate = static_cast<std::int32_t>(Get32(b, dial_ctx::kSampleRate));
  if (c.sample_rate <= 0) c.sample_rate = def.sample_rate;
  c.ticks_per_quarter = static_cast<std::int32_t>(Get32(b, dial_ctx::kTicks));
  if (c.ticks_per_quarter < 1 || c.ticks_per_quarter > 99999) c.ticks_per_quarter = def.ticks_per_quarter;
  c.numerator = static_cast<std::int32_t>(Get32(b, dial_ctx::kNumerator));
  if (c.numerator < 1 || c.numerator > 64) c.numerator = def.numerator;
  c.denominator = static_cast<std::int32_t>(Get32(b, dial_ctx::kDenominator));
  if (c.denominator != 1 && c.denominator != 2 && c.denominator != 4 && c.denominator != 8 &&
      c.denominator != 16)
    c.denominator = def.denominator;
  c.fps = std::bit_cast<float>(Get32(b, dial_ctx::kFps));
  // Unlike the tempo, a rate of exactly 0 is kept.
  if (!std::isfinite(c.fps) || c.fps < 0.0f) c.fps = def.fps;
  return c;
}

void ZR2CTL_SetTempo(std::uint32_t tempo_bits) {
  const float tempo = std::bit_cast<float>(tempo_bits);
  Dial_tCtx ctx = ZR2CTL_GetDialCtx();
  // An unchanged tempo returns before the dialog is touched, so a host repeating its tempo does
  // not close it.
  if (ctx.tempo == tempo) return;
  zr2ctl::Library& lib = zr2ctl::Lib();
  // The window test covers an entry that still holds the id of a window already gone.
  if (lib.time_entry != plat::ui::kNoWindow && plat::ui::IsWindow(lib.time_entry)) {
    // Cancel: the dialog puts its opening context back, then the new tempo goes in.
    plat::ui::SendMessage(lib.time_entry, plat::ui::msg::kCommand, 2, 0);
    // The context is read again because cancelling may have changed it; storing the earlier copy
    // would bring back the edits just cancelled.
    ctx = ZR2CTL_GetDialCtx();
  }
  ctx.tempo = tempo;
  ZR2CTL_StoreDialCtx(ctx);
}
