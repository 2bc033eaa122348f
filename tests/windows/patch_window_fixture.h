/*
 * Tests prepare patches in the page and show stores, open a page with Enter, and drive it with
 * MoveTo, Act and Run, which give Patch_Run one event per pass. Results are read from the grid's
 * cells, from the channel objects, or by following a strip to its input with ObjectSource. Window,
 * grid and show settings are shared state, so SetUp writes known values first and TearDown closes
 * a page that a test left open. Enter has to come before MoveTo or Act, since it lays out the grid
 * that they point into.
 */
#pragma once
// The PATCH window on the 84-strip console fixture, with the real model and grid: its three
// screens entered directly, passes run with one input event each.
#include <filesystem>
#include <string>

#include "deskora/engine/desk_output.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/input_event.h"
#include "deskora/model/console_state.h"
#include "deskora/model/inserts.h"
#include "deskora/model/io_names.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/patch.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "deskora/model/unit_defaults.h"
#include "deskora/toolkit/palette.h"
#include "deskora/screens/routing_grid.h"
#include "deskora/windows/objects.h"
#include "deskora/windows/patch_state.h"
#include "deskora/windows/patch_window.h"
#include "platform/gfx/image_file.h"
#include "tests/engine/kavi_link/recording_kavi.h"
#include "tests/screens/popups/console_screens_fixture.h"
#include "tests/windows/pictures.h"

class PatchWindowTest : public ConsoleScreensTest {
 protected:
  // Enter adds these to kScreenPatchInput to get the screen number, so they must keep the order of
  // the screens.
  static constexpr int kIn = 0, kOut = 1, kDirect = 2;
  // Columns of the fixture's strips: 0..71 in order, then 77..81.
  static constexpr int kColumnOfMonitor = 75, kColumnOfMonitorFollower = 76;

  void SetUp() override {
    ConsoleScreensTest::SetUp();
    recording_kavi::Install(kKaviLocal);
    // Keys 39 to 44 in order: input device and tab, output device and tab, then the direct page's
    // input and output devices. Tab 72 is the PATCH tab.
    const int keys[6] = {4, 72, 0, 72, 4, 0};
    for (int k = 0; k < 6; ++k) ShowCfg_Set(static_cast<ShowCfgKey>(39 + k), keys[k]);
    for (int c = 0; c < 4; ++c) ShowCfg_Set(ShowCfgKey::Capacity, c, 64);
    // Must follow the loop above, which gives entry 1 the value 64. The 16 is what makes the line
    // grids short.
    ShowCfg_Set(ShowCfgKey::Capacity, 1, 16);
    ShowCfg_Set(ShowCfgKey::Capacity, 5, 16);
    for (int c : {4, 6, 56, 57, 58, 59, 60, 61, 62, 63}) ShowCfg_Set(ShowCfgKey::Capacity, c, 64);
    for (int e = 0; e < 64; ++e) State_Block().bytes[cs::kInsertResources + e] = 255;
    for (int m = 0; m < 50; ++m)
      for (int part : {0, 1})
        for (int page : {static_cast<int>(kPage), static_cast<int>(PageBuf_Live())})
          Page_Set(page, PageSection::Mixes, m, PageField::Resource, part, 0, 255);
    // Each bus has its own processing object.
    for (int b = 0; b < 104; ++b) Page_Set(kPage, PageSection::Buses, b, PageField::Patch, 0, 0, b);
    Topology_RebuildPatchMaps();
  }
  void TearDown() override {
    if (Screen_State().current >= kScreenPatchInput && Screen_State().current <= kScreenPatchDirect) Patch_Leave();
    // The window keeps its cursor from one entry to the next, so without this a test would start
    // where the last one pointed.
    patchwin::S().cursor = {};
    ConsoleScreensTest::TearDown();
  }

  static void Enter(int type) {
    patchwin::S().es_page = -1;
    Screen_SetStateForTests({kScreenPatchInput + type, 0, kScreenPatchInput + type});
    Patch_Enter(type);
  }
  // One pass of the window with this event.
  static void Run(int code = 0, int v1 = 255, int v2 = 255) {
    // Tests write patches straight into the pages; the maps have to be rebuilt before the pass to
    // agree with them.
    Topology_RebuildPatchMaps();
    InputEvent_Set(code, v1, v2);
    Patch_Run();
    InputEvent_Clear();
  }
  static void MoveTo(int column, int row) {
    Grid_SetPointedColumn(column);
    Grid_SetPointedRow(row);
    Run();
    Run();
  }
  static void Act(int column, int row, int code = kGridAct) {
    MoveTo(column, row);
    Run(code);
  }
  static int CellAt(int column, int row) { return Grid_State().cells[column][row]; }
  static int Ch(int group, int index, int field) { return PageObj_Get(-2, group, index, field); }
  // Follows strip, bus, processing object, input: strip 5 has bus 5, whose object 5 may take input
  // 12, giving 12. A strip without a bus gives 400, the same value as an object without an input.
  static int ObjectSource(int strip) {
    const int bus = Topology_FindObject(kPage, strip, 255);
    if (bus == 255) return 400;
    return Page_Get(kPage, PageSection::ProcObjects, Page_Get(kPage, PageSection::Buses, bus, PageField::Patch),
                    PageField::Patch);
  }
  static std::vector<std::string> Asked() { return msgbox_seam::TakeAskedTexts(); }
  static void Shot(const std::string& name) {
    MainWindow_Blit();
    windows_pictures::Save(name);
  }
  static void Kept(const std::string& name) {
    MainWindow_Blit();
    windows_pictures::ExpectKept(name);
  }
};
