// The rehearsal's demonstration show, as the show maker writes it and the program reads it
// back: its insert table and how its pages differ.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "deskora/model/inserts.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/page_record.h"
#include "deskora/model/show_config.h"
#include "deskora/model/show_file.h"
#include "deskora/model/show_quit.h"
#include "tests/model/files/show_fixture.h"

namespace {

constexpr int kMaster = 18, kMon1 = 12;

class RehearsalShow : public ShowModelTest {
 protected:
  void SetUp() override {
    ShowModelTest::SetUp();
    ASSERT_EQ(std::system((std::string(REHEARSAL_SHOW) + " " + root_.string()).c_str()), 0);
    Show_LoadFile("REHEARSE", 0);
    ASSERT_EQ(State_Get(StateKey::PageCount), 3);
  }
  static int Strip(int page, int strip, PageField field, int sub1 = 0, int sub2 = 0) {
    return Page_Get(page, PageSection::Strips, strip, field, sub1, sub2);
  }
  static int Bus(int page, int bus, int to, int code) {
    return Page_Get(page, PageSection::Buses, bus, PageField::Route, to, code);
  }
};

// The effects board's channels D5 to D8 are the inserts, two of them in use on every page;
// an internal process is taken.
TEST_F(RehearsalShow, InsertTableHoldsTheEffectsBoardsChannels) {
  std::vector<std::string> named;
  for (int t = 0; t < 3; ++t)
    for (int e = 0; e < ShowCfg_Get(ShowCfgKey::Capacity, t); ++e)
      if (ShowCfg_Get(static_cast<ShowCfgKey>(t), e, 18) != 255)
        named.push_back(std::to_string(t) + "." + std::to_string(e) + " " +
                        ShowCfg_AccessText(AccessMode::Get, static_cast<ShowCfgKey>(t), e, 12, "") + " from " +
                        std::to_string(ShowCfg_Get(static_cast<ShowCfgKey>(t), e, 17)) + "." +
                        std::to_string(ShowCfg_Get(static_cast<ShowCfgKey>(t), e, 18)));
  EXPECT_EQ(named, (std::vector<std::string>{"0.28 VOXCOMP from 4.28", "0.29 BASSCOMP from 4.29",
                                             "0.30 GTRVERB from 4.30", "0.31 KEYSCHOR from 4.31"}));
  for (int p = 0; p < 3; ++p) {
    int group = 0;
    EXPECT_EQ(Insert_FindUser(p, 0, 28, &group), 10) << "VOX's bus, page " << p;
    EXPECT_EQ(group, objgroup::kProcObjects);
    EXPECT_EQ(Insert_FindUser(p, 0, 29, &group), 7) << "BASS's bus, page " << p;
    EXPECT_EQ(Insert_FindUser(p, 0, 30, &group), 255);
  }
  EXPECT_EQ(Insert_FreeProcessCount(0), 15);
}

// The second page (the verse) is more than the first one lower: sends to MON1 and pans
// differ as well; the third mutes the drums and keeps the levels.
TEST_F(RehearsalShow, PagesDifferInMoreThanLevels) {
  for (int s = 0; s < 12; ++s) {
    SCOPED_TRACE("strip " + std::to_string(s));
    EXPECT_EQ(Strip(1, s, PageField::Level), Strip(0, s, PageField::Level) - 60);
    EXPECT_EQ(Strip(2, s, PageField::Level), Strip(0, s, PageField::Level));
    EXPECT_EQ(Strip(0, s, PageField::Mute), 0);
    EXPECT_EQ(Strip(1, s, PageField::Mute), 0);
    EXPECT_EQ(Strip(2, s, PageField::Mute), s < 7 ? 1 : 0) << "the drums muted";
    const bool verse_monitor = s == 8 || s == 9 || s == 10;
    EXPECT_EQ(Strip(0, s, PageField::Route, kMon1, route::kOn), 0);
    EXPECT_EQ(Strip(1, s, PageField::Route, kMon1, route::kOn), verse_monitor ? 1 : 0);
    EXPECT_EQ(Bus(1, s, kMon1, route::kSend), s == 10 ? 102 : s == 8 || s == 9 ? 90 : Bus(0, s, kMon1, route::kSend));
    EXPECT_EQ(Bus(0, s, kMaster, route::kPan), 47);
    EXPECT_EQ(Bus(1, s, kMaster, route::kPan), s == 8 ? 27 : s == 9 ? 67 : 47);
  }
}

}  // namespace
