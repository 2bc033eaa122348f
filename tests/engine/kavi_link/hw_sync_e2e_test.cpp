// The synchronisation pass end to end: kavi.so over io32.so's simulated interface board, and
// what the board's DSP holds afterwards, read back as its dump.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "deskora/engine/boards.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/system_config_file.h"
#include "deskora/model/topology.h"
#include "tests/support/scripted_operator.h"
#include "deskora/screens/screens.h"
#include "deskora/app/startup.h"
#include "platform/io32/io32.h"
#include "tests/engine/kavi_link/simulated_rack.h"
#include "tests/kavi/run_tree.h"
#include "tests/model/model_fixture.h"

namespace {

namespace fs = std::filesystem;
using V = std::vector<int>;

constexpr char kRack[] =
    "wt64 7 2 0x41\n"
    "board 0.0 PW8D\nboard 0.1 PW8D\nboard 0.2 PW8D\nboard 0.3 PW8D\n"
    "board 0.4 GN8D\nboard 0.5 GN8D\nboard 0.6 GN8D\nboard 0.7 GN8D\n"
    "dsp id 22 version 4.2.25\n";

// The dump, line by line: the first word, or the first two words for the items kept by
// number ("route 147", "proc 0"), to the numbers after them.
struct Dump {
  std::map<std::string, V> items;
  std::string text;
  V operator[](const std::string& key) const {
    const auto it = items.find(key);
    return it == items.end() ? V{} : it->second;
  }
  // Everything the DSP holds, without the traffic counts.
  std::string State() const {
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("stream_bytes", 0) != 0 && line.rfind("register_writes", 0) != 0) out += line + "\n";
    return out;
  }
};

Dump Parse(const std::string& text) {
  static const std::vector<std::string> kNumbered = {"route", "proc", "delay", "row", "column", "source",
                                                     "channel", "geq", "preamp", "output", "digital",
                                                     "board", "meter", "strip_list"};
  Dump d;
  d.text = text;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string key, word;
    words >> key;
    if (std::find(kNumbered.begin(), kNumbered.end(), key) != kNumbered.end()) {
      words >> word;
      if (!word.empty() && word.back() == ':') word.pop_back();
      key += " " + word;
    }
    V numbers;
    while (words >> word) {
      if (word.back() == ':') word.pop_back();
      try {
        numbers.push_back(std::stoi(word));
      } catch (const std::logic_error&) {
        numbers.push_back(word == "ok" ? 1 : -1);
      }
    }
    d.items[key] = numbers;
  }
  return d;
}

class HwSyncEndToEnd : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_NO_FATAL_FAILURE(
        rack_.Enter("hw_sync_e2e_" + std::string(info->name()) + "_" + std::to_string(::getpid()), kRack));
    Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
    BuildShow();
  }
  void TearDown() override {
    rack_.Leave();
    ModelTest::TearDown();
  }

  // A small show made through the model: a console of type 1, eight INPUT strips on buses
  // 0..7 routed to the MASTER's mix 0, output 15 from input 10, object 2 compressed with a
  // delay line.
  static void BuildShow() {
    SysCfg_Defaults();
    SysCfg_Set(29, 1);
    SysCfg_Set(kSettingParallelPort, 0);
    State_Set(StateKey::PageCount, 1);
    State_Set(StateKey::CurrentPage, 0);
    for (int i = 0; i < 64; ++i) State_Block().bytes[cs::kInsertResources + i] = 255;
    const auto input = [](int s) { return s < 8 || s == 48 || s == 49; };
    for (int s = 0; s < 84; ++s) SetKind(s, input(s) ? stripkind::kInput : s == 83 ? stripkind::kMaster : stripkind::kNone);
    for (int b = 0; b < 105; ++b) {
      Page_Set(0, PageSection::Buses, b, PageField::Owner, 0, 0, b < 84 && input(b) ? b : 255);
      Page_Set(0, PageSection::Buses, b, PageField::SubIndex, 0, 0, 255);
    }
    for (int m = 0; m < 50; ++m) {
      Page_Set(0, PageSection::Mixes, m, PageField::Owner, 0, 0, m == 0 ? 83 : 255);
      Page_Set(0, PageSection::Mixes, m, PageField::SubIndex, 0, 0, 255);
      for (int part : {0, 1}) Page_Set(0, PageSection::Mixes, m, PageField::Resource, part, 0, m == 0 && part == 0 ? 0 : 255);
    }
    for (int s = 0; s < 8; ++s) {
      Page_Set(0, PageSection::Strips, s, PageField::Level, 0, 0, 0);
      Page_Set(0, PageSection::Strips, s, PageField::Mute, 0, 0, 0);
      Page_Set(0, PageSection::Strips, s, PageField::Route, 83, route::kOn, 1);
    }
    Page_Set(0, PageSection::Strips, 83, PageField::Level, 0, 0, 0);
    Page_Set(0, PageSection::Strips, 83, PageField::Mute, 0, 0, 0);
    Page_Set(0, PageSection::ProcChannels, 79, PageField::PatchKind, 0, 0, 4);
    Page_Set(0, PageSection::ProcChannels, 79, PageField::Patch, 0, 0, 10);
    Page_Set(0, PageSection::ProcChannels, 79, PageField::Gain, 0, 0, 100);
    Page_Set(0, PageSection::ProcChannels, 79, PageField::Mute, 0, 0, 0);
    Page_Set(0, PageSection::ProcObjects, 2, PageField::Patch, 0, 0, 12);
    PageObj_Set(0, objgroup::kProcObjects, 2, objfield::kCompressor, 4, 30);
    PageObj_Set(0, objgroup::kProcObjects, 2, objfield::kCompressor, 9, 1);
    PageObj_Set(0, objgroup::kProcObjects, 2, objfield::kDelayOn, 1);
    PageObj_Set(0, objgroup::kProcObjects, 2, objfield::kDelay, 1000);
    PageObj_Set(-2, objgroup::kDelayLines, 5, objfield::kPatch, 2);
    PageObj_Set(-2, objgroup::kDelayLines, 5, objfield::kPatchKind, objgroup::kProcObjects);
  }

  Dump Read() const {
    const auto dump = kavi_test::Need<Io32_SimDump_Fn>(*rack_.io32, "Io32_SimDump");
    const int n = dump(nullptr, 0);
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    dump(text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n));
    return Parse(text);
  }
  void Sim(const char* lines) const {
    ASSERT_EQ(kavi_test::Need<Io32_SimControl_Fn>(*rack_.io32, "Io32_SimControl")(lines), 0);
  }
  // Stream bytes and register writes of one pass.
  std::pair<int, int> Pass() const {
    const Dump before = Read();
    HwSync_Pass();
    const Dump after = Read();
    return {after["stream_bytes"].at(0) - before["stream_bytes"].at(0),
            after["register_writes"].at(0) - before["register_writes"].at(0)};
  }
  // The code of a gain in dB (half-dB steps, 180 for 0 dB).
  static int Code(double db) { return static_cast<int>(std::trunc(db * 2.0)) + 180; }

  SimulatedRackTree rack_;
};

TEST_F(HwSyncEndToEnd, TheDspHoldsTheShowAndOnlyChangesFollow) {
  HwSync_RequestResendAll();
  const auto first = Pass();
  EXPECT_GT(first.first, 1000);
  const Dump d = Read();
  EXPECT_EQ(d["protocol_errors"], V{0}) << d.text;

  // Output 15: destination 147, input 10, gain trunc(100 x 5/28 + 158) = 175.
  EXPECT_EQ(d["route 147"], (V{10, 175}));
  // Object 2 from input 12 through its delay line 5: the block takes the line's output
  // (152 + 5) and the compressor threshold 30/3 - 1.
  const V proc = d["proc 2"];
  ASSERT_EQ(proc.size(), 24u) << d.text;
  EXPECT_EQ(proc[0], 157);
  EXPECT_EQ(proc[1 + 21 - 4], 9);
  EXPECT_EQ(d["delay 5"], (V{12, 1000}));
  // The strip map of a type 1 console: strips 0..71 without 48, four extra lists after
  // strips 47 and 63, two for the monitor mixes.
  EXPECT_EQ(d["strip_map"], (V{0, -1, 71 + 4 + 4 + 2})) << d.text;
  EXPECT_EQ(d["strip_list 0"], (V{0})) << d.text;
  EXPECT_EQ(d["strip_list 47"], V{});
  EXPECT_EQ(d["strip_list 52"], (V{49})) << "strip 49 follows the extras; strip 48 has no list";
  // The row of bus 0: 50 codes; strip 0 and the master at 0 dB, centred: 0 dB in the
  // master's column.
  const int column = HwSync_GetMixPosition(0);
  const V row = d["row 0"];
  ASSERT_EQ(row.size(), 52u) << d.text;
  EXPECT_EQ(row[0], 1) << "the console's count";
  const int unity = row[2 + column];
  EXPECT_EQ(unity, Code(0.0));

  // Nothing changed: nothing sent.
  EXPECT_EQ(Pass(), (std::pair<int, int>{0, 0}));

  // Strip 0 down 10 dB: only its row follows, 20 codes lower in the master's column.
  Page_Set(0, PageSection::Strips, 0, PageField::Level, 0, 0, -100);
  const auto change = Pass();
  EXPECT_EQ(change.first, 52) << "one row";
  EXPECT_EQ(change.second, 0);
  const Dump lower = Read();
  EXPECT_EQ(lower["row 0"][2 + column], Code(-10.0));
  EXPECT_EQ(lower["row 1"], d["row 1"]);

  // Resend all: everything again, the same state.
  Startup_SetSystemUpdating(0);
  HwSync_ClearEffectsResync();
  HwSync_RequestResendAll();
  EXPECT_EQ(Startup_IsSystemUpdating(), 1);
  EXPECT_NEAR(Pass().first, first.first, 2) << "the clock source goes only when it changes";
  EXPECT_EQ(HwSync_GetEffectsResync(), 1);
  EXPECT_EQ(Read().State(), lower.State());
}

TEST_F(HwSyncEndToEnd, NothingWhileOfflineAndTheShowBackAfterReconnection) {
  HwSync_RequestResendAll();
  HwSync_Pass();
  for (int status : {kKaviOffLine, kKaviNoSystem}) {
    status_kavi_put(status);
    Page_Set(0, PageSection::ProcChannels, 79, PageField::Gain, 0, 0, 50 + status);
    Page_Set(0, PageSection::Strips, 3, PageField::Level, 0, 0, -200);
    HwSync_RequestResendAll();
    EXPECT_EQ(Pass(), (std::pair<int, int>{0, 0})) << status;
  }
  Sim("present no");
  Sim("present yes");
  KaviLink_Connect();
  ASSERT_EQ(status_kavi(), kKaviLocal);
  HwSync_RequestResendAll();
  HwSync_Pass();
  const Dump back = Read();
  EXPECT_EQ(back["route 147"], (V{10, static_cast<int>(std::trunc(55 * 5.0 / 28 + 158))}));
  EXPECT_EQ(back["protocol_errors"], V{0});
  // Another resend leaves the same state.
  const std::string state = back.State();
  HwSync_RequestResendAll();
  HwSync_Pass();
  EXPECT_EQ(Read().State(), state);
}

}  // namespace
