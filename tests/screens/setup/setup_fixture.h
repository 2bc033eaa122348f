#pragma once
// The system setup and help screens on the headless main window, with the setup screen's
// state cleared and the back buffer as the drawing target.

#include "deskora/engine/input_event.h"
#include "deskora/model/system_config.h"
#include "deskora/screens/setup_screen.h"
#include "deskora/windows/activity.h"
#include "deskora/windows/debug.h"
#include "tests/screens/popups/console_screens_fixture.h"
#include "tests/support/call_record.h"

class SetupTest : public ConsoleScreensTest {
 protected:
  void SetUp() override {
    ConsoleScreensTest::SetUp();
    SetupScreen_ResetForTests();
    Activity_CreateForm();
    Debug_CreateForm();
    call_record::Reset();
    Draw_SelectTarget(0);
  }
  void TearDown() override {
    SetupScreen_ResetForTests();
    Debug_DestroyForm();
    Activity_DestroyForm();
    ConsoleScreensTest::TearDown();
  }
  // One pass of the setup screen with event `code`.
  static void Run(int code = 0) {
    InputEvent_Set(code);
    SetupScreen_Run();
    InputEvent_Clear();
  }
  static void Minus() { Run(121); }
  static void Plus() { Run(122); }
  static void Down(int n = 1) {
    for (int i = 0; i < n; ++i) Run(109);
  }
  // Types a word as letter events, one a pass, then a pass without event.
  static void TypeWord(const std::string& word) {
    for (char c : word) Run(c - 'A' + 1);
    Run();
  }
  static const SetupScreenState& S() { return SetupScreen_State(); }
};
