#pragma once
// The assignment grids and the pan screen on the 84-strip console, with the screens' own
// state cleared and the back buffer as the drawing target.

#include "deskora/engine/input_poll.h"
#include "deskora/model/console_state.h"
#include "deskora/model/midi_mutes.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/relax_edit.h"
#include "deskora/model/selection.h"
#include "deskora/model/system_config.h"
#include "deskora/screens/grid_screens.h"
#include "deskora/screens/pan_screen.h"
#include "tests/screens/popups/console_screens_fixture.h"

class GridScreensTest : public ConsoleScreensTest {
 protected:
  void SetUp() override {
    ConsoleScreensTest::SetUp();
    GridScreens_ResetForTests();
    PanScreen_ResetForTests();
    MidiMute_Init();
    Draw_SelectTarget(0);
  }
  void TearDown() override {
    GridScreens_ResetForTests();
    PanScreen_ResetForTests();
    ConsoleScreensTest::TearDown();
  }
  // One pass of a screen's routine with event `code`.
  static void Pass(void (*run)(), int code = 0, int v1 = 255, int v2 = 255) {
    InputEvent_Set(code, v1, v2);
    run();
    InputEvent_Clear();
  }
  // The cursor onto (column, row), then a right press there.
  static void Act(void (*run)(), int column, int row) {
    Grid_SetPointedColumn(column);
    Grid_SetPointedRow(row);
    Pass(run);
    Pass(run);
    Pass(run, 147);
  }
  static int CellAt(int column, int row) { return Grid_State().cells[column][row]; }
  static int Column(int screen, int strip) { return GridScreens_Columns(screen).column_of[strip]; }
  static int Field(PageSection s, int i, PageField f) { return Page_Get(kPage, s, i, f); }
  static void SelectStrip(int s) { State_Set(StateKey::CurrentStrip, s); }
};
