#pragma once

// A test host for effects end to end through kavi against a simulated RK8 effects board in
// local slot 3: kavi catalogues the run tree's plug-ins and places an effect; the test
// reads the board's parameter sections, sets the values it reads back, and opens the
// effect's views in headless host windows as deskora does.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kavi/link.h"
#include "kavi/plug_host.h"
#include "kavi/reco.h"
#include "kavi/sysdeps.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "plugins/framework/fxplug.h"
#include "sim/effects_board.h"
#include "tests/kavi/recording_port.h"
#include "tests/kavi/sim_port.h"
#include "tests/plugins/test_env.h"

namespace fxboard {

namespace fs = std::filesystem;
namespace ui = plat::ui;
using Bytes = std::vector<std::uint8_t>;

inline constexpr int kSlot = 3;
inline constexpr float kFull = 2147483647.0f;

inline ui::LResult HostProc(ui::WindowId w, unsigned m, ui::WParam wp, ui::LParam lp) {
  return ui::DefaultWindowProc(w, m, wp, lp);
}

// `board`: the simulated console's configuration text, naming the effects it offers.
class BoardHost : public ::testing::Test {
 protected:
  explicit BoardHost(const char* board) : board_(board) {}

  void SetUp() override {
    root_ = plugtest::StartHeadless("fxboard_");
    ui::SetScreenSize(plat::gfx::Size{1100, 720});
    ASSERT_TRUE(ui::RegisterWindowClass(ui::WindowClass{"BoardHost", HostProc, 0}));
    old_cwd_ = fs::current_path();
    fs::current_path(fs::path(DK_DIST) / "DESKORA");  // kavi reads ../plugs from here
    kavi::SetPauseHook([](int) {});
    sim_ = std::make_unique<kavi::test::SimPort>(board_);
    scope_ = std::make_unique<kavi::test::PortScope>(sim_.get());
    record_ = std::make_unique<Kavi_System_Record>();
    kavi::StatusPut(1);
    kavi::Init(record_.get());
    ASSERT_GE(kavi::Reco(), 0);
  }
  void TearDown() override {
    for (Plug_Instance_Record* rec : placed_) kavi::Plug_Instance_Close(*rec);
    // kavi never ends its libraries; the window system goes, so each one ends here.
    for (int i = 0; i < kavi::LibraryCount(); ++i)
      if (kavi::Libraries()[i].handle) kavi::Libraries()[i].End();
    scope_.reset();
    kavi::SetPauseHook(nullptr);
    kavi::ResetRecoForTest();
    kavi::ResetCatalogueForTest();
    fs::current_path(old_cwd_);
    plugtest::StopHeadless(root_);
  }

  sim::EffectsBoard& Board() { return sim_->board.config().effects[kSlot]; }

  // Places the effect at position p and polls until its block is on the board.
  Plug_Instance_Record& Place(const char* name, int position) {
    EXPECT_EQ(kavi::Plug_Place(0, kSlot, position, 0, name, false), 0) << name;
    Plug_Instance_Record& rec = *record_->racks[0].slots[kSlot].instances[position][0];
    EXPECT_NE(rec.handle, nullptr) << name;
    EXPECT_EQ(kavi::Plug_Instance_Poll(0, kSlot, rec), 1);  // the first block, whole
    placed_.push_back(&rec);
    return rec;
  }
  static const Plug_Library_Record& Library(const Plug_Instance_Record& rec) { return *rec.kind->library; }
  static Bytes ContextOf(const Plug_Instance_Record& rec) {
    Bytes c(static_cast<std::size_t>(Library(rec).GetContextSize(rec.handle)));
    EXPECT_EQ(Library(rec).GetContext(rec.handle, c.data()), 0);
    return c;
  }
  Bytes OnBoard(const Plug_Instance_Record& rec, std::size_t size) {
    const Bytes section = Board().Section(rec.kind->id, rec.instance, 1);
    return section.size() < size ? Bytes{} : Bytes(section.begin(), section.begin() + static_cast<long>(size));
  }
  // Opens both views in host windows, as deskora does.
  void OpenViews(const Plug_Instance_Record& rec, int main_width, int main_height) {
    main_host_ = ui::CreateWindow(ui::CreateParams{"BoardHost", "effect", ui::style::kVisible,
                                                   ui::Rect{0, 0, main_width, main_height + 50}, ui::kNoWindow, 0});
    mini_host_ = ui::CreateWindow(
        ui::CreateParams{"BoardHost", "mini", ui::style::kVisible, ui::Rect{760, 20, 1057, 79}, ui::kNoWindow, 0});
    auto parent = [](ui::WindowId w) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(w)); };
    ASSERT_EQ(Library(rec).OpenMainView(rec.handle, parent(main_host_), 0, 50, main_width, main_height), 0);
    ASSERT_EQ(Library(rec).OpenMiniView(rec.handle, parent(mini_host_), 0, 0, 297, 59), 0);
    main_ = ui::GetChildren(main_host_).front();
    mini_ = ui::GetChildren(mini_host_).front();
    ui::ProcessMessages();
  }
  // The board's next read-back values, then one poll that hands them to the plug-in.
  void Levels(Plug_Instance_Record& rec, const std::vector<float>& values) {
    Board().SetLevels(rec.kind->id, rec.instance, values);
    EXPECT_EQ(kavi::Plug_Instance_Poll(0, kSlot, rec), 0);  // nothing pending: a meter read
  }
  static plat::gfx::Rgb PixelOf(ui::WindowId w, int x, int y) {
    const ui::Point p = ui::ClientToScreen(w, ui::Point{x, y});
    return plat::gfx::Rgb::FromPixel(ui::ComposeScreen().At(p.x, p.y));
  }

  const char* board_;
  fs::path root_, old_cwd_;
  std::unique_ptr<kavi::test::SimPort> sim_;
  std::unique_ptr<kavi::test::PortScope> scope_;
  std::unique_ptr<Kavi_System_Record> record_;
  std::vector<Plug_Instance_Record*> placed_;
  ui::WindowId main_host_ = ui::kNoWindow, mini_host_ = ui::kNoWindow, main_ = ui::kNoWindow, mini_ = ui::kNoWindow;
};

}  // namespace fxboard
