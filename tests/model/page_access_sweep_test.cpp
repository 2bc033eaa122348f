// Every address the accessors can be given, sensible or not, stays inside the records: the
// records no address named keep every byte (under the sanitizers an out-of-bounds index
// fails as well).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/show_config.h"
#include "model_fixture.h"

namespace {

using Sweep = ModelTest;

TEST_F(Sweep, OutOfRangeObjectsAnswer255ForEveryField) {
  for (int f = -1; f <= 50; ++f) {
    const PageField field{f};
    const int level_answer = f == 22 ? -9999 : 255;
    for (int strip : {-1, 84, 255}) EXPECT_EQ(Page_Set(0, PageSection::Strips, strip, field, 1, 10, 1), 255) << f;
    for (int bus : {-1, 105}) EXPECT_EQ(Page_Set(0, PageSection::Buses, bus, field, 1, 10, 1), level_answer) << f;
    for (int mix : {-1, 50}) EXPECT_EQ(Page_Set(0, PageSection::Mixes, mix, field, 1, 10, 1), level_answer) << f;
  }
}

TEST_F(Sweep, RandomAddressesStayInsideTheRecords) {
  State_SetAt(StateKey::BoardTable, 0, 0, 0, 5);
  State_SetAt(StateKey::BoardTable, 1, 0, 0, 1);
  for (int g = 0; g < 40; ++g)
    for (int cls = 0; cls < 6; ++cls) State_SetAt(StateKey::ProcLinkOptions, cls, 0, g, 1);
  // The user pages 4..499 are never addressed: a write that strays out of another record
  // lands in one of them.
  constexpr int kFirstUntouched = 4, kLastUntouched = 499;
  for (int p = kFirstUntouched; p <= kLastUntouched; ++p) PageBuf_Get(p)->bytes.fill(static_cast<uint8_t>(p));
  std::mt19937 rng(12345);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const auto any_page = [&] {
    const int p = pick(-3, 14);
    return p <= 3 ? p : p - 4 + 500;  // -3..3, then 500..510: the special buffers and beyond
  };
  const std::string long_text(400, 'x');
  const int page_count = State_Get(StateKey::PageCount);
  for (int n = 0; n < 20000; ++n) {
    const AccessMode mode{static_cast<uint8_t>(pick(0, 2))};
    const int page = pick(0, 9) == 0 ? any_page() : pick(0, 3);
    const PageSection section{pick(-1, 10)};
    const int index = pick(0, 4) == 0 ? pick(-5, 500) : pick(0, 8);
    const PageField field{pick(-1, 50)};
    const int sub1 = pick(-3, 90);
    const int sub2 = pick(-3, 25);
    const int value = pick(0, 3) == 0 ? pick(-100000, 100000) : pick(-2, 300);
    Page_Access(mode, page, section, index, field, sub1, sub2, value);
    Page_AccessText(mode, page, section, index, field, pick(0, 1) ? long_text : std::string("ab"));
    Page_AccessHeaderLong(mode, page, section, index, field, value);
    // The addresses are drawn one statement each: the order of a call's arguments is the
    // compiler's, and the sweep is the same under every compiler.
    const int state_key = pick(-2, 85), s1 = pick(-2, 510), s2 = pick(-2, 4), s3 = pick(-2, 110);
    State_Access(mode, StateKey{state_key}, s1, s2, s3, value);
    // A page count written here would make the untouched pages the show's own.
    State_Set(StateKey::PageCount, page_count);
    const int show_key = pick(-1, 88), c1 = pick(-2, 410), c2 = pick(-2, 90), c3 = pick(-2, 110), c4 = pick(-2, 12);
    ShowCfg_Access(mode, ShowCfgKey{show_key}, c1, c2, c3, c4, value);
  }
  for (int p = kFirstUntouched; p <= kLastUntouched; ++p) {
    const auto& bytes = PageBuf_Get(p)->bytes;
    const auto stray = std::find_if(bytes.begin(), bytes.end(), [p](uint8_t b) { return b != static_cast<uint8_t>(p); });
    EXPECT_EQ(stray, bytes.end()) << "page " << p << " changed at byte " << (stray - bytes.begin());
  }
}

}  // namespace
