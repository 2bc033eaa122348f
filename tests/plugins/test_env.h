#pragma once

// What the plug-in tests share: a headless window system on the virtual clock whose stalls
// fail the test, a settings store in a folder of the test's own, and mouse steps at a
// window's client points.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/sys/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"

namespace plugtest {

namespace ui = plat::ui;

// Returns the test's settings folder.
inline std::filesystem::path StartHeadless(const std::string& prefix) {
  ui::ResetWindowSystem();
  ui::UseVirtualClock(true);
  ui::SetStallHandler([](const std::string& what) { ADD_FAILURE() << what; });
  // A parameterised test's name holds a '/': the folder is one level, so that its removal
  // leaves nothing behind.
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(name.begin(), name.end(), '/', '_');
  const std::filesystem::path root =
      std::filesystem::path(::testing::TempDir()) / (prefix + std::to_string(::getpid()) + "_" + name);
  std::filesystem::remove_all(root);
  plat::sys::SetSettingsRoot(root);
  return root;
}

inline void StopHeadless(const std::filesystem::path& root) {
  ui::ResetWindowSystem();
  plat::sys::SetSettingsRoot({});
  std::filesystem::remove_all(root);
}

// Mouse input at client points of a window, each step handled before it returns.
inline ui::Point At(ui::WindowId w, int x, int y) { return ui::ClientToScreen(w, ui::Point{x, y}); }

inline void Press(ui::WindowId w, int x, int y, ui::Button b = ui::Button::Left) {
  ui::InjectMouseMove(At(w, x, y));
  ui::InjectMouseDown(At(w, x, y), b);
  ui::ProcessMessages();
}

inline void MoveTo(ui::WindowId w, int x, int y) {
  ui::InjectMouseMove(At(w, x, y));
  ui::ProcessMessages();
}

inline void Up(ui::WindowId w, int x, int y, ui::Button b = ui::Button::Left) {
  ui::InjectMouseUp(At(w, x, y), b);
  ui::ProcessMessages();
}

// A click with a key held (Ctrl, Shift).
inline void ClickWith(ui::WindowId w, int key, int x, int y, ui::Button b = ui::Button::Left) {
  ui::SetKeyDown(key, true);
  Press(w, x, y, b);
  Up(w, x, y, b);
  ui::SetKeyDown(key, false);
}

}  // namespace plugtest
