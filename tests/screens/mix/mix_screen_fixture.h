#pragma once
// The mix and Kavi screens on the 84-strip console: the shell fixture with the strip row of
// the mix screen laid out and the screens' own state cleared.

#include "deskora/engine/input_poll.h"
#include "deskora/engine/meters.h"
#include "deskora/model/console_state.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/lock.h"
#include "deskora/model/selection.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "deskora/screens/mix_screen.h"
#include "tests/support/text_entry_seam.h"
#include "tests/screens/popups/console_screens_fixture.h"

class MixScreenTest : public ConsoleScreensTest {
 protected:
  void SetUp() override {
    ConsoleScreensTest::SetUp();
    MixScreen_ResetForTests();
    Screen_SetStateForTests({kScreenNone, 0, kScreenMix});
    text_entry_seam::Reset();
    MixScreen_SetStripLayout();
  }
  void TearDown() override {
    MixScreen_ResetForTests();
    Screen_SetStateForTests({kScreenNone, 0, kScreenMix});
    ConsoleScreensTest::TearDown();
  }
  static int Current() { return State_Get(StateKey::CurrentStrip); }
  static int Level(PageSection s, int i) { return Page_Get(kPage, s, i, PageField::Level); }
  // One event of the pass, with the pointer at (x, y).
  static void At(int code, int x, int y) {
    Mouse_StoreCursorPos(x, y);
    InputEvent_Set(code);
  }
  static void SetKindOf(int strip, int kind) {
    PageObj_Set(kPage, objgroup::kStrips, strip, objfield::kStripKind, kind);
  }
};
