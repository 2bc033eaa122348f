// The program's start: "-d", the single instance, the forms, web pages and the about box.

#include <algorithm>
#include <thread>

#include "platform/sys/version.h"
#include "platform/ui/window.h"
#include "tests/tools/locator/locator_fixture.h"
#include "tools/locator/about_form.h"
#include "tools/locator/device_comm_form.h"
#include "tools/locator/ip_config_form.h"
#include "tools/locator/locator_log.h"
#include "tools/locator/upgrade_form.h"
#include "tools/locator/warning_form.h"

namespace {

using namespace loctest;

// Starts the forms in this process over the fake library and checks the switch, the creation
// order, the hand-over between two starts, the pages opened and the version text. Locator_Start
// makes the global forms and Locator_DestroyForms removes them, so a test touches them only in
// between. Outside effects are read from records: TakeRecordedStarts gives the programs launched
// and BoxTexts the message boxes shown, and each take empties its record, so a check sees only
// what came since the last one. A box needs its answer scripted before the call that raises it.
class ProgramTest : public LocatorTest {};

TEST_F(ProgramTest, TheDebugSwitchAnywhereShowsTheLogWindow) {
  struct Case {
    std::vector<std::string> args;
    bool debug;
  };
  // The switch is matched whole and by case at any position, so "-dd", "-D" and "d" leave debug
  // off.
  const Case cases[] = {
      {{}, false}, {{"-d"}, true}, {{"x", "-d"}, true}, {{"-d", "y", "z"}, true}, {{"-dd", "-D", "d"}, false},
  };
  for (const Case& c : cases) {
    Locator_Start(c.args);
    EXPECT_EQ(LogForm->Showing(), c.debug) << testing::PrintToString(c.args);
    // The fake holds -1 at first and 1 before the last case, so a 0 means that this start did set
    // it.
    EXPECT_EQ(fake::L().debug, c.debug ? 1 : 0);
    Locator_Log("a line");
    fake::Log("send discover #1 to 127.0.0.1:40150 (9 bytes)");  // the library's own lines
    EXPECT_EQ(LogLines().size(), c.debug ? 2u : 0u);
    Locator_DestroyForms();
  }
}

TEST_F(ProgramTest, SevenFormsInTheirOrderAndTheMainOneShown) {
  Start();
  EXPECT_EQ(plat::ui::Form::MainForm(), DeviceForm);
  EXPECT_TRUE(DeviceForm->Showing());
  for (plat::ui::Form* f : std::initializer_list<plat::ui::Form*>{UpgradeForm, IPConfigForm, DeviceCommForm, AboutForm,
                                                                   LogForm, Form3})
    EXPECT_FALSE(f->Showing()) << f->caption();
  // Created in the order of the program: their windows were made one after the other.
  std::vector<plat::ui::WindowId> ids{DeviceForm->Handle(), UpgradeForm->Handle(), IPConfigForm->Handle(),
                                      DeviceCommForm->Handle(), AboutForm->Handle(), LogForm->Handle(),
                                      Form3->Handle()};
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  EXPECT_EQ(Locator_TitleFromPath("/opt/console/LOCATOR/locator"), "locator");
  EXPECT_EQ(Locator_TitleFromPath("locator.exe"), "locator");
}

TEST_F(ProgramTest, ASecondStartBringsTheFirstForwardAndEnds) {
  Start();
  systest::TempFolder folder;
  std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
  auto first = Locator_TakeInstance(folder.path());
  ASSERT_TRUE(first.ok()) << first.error();
  // ok() only says that the attempt itself did not fail; whether this start holds the instance is
  // told by the lock, which is empty for the second one.
  ASSERT_TRUE(first->lock);
  Locator_ListenComeForward(*first->lock);
  // Minimized and then covered, so that the request has to restore the window as well as raise it.
  DeviceForm->SetWindowState(plat::ui::WindowState::Minimized);
  AboutForm->Show();  // something else in front

  auto second = Locator_TakeInstance(folder.path());
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_FALSE(second->lock);  // this start ends
  EXPECT_TRUE(second->request_delivered);
  // The request comes from the lock's thread, in real time.
  for (int i = 0; i < 400 && DeviceForm->window_state != plat::ui::WindowState::Normal; ++i) {
    // The virtual clock does not drive the other thread, so this sleeps for real, 400 times 5 ms
    // or about two seconds at most, and runs the pending messages after each pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    plat::ui::ProcessMessages();
  }
  EXPECT_EQ(DeviceForm->window_state, plat::ui::WindowState::Normal);
  EXPECT_EQ(plat::ui::GetTopLevelWindows().front(), DeviceForm->Handle());
  EXPECT_EQ(plat::ui::GetActiveWindow(), DeviceForm->Handle());
}

// ---- Web pages ----

TEST_F(ProgramTest, WebOpensTheBoardsPageAndRefusesACraftedAddress) {
  Start();
  plat::sys::SetProcessRecording(true);
  fake::Announce(kIdA, "127.0.0.5", "A");
  Idle();
  DeviceForm->WebAction.Execute();
  auto starts = plat::sys::TakeRecordedStarts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].program, "xdg-open");
  EXPECT_EQ(starts[0].args, std::vector<std::string>{"http://127.0.0.5/"});
  // A double click on the row does the same.
  const plat::ui::Rect row = DeviceForm->DeviceList->ItemRect(0);
  const plat::ui::Point at = plat::ui::ClientToScreen(DeviceForm->DeviceList->Handle(), plat::ui::Point{row.left + 10, row.top + 5});
  // A click and a second press at the same point, with the virtual clock standing still between
  // them, make the double click.
  plat::ui::InjectClick(at);
  plat::ui::InjectMouseDown(at);
  plat::ui::InjectMouseUp(at);
  plat::ui::ProcessMessages();
  starts = plat::sys::TakeRecordedStarts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].args, std::vector<std::string>{"http://127.0.0.5/"});

  // The address is text announced by a board. These four hold a blank with an option, a path, a
  // number above 255 and another scheme; each must start nothing, while the box still names the
  // address as it came.
  for (const char* crafted : {"127.0.0.5 --new-window", "127.0.0.5/../admin", "127.0.0.300", "javascript:x"}) {
    DeviceForm->ScanAction.Execute();
    fake::Announce(kIdA, crafted, "A");
    Idle();
    plat::ui::ScriptMessageBoxAnswers({plat::ui::MsgResult::Ok});
    DeviceForm->WebAction.Execute();
    EXPECT_TRUE(plat::sys::TakeRecordedStarts().empty()) << crafted;
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string("locator: An error occured. Please open http://") +
                                                   crafted + "/ from your browser."});
  }
}

TEST_F(ProgramTest, WebsiteOpensTheConfiguredPage) {
  Start();
  plat::sys::SetProcessRecording(true);
  DeviceForm->WebsiteAction.Execute();
  // Written while the program runs: the setting is read each time the action runs, so the second
  // start has the new page and the first the default.
  ASSERT_TRUE(plat::sys::WriteStringSetting("Locator", "Website", "https://boards.example.org/help").ok());
  DeviceForm->WebsiteAction.Execute();
  auto starts = plat::sys::TakeRecordedStarts();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].args, std::vector<std::string>{"https://www.example.com/"});
  EXPECT_EQ(starts[1].args, std::vector<std::string>{"https://boards.example.org/help"});
  // The browser could not be started: the page is named to the operator.
  plat::sys::SetProcessRecording(true, plat::sys::Error{"no browser"});
  plat::ui::ScriptMessageBoxAnswers({plat::ui::MsgResult::Ok});
  DeviceForm->WebsiteAction.Execute();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                            "locator: An error occured. Please open https://boards.example.org/help from your browser."});
}

TEST_F(ProgramTest, AboutShowsTheProgramsVersion) {
  EXPECT_EQ(About_VersionText(std::nullopt), "Version: ");
  plat::sys::VersionInfo v;
  // The first three numbers are joined with dots and the fourth follows as the build.
  v.numbers = {1, 2, 0, 7};
  EXPECT_EQ(About_VersionText(v), "Version: 1.2.0 build 7");
  Start();
  EXPECT_EQ(AboutForm->caption(), "locator");
  EXPECT_EQ(AboutForm->ProductName->caption(), "locator");
  EXPECT_EQ(AboutForm->Version->caption(), About_VersionText(plat::sys::ThisProgramVersion()));
  EXPECT_FALSE(AboutForm->ProgramIcon->picture().empty());
}

}  // namespace
