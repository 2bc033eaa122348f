#include <gtest/gtest.h>

#include <cmath>

#include "deskora/model/fader_law.h"
#include "deskora/model/pan_law.h"
#include "tests/support/scripted_operator.h"
#include "tests/model/mixing/console_fixture.h"
#include "tests/support/call_record.h"

namespace {

class PanLaw : public ConsoleTest {
 protected:
  std::filesystem::path Path() const { return root_ / "FILES12J" / "PANORAMA.CFG"; }
  std::vector<std::string> Lines() const {
    std::ifstream in(Path());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static double Db(double db) { return std::pow(10.0, db / 20.0); }
};

TEST_F(PanLaw, DefaultFileIsWrittenAndRead) {
  Pan_LoadLaw();
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 33u);
  EXPECT_EQ(lines[0], "           LEFT  : RIGHT  : CENTER ");
  EXPECT_EQ(lines[1 + 4], "  -11  =      0  : -23.5  : -46  ");
  EXPECT_EQ(lines[1 + 15], "    0  =   -3.5  :  -3.5  : -6   ");
  EXPECT_EQ(lines[1 + 16], "    0  =   -3.5  :  -3.5  : -6   ");
  EXPECT_EQ(lines[1 + 31], "  +15  =    -96  :     0  : -96  ");

  for (int p = 45; p <= 50; ++p) {
    EXPECT_NEAR(Pan_LawGain(p, 0), Db(-3.5), 1e-12) << p;
    EXPECT_NEAR(Pan_LawGain(p, 1), Db(-3.5), 1e-12) << p;
    EXPECT_NEAR(Pan_LawGain(p, 2), Db(-6), 1e-12) << p;
  }
  EXPECT_NEAR(Pan_LawGain(95, 0), std::pow(10.0, -4.8), 1e-15);
  EXPECT_EQ(Pan_LawGain(95, 1), 1.0);
  EXPECT_NEAR(Pan_LawGain(0, 1), std::pow(10.0, -4.8), 1e-15);
  for (int p : {96, 200, 255}) EXPECT_EQ(Pan_LawGain(p, 0), 1.0) << p;
  for (int p : {0, 47, 95}) EXPECT_EQ(Pan_LawGain(p, 255), 1.0) << p;
}

// A whole file (every row there, the last one read) takes each row whose three values parse;
// a row that does not keeps its default. CR LF line ends are no damage.
TEST_F(PanLaw, MalformedRowsKeepTheirDefaults) {
  std::string text =
      "header\r\n"
      " -15 = -1 : -2 : -3\r\n"   // row 0, taken
      "-14 = x : -2 : -3\n"       // row 1, not a number
      "-13 = -1 : -2\n"           // row 2, a field short
      "no equals sign\n"          // row 3
      "  -11 = nan : 0 : 0\n";    // row 4, not finite
  for (int row = 5; row < 31; ++row) text += "x = -6 : -6 : -6\r\n";
  text += "+15 = -96 : 0 : -96\n";
  std::ofstream(Path(), std::ios::binary) << text;
  Pan_LoadLaw();
  EXPECT_NEAR(Pan_LawGain(0, 0), Db(-1), 1e-12);
  EXPECT_NEAR(Pan_LawGain(1, 1), Db(-2), 1e-12);
  EXPECT_NEAR(Pan_LawGain(2, 2), Db(-3), 1e-12);
  EXPECT_NEAR(Pan_LawGain(3, 1), Db(-55), 1e-12) << "row 1 keeps the default";
  EXPECT_NEAR(Pan_LawGain(6, 1), Db(-40), 1e-12) << "row 2 keeps the default";
  EXPECT_NEAR(Pan_LawGain(12, 0), 1.0, 1e-12) << "row 4 keeps the default";
  EXPECT_NEAR(Pan_LawGain(15, 2), Db(-6), 1e-12);
  EXPECT_NEAR(Pan_LawGain(47, 0), Db(-6), 1e-12);
  EXPECT_NEAR(Pan_LawGain(93, 2), Db(-96), 1e-12);
  EXPECT_FALSE(std::filesystem::exists(root_ / "FILES12J" / "PANORAMA.BAD"));
  EXPECT_TRUE(msgbox_seam::CallsNamed("MsgBox_Ok").empty());
}

// A file cut short (rows missing, a last row that does not parse, or one without the line end
// the writer ends it with) is no law: it is kept aside, the defaults take its place and the
// operator is told. A row cut inside its last number ("-7" of "-78", "-9" of "-96") is never
// read as a value, nor one whose tail is zeroed.
TEST_F(PanLaw, ACutFileIsKeptAsideAndTheDefaultsUsed) {
  Pan_LoadLaw();
  std::string whole;
  for (const std::string& line : Lines()) whole += line + "\n";
  const std::size_t cut_78 = whole.rfind("-78") + 2;
  const std::size_t last_row = whole.rfind('\n', whole.size() - 2) + 1;
  const std::pair<const char*, std::string> cases[] = {
      {"inside the second last row", whole.substr(0, cut_78)},
      {"rows missing", whole.substr(0, last_row)},
      {"inside the last row, before its last field", whole.substr(0, whole.rfind(':'))},
      {"the header only", whole.substr(0, whole.find('\n') + 1)},
      {"inside the last row's last number", whole.substr(0, whole.rfind("-96") + 2)},
      {"the last row without its line end", whole.substr(0, whole.size() - 1)},
      {"the last row's tail zeroed", whole.substr(0, whole.rfind("-96") + 2) + std::string(whole.size() - whole.rfind("-96") - 2, '\0')},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    std::filesystem::remove_all(root_ / "FILES12J" / "PANORAMA.BAD");
    msgbox_seam::Reset();
    std::ofstream(Path(), std::ios::binary | std::ios::trunc) << text;
    Pan_LoadLaw();
    std::ifstream kept(root_ / "FILES12J" / "PANORAMA.BAD", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text);
    EXPECT_EQ(Lines().size(), 33u) << "the defaults written in its place";
    EXPECT_NEAR(Pan_LawGain(90, 2), Db(-78), 1e-12);
    EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"),
              std::vector<std::string>{
                  "MsgBox_Ok PANORAMA.CFG is cut short: it is kept as PANORAMA.BAD, the defaults are used"});
  }
}

TEST_F(PanLaw, AnUnreadableFileIsKeptAsideAndTheDefaultsUsed) {
  // A folder where the file should be: unreadable whoever runs the test.
  std::filesystem::create_directories(Path());
  std::ofstream(Path() / "inside") << "kept";
  Pan_LoadLaw();
  EXPECT_TRUE(std::filesystem::exists(root_ / "FILES12J" / "PANORAMA.BAD" / "inside"));
  EXPECT_EQ(Lines().size(), 33u);
  EXPECT_NEAR(Pan_LawGain(47, 2), Db(-6), 1e-12);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"),
            std::vector<std::string>{
                "MsgBox_Ok PANORAMA.CFG cannot be read: it is kept as PANORAMA.BAD, the defaults are used"});
}

TEST_F(PanLaw, PositionOfPairedObjects) {
  Kind(7, stripkind::kInput);
  Kind(42, stripkind::kMaster);
  OwnBus(3, 7, 20);
  Put(0, PageSection::Buses, 3, PageField::Route, 42, route::kIndependentPan, 1);
  Put(0, PageSection::Buses, 3, PageField::Route, 42, route::kPan, 47);
  Put(0, PageSection::Strips, 7, PageField::Route, 83, route::kPan, 60);
  EXPECT_EQ(Pan_GetPosition(0, 1, 3, 42), 73);
  Put(0, PageSection::Strips, 7, PageField::Route, 83, route::kPan, 95);
  EXPECT_EQ(Pan_GetPosition(0, 1, 3, 42), 95) << "clamped";
  OwnBus(3, 7, 255);
  EXPECT_EQ(Pan_GetPosition(0, 1, 3, 42), 47) << "no side strip: the bus's own pan";
  EXPECT_EQ(Pan_GetPosition(0, 1, 3, 255), 255) << "nothing addressed passes through";
}

TEST(PanClamp, SnapsNearTheCentre) {
  const int cases[][3] = {{91, 91, 226}, {92, 96, 60}, {96, 96, 60}, {100, 96, 60}, {101, 101, 226}, {0, 0, 226}};
  for (const auto& c : cases) {
    int p = c[0], colour = 0;
    Pan_ClampPosition(&p, &colour);
    EXPECT_EQ(p, c[1]) << c[0];
    EXPECT_EQ(colour, c[2]) << c[0];
  }
  int p = 94;
  Pan_ClampPosition(&p, nullptr);
  EXPECT_EQ(p, 96);
}

// Input strips 0 (bus 0, mono) and 1 (bus 1 with side strip 2, a stereo pair), AUX strip 40
// (mix 0), MASTER strip 42 (mix 2), MATRIX strip 41, VCA strip 50.
class PanPanel : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    Kind(0, stripkind::kInput);
    Kind(1, stripkind::kInput);
    Kind(2, stripkind::kInputFollower);
    Kind(40, stripkind::kAux);
    Kind(41, stripkind::kMatrix);
    Kind(42, stripkind::kMaster);
    Kind(50, stripkind::kVca);
    Kind(83, stripkind::kMaster);
    OwnBus(0, 0);
    OwnBus(1, 1, 2);
    OwnMix(0, 40);
    OwnMix(2, 42);
    Put(0, PageSection::Strips, 1, PageField::BackLink, 0, 0, 1);
    Put(0, PageSection::Strips, 40, PageField::BackLink, 0, 0, 0);
    Put(0, PageSection::Strips, 42, PageField::BackLink, 0, 0, 2);
    Page_SetText(0, PageSection::Strips, 42, PageField::ShortName, 0, 0, "MAST");
    Page_SetText(0, PageSection::Strips, 40, PageField::ShortName, 0, 0, "AUX1");
    Page_SetText(0, PageSection::IoChannels, 0, PageField::ShortName, 0, 0, "MIC1");
    Put(0, PageSection::Buses, 0, PageField::Route, 42, route::kIndependentPan, 1);
  }
  static std::vector<int> Resolve() {
    std::vector<int> r;
    for (int what = 0; what <= 5; ++what) r.push_back(Pan_Resolve(what));
    return r;
  }
};

TEST_F(PanPanel, ResolveTable) {
  struct Case {
    int current, a, b;
    std::vector<int> answer;  // source, type, destination, sub-index, on, toggle
    std::string name;
  };
  const Case cases[] = {
      // A mono input toward the master: the bus's send pan, its pan-on flag.
      {0, 42, 83, {0, 1, 42, 12, 1, 1}, "MAST"},
      // The stereo input: its own pan (sub-index 15), on while no destination.
      {1, 42, 83, {1, 0, 42, 15, 0, 1}, "MAST"},
      {1, 83, 83, {1, 0, 83, 15, 1, 1}, " "},
      // The AUX toward the master: the mix's send pan (a mix has no pan-on flag).
      {40, 83, 42, {0, 2, 42, 12, 255, 1}, "MAST"},
      // A master selected stands for strip 83; with the input as the other strip they swap.
      {42, 83, 0, {0, 1, 83, 12, 0, 1}, "MIC1"},
      // Equal classes: no destination.
      {0, 1, 83, {0, 1, 83, 12, 0, 1}, " "},
      // A destination above class 2 has no pan.
      {0, 41, 83, {255, 255, 255, 255, 255, 255}, " "},
      {0, 50, 83, {255, 255, 255, 255, 255, 255}, " "},
  };
  for (const Case& c : cases) {
    State_Set(StateKey::CurrentStrip, c.current);
    State_Set(StateKey::PanStripA, c.a);
    State_Set(StateKey::PanStripB, c.b);
    EXPECT_EQ(Resolve(), c.answer) << c.current << " " << c.a << " " << c.b;
    EXPECT_EQ(Pan_GetDestinationName(), c.name) << c.current << " " << c.a << " " << c.b;
  }
  EXPECT_EQ(Pan_GetOnFlag(), 255);
}

TEST_F(PanPanel, PairFollowsTheSelection) {
  State_Set(StateKey::PanStripA, 7);
  State_Set(StateKey::PanStripB, 7);
  Pan_StartPairOnSelect(0);  // an input: the second strip
  EXPECT_EQ(State_Get(StateKey::PanStripB), 0);
  Pan_StartPairOnSelect(40);  // an AUX: the first strip, second member next
  EXPECT_EQ(State_Get(StateKey::PanStripA), 40);
  Pan_StartPairOnSelect(42);  // a master: pending, the second strip cleared
  EXPECT_EQ(State_Get(StateKey::PanStripB), 83);
  Pan_TrackPairOnSelect(41);  // a matrix changes nothing, the pair stays pending
  EXPECT_EQ(State_Get(StateKey::PanStripA), 40);
  Pan_TrackPairOnSelect(0);  // an input ends the pair: the first strip cleared
  EXPECT_EQ(State_Get(StateKey::PanStripA), 83);
  State_Set(StateKey::PanStripA, 40);
  Pan_TrackPairOnSelect(0);  // no longer pending
  EXPECT_EQ(State_Get(StateKey::PanStripA), 40);

  Pan_ResetPairTracking();
  Pan_StartPairOnSelect(42);  // first selection: the second-member flag reads 0
  EXPECT_EQ(State_Get(StateKey::PanStripA), 83);
  Pan_TrackPairOnSelect(40);
  EXPECT_EQ(State_Get(StateKey::PanStripB), 83);
}

TEST_F(PanPanel, ToggleThePanOnFlag) {
  SysCfg_Set(37, 1);
  SysCfg_Set(38, 1);
  State_Set(StateKey::CurrentStrip, 40);
  State_Set(StateKey::PanStripA, 83);
  State_Set(StateKey::PanStripB, 0);
  // The input shown by the panel toward the AUX: its bus's flag flips, twice.
  for (int on : {1, 0}) {
    Pan_TogglePanMode(0);
    EXPECT_EQ(Page_Get(0, PageSection::Buses, 0, PageField::Route, 40, route::kIndependentPan), on);
  }
  EXPECT_TRUE(msgbox_seam::CallsNamed("MsgBox_Flash").empty());
  // Toward a master: masters always pan.
  State_Set(StateKey::CurrentStrip, 42);
  Pan_TogglePanMode(0);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Flash"),
            std::vector<std::string>{"MsgBox_Flash YOU CAN'T TOGGLE THIS PAN 255 43"});
  call_record::calls.clear();
  msgbox_seam::Reset();

  // Two strips of one class, and a class above 2: not available.
  State_Set(StateKey::CurrentStrip, 1);
  Pan_TogglePanMode(0);
  State_Set(StateKey::CurrentStrip, 0);
  Pan_TogglePanMode(41);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Flash"),
            (std::vector<std::string>{"MsgBox_Flash THIS PAN IS NOT AVAILABLE 255 43",
                                      "MsgBox_Flash THIS PAN IS NOT AVAILABLE 255 43"}));

  // Without "Follow last select" the panel's strips are cleared.
  SysCfg_Set(37, 0);
  State_Set(StateKey::CurrentStrip, 40);
  Pan_TogglePanMode(42);
  EXPECT_EQ(State_Get(StateKey::PanStripB), 83);
}

TEST_F(PanPanel, RangeOfTheOwnedObjects) {
  // Strip 0 owns buses 0, 5 and 6 with pans 30, 47 and 80 toward the master.
  OwnBus(5, 0);
  OwnBus(6, 0);
  const int pans[][2] = {{0, 30}, {5, 47}, {6, 80}};
  for (const auto& bp : pans) {
    Put(0, PageSection::Buses, bp[0], PageField::Route, 42, route::kIndependentPan, 1);
    Put(0, PageSection::Buses, bp[0], PageField::Route, 42, route::kPan, bp[1]);
  }
  PanRange r = Pan_GetRange(0, 42, 96);
  EXPECT_EQ(r.lo, 30);
  EXPECT_EQ(r.hi, 80);
  EXPECT_EQ(r.start, 30 * 54 / 96);
  EXPECT_EQ(r.length, 50 * 54 / 96);
  r = Pan_GetRange(0, 42, 150);  // moved right: the end is kept inside the bar
  EXPECT_EQ(r.start, 30 * 54 / 96 + 54 * 54 / 96);
  EXPECT_EQ(r.start + r.length, 53);
  r = Pan_GetRange(0, 42, 40);  // moved left beyond the start: cut at 0
  EXPECT_EQ(r.start, 0);
  EXPECT_EQ(r.length, 30 * 54 / 96 + (40 - 96) * 54 / 96 + 50 * 54 / 96);
}

}  // namespace
