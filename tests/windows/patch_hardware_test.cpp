// The PATCH window end to end: a direct patch made in the window reaches the simulated
// interface board's DSP on the next synchronisation pass.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "deskora/engine/boards.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/model/system_config_file.h"
#include "deskora/model/topology.h"
#include "deskora/toolkit/draw.h"
#include "deskora/app/main_window.h"
#include "tests/support/scripted_operator.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/routing_grid.h"
#include "deskora/screens/screens.h"
#include "deskora/windows/device_boxes.h"
#include "deskora/windows/objects.h"
#include "deskora/windows/patch_window.h"
#include "platform/io32/io32.h"
#include "platform/sys/module.h"
#include "platform/ui/application.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "tests/engine/kavi_link/simulated_rack.h"
#include "tests/kavi/run_tree.h"
#include "tests/model/model_fixture.h"

namespace {

namespace fs = std::filesystem;

// The racks test reads these boards back: slots 0 to 3 (PW8D) as kind 1, slots 4 to 7 (GN8D) as
// kind 2, and the DSP as version 4.2. A change here needs the same change there.
constexpr char kRack[] =
    "wt64 7 2 0x41\n"
    "board 0.0 PW8D\nboard 0.1 PW8D\nboard 0.2 PW8D\nboard 0.3 PW8D\n"
    "board 0.4 GN8D\nboard 0.5 GN8D\nboard 0.6 GN8D\nboard 0.7 GN8D\n"
    "dsp id 22 version 4.2.25\n";

// The simulated rack must be entered before a test runs and stay entered until the windows are
// gone, because Routes looks its dump function up in the library that rack_ holds.
class PatchHardware : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // The process id in the folder name keeps two test processes running at once out of each
    // other's rack tree. A fatal failure in Enter ends SetUp here, before the model and the
    // windows are touched.
    ASSERT_NO_FATAL_FAILURE(rack_.Enter("patch_hw_" + std::to_string(::getpid()), kRack));
    Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
    SysCfg_Defaults();
    SysCfg_Set(29, 1);
    SysCfg_Set(kSettingParallelPort, 0);
    State_Set(StateKey::PageCount, 1);
    State_Set(StateKey::CurrentPage, 0);
    for (int i = 0; i < 64; ++i) State_Block().bytes[cs::kInsertResources + i] = 255;
    for (int s = 0; s < 84; ++s) SetKind(s, s < 8 ? stripkind::kInput : stripkind::kNone);
    // Bus b belongs to strip b for the eight input strips, so strip 3 owns bus 3. Buses 8 to 104
    // get owner 255, which stands for none, and no bus has a second strip.
    for (int b = 0; b < 105; ++b) {
      Page_Set(0, PageSection::Buses, b, PageField::Owner, 0, 0, b < 8 ? b : 255);
      Page_Set(0, PageSection::Buses, b, PageField::SubIndex, 0, 0, 255);
    }
    for (int m = 0; m < 50; ++m) {
      Page_Set(0, PageSection::Mixes, m, PageField::Owner, 0, 0, 255);
      Page_Set(0, PageSection::Mixes, m, PageField::SubIndex, 0, 0, 255);
    }
    Page_Set(0, PageSection::ProcChannels, 79, PageField::Gain, 0, 0, 100);
    Page_Set(0, PageSection::ProcChannels, 79, PageField::Mute, 0, 0, 0);
    plat::ui::ResetWindowSystem();
    plat::ui::SetHeadless(true);
    ASSERT_TRUE(Draw_LoadScreenImagesFrom(plat::sys::ThisModule()).ok());
    MainWindow_Create();
    MsgBox_CreateForms();
    PatchWindow_Create();
  }
  // The page is left while its window still exists, then the windows go in the reverse of the
  // order in which SetUp made them.
  void TearDown() override {
    Patch_Leave();
    PatchWindow_Destroy();
    Objects_DestroyForm();
    MsgBox_DestroyForms();
    MainWindow_Destroy();
    plat::ui::ResetWindowSystem();
    Grid_ResetForTests();
    rack_.Leave();
    ModelTest::TearDown();
  }
  // The DSP's routing, "route N: input gain" lines by destination.
  std::map<int, int> Routes() const {
    // The dump is called twice: with no buffer to learn its length n, then with room for n + 1
    // characters, the extra one being for the closing zero.
    const auto dump = kavi_test::Need<Io32_SimDump_Fn>(*rack_.io32, "Io32_SimDump");
    const int n = dump(nullptr, 0);
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    dump(text.data(), n + 1);
    std::map<int, int> routes;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string key, destination;
      int input = -1;
      // For "route 15: 10 ..." the second word is "15:" with its colon. std::stoi stops at the
      // colon and gives 15, and the map gets 15 -> 10. Lines with another first word are skipped.
      words >> key >> destination >> input;
      if (key == "route") routes[std::stoi(destination)] = input;
    }
    return routes;
  }
  // Code 0 is a pass without an event. The event is cleared afterwards so that the next pass does
  // not act on it again.
  static void Run(int code = 0) {
    InputEvent_Set(code);
    Patch_Run();
    InputEvent_Clear();
  }

  SimulatedRackTree rack_;
};

// The first pass resends everything, so the routes kept in "before" are what the board holds for
// the model as set up, and later differences come from the patch alone.
TEST_F(PatchHardware, ADirectPatchReachesTheDspRouting) {
  ShowCfg_Set(ShowCfgKey::PatchScreen43, 4);
  ShowCfg_Set(ShowCfgKey::PatchScreen44, 1);
  HwSync_RequestResendAll();
  HwSync_Pass();
  const std::map<int, int> before = Routes();
  Screen_SetStateForTests({kScreenPatchDirect, 0, kScreenPatchDirect});
  Patch_Enter(2);
  // DSP line output 15.
  Grid_SetPointedColumn(15);
  Grid_SetPointedRow(10);
  Run();
  Run();
  Run(kGridAct);
  // Group 1 follows from PatchScreen44 = 1, the line outputs. The stored kind 4 is the input
  // device chosen in PatchScreen43.
  ASSERT_EQ(PageObj_Get(-2, 1, 15, objfield::kPatchKind), 4);
  HwSync_Pass();
  const std::map<int, int> after = Routes();
  // Exactly one destination changed, and it now takes input 10.
  int changed = 0;
  for (const auto& [destination, input] : after) {
    const auto was = before.find(destination);
    // A destination is passed over only if it was there before with the same input. One that is
    // new in the dump counts as changed, just like one with another input.
    if (was != before.end() && was->second == input) continue;
    ++changed;
    EXPECT_EQ(input, 10) << "route " << destination;
  }
  EXPECT_EQ(changed, 1);
  // Space again: the output is free and its route goes back.
  Run(kGridAct);
  // Comparing the whole maps also catches a route that was added, or lost, beside the patched one.
  HwSync_Pass();
  EXPECT_EQ(Routes(), before);
}

// The CONFIG tab's racks show the simulated rack's boards and the DSP board's version; on
// line the operator cannot change them.
TEST_F(PatchHardware, TheRacksPageShowsTheSimulatedBoards) {
  ShowCfg_Set(ShowCfgKey::PatchScreen39, 4);
  ShowCfg_Set(ShowCfgKey::PatchScreen40, 70);
  Screen_SetStateForTests({kScreenPatchInput, 0, kScreenPatchInput});
  Patch_Enter(0);
  Run();
  const auto& cache = DeviceBoxes_S().cache;
  for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(cache[0][static_cast<std::size_t>(slot)].kind, slot < 4 ? 1 : 2) << slot;
  // Entry 9 comes after the eight board slots and holds the DSP board. Its 4 and 2 are the first
  // two parts of the version in kRack.
  EXPECT_EQ(cache[0][9].kind, 15);
  EXPECT_EQ(cache[0][9].major, 4);
  EXPECT_EQ(cache[0][9].minor, 2);
  for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(cache[1][static_cast<std::size_t>(slot)].kind, 0) << "no distant rack";
  EXPECT_STREQ(DeviceBoxes_KindLabel(cache[0][0].kind, 0), "PW");
  DeviceBoxes_S().unit = 0;
  DeviceBoxes_S().slot = 0;
  // Event 128 acts on the chosen box, unit 0 slot 0. The board table must keep kind 1 and no
  // conflict may be noted, as the real board is present.
  Run(128);
  EXPECT_EQ(State_GetAt(StateKey::BoardTable, 0, 0, 0), 1) << "on line";
  EXPECT_EQ(DeviceBoxes_S().conflict[0], 0);
}

}  // namespace
