#pragma once

// The loader in a run tree of its own: kavi.so, io32.so and io32sim.so copied from the
// build's run tree, io32 on its sim backend with a small console, the loader's folder as
// the current folder. Headless, on the virtual clock; the forms are driven by injected
// clicks and keys, the open dialog and the message boxes by scripts.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kavi/kavi_api.h"
#include "platform/io32/io32.h"
#include "platform/sys/clock.h"
#include "platform/sys/dynlib.h"
#include "platform/sys/process.h"
#include "platform/sys/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box_script.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "tests/tools/firmware/generator.h"
#include "tools/firmware/board_loader_form.h"
#include "tools/firmware/download_form.h"
#include "tools/firmware/kavi_host.h"
#include "tools/firmware/loader.h"
#include "tools/firmware/warning_form.h"

namespace firmware_test {

namespace fs = std::filesystem;

// QB8 in slot 2, RK8 in slot 3, an empty slot 4, QB8ZR in slot 5, the control board and a
// DSP board whose flash is erased.
inline constexpr const char* kRack = R"(
wt64 3 2 0x41
board 0.0 PW8D
board 0.1 GN8D
board 0.2 QB8 memory 9 version 3.4
effects 3 rk8 version 1.0.3
effects 5 qb8zr version 2.4.7
dsp id 22 version 4.2.25
)";

inline plat::ui::Point Centre(const plat::ui::Rect& r) {
  return plat::ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::ResetWindowSystem();
    plat::ui::UseVirtualClock(true);
    plat::ui::SetStallHandler([](const std::string& what) { ADD_FAILURE() << what; });
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    root_ = fs::temp_directory_path() / ("fw_loader_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "kavi");
    fs::create_directories(root_ / "FIRMWARE");
    fs::create_directories(root_ / "flash");
    fs::create_directories(root_ / "system");
    old_cwd_ = fs::current_path();
    fs::current_path(root_ / "FIRMWARE");
    plat::sys::SetSettingsRoot(root_ / "settings");
    ASSERT_TRUE(
        plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "System folder", (root_ / "system").string()).ok());
    plat::sys::SetProcessRecording(true);
    plat::ui::TakeShownMessageBoxes();
    Firmware_ResetForTests();
  }

  void TearDown() override {
    Firmware_ResetForTests();
    plat::ui::ResetWindowSystem();
    plat::sys::SetProcessRecording(false);
    plat::sys::SetSettingsRoot({});
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }

  // The libraries of the run tree, and the console: `rack` plus the log and flash copies.
  void Install(const std::string& rack = kRack, const std::string& io32_cfg = "backend sim\nsim rack.sim\n") {
    for (const char* file : {"kavi.so", "io32.so", "io32sim.so"}) {
      fs::copy_file(fs::path(DK_DIST) / "kavi" / file, root_ / "kavi" / file,
                    fs::copy_options::overwrite_existing);
    }
    std::ofstream(root_ / "kavi" / "io32.cfg") << io32_cfg;
    std::ofstream(root_ / "kavi" / "rack.sim") << rack << "\nlog " << (root_ / "sim.log").string()
                                               << "\nflash_dump " << (root_ / "flash").string() << "\n";
  }

  // Runtime lines for the simulator behind the io32 that kavi loaded.
  void Sim(const std::string& lines) {
    if (!io32_) {
      auto library = plat::sys::Library::Open((root_ / "kavi" / "io32.so").string());
      ASSERT_TRUE(library) << library.error();
      io32_ = std::make_unique<plat::sys::Library>(std::move(*library));
    }
    auto control = io32_->FindFunction<Io32_SimControl_Fn>("Io32_SimControl");
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control(lines.c_str()), 0) << lines;
  }

  std::string SimLog() const {
    std::ifstream in(root_ / "sim.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::vector<std::uint8_t> FlashCopy(const std::string& name) const {
    std::ifstream in(root_ / "flash" / name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  fs::path File(const std::string& name) const { return root_ / "FIRMWARE" / name; }

  // The warning form, then CONTINUE.
  void Start() {
    Firmware_CreateWarningForm();
    plat::ui::ProcessMessages();
  }
  void Continue() {
    ASSERT_NE(Form3, nullptr);
    ClickOn(Form3->continue_loader);
  }

  static void ClickOn(const plat::ui::WinControl& control) {
    ASSERT_TRUE(plat::ui::IsWindowVisible(control.Handle())) << control.name;
    plat::ui::InjectClick(Centre(plat::ui::GetWindowRect(control.Handle())));
    plat::ui::ProcessMessages();
  }

  static plat::ui::Point CellPoint(int column) {
    const auto& grid = Form1->StringGrid_Reco;
    return plat::ui::ClientToScreen(grid.Handle(), Centre(grid.CellRect(column, 1)));
  }
  static void SelectSlot(int column) {
    plat::ui::InjectClick(CellPoint(column));
    plat::ui::ProcessMessages();
    plat::ui::AdvanceTime(1000);  // the next click is not a double click
  }
  static void DoubleClickSlot(int column) {
    plat::ui::InjectClick(CellPoint(column));
    plat::ui::InjectClick(CellPoint(column));
    plat::ui::ProcessMessages();
    plat::ui::AdvanceTime(1000);
  }

  // Double click on a slot; the open dialog takes `file` with OK.
  void ChooseFile(int column, const fs::path& file) {
    plat::ui::PushModalScript([file](plat::ui::ModalContext& dialog) {
      EXPECT_TRUE(dialog.SetText("FileName", file.string()));
      EXPECT_TRUE(dialog.Click("OK"));
    });
    DoubleClickSlot(column);
    EXPECT_EQ(plat::ui::PendingModalScripts(), 0u);
  }

  static std::vector<std::string> RecoRow() {
    std::vector<std::string> row;
    for (int c = 0; c < kFirmwareSlots; ++c) row.push_back(Form1->StringGrid_Reco.Cell(c, 1));
    return row;
  }
  static std::vector<std::string> SystemColumn() {
    std::vector<std::string> column;
    for (int r = 0; r < 4; ++r) column.push_back(Form1->SystemGrid.Cell(1, r));
    return column;
  }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const auto& box : plat::ui::TakeShownMessageBoxes()) texts.push_back(box.text);
    return texts;
  }
  using Texts = std::vector<std::string>;

  fs::path root_;
  fs::path old_cwd_;
  std::unique_ptr<plat::sys::Library> io32_;
};

}  // namespace firmware_test
