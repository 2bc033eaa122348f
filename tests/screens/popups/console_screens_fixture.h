#pragma once
// The popups, the strip layout and the routing grid on the 84-strip console, with the main
// window up on the headless window system, a virtual clock, and a fresh current folder and
// settings store. Passes are the test's own: read the input, run the top popup, then the
// next scripted step.

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "deskora/engine/desk_output.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/model/files.h"
#include "deskora/toolkit/draw.h"
#include "deskora/app/main_window.h"
#include "tests/support/scripted_operator.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/popups.h"
#include "deskora/screens/routing_grid.h"
#include "deskora/screens/screens.h"
#include "deskora/app/startup.h"
#include "deskora/screens/strips.h"
#include "deskora/screens/widgets.h"
#include "deskora/windows/display_frequency.h"
#include "deskora/windows/objects.h"
#include "deskora/windows/patch_window.h"
#include "deskora/windows/stereo.h"
#include "deskora/windows/synchro.h"
#include "deskora/windows/text_entry.h"
#include "platform/sys/module.h"
#include "platform/sys/process.h"
#include "platform/sys/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box_script.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "tests/model/console_fixture.h"
#include "tests/support/call_record.h"
#include "tests/support/temp_data_folder.h"

class ConsoleScreensTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ASSERT_TRUE(folder_.Enter("dkshell3"));
    Files_CreateDataFolder();
    Clean();
    plat::ui::UseVirtualClock(true);
    plat::ui::SetStallHandler([this](const std::string& what) { stalls_.push_back(what); });
    ASSERT_TRUE(Draw_LoadScreenImagesFrom(plat::sys::ThisModule()).ok());
    MainWindow_Create();
    MsgBox_CreateForms();
    TextEntry_CreateForms();
    PopupDraw_Create();
    Objects_CreateForm();
    PatchWindow_Create();
    Synchro_CreateForm();
    Stereo_CreateForm();
    Form2_CreateForm();
    plat::ui::SetIdleHandler([this] { return Pass(); });
  }
  void TearDown() override {
    EXPECT_TRUE(stalls_.empty()) << stalls_.front();
    Clean();
    plat::ui::SetStallHandler(nullptr);
    plat::ui::UseVirtualClock(false);
    folder_.Leave();
    ConsoleTest::TearDown();
  }
  void Clean() {
    plat::ui::ClearIdleHandler();
    Popup_ResetForTests();
    TextEntry_DestroyForms();
    MsgBox_DestroyForms();
    Form2_DestroyForm();
    Stereo_DestroyForm();
    Synchro_DestroyForm();
    PatchWindow_Destroy();
    Objects_DestroyForm();
    MainWindow_Destroy();
    plat::ui::ResetWindowSystem();
    plat::sys::SetProcessRecording(false);
    Strip_ResetForTests();
    Grid_ResetForTests();
    Widgets_ResetState();
    Input_ResetState();
    InputEvent_Clear();
    msgbox_seam::Reset();
    call_record::Reset();
    Startup_ResetForTests();
    Desk_ResetOutputState();
    steps_.clear();
    passes_ = 0;
  }

  // One pass of the test's loop.
  bool Pass() {
    ++passes_;
    InputEvent_Poll();
    Popup_RunTop();
    if (!steps_.empty()) {
      auto step = std::move(steps_.front());
      steps_.pop_front();
      step();
      return false;
    }
    return true;
  }
  // Steps run after the passes, one a pass.
  void Then(std::function<void()> step) { steps_.push_back(std::move(step)); }
  // A key typed into the active window, read by the next pass.
  void ThenType(char c) {
    Then([c] { plat::ui::InjectChar(static_cast<unsigned char>(c)); });
  }
  void ThenKey(int vk) {
    Then([vk] { plat::ui::InjectKey(vk); });
  }
  // A click at a point of the popup's client area.
  void ThenClickPopup(int x, int y) {
    Then([x, y] {
      const plat::ui::Point p = FPopupDraw().ClientToScreenPoint(plat::ui::Point{x, y});
      plat::ui::InjectMouseMove(p);
      plat::ui::InjectMouseDown(p);
    });
    Then([x, y] { plat::ui::InjectMouseUp(FPopupDraw().ClientToScreenPoint(plat::ui::Point{x, y})); });
  }
  // Escape closes the top popup.
  void ThenEscape() { ThenKey(27); }

  std::vector<std::string> stalls_;
  std::deque<std::function<void()>> steps_;
  int passes_ = 0;
  const std::filesystem::path& root() const { return folder_.root(); }

  TempDataFolder folder_;
};
