/*
 * Does field-by-field arithmetic on packed timecodes, turns them into text and searches the pages
 * for the next cue. Sums and differences split both values, carry or borrow from frames up to
 * hours, and join the fields again; they are held at the ends of the day instead of wrapping.
 */
#include <cstdio>

#include "deskora/model/console_state.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/page_access.h"
#include "deskora/model/timecode.h"

namespace {
constexpr PackedTimecode kLatest = 0x173B3B1Du;  // 23.59.59.29

struct Fields {
  int h, m, s, f;
};
Fields Split(PackedTimecode t) {
  return {static_cast<int>(t >> 24), static_cast<int>((t >> 16) & 0xFF), static_cast<int>((t >> 8) & 0xFF),
          static_cast<int>(t & 0xFF)};
}
PackedTimecode Join(int h, int m, int s, int f) {
  return (static_cast<PackedTimecode>(h) << 24) | (static_cast<PackedTimecode>(m) << 16) |
         (static_cast<PackedTimecode>(s) << 8) | static_cast<PackedTimecode>(f);
}
}  // namespace

std::string Timecode_Format(PackedTimecode tc) {
  if ((tc >> 24) == 0xFF) return {};
  const Fields t = Split(tc);
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%02d.%02d", t.h, t.m, t.s, t.f);
  return text;
}

int32_t Timecode_None() { return static_cast<int32_t>(kNoTimecode); }

PackedTimecode Timecode_Add(PackedTimecode a, PackedTimecode b) {
  const Fields x = Split(a), y = Split(b);
  int f = x.f + y.f, carry = 0;
  if (f >= 30) f -= 30, carry = 1;
  int s = x.s + y.s + carry;
  carry = 0;
  if (s >= 60) s -= 60, carry = 1;
  int m = x.m + y.m + carry;
  carry = 0;
  if (m >= 60) m -= 60, carry = 1;
  const int hours = x.h + y.h;
  if (carry == 0) return hours < 24 ? Join(hours, m, s, f) : kLatest;
  return hours >= 23 ? kLatest : Join(hours + 1, m, s, f);
}

PackedTimecode Timecode_Subtract(PackedTimecode a, PackedTimecode b) {
  const Fields x = Split(a), y = Split(b);
  int f = x.f - y.f, borrow = 0;
  if (f < 0) f += 30, borrow = 1;
  int s = x.s - y.s - borrow;
  borrow = 0;
  if (s < 0) s += 60, borrow = 1;
  int m = x.m - y.m - borrow;
  borrow = 0;
  if (m < 0) m += 60, borrow = 1;
  const int hours = x.h - y.h - borrow;
  return hours < 0 ? 0 : Join(hours, m, s, f);
}

int Timecode_NextCuedPage() {
  const PackedTimecode now = Hardware_Port().timecode();
  int best = -1;
  PackedTimecode best_cue = 0;
  const int count = State_Get(StateKey::PageCount);
  for (int page = 0; page < count; ++page) {
    const auto cue = static_cast<PackedTimecode>(Page_GetHeaderLong(page, PageSection::Header, 0, PageField::TimecodeTrigger));
    // Hours sit in the top byte, so comparing the packed numbers compares the times. A cue equal
    // to now is not later and is passed over.
    if ((cue >> 24) == 0xFF || cue <= now) continue;
    if (best < 0 || cue < best_cue) best = page, best_cue = cue;
  }
  return best;
}
