/*
 * Gives the control library tests a common start and end. SetUp brings up the headless
 * environment, empties the two note lists and registers the Host class; a test then calls Start
 * for the library and Host for the parent window. Notifications are gathered in globals by two
 * routes, Record for callbacks and HostProc for command messages.
 */
#pragma once

// A window system on the virtual clock, a settings store in a folder of its own, and a
// host window that records the commands its controls post.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/gfx/pictures.h"
#include "platform/sys/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl.h"
#include "tests/plugins/test_env.h"

namespace fwtest {

namespace ui = plat::ui;

// Equality leaves out the time, so expected lists can be written with 0 for it.
struct Note {
  unsigned code;
  float value;
  std::int64_t at;
  friend bool operator==(const Note& a, const Note& b) { return a.code == b.code && a.value == b.value; }
};

inline std::vector<Note> g_notes;      // from control callbacks
inline std::vector<Note> g_commands;   // WM_COMMAND reaching the host

inline void Record(void*, unsigned code, float value) { g_notes.push_back(Note{code, value, ui::NowMs()}); }

inline ui::LResult HostProc(ui::WindowId w, unsigned m, ui::WParam wp, ui::LParam lp) {
  if (m == ui::msg::kCommand) {
    // The command carries its code in wp and the bits of a float value in lp.
    g_commands.push_back(Note{static_cast<unsigned>(wp), ZR2CTL_BitsFloat(static_cast<std::uint64_t>(lp)), ui::NowMs()});
    return 0;
  }
  return ui::DefaultWindowProc(w, m, wp, lp);
}

class ControlLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = plugtest::StartHeadless("zr2ctl_");
    ZR2CTL_SetRegistryRoot(ZR2CTL_kRootHalvicor);
    g_notes.clear();
    g_commands.clear();
    ASSERT_TRUE(ui::RegisterWindowClass(ui::WindowClass{"Host", HostProc, 0}));
  }
  // The library is ended until it reports inactive, however many starts are open, and before the
  // environment under it stops.
  void TearDown() override {
    while (ZR2CTL_IsActive()) ZR2CTL_End();
    plugtest::StopHeadless(root_);
  }

  // A failed assertion leaves this helper, not the calling test.
  void Start(const ZR2CTL_Options* options = nullptr) {
    ASSERT_EQ(ZR2CTL_Init(plat::sys::ThisModule(), "CALVORINE-Test", options), 1);
  }
  // A borderless host at (100, 100), 300 x 200.
  ui::WindowId Host() {
    host_ = ui::CreateWindow(ui::CreateParams{"Host", "host", ui::style::kVisible, ui::Rect{100, 100, 400, 300}, ui::kNoWindow, 0});
    return host_;
  }
  // The screen point of a control's client point.
  static ui::Point At(ui::WindowId w, int x, int y) { return ui::ClientToScreen(w, ui::Point{x, y}); }
  static void Click(ui::WindowId w, int x = 2, int y = 2) {
    ui::InjectClick(At(w, x, y));
    ui::ProcessMessages();
  }

  std::filesystem::path root_;
  ui::WindowId host_ = ui::kNoWindow;
};

// Loads a picture on first use and keeps it. Map entries do not move when others are added, so
// returned pointers stay valid; a failed load gives null and is tried again next time.
inline const plat::gfx::Image* TestBitmap(int number) {
  static std::map<int, plat::gfx::Image> loaded;
  auto it = loaded.find(number);
  if (it == loaded.end()) {
    auto p = plat::gfx::LoadPicture(plat::sys::ThisModule(), number);
    if (!p) return nullptr;
    it = loaded.emplace(number, std::move(p).value()).first;
  }
  return &it->second;
}

}  // namespace fwtest
