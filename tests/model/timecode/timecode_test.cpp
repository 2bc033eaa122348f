/*
 * Checks packed timecodes: how they print, how they add and subtract within one day of 30 frames a
 * second, and how the next cued page is picked from the page headers against the incoming time.
 */
#include <gtest/gtest.h>

#include "deskora/engine/midi.h"
#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/timecode.h"

namespace {

// One field per byte with hours on top, so packed values compare in time order; one second is
// 0x100, not 30.
PackedTimecode Tc(int h, int m, int s, int f) {
  return (static_cast<PackedTimecode>(h) << 24) | (m << 16) | (s << 8) | f;
}

TEST(Timecode, Format) {
  EXPECT_EQ(Timecode_Format(Tc(1, 2, 3, 4)), "01.02.03.04");
  EXPECT_EQ(Timecode_Format(kNoTimecode), "");
}

struct Case {
  const char* name;
  PackedTimecode a, b, sum, difference;
};

TEST(Timecode, AddAndSubtract) {
  const Case cases[] = {
      {"plain", Tc(1, 0, 0, 10), Tc(0, 0, 0, 5), Tc(1, 0, 0, 15), Tc(1, 0, 0, 5)},
      {"frames carry and borrow", Tc(0, 0, 0, 29), Tc(0, 0, 0, 1), Tc(0, 0, 1, 0), Tc(0, 0, 0, 28)},
      {"carry through every field", Tc(1, 59, 59, 29), Tc(0, 0, 0, 1), Tc(2, 0, 0, 0), Tc(1, 59, 59, 28)},
      {"held at the end of the day", Tc(23, 59, 59, 29), Tc(0, 0, 0, 1), Tc(23, 59, 59, 29), Tc(23, 59, 59, 28)},
      {"hours beyond 23", Tc(20, 0, 0, 0), Tc(5, 0, 0, 0), Tc(23, 59, 59, 29), Tc(15, 0, 0, 0)},
      {"negative gives zero", Tc(0, 0, 0, 0), Tc(0, 0, 0, 1), Tc(0, 0, 0, 1), 0},
      {"minutes borrow at hour 0 gives zero", Tc(0, 1, 0, 0), Tc(0, 2, 0, 0), Tc(0, 3, 0, 0), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Timecode_Add(c.a, c.b), c.sum);
    EXPECT_EQ(Timecode_Subtract(c.a, c.b), c.difference);
  }
}

// At 6 s, page 3 (10 s) wins over page 2 (20 s): the nearest later cue counts, not page order. A
// cue equal to the current time does not count as later.
TEST(Timecode, NextCuedPageSkipsPagesWithoutACue) {
  PageBuf_Allocate();
  State_Block() = ConsoleState{};
  State_Set(StateKey::PageCount, 4);
  const PackedTimecode cues[] = {Tc(0, 0, 5, 0), kNoTimecode, Tc(0, 0, 20, 0), Tc(0, 0, 10, 0)};
  for (int p = 0; p < 4; ++p) {
    PageBuf_Get(p)->bytes.fill(0);
    Page_InitHeaderLong(p, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, static_cast<int32_t>(cues[p]));
  }
  Midi_SetTimecodeForTests(Tc(0, 0, 6, 0));
  EXPECT_EQ(Timecode_NextCuedPage(), 3);
  Midi_SetTimecodeForTests(Tc(0, 0, 20, 0));
  EXPECT_EQ(Timecode_NextCuedPage(), -1);
  Midi_ResetForTests();
}

}  // namespace
