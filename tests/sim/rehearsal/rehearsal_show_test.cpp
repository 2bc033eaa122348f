// The rehearsal's demonstration show, as the show maker writes it and the program reads it
// back: its insert table, its names, how its pages differ, and what its pages put on the
// simulated DSP.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "deskora/engine/hw_sync.h"
#include "deskora/model/files.h"
#include "deskora/model/inserts.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/page_record.h"
#include "deskora/model/show_config.h"
#include "deskora/model/show_file.h"
#include "deskora/model/show_quit.h"
#include "deskora/model/system_config_file.h"
#include "platform/io32/io32.h"
#include "tests/engine/kavi_link/simulated_rack.h"
#include "tests/kavi/run_tree.h"
#include "tests/model/files/show_fixture.h"
#include "tests/support/show_replacement.h"

namespace {

constexpr int kMaster = 18, kMon1 = 12;

class RehearsalShow : public ShowModelTest {
 protected:
  void SetUp() override {
    ShowModelTest::SetUp();
    ASSERT_EQ(std::system((std::string(REHEARSAL_SHOW) + " " + root_.string()).c_str()), 0);
    Show_LoadFile(ReplaceGo(), "REHEARSE", 0);
    ASSERT_EQ(State_Get(StateKey::PageCount), 3);
  }
  static int Strip(int page, int strip, PageField field, int sub1 = 0, int sub2 = 0) {
    return Page_Get(page, PageSection::Strips, strip, field, sub1, sub2);
  }
  static int Bus(int page, int bus, int to, int code) {
    return Page_Get(page, PageSection::Buses, bus, PageField::Route, to, code);
  }
  // The mix a strip owns.
  static int MixOf(int page, int strip) {
    for (int m = 0; m < 50; ++m)
      if (Page_Get(page, PageSection::Mixes, m, PageField::Owner) == strip &&
          Page_Get(page, PageSection::Mixes, m, PageField::SubIndex) == 255)
        return m;
    return -1;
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
    EXPECT_EQ(Strip(1, s, PageField::Route, kMon1, route::kSend),
              s == 10 ? 102 : s == 8 || s == 9 ? 90 : Strip(0, s, PageField::Route, kMon1, route::kSend));
    EXPECT_EQ(Bus(0, s, kMaster, route::kPan), 47);
    EXPECT_EQ(Bus(1, s, kMaster, route::kPan), s == 8 ? 27 : s == 9 ? 67 : 47);
  }
}

// The input strips carry their names: the grids that show strips by short name tell them
// apart.
TEST_F(RehearsalShow, InputStripsAreNamed) {
  std::vector<std::string> names;
  for (int s = 0; s < 12; ++s) names.push_back(Page_GetText(0, PageSection::Strips, s, PageField::ShortName));
  EXPECT_EQ(names, (std::vector<std::string>{"KICK", "SNAR", "HATS", "TOM1", "TOM2", "OHL", "OHR", "BASS", "GTR",
                                             "KEYS", "VOX", "FX"}));
}

// The pages on the simulated rehearsal console: the gains each input bus's row gives the
// mixes, as `simctl board dump` lists them ("row BUS ok COUNT: CODES", a code a mix).
class RehearsalShowOnTheDsp : public RehearsalShow {
 protected:
  void SetUp() override {
    RehearsalShow::SetUp();
    ASSERT_EQ(SysCfg_Load(kRootProgram), 1);
    std::ifstream in(std::string(DK_SOURCE_DIR) + "/scripts/rehearse/console.sim");
    std::stringstream console;
    console << in.rdbuf();
    ASSERT_NO_FATAL_FAILURE(rack_.Enter("rehearsal_show_dsp_" + std::to_string(::getpid()), console.str().c_str()));
  }
  void TearDown() override {
    rack_.Leave();
    RehearsalShow::TearDown();
  }

  // Page p sent whole to the DSP.
  void Send(int page) {
    State_Set(StateKey::CurrentPage, page);
    HwSync_RequestResendAll();
    HwSync_Pass();
  }
  // The codes of the row of a bus, one a mix column.
  std::vector<int> Row(int bus) const {
    const auto dump = kavi_test::Need<Io32_SimDump_Fn>(*rack_.io32, "Io32_SimDump");
    std::string text(static_cast<std::size_t>(dump(nullptr, 0)) + 1, '\0');
    dump(text.data(), static_cast<int>(text.size()));
    std::istringstream lines(text);
    const std::string head = "row " + std::to_string(bus) + " ";
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(head, 0) != 0) continue;
      std::istringstream codes(line.substr(line.find(':') + 1));
      std::vector<int> row;
      for (int code; codes >> code;) row.push_back(code);
      return row;
    }
    ADD_FAILURE() << "no " << head << "in the dump:\n" << text;
    return {};
  }
  // The code bus b gives the mix m.
  int Gain(int bus, int mix) const {
    const std::vector<int> row = Row(bus);
    const std::size_t at = static_cast<std::size_t>(HwSync_GetMixPosition(mix));
    return at < row.size() ? row[at] : -1;
  }

  SimulatedRackTree rack_;
};

// VERSE sends VOX, GTR and KEYS to MON1 (VOX at 0 dB, as loud as into the MASTER, the other
// two lower); nothing else reaches MON1, on no page.
TEST_F(RehearsalShowOnTheDsp, VerseSendsReachTheMonitorMix) {
  const int mon1 = MixOf(1, kMon1);
  const int master = MixOf(1, kMaster);
  ASSERT_GE(mon1, 0);
  ASSERT_GE(master, 0);
  Send(0);
  for (int s = 0; s < 12; ++s) EXPECT_EQ(Gain(s, mon1), 0) << "INTRO, strip " << s;
  Send(1);
  for (int s = 0; s < 12; ++s) {
    SCOPED_TRACE("VERSE, strip " + std::to_string(s));
    const int into_master = Gain(s, master);
    EXPECT_GT(into_master, 0);
    if (s == 10) {
      EXPECT_EQ(Gain(s, mon1), into_master);
    } else if (s == 8 || s == 9) {
      EXPECT_GT(Gain(s, mon1), 0);
      EXPECT_LT(Gain(s, mon1), into_master);
    } else {
      EXPECT_EQ(Gain(s, mon1), 0);
    }
  }
}

// The MASTER is one mono mix: a pan places nothing there. Every input reaches it on VERSE
// 6 dB (12 codes) lower than on INTRO, GTR and KEYS panned apart as the others centred.
TEST_F(RehearsalShowOnTheDsp, PansPlaceNothingOnTheMonoMaster) {
  const int master = MixOf(0, kMaster);
  ASSERT_GE(master, 0);
  std::vector<int> intro, verse;
  Send(0);
  for (int s = 0; s < 12; ++s) intro.push_back(Gain(s, master));
  Send(1);
  for (int s = 0; s < 12; ++s) verse.push_back(Gain(s, master));
  for (int s = 0; s < 12; ++s) {
    EXPECT_GT(intro[static_cast<std::size_t>(s)], 12) << "strip " << s;
    EXPECT_EQ(verse[static_cast<std::size_t>(s)], intro[static_cast<std::size_t>(s)] - 12) << "strip " << s;
  }
}

}  // namespace
