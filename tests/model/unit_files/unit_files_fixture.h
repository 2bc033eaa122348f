#pragma once
// A show model in a fresh data folder with the console's forms: the main window, the
// message boxes and the unit defaults box, on a virtual clock. Page 0 of 1 is current;
// rack 0 holds an analog input board in slot 0 and a digital one in slot 1.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "deskora/model/unit_defaults.h"
#include "deskora/toolkit/draw.h"
#include "deskora/app/main_window.h"
#include "tests/support/scripted_operator.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/screens.h"
#include "deskora/toolkit/unit_defaults_popup.h"
#include "platform/sys/module.h"
#include "platform/ui/test_hooks.h"
#include "tests/model/files/show_fixture.h"

class UnitFilesTest : public ShowModelTest {
 protected:
  void SetUp() override {
    ShowModelTest::SetUp();
    plat::ui::UseVirtualClock(true);
    plat::ui::SetStallHandler([this](const std::string& what) { stalls_.push_back(what); });
    ASSERT_TRUE(Draw_LoadScreenImagesFrom(plat::sys::ThisModule()).ok());
    MainWindow_Create();
    MsgBox_CreateForms();
    PopupDefault_Create();
    State_Set(StateKey::PageCount, 1);
    State_Set(StateKey::CurrentPage, 0);
    State_SetAt(StateKey::BoardTable, 0, 0, 0, 1);
    State_SetAt(StateKey::BoardTable, 1, 0, 0, 3);
    Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
  }
  void TearDown() override {
    EXPECT_TRUE(stalls_.empty()) << stalls_.front();
    EXPECT_EQ(plat::ui::PendingModalScripts(), 0u);
    PopupDefault_Destroy();
    MsgBox_DestroyForms();
    MainWindow_Destroy();
    plat::ui::ResetWindowSystem();
    plat::ui::SetStallHandler(nullptr);
    plat::ui::UseVirtualClock(false);
    ShowModelTest::TearDown();
  }

  // Every file under the data folder with its bytes.
  std::map<std::string, std::vector<std::uint8_t>> DataFolder() const {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root_ / "FILES12J")) {
      if (e.is_regular_file()) files[e.path().lexically_relative(root_).string()] = ReadAll(e.path());
    }
    return files;
  }

  static std::string OutPath(const std::string& name) { return std::string(DK_DIST) + "/../" + name; }

  std::vector<std::string> stalls_;
};
