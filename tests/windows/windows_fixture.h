#pragma once
// The console's windows on the headless window system: the main window and the popups up,
// a virtual clock, the main window's message hook (Tab becomes key 136), and helpers that
// click, type and look at what is on the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "deskora/screens/app_message.h"
#include "deskora/toolkit/draw.h"
#include "deskora/app/main_window.h"
#include "tests/support/scripted_operator.h"
#include "tests/windows/pictures.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/windows/page_groups.h"
#include "deskora/windows/playlist.h"
#include "deskora/windows/playlist_settings.h"
#include "deskora/windows/text_entry.h"
#include "platform/sys/module.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box_script.h"
#include "platform/ui/screen.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"

// The window system of one test; a fixture starts it in SetUp and stops it in TearDown.
class WindowsHarness {
 protected:
  void StartWindows() {
    StopWindows();
    plat::ui::UseVirtualClock(true);
    plat::ui::SetStallHandler([this](const std::string& what) { stalls_.push_back(what); });
    ASSERT_TRUE(Draw_LoadScreenImagesFrom(plat::sys::ThisModule()).ok());
    Draw_Image(kImageBackBuffer).Fill(plat::gfx::Rgb{40, 60, 90}.ToPixel());
    MainWindow_Create();
    MsgBox_CreateForms();
    TextEntry_CreateForms();
    PageGroups_CreateForms();
    plat::ui::SetMessageHook(AppMessage);
  }
  void StopWindows() {
    EXPECT_TRUE(stalls_.empty()) << stalls_.front();
    stalls_.clear();
    ForgetIdleSteps();
    plat::ui::SetMessageHook(nullptr);
    PageGroups_DestroyForms();
    PlaylistSettings_DestroyForm();
    Playlist_DestroyForm();
    TextEntry_DestroyForms();
    MsgBox_DestroyForms();
    MainWindow_Destroy();
    plat::ui::ResetWindowSystem();
    msgbox_seam::Reset();
    plat::ui::TakeShownMessageBoxes();
    plat::ui::SetStallHandler(nullptr);
    plat::ui::UseVirtualClock(false);
  }

  // Runs `step` each time a loop goes idle (all input handled and painted) until it answers
  // true once.
  void WhenIdle(std::function<bool()> step) {
    auto done = std::make_shared<bool>(false);
    idle_keys_.push_back(plat::ui::AddIdleUpdate([step = std::move(step), done] {
      if (!*done) *done = step();
    }));
  }
  void ForgetIdleSteps() {
    for (int key : idle_keys_) plat::ui::RemoveIdleUpdate(key);
    idle_keys_.clear();
  }

  // A point of a control in screen pixels.
  static plat::ui::Point At(const plat::ui::Control& c, plat::ui::Point p) { return c.ClientToScreenPoint(p); }
  static plat::ui::Point Centre(const plat::ui::Control& c) {
    return At(c, plat::ui::Point{c.Width() / 2, c.Height() / 2});
  }
  static void ClickOn(const plat::ui::Control& c, plat::ui::Button b = plat::ui::Button::Left) {
    plat::ui::InjectClick(Centre(c), b);
  }
  static plat::gfx::Rgb ScreenAt(plat::ui::Point p) {
    return plat::gfx::Rgb::FromPixel(plat::ui::ComposeScreen().At(p.x, p.y));
  }
  // A PNG of the screen in the build tree's windows_shots folder; Kept: and the screen
  // against the picture kept under that name.
  static void Shot(const std::string& name) { windows_pictures::Save(name); }
  static void Kept(const std::string& name) { windows_pictures::ExpectKept(name); }

  std::vector<std::string> stalls_;
  std::vector<int> idle_keys_;
};

class WindowsTest : public ::testing::Test, protected WindowsHarness {
 protected:
  void SetUp() override { StartWindows(); }
  void TearDown() override { StopWindows(); }
};
