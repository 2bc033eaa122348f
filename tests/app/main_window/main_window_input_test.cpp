// Keys from the window system to the pass's input event, through the main window's message
// hook and key handlers.
#include <gtest/gtest.h>

#include <vector>

#include "deskora/engine/desk_input.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/screens/app_message.h"
#include "deskora/app/main_window.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"

namespace {

namespace ui = plat::ui;
namespace key = plat::ui::key;

// Runs each key test against a real main window in a headless window system. Input state, the
// pending event and the page-down count are shared by the whole program, so SetUp empties them
// before the window exists, and TearDown destroys the window before resetting the window system
// under it.
class MainWindowKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ResetWindowSystem();
    ui::SetHeadless(true);
    Input_ResetState();
    InputEvent_Clear();
    while (Desk_GetPageDownCount() != 0) Desk_TakePageDown(255);
    MainWindow_Create();
    ui::SetMessageHook(AppMessage);
  }
  void TearDown() override {
    MainWindow_Destroy();
    ui::ResetWindowSystem();
    Input_ResetState();
    InputEvent_Clear();
  }
};

TEST_F(MainWindowKeys, InjectedKeysGiveTheirEvents) {
  // Letter codes run in order from A: 52 + 25 gives 77 for Alt+Z. Ctrl added to Alt+A leaves the
  // code at 52.
  const struct {
    const char* name;
    std::vector<int> held;
    int key;
    int code;
  } cases[] = {
      {"Alt+A", {key::kAlt}, 'A', 52},
      {"Alt+Z", {key::kAlt}, 'Z', 77},
      {"Alt+PgDn", {key::kAlt}, key::kPageDown, 104},
      {"Alt+F4", {key::kAlt}, key::kF4, 94},
      {"Shift+Tab (key 137)", {key::kShift}, key::kTab, 115},
      {"Tab (key 136)", {}, key::kTab, 126},
      {"Ctrl+F1", {key::kControl}, key::kF1, 133},
      {"Ctrl+Alt+A", {key::kControl, key::kAlt}, 'A', 52},
  };
  for (const auto& c : cases) {
    for (int k : c.held) ui::InjectKeyDown(k);
    ui::InjectKey(c.key);
    for (int k : c.held) ui::InjectKeyUp(k);
    ui::ProcessMessages();
    // Nothing is cleared between cases, but neighbouring rows expect different codes, so an event
    // left over from the previous row fails the comparison.
    InputEvent_Poll();
    EXPECT_EQ(InputEvent_GetCode(), c.code) << c.name;
    EXPECT_EQ(InputEvent_GetValue2(), 255) << c.name;
  }
  // The main window has no system menu: Alt+F4 above left it open.
  EXPECT_TRUE(ui::IsWindowVisible(MainWindow_Form()->Handle()));
  // Counts over all rows, from the zero SetUp left.
  EXPECT_EQ(Desk_GetPageDownCount(), 0) << "Alt+PgDn is no page step";
}

}  // namespace
