// The download routines against a recording kavi table: which board address each QB8 step
// uses, and the DSP board's programming mode left on every path.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/message_box_script.h"
#include "platform/ui/test_hooks.h"
#include "tests/tools/firmware/generator.h"
#include "platform/present/layout.h"
#include "platform/sys/clock.h"
#include "platform/ui/application.h"
#include "tools/firmware/download_form.h"
#include "tools/firmware/kavi_host.h"
#include "tools/firmware/loader.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> calls;

// A display that shows the screen at most once per refresh, as a real one: what it shows
// is the download dialog's step text at its last showing.
class PacedDisplay : public plat::ui::Presenter {
 public:
  void Pump() override {}
  void Present() override {
    pacer_.Changed();
    if (pacer_.Due(plat::sys::SteadyNow())) Show();
  }
  void PresentNow() override {
    pacer_.ShownNow(plat::sys::SteadyNow());
    Show();
  }
  void Wait(int) override {}
  void Wake() override {}
  void WarpPointer(plat::ui::Point) override {}
  std::vector<std::string> shown;

 private:
  void Show() { shown = Form2 && Form2->Memo2.visible() ? Form2->Memo2.Lines() : std::vector<std::string>{}; }
  plat::ui::present::PresentPacer pacer_;
};
PacedDisplay* display = nullptr;

std::int32_t Status() { return KAVI_STATUS_LOCAL; }
std::int32_t EraseQb8(std::int32_t board) {
  calls.push_back("erase " + std::to_string(board));
  if (display) calls.push_back("display: " + (display->shown.empty() ? std::string() : display->shown.front()));
  return 1;
}
std::int32_t WriteQb8(std::int32_t board, const std::uint8_t*, std::int32_t length, Kavi_Progress_Fn, void*) {
  calls.push_back("write " + std::to_string(board) + " " + std::to_string(length));
  return 1;
}
std::int32_t ModeProgRefused() {
  calls.push_back("mode");
  return 0;
}
void FinModeProg() { calls.push_back("fin"); }
std::int32_t EraseDspFails() {
  calls.push_back("erase dsp");
  return 0;
}

template <class F>
void Put(int position, F* f) {
  Firmware_KaviRecord().table.entry[position] = reinterpret_cast<Kavi_Entry>(f);
}

class DownloadRoutines : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::ResetWindowSystem();
    plat::ui::UseVirtualClock(true);
    Firmware_ResetForTests();
    calls.clear();
    plat::ui::TakeShownMessageBoxes();
    folder_ = fs::temp_directory_path() / ("fw_routines_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    Put(KAVI_POS_STATUS_KAVI, &Status);
    Put(KAVI_POS_UPDATE_FLASH_ERASE_FLASH_QB8, &EraseQb8);
    Put(KAVI_POS_UPDATE_FLASH_WRITE_FLASH_QB8, &WriteQb8);
    Put(KAVI_POS_UPDATE_FLASH_MODE_PROG_DSP, &ModeProgRefused);
    Put(KAVI_POS_UPDATE_FLASH_FIN_MODE_PROG_DSP, &FinModeProg);
    Put(KAVI_POS_UPDATE_FLASH_ERASE_FLASH_DSP, &EraseDspFails);
  }
  void TearDown() override {
    Firmware_ResetForTests();
    plat::ui::ResetWindowSystem();
    fs::remove_all(folder_);
  }
  fs::path folder_;
};

// A QB8-family board recognised in slot 9 is erased and written at its own address.
TEST_F(DownloadRoutines, QB8StepsUseTheSlotsOwnAddress) {
  for (const int slot : {3, 9}) {
    calls.clear();
    Firmware_Slots()[static_cast<std::size_t>(slot)] = Firmware_Slot{6, 3, 4, 0};
    Firmware_SelectSlot(slot);
    Firmware_File().name = (folder_ / "new.bin").string();
    firmware_gen::WriteFile(Firmware_File().name, firmware_gen::BoardImage(23, 3, 5, 1));
    EXPECT_TRUE(Firmware_Download()) << slot;
    const std::string address = std::to_string(slot * 8);
    EXPECT_EQ(calls, (std::vector<std::string>{"erase " + address, "write " + address + " 524288"})) << slot;
  }
}

// The chip erase holds the loop for seconds: the dialog says what it does on the display
// before it starts, even right after the dialog was last shown.
TEST_F(DownloadRoutines, TheDisplayShowsTheEraseWhileItRuns) {
  PacedDisplay paced;
  display = &paced;
  plat::ui::SetPresenter(&paced);
  Firmware_Slots()[2] = Firmware_Slot{6, 3, 4, 0};
  Firmware_SelectSlot(2);
  Firmware_File().name = (folder_ / "new.bin").string();
  firmware_gen::WriteFile(Firmware_File().name, firmware_gen::BoardImage(23, 3, 5, 1));
  {
    TForm2 dialog;
    Form2 = &dialog;
    dialog.FormCreate();
    dialog.Show();
    dialog.ConfirmToLoadClick();
    Form2 = nullptr;
  }
  plat::ui::SetPresenter(nullptr);
  display = nullptr;
  EXPECT_EQ(calls, (std::vector<std::string>{"erase 16", "display:  Flash erasing ... ", "write 16 524288"}));
}

// The DSP board's refused programming mode shows as an erase failure, and the mode is left.
TEST_F(DownloadRoutines, DspProgrammingModeIsLeftAfterAFailure) {
  Firmware_Slots()[9] = Firmware_Slot{15, 1, 19, 0};
  Firmware_SelectSlot(9);
  EXPECT_FALSE(Firmware_Download());
  EXPECT_EQ(calls, (std::vector<std::string>{"mode", "erase dsp", "fin"}));
  const auto boxes = plat::ui::TakeShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, " ERASING FLASH FAILED !!!! ");
}

// Texts are held whole: a long command line names the program to start as it stands.
TEST_F(DownloadRoutines, TheRestartProgramIsNotCut) {
  const std::string program = "programs/" + std::string(300, 'p');
  const char* argv[] = {"Firmware", program.c_str()};
  Firmware_SetRestartProgram(2, argv);
  EXPECT_EQ(Firmware_RestartProgram(), program);
}

}  // namespace
