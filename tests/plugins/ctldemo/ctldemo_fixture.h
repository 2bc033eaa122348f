/*
 * Loads the demo module, looks up its exported functions by name and gives each test a fresh
 * object with an open main view. TheDemo keeps the library and its function pointers for the whole
 * process, while DemoHost builds and tears down the window, object and view around each test. A
 * test drives a control by sending it messages through the helpers, then checks the outcome in the
 * notes the module recorded and in the context word the plug-in stored. The notes outlive a test,
 * so SetUp clears them once the view is open.
 */
#pragma once

// A test host for the controls demo: it opens the module by its library name, creates an
// object and opens the main view in a headless host window, on the virtual clock.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "ctldemo.h"
#include "platform/sys/dynlib.h"
#include "platform/sys/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "plugins/framework/fxgui_api.h"
#include "tests/plugins/test_env.h"

namespace ctldemo_test {

namespace ui = plat::ui;
using namespace ctldemo;
using plugtest::At;
using plugtest::ClickWith;
using plugtest::MoveTo;
using plugtest::Press;
using plugtest::Up;

using Codes = std::vector<std::pair<unsigned, float>>;

// Combined with the control id in a note's code: touching kFader (8) gives 0x8008 and letting it
// go gives 0x4008.
inline constexpr unsigned kTouch = 0x8000, kRelease = 0x4000;

// The function pointers lead into lib and hold only while it stays loaded, so the two are kept
// together.
struct Demo {
  plat::sys::Library lib;
  FXGUI_Init_Fn init = nullptr;
  FXGUI_End_Fn end = nullptr;
  FXGUI_Create_Fn create = nullptr;
  FXGUI_Handle_Fn destroy = nullptr;
  FXGUI_OpenView_Fn open_main = nullptr;
  FXGUI_GetContext_Fn get_context = nullptr;
  CtlDemo_Notes_Fn notes = nullptr;
  CtlDemo_ClearNotes_Fn clear = nullptr;
  CtlDemo_OpenLists_Fn open_lists = nullptr;
  CtlDemo_ListNotes_Fn list_notes = nullptr;
  CtlDemo_ClearNotes_Fn clear_list_notes = nullptr;
};

// Opened once: a library stays loaded for the process, as the console keeps its plug-ins.
inline Demo& TheDemo() {
  static Demo d = [] {
    auto opened = plat::sys::Library::Open(CTLDEMO);
    EXPECT_TRUE(opened) << opened.error();
    Demo x{std::move(opened).value()};
    x.init = x.lib.FindFunction<FXGUI_Init_Fn>("FXGUI_Init");
    x.end = x.lib.FindFunction<FXGUI_End_Fn>("FXGUI_End");
    x.create = x.lib.FindFunction<FXGUI_Create_Fn>("FXGUI_Create");
    x.destroy = x.lib.FindFunction<FXGUI_Handle_Fn>("FXGUI_Destroy");
    x.open_main = x.lib.FindFunction<FXGUI_OpenView_Fn>("FXGUI_OpenMainView");
    x.get_context = x.lib.FindFunction<FXGUI_GetContext_Fn>("FXGUI_GetContext");
    x.notes = x.lib.FindFunction<CtlDemo_Notes_Fn>("CtlDemo_Notes");
    x.clear = x.lib.FindFunction<CtlDemo_ClearNotes_Fn>("CtlDemo_ClearNotes");
    x.open_lists = x.lib.FindFunction<CtlDemo_OpenLists_Fn>("CtlDemo_OpenLists");
    x.list_notes = x.lib.FindFunction<CtlDemo_ListNotes_Fn>("CtlDemo_ListNotes");
    x.clear_list_notes = x.lib.FindFunction<CtlDemo_ClearNotes_Fn>("CtlDemo_ClearListNotes");
    return x;
  }();
  return d;
}

inline std::string Artifact(const char* name) { return std::string(DK_ARTIFACT_DIR) + "/" + name; }

inline ui::LResult HostProc(ui::WindowId w, unsigned m, ui::WParam wp, ui::LParam lp) {
  return ui::DefaultWindowProc(w, m, wp, lp);
}

class DemoHost : public ::testing::Test {
 protected:
  // Each step builds on the one before: the host window needs its class, and the view needs both
  // the host window and the object. If an assertion stops this early, handle_ is still null and
  // TearDown skips the destroy call.
  void SetUp() override {
    root_ = plugtest::StartHeadless("ctldemo_");
    Demo& d = TheDemo();
    ASSERT_NE(d.notes, nullptr);
    ASSERT_TRUE(ui::RegisterWindowClass(ui::WindowClass{"DemoHost", HostProc, 0}));
    host_ = ui::CreateWindow(
        ui::CreateParams{"DemoHost", "host", ui::style::kVisible, ui::Rect{0, 0, 800, 600}, ui::kNoWindow, 0});
    ASSERT_EQ(d.init(nullptr), 0);
    handle_ = d.create(2, nullptr, nullptr);
    ASSERT_NE(handle_, nullptr);
    ASSERT_EQ(d.open_main(handle_, reinterpret_cast<void*>(static_cast<std::uintptr_t>(host_)), 40, 50, kViewWidth,
                          kViewHeight),
              0);
    // The host window is new, so its first child is the view just opened.
    view_ = ui::GetChildren(host_).front();
    ui::ProcessMessages();
    // Drops what opening the view reported and what an earlier test left behind. The notes of the
    // lists window are a separate list and are not cleared here.
    d.clear();
  }
  void TearDown() override {
    Demo& d = TheDemo();
    // The object goes before FXGUI_End, and the headless environment goes last because the
    // module's calls still run in it.
    if (handle_) d.destroy(handle_);
    d.end();
    plugtest::StopHeadless(root_);
  }

  ui::WindowId Control(unsigned id) const { return ui::GetDlgItem(view_, static_cast<int>(id)); }
  // Command 3 asks the control for its value, which comes back as the bits of a float in the
  // message result.
  static float Value(ui::WindowId c) {
    const auto r = ui::SendMessage(c, ui::msg::kCommand, 3, 0);
    return std::bit_cast<float>(static_cast<std::uint32_t>(r));
  }
  // Command 4 carries the value as float bits, so 1.0 travels as 0x3F800000; a plain numeric cast
  // would send 1 instead.
  static void Set(ui::WindowId c, float v) {
    ui::SendMessage(c, ui::msg::kCommand, 4, static_cast<ui::LParam>(std::bit_cast<std::uint32_t>(v)));
  }
  // Pumps the queue after sending, so that messages the command posted are handled before the test
  // looks.
  static void Command(ui::WindowId c, unsigned code) {
    ui::SendMessage(c, ui::msg::kCommand, code, 0);
    ui::ProcessMessages();
  }
  static void Click(ui::WindowId c, int x, int y, ui::Button b = ui::Button::Left) {
    Press(c, x, y, b);
    Up(c, x, y, b);
  }
  // Copies the notes out, since the module's pointer may not survive the next report.
  Codes Notes() const {
    int n = 0;
    const CtlDemoNote* p = TheDemo().notes(&n);
    Codes out;
    for (int i = 0; i < n; ++i) out.emplace_back(p[i].code, p[i].value);
    return out;
  }
  // The stored context word of a control: what the plug-in received last.
  float Received(unsigned id) {
    // Must hold the module's whole context, 16 words of 4 bytes; id 10, for example, is read from
    // byte 40.
    std::uint8_t context[64] = {};
    EXPECT_EQ(TheDemo().get_context(handle_, context), 0);
    std::uint32_t bits = 0;
    std::memcpy(&bits, context + 4 * id, 4);
    return std::bit_cast<float>(bits);
  }
  static plat::gfx::Rgb ScreenAt(ui::Point p) { return plat::gfx::Rgb::FromPixel(ui::ComposeScreen().At(p.x, p.y)); }
  // The library's visible top-level window of a class (the info box, the popups).
  static ui::WindowId TopOfClass(const std::string& cls) {
    for (ui::WindowId w : ui::GetTopLevelWindows())
      if (ui::GetClassName(w) == cls && ui::IsWindowVisible(w)) return w;
    return ui::kNoWindow;
  }

  std::filesystem::path root_;
  ui::WindowId host_ = ui::kNoWindow;
  ui::WindowId view_ = ui::kNoWindow;
  void* handle_ = nullptr;
};

}  // namespace ctldemo_test
