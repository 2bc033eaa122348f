// The upgrade form, its warning and the watcher of a two-stage upgrade, over the fake
// library on the virtual clock.

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/sys/settings.h"
#include "platform/ui/window.h"
#include "tools/locator/form_parts.h"
#include "tests/tools/locator/locator_fixture.h"
#include "tools/locator/upgrade_form.h"
#include "tools/locator/warning_form.h"

namespace {

using namespace loctest;
using plat::ui::ModalContext;
using plat::ui::MsgResult;

constexpr const char* kTarget = "127.0.0.2";

// Each test gets a started program and one announced board at kTarget. The forms and the fake
// library are reached through globals, so a test that loops over cases has to clear the record of
// sent files itself before counting again.
class UpgradeFormTest : public LocatorTest {
 protected:
  // The base fixture comes first, then the start of the program, then the announcement, as the
  // announcement has to find somebody listening. Tests that go through the main window's Upgrade
  // action rely on this board being the one it acts on.
  void SetUp() override {
    LocatorTest::SetUp();
    Start(true);
    fake::Announce(kIdA, kTarget, "STAGE LEFT");
    Idle();
  }
  // The form as "Upgrade" leaves it for the selected board, not shown.
  static void Prepare(const std::string& ip = kTarget) {
    // The address is kept twice: target_ip, and the text of the address field, which CleanIp
    // reads. Both are set together here so that a test starting below OpenFor does not run with
    // two different addresses.
    UpgradeForm->target_ip = ip;
    locator::SetIpText(UpgradeForm->IPAddress, ip);
  }
  // Builds a report for a direct call of UpgradeWatcher, without passing through the fake library.
  // The ID is kIdA whatever the address, so a test with another address shows that an equal ID
  // alone does not make a board the target.
  static TDeviceInfo Announcement(const std::string& ip, const std::string& type) {
    TDeviceInfo d;
    d.ID = kIdA;
    d.IP = ip;
    d.Name = "STAGE LEFT";
    d.Type = type;
    return d;
  }
  // Names of the files handed to the library, in the order of sending. A retry appears as a second
  // entry of the same name, so a comparison with the whole list checks the stages, their order and
  // the number of attempts at once.
  static std::vector<std::string> Files() {
    std::vector<std::string> out;
    for (const auto& u : fake::L().upgrades) out.push_back(u.file);
    return out;
  }
  // Makes a file of the given size in the test's folder and returns its full path. Size 0 gives an
  // existing but empty file, which is refused for another reason than a missing one.
  std::string Write(const std::string& name, std::uintmax_t size = 5) {
    const auto path = folder_ / name;
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before resize_file changes its length.
    std::ofstream(path) << std::string(std::min<std::uintmax_t>(size, 5), 'i');
    // Larger sizes are reached by extending the five written bytes, so a 100 MB file needs no 100
    // MB string in memory.
    if (size > 5) std::filesystem::resize_file(path, size);
    return path.string();
  }
  systest::TempFolder folder_;
};

// ---- Opening, choosing, confirming ----

TEST_F(UpgradeFormTest, ChoosingAFileEnablesUpgradeOnlyWithAnAddress) {
  const std::string file = Write("pump.bin");
  struct Case {
    const char* ip;
    bool enabled;
  };
  // The same file is chosen twice, once with a board address and once without. With the empty
  // address the name still reaches the form, but the Upgrade button stays disabled.
  for (const Case c : {Case{"127.0.0.2", true}, Case{"", false}}) {
    // Scripts are queued before the window they act on opens, because a modal form keeps control
    // until it closes. The inner script waits in the same way for the file dialog that the click
    // on ChooseButton brings up.
    plat::ui::PushModalScript([&](ModalContext& form) {
      EXPECT_EQ(plat::ui::GetWindowText(form.window()), "Flash Upgrade");
      EXPECT_EQ(UpgradeForm->FileName->Text(), "");
      EXPECT_FALSE(UpgradeForm->UpgradeButton->enabled());
      EXPECT_TRUE(UpgradeForm->ChooseButton->enabled());
      EXPECT_TRUE(UpgradeForm->CancelButton->enabled());
      plat::ui::PushModalScript([&](ModalContext& open) {
        EXPECT_EQ(plat::ui::GetWindowText(open.window()), "Choose the Upgrade File");
        open.SetText("FileName", file);
        open.Click("OK");
      });
      form.Click("ChooseButton");
      // Pending messages are run before the checks, so that the choice made in the file dialog has
      // reached the form.
      plat::ui::ProcessMessages();
      EXPECT_EQ(UpgradeForm->FileName->Text(), file);
      EXPECT_EQ(UpgradeForm->UpgradeButton->enabled(), c.enabled) << c.ip;
      form.Click("CancelButton");
    });
    UpgradeForm->OpenFor(c.ip);
    EXPECT_EQ(UpgradeForm->target_ip, c.ip);
  }
  // Choosing and then cancelling has sent nothing in either case.
  EXPECT_TRUE(fake::L().upgrades.empty());
}

// CleanIp turns the masked text of the field into an address. It removes blanks and trailing dots
// but does not demand four groups, so a partly filled field comes back as a partial address and
// not as an empty one.
TEST_F(UpgradeFormTest, TheIpCheckDropsBlanksAndSurplusDots) {
  const std::pair<const char*, const char*> cases[] = {
      {"127.0.0.2", "127.0.0.2"}, {"", ""}, {"10.1.2", ""},  // not four groups: an empty field
  };
  for (const auto& [ip, clean] : cases) {
    Prepare(ip);
    EXPECT_EQ(UpgradeForm->CleanIp(), clean) << ip;
  }
  // Setting the text directly goes round SetIpText and leaves the field half filled. Without its
  // blanks the text is "127...", and dropping the surplus dots leaves "127"; the fully blank mask
  // below shrinks to "..." and then to nothing.
  UpgradeForm->IPAddress->SetText("127.   .   .   ");
  EXPECT_EQ(UpgradeForm->CleanIp(), "127");
  UpgradeForm->IPAddress->SetText("   .   .   .   ");
  EXPECT_EQ(UpgradeForm->CleanIp(), "");
}

// Goes through the warning twice in one opening of the form: Exit has to leave the form usable,
// and Continue has to send the file exactly once to the selected board.
TEST_F(UpgradeFormTest, WarningExitRunsNothingAndContinueRunsThePlainUpgrade) {
  const std::string file = Write("pump.bin");
  EXPECT_EQ(Form3->caption(), "WARNING");
  EXPECT_EQ(Form3->Label2->caption(), "Are you sure to want upgrading NEX firmware ?");
  plat::ui::PushModalScript([&](ModalContext& form) {
    UpgradeForm->FileName->SetText(file);
    // Answers the warning that the direct UpgradeClick below opens. When that call returns the
    // warning is over, so the empty record after it proves that Exit sent nothing.
    plat::ui::PushModalScript([](ModalContext& warning) { warning.Click("ExitButton"); });
    UpgradeForm->UpgradeClick();
    EXPECT_TRUE(fake::L().upgrades.empty());
    plat::ui::PushModalScript([](ModalContext& warning) {
      // The answer is queued before Continue is clicked, since the box about the result comes up
      // while the upgrade started by that click is still being handled.
      plat::ui::ScriptMessageBoxAnswers({MsgResult::Ok});
      warning.Click("ContinueButton");
    });
    // The file name was put in without the file dialog, and it is the choice there that enables
    // the button. It has to be enabled by hand for the click to work.
    UpgradeForm->UpgradeButton->SetEnabled(true);
    form.Click("UpgradeButton");
  });
  // Opens the form for the selected board and returns when it is closed, so the checks below see
  // the finished state. The address in the record shows that the selection was carried over into
  // the sending.
  DeviceForm->UpgradeAction.Execute();
  ASSERT_EQ(fake::L().upgrades.size(), 1u);
  EXPECT_EQ(fake::L().upgrades[0].file, file);
  EXPECT_EQ(fake::L().upgrades[0].ip, kTarget);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Information: Upgrade succeeded"});
  EXPECT_FALSE(UpgradeForm->Showing());  // closed after the upgrade
  EXPECT_FALSE(Form3->Showing());
}

// ---- The plain upgrade ----

TEST_F(UpgradeFormTest, PlainUpgradeRetriesOnceAfterTenSecondsOnlyForResultOne) {
  struct Case {
    // Results handed out one per attempt: 0 is success, 1 a failure that is tried again once, and
    // 2 a failure that is final at once.
    std::deque<int> results;
    // This also fixes the number of attempts: no gap means a single one, one gap means two.
    std::vector<std::int64_t> gaps;  // between the attempts
    const char* message;  // a KO in a warning box
    int returned;
    const char* last_log;
  };
  // For {1, 0} the first attempt fails at some time t, the second runs at t + 10000 ms and
  // succeeds, so the gaps are {10000} and the call returns 1. For {1, 2} the second result is
  // final whatever its value, and for {2} there is no second attempt.
  const Case cases[] = {
      {{0}, {}, "Information: Upgrade succeeded", 1, "Upgrade succeeded"},
      {{1, 0}, {10000}, "Information: Upgrade succeeded", 1, "Second upgrade succeeded"},
      {{1, 1}, {10000}, "Flash Upgrade: Upgrade KO Try Again ", 0, "Second Upgrade Failed"},
      {{1, 2}, {10000}, "Flash Upgrade: Upgrade KO Try Again ", 0, "Second Upgrade Failed"},
      {{2}, {}, "Flash Upgrade: Upgrade KO Try Again ", 0, "Upgrade Failed"},
  };
  for (const Case& c : cases) {
    // The record grows from case to case, so without this the gaps would be measured across two
    // cases.
    fake::L().upgrades.clear();
    fake::L().upgrade_results = c.results;
    Prepare();
    // PlainUpgrade shows its box before it returns, so the answer has to be waiting beforehand.
    plat::ui::ScriptMessageBoxAnswers({MsgResult::Ok});
    EXPECT_EQ(UpgradeForm->PlainUpgrade("pump.bin", kTarget), c.returned);
    std::vector<std::int64_t> gaps;
    // Starts at the second attempt, as a gap needs the one before it. With a single attempt the
    // list stays empty.
    for (std::size_t i = 1; i < fake::L().upgrades.size(); ++i)
      gaps.push_back(fake::L().upgrades[i].at_ms - fake::L().upgrades[i - 1].at_ms);
    EXPECT_EQ(gaps, c.gaps) << c.results.front();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(LogLines().back(), c.last_log);
    EXPECT_EQ(UpgradeForm->state, TUpgradeForm::kIdle);
    // The bar counts the wait between the attempts: 10000 ms at 100 ms a step makes 100 steps. The
    // fake reports no progress of its own here, so the bar is still where the wait left it.
    if (c.gaps.size() == 1) {
      EXPECT_EQ(UpgradeForm->ProgressBar1->position(), 100);  // one step per 100 ms
    }
  }
}

TEST_F(UpgradeFormTest, ProgressEventsSetTheBar) {
  Prepare();
  // The hook runs while the file is being sent, when the bar can be seen. Its checks therefore
  // have to sit inside the hook, as the bar is hidden again by the time PlainUpgrade returns.
  fake::L().during_upgrade = [](const std::string&) {
    // The start event carries the length of the bar and puts it back to 0. The step event with 12
    // then moves it to 12 of 37.
    fake::Progress(QLP_PROGRESS_START, 37);
    EXPECT_TRUE(UpgradeForm->ProgressBar1->visible());
    EXPECT_TRUE(UpgradeForm->Frame->visible()) << "the bar's frame shows for a plain upgrade too";
    EXPECT_EQ(UpgradeForm->ProgressBar1->max, 37);
    EXPECT_EQ(UpgradeForm->ProgressBar1->position(), 0);
    fake::Progress(QLP_PROGRESS_STEP, 12);
    EXPECT_EQ(UpgradeForm->ProgressBar1->position(), 12);
  };
  plat::ui::ScriptMessageBoxAnswers({MsgResult::Ok});
  UpgradeForm->PlainUpgrade("pump.bin", kTarget);
  EXPECT_FALSE(UpgradeForm->ProgressBar1->visible());  // hidden at the end
  EXPECT_FALSE(UpgradeForm->Frame->visible());
}

// A file the board cannot use is refused with its reason before the warning, and before
// anything is sent; the form offers another choice.
TEST_F(UpgradeFormTest, FilesAnUpgradeCannotUseAreRefusedBeforeAnythingIsSent) {
  struct Case {
    const char* what;
    // A function and not a path, so that the files of a case are made when its turn comes.
    std::function<std::string()> file;
    const char* refusal;
  };
  const Case cases[] = {
      {"an empty file", [&] { return Write("empty.bin", 0); },
       "Upgrade refused: the file \"empty.bin\" is empty. Nothing was sent."},
      {"a file above the library's bound", [&] { return Write("huge.bin", 100u << 20); },
       "Upgrade refused: the file \"huge.bin\" holds 100.0 MB, more than the 16.0 MB an upgrade may send. "
       "Nothing was sent."},
      {"a file no longer there", [&] { return (folder_ / "gone.bin").string(); },
       "Upgrade refused: the file \"gone.bin\" cannot be found. Nothing was sent."},
      {"a total upgrade without its board firmware", [&] {
         // The path returned ends in .zbin, but no such file is made. What is checked for a total
         // upgrade are the two files derived from its name, and with the .fpga in place the
         // missing .bin is the one refused.
         Write("pump.fpga");
         return (folder_ / "pump.zbin").string();
       },
       "Upgrade refused: the board firmware \"pump.bin\" cannot be found. Nothing was sent."},
      {"a total upgrade with an empty FPGA image", [&] {
         // The board firmware is in order here, so the refusal can come from the empty FPGA image
         // alone.
         Write("pump2.fpga", 0);
         Write("pump2.bin");
         return (folder_ / "pump2.zbin").string();
       },
       "Upgrade refused: the FPGA image \"pump2.fpga\" is empty. Nothing was sent."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = c.file();
    plat::ui::PushModalScript([&](ModalContext& form) {
      UpgradeForm->FileName->SetText(file);
      UpgradeForm->UpgradeButton->SetEnabled(true);
      // One answer is queued for the refusal. It has to be the sole window to come up, since the
      // warning form would find no script to close it.
      plat::ui::ScriptMessageBoxAnswers({MsgResult::Ok});
      form.Click("UpgradeButton");  // no warning: no script for it
      plat::ui::ProcessMessages();
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string("Flash Upgrade: ") + c.refusal});
      EXPECT_TRUE(UpgradeForm->ChooseButton->enabled());
      EXPECT_TRUE(UpgradeForm->CancelButton->enabled());
      // The same check where the upgrade runs.
      plat::ui::ScriptMessageBoxAnswers({MsgResult::Ok});
      // Called directly, without the button and its warning. The refusal must leave the form as
      // before, idle and with Choose and Cancel enabled, or the operator could neither pick
      // another file nor leave.
      UpgradeForm->RunUpgrade();
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string("Flash Upgrade: ") + c.refusal});
      EXPECT_TRUE(UpgradeForm->ChooseButton->enabled());
      EXPECT_TRUE(UpgradeForm->CancelButton->enabled());
      EXPECT_EQ(UpgradeForm->state, TUpgradeForm::kIdle);
      form.Click("CancelButton");
    });
    UpgradeForm->OpenFor(kTarget);
    EXPECT_TRUE(fake::L().upgrades.empty());
    EXPECT_FALSE(Form3->Showing());
  }
}

// The program's end during a sending gives the sending up at once: no retry, no wait, no
// message; standard error tells where the board was left.
TEST_F(UpgradeFormTest, AQuitDuringTheSendingGivesItUp) {
  const std::string file = Write("pump.bin");
  // Keeps the sending from finishing, so that the quit arrives while the form is still waiting for
  // the library.
  fake::L().hold_upgrades = true;
  // Time on the virtual clock. A retry would come 10000 ms after the first attempt, so less than
  // that at the end shows that its wait was not entered.
  const std::int64_t before = plat::ui::NowMs();
  // Capturing starts before the form opens, as the line about the board is written while the
  // program is ending inside the modal loop.
  testing::internal::CaptureStderr();
  plat::ui::PushModalScript([&](ModalContext&) {
    UpgradeForm->FileName->SetText(file);
    Locator_PostQuit();  // taken by the loop that waits for the sending
    UpgradeForm->RunUpgrade();
  });
  UpgradeForm->OpenFor(kTarget);
  EXPECT_TRUE(plat::ui::Terminated());
  // The sending had begun and counts as one attempt; giving it up does not start another.
  EXPECT_EQ(fake::L().upgrades.size(), 1u);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(LogLines().back(), "Upgrade given up: the program ends");
  EXPECT_LT(plat::ui::NowMs() - before, 10000) << "no wait before a retry";
  EXPECT_NE(testing::internal::GetCapturedStderr().find("locator: the upgrade of the board at " + std::string(kTarget) +
                                                        " was left: its firmware was being sent"),
            std::string::npos);
}

// The ending of the name decides between a plain and a total upgrade, and a .txt is neither.
// RunUpgrade then leaves Upgrade disabled until another file is chosen, while Choose and Cancel
// work.
TEST_F(UpgradeFormTest, AFileOfNeitherKindStartsNothingAndCanBeChosenAgain) {
  plat::ui::PushModalScript([&](ModalContext& form) {
    UpgradeForm->FileName->SetText(Write("notes.txt"));
    UpgradeForm->RunUpgrade();
    EXPECT_TRUE(fake::L().upgrades.empty());
    EXPECT_TRUE(UpgradeForm->ChooseButton->enabled());
    EXPECT_TRUE(UpgradeForm->CancelButton->enabled());
    EXPECT_FALSE(UpgradeForm->UpgradeButton->enabled());
    form.Click("CancelButton");
  });
  UpgradeForm->OpenFor(kTarget);
}

// ---- The total upgrade ----

TEST_F(UpgradeFormTest, TotalUpgradeSendsTheFpgaImageAndWatches) {
  Prepare();
  // TotalUpgrade takes names that do not exist on disk, because the file check sits above it in
  // RunUpgrade. Just the last ending is replaced: "pump.rev.zbin" gives "pump.rev.fpga" and
  // "pump.rev.bin".
  ASSERT_EQ(UpgradeForm->TotalUpgrade("/data/pump.rev.zbin", kTarget), 1);
  EXPECT_EQ(UpgradeForm->fpga_file, "/data/pump.rev.fpga");
  EXPECT_EQ(UpgradeForm->board_file, "/data/pump.rev.bin");
  // The board firmware is held back at this point. It goes out when the board reports that its
  // FPGA stage is done.
  EXPECT_EQ(Files(), std::vector<std::string>{"/data/pump.rev.fpga"});
  EXPECT_EQ(UpgradeForm->state, TUpgradeForm::kFpgaSent);
  EXPECT_EQ(UpgradeForm->StatusText(), "Start of FPGA Upgrade");
  EXPECT_TRUE(UpgradeForm->Frame->visible());
  EXPECT_TRUE(UpgradeForm->Status->visible());
  EXPECT_EQ(UpgradeForm->ProgressBar1->max, 75);
  EXPECT_EQ(LogLines().back(), "FPGA Upgrade downloading succeeded");
  // Every 500 ms the bar moves and the board is asked to announce itself.
  const std::size_t scans = fake::L().discoveries.size();
  // 1000 ms hold two ticks of 500 ms, so the bar stands at 2 and at least two more discoveries
  // went out. The count is a lower bound because an earlier scan may still be repeating itself.
  plat::ui::AdvanceTime(1000);
  EXPECT_EQ(UpgradeForm->ProgressBar1->position(), 2);
  EXPECT_GE(fake::L().discoveries.size(), scans + 2);
  // The watcher has taken the announcements.
  fake::Announce(kIdA, kTarget, "STAGE LEFT", "FPGA is Upgrading");
  EXPECT_EQ(UpgradeForm->state, TUpgradeForm::kFpgaUpgrading);
}

// The FPGA image follows the same retry rule as a plain upgrade: result 1 is tried once more after
// 10000 ms, result 2 is final. Nothing has been started on the board to be followed, so the form
// returns to idle and its timer is off.
TEST_F(UpgradeFormTest, TotalUpgradeFpgaStageFailures) {
  struct Case {
    std::deque<int> results;
    std::size_t attempts;
    const char* log;
  };
  const Case cases[] = {
      {{1, 1}, 2, "Second FPGA Upgrade Failed"},
      {{2}, 1, "FPGA Upgrade downloading Failed"},
  };
  for (const Case& c : cases) {
    fake::L().upgrades.clear();
    fake::L().upgrade_results = c.results;
    Prepare();
    EXPECT_EQ(UpgradeForm->TotalUpgrade("pump.zbin", kTarget), 0);
    EXPECT_EQ(fake::L().upgrades.size(), c.attempts);
    if (c.attempts == 2) {
      EXPECT_EQ(fake::L().upgrades[1].at_ms - fake::L().upgrades[0].at_ms, 10000);
    }
    EXPECT_EQ(LogLines().back(), c.log);
    EXPECT_EQ(UpgradeForm->StatusText(), "Error. Please retry without shutting down");
    // The same words appear when the board stage fails, but there the form ends in kFailed and the
    // red is 255. Here it ends in kIdle and the red is 85.
    EXPECT_EQ(UpgradeForm->StatusColor(), (plat::gfx::Rgb{85, 0, 0}));
    EXPECT_EQ(UpgradeForm->state, TUpgradeForm::kIdle);
    EXPECT_FALSE(UpgradeForm->ProgressTimer.enabled());
  }
}

// Drives UpgradeWatcher directly through its table of states. An upgrade runs 1, 2, 5 or straight
// from 1 to 5, and an error report leads to 4 from 1, 2 or 5.
TEST_F(UpgradeFormTest, TheWatcherFollowsTheTargetsAnnouncements) {
  struct Case {
    unsigned char state;
    const char* type;
    unsigned char after;
    const char* status;  // nullptr: unchanged
    const char* message;  // nullptr: none
  };
  // Read a row as state before, announced type, state after. From 2, "FPGA Upgrade Done" sends the
  // board firmware and gives 5; in 5 a normal type such as "NEX IO 16" is success, while in 1 it
  // changes nothing. In 4 the next announcement brings the KO box without leaving 4. States 0 and
  // 3 take no stage report.
  const Case cases[] = {
      {1, "FPGA is Upgrading", 2, "FPGA is Upgrading", nullptr},
      {1, "FPGA Upgrade Done", 5, "Start of Board Upgrade", nullptr},  // runs the board stage
      {1, "FPGA upgrade Error", 4, "FPGA upgrade Error", nullptr},
      {1, "NEX IO", 1, nullptr, nullptr},
      {2, "FPGA is Upgrading", 2, nullptr, nullptr},
      {2, "FPGA Upgrade Done", 5, "Start of Board Upgrade", nullptr},
      {2, "FPGA upgrade Error", 4, "FPGA upgrade Error", nullptr},
      {4, "NEX IO", 4, nullptr, "Flash Upgrade: Upgrade KO Try Again WITHOUT SHUTTING DOWN!"},
      {5, "NEX IO 16", 5, "Upgrade succeeded (NEX IO 16)", "Information: Upgrade succeeded"},
      // Still the FPGA stage's reports: the board writes its firmware, then restarts.
      {5, "FPGA Upgrade Done", 5, nullptr, nullptr},
      {5, "FPGA is Upgrading", 5, nullptr, nullptr},
      {5, "FPGA upgrade Error", 4, "FPGA upgrade Error", nullptr},
      {0, "FPGA Upgrade Done", 0, nullptr, nullptr},
      {3, "FPGA Upgrade Done", 3, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + " " + c.type);
    fake::L().upgrades.clear();
    Prepare();
    // TotalUpgrade normally derives this name. It is not run here, so the rows that enter the
    // board stage need it set by hand.
    UpgradeForm->board_file = "pump.bin";
    UpgradeForm->state = c.state;
    // A marker text: a row with no status of its own must find it untouched afterwards.
    UpgradeForm->Status->SetText("before");
    // Both buttons are switched on first, otherwise finding them disabled afterwards would prove
    // nothing.
    UpgradeForm->CancelButton->SetEnabled(true);
    UpgradeForm->UpgradeButton->SetEnabled(true);
    // Queued for all rows alike; the ones without a message leave it unused.
    plat::ui::ScriptMessageBoxAnswers({MsgResult::Ok});
    UpgradeForm->UpgradeWatcher(Announcement(kTarget, c.type));
    EXPECT_EQ(UpgradeForm->state, c.after);
    EXPECT_EQ(UpgradeForm->StatusText(), c.status ? c.status : "before");
    const auto boxes = BoxTexts();
    if (c.message) {
      EXPECT_EQ(boxes, std::vector<std::string>{c.message});
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    EXPECT_FALSE(UpgradeForm->CancelButton->enabled());
    EXPECT_FALSE(UpgradeForm->UpgradeButton->enabled());
    // Entering 5 from 1 or 2 is the step that sends the firmware and sets the bar to 50. The rows
    // that start in 5 are left out, since their sending would lie before the row.
    if (c.after == 5 && c.state != 5) {
      EXPECT_EQ(Files(), std::vector<std::string>{"pump.bin"});
      EXPECT_EQ(UpgradeForm->ProgressBar1->max, 50);
    }
  }
}

// The watcher hears all boards on the network, and must not take another's report for the
// target's. The buttons are disabled all the same, whichever board was heard.
TEST_F(UpgradeFormTest, OtherBoardsChangeOnlyTheButtons) {
  Prepare();
  for (unsigned char state : {1, 2, 4, 5}) {
    UpgradeForm->state = state;
    UpgradeForm->Status->SetText("before");
    UpgradeForm->CancelButton->SetEnabled(true);
    // The type that would do the most harm if mistaken: from 1 or 2 it would send the board
    // firmware before the target's FPGA stage is done.
    UpgradeForm->UpgradeWatcher(Announcement("127.0.0.3", "FPGA Upgrade Done"));
    EXPECT_EQ(UpgradeForm->state, state);
    EXPECT_EQ(UpgradeForm->StatusText(), "before");
    EXPECT_FALSE(UpgradeForm->CancelButton->enabled());
  }
  EXPECT_TRUE(fake::L().upgrades.empty());
  EXPECT_TRUE(BoxTexts().empty());
}

// The error shows red at once and stays so under the warning that ends the upgrade.
TEST_F(UpgradeFormTest, AnFpgaErrorFailsAtTheNextAnnouncementOnce) {
  // The failure takes two announcements of the target. The error report sets kFailed and the red
  // status without a box, another board's report in between does not count, and the target's next
  // one brings the box and ends the upgrade.
  Prepare();
  ASSERT_EQ(UpgradeForm->TotalUpgrade("pump.zbin", kTarget), 1);
  fake::Announce(kIdA, kTarget, "STAGE LEFT", "FPGA upgrade Error");
  EXPECT_EQ(UpgradeForm->state, TUpgradeForm::kFailed);
  EXPECT_TRUE(BoxTexts().empty());
  fake::Announce(kIdB, "127.0.0.3", "STAGE RIGHT", "NEX IO");  // another board meanwhile
  EXPECT_EQ(UpgradeForm->StatusColor(), (plat::gfx::Rgb{255, 0, 0}));
  plat::gfx::Rgb under_box{};
  // A script for the box itself takes the place of a queued answer, because the colour has to be
  // read while the box is open. End then closes it with the answer OK.
  plat::ui::PushModalScript([&](ModalContext& box) {
    under_box = UpgradeForm->StatusColor();
    box.End(static_cast<int>(MsgResult::Ok));
  });
  fake::Announce(kIdA, kTarget, "STAGE LEFT", "NEX IO");
  EXPECT_EQ(under_box, (plat::gfx::Rgb{255, 0, 0}));
  EXPECT_EQ(UpgradeForm->StatusText(), "FPGA upgrade Error");
  // Taken whole and not through BoxTexts, as the icon is checked as well.
  const auto shown = plat::ui::TakeShownMessageBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption + ": " + shown[0].text, "Flash Upgrade: Upgrade KO Try Again WITHOUT SHUTTING DOWN!");
  EXPECT_EQ(shown[0].icon, plat::ui::MsgIcon::Warning);
  // The end of it: no more discoveries, and later announcements bring no more messages.
  EXPECT_FALSE(UpgradeForm->ProgressTimer.enabled());
  // The empty handler shows that the watcher has let go of the announcements, which is why the
  // next one cannot bring the box again.
  EXPECT_FALSE(DeviceForm->QLPInterface1->OnDeviceFound);
  fake::Announce(kIdA, kTarget, "STAGE LEFT", "NEX IO");
  EXPECT_TRUE(BoxTexts().empty());
}

// The board firmware out, the board keeps announcing its FPGA stage while it writes it, then
// restarts: only its normal type is success, and it has a minute to announce it.
TEST_F(UpgradeFormTest, TheBoardStageSucceedsOnlyWhenTheBoardAnnouncesItsFirmware) {
  // Both runs are the same up to just before 30 s after the board firmware was sent; one then
  // hears the board's normal type, the other hears nothing to the end of the minute.
  for (const bool comes_back : {true, false}) {
    SCOPED_TRACE(comes_back ? "back after 30 s" : "never back");
    fake::L().upgrades.clear();
    Prepare();
    ASSERT_EQ(UpgradeForm->TotalUpgrade("pump.zbin", kTarget), 1);
    fake::Announce(kIdA, kTarget, "STAGE LEFT", "FPGA is Upgrading");
    fake::Announce(kIdA, kTarget, "STAGE LEFT", "FPGA Upgrade Done");
    ASSERT_EQ(UpgradeForm->state, TUpgradeForm::kBoardSent);
    EXPECT_TRUE(UpgradeForm->ProgressTimer.enabled()) << "the board is asked to announce itself";
    const std::size_t scans = fake::L().discoveries.size();
    plat::ui::AdvanceTime(1000);
    EXPECT_GE(fake::L().discoveries.size(), scans + 2);
    fake::Announce(kIdA, kTarget, "STAGE LEFT", "FPGA Upgrade Done");
    // With the second before it this makes 29999 ms. The bar covers the minute in 50 steps, one
    // per 1200 ms, and 29999 / 1200 gives 24 full steps.
    plat::ui::AdvanceTime(29000 - 1);
    EXPECT_EQ(UpgradeForm->state, TUpgradeForm::kBoardSent);
    EXPECT_EQ(UpgradeForm->ProgressBar1->position(), 24);  // 50 over the minute
    EXPECT_TRUE(BoxTexts().empty());
    plat::ui::ScriptMessageBoxAnswers({MsgResult::Ok});
    if (comes_back) {
      fake::Announce(kIdA, kTarget, "STAGE LEFT", "NEX IO 16");
      EXPECT_EQ(UpgradeForm->StatusText(), "Upgrade succeeded (NEX IO 16)");
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Information: Upgrade succeeded"});
    } else {
      // 29999 + 30001 makes 60000 ms since the firmware was sent. The "FPGA Upgrade Done" heard at
      // 1 s has not moved that end: in the board stage such a report does not start the wait
      // again.
      plat::ui::AdvanceTime(30000 + 1);
      EXPECT_EQ(UpgradeForm->state, TUpgradeForm::kFailed);
      EXPECT_EQ(UpgradeForm->StatusText(), "No announcement of the board firmware within 60 s");
      EXPECT_EQ(UpgradeForm->StatusColor(), (plat::gfx::Rgb{255, 0, 0}));
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Flash Upgrade: Upgrade KO: the board has not announced its new "
                                                     "firmware within 60 s. It may still be writing it: do not switch "
                                                     "it off, and Scan until it is listed again before trying again."});
    }
    // Over: no more discoveries, and a later announcement brings nothing.
    EXPECT_FALSE(UpgradeForm->ProgressTimer.enabled());
    EXPECT_FALSE(DeviceForm->QLPInterface1->OnDeviceFound);
    fake::Announce(kIdA, kTarget, "STAGE LEFT", "NEX IO 16");
    EXPECT_TRUE(BoxTexts().empty());
    DeviceForm->ScanExecute();  // the watcher is the main window's again
  }
}

// A board quiet through its FPGA stage (switched off, cut from the network) ends the upgrade
// as KO once the wait is over, whether it was never heard or went quiet on the way; each of
// its announcements starts the wait again, and an error it reported shows at once.
TEST_F(UpgradeFormTest, AnFpgaStageQuietForTheWholeWaitEndsInKo) {
  struct Case {
    const char* heard;  // after 40 s; nullptr: never
    const char* last_seen;
  };
  // The text is what the box and the log must name as the last sign of the board. The first row
  // has heard nothing since the sending; the last is already failed and red, but without a further
  // announcement it is the wait that brings its box.
  const Case cases[] = {
      {nullptr, "not seen since its FPGA image was sent"},
      {"FPGA is Upgrading", "last seen as \"FPGA is Upgrading\""},
      {"FPGA upgrade Error", "last seen as \"FPGA upgrade Error\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_seen);
    fake::L().upgrades.clear();
    Prepare();
    ASSERT_EQ(UpgradeForm->TotalUpgrade("pump.zbin", kTarget), 1);
    if (c.heard) {
      // The report at 40 s starts the wait anew, so the end falls at 100 s after the sending and
      // not at 60 s. The 59500 ms below then stop one tick of 500 ms short of it.
      plat::ui::AdvanceTime(40000);
      fake::Announce(kIdA, kTarget, "STAGE LEFT", c.heard);
      if (std::string(c.heard) == "FPGA upgrade Error") {
        EXPECT_EQ(UpgradeForm->StatusText(), "FPGA upgrade Error");
        EXPECT_EQ(UpgradeForm->StatusColor(), (plat::gfx::Rgb{255, 0, 0}));
      }
    }
    plat::ui::AdvanceTime(59500);
    EXPECT_TRUE(UpgradeForm->ProgressTimer.enabled()) << "within the wait";
    EXPECT_TRUE(BoxTexts().empty());
    plat::ui::ScriptMessageBoxAnswers({MsgResult::Ok});
    plat::ui::AdvanceTime(500);
    EXPECT_EQ(UpgradeForm->state, TUpgradeForm::kFailed);
    EXPECT_EQ(UpgradeForm->StatusText(), "No announcement of the board within 60 s");
    EXPECT_EQ(LogLines().back(), std::string("No announcement of the board within 60 s (") + c.last_seen + ")");
    EXPECT_EQ(UpgradeForm->StatusColor(), (plat::gfx::Rgb{255, 0, 0}));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string("Flash Upgrade: Upgrade KO: the board has not announced "
                                                               "itself within 60 s of its FPGA stage (") +
                                                   c.last_seen +
                                                   "); its firmware was not sent. Try Again WITHOUT SHUTTING DOWN!"});
    // Over: its return sends nothing and brings nothing.
    EXPECT_FALSE(UpgradeForm->ProgressTimer.enabled());
    // This type would send the board firmware if the upgrade were still being followed. The list
    // of files must still hold the FPGA image alone.
    fake::Announce(kIdA, kTarget, "STAGE LEFT", "FPGA Upgrade Done");
    EXPECT_EQ(Files(), std::vector<std::string>{"pump.fpga"});
    EXPECT_TRUE(BoxTexts().empty());
    // Gives the announcements back to the main window, as the next case starts from there.
    DeviceForm->ScanExecute();
  }
}

// The operator leaves a total upgrade before its end, by the close box or by a Scan: the
// discoveries and the watcher stop at once, the board's last seen stage is told, and the
// board's return sends nothing.
TEST_F(UpgradeFormTest, ATotalUpgradeGivenUpSendsNothingMoreAndTellsTheStage) {
  // These files have to exist, since the cases start through RunUpgrade, which refuses missing or
  // empty ones.
  const std::string zbin = Write("pump.zbin");
  Write("pump.fpga");
  Write("pump.bin");
  const std::string not_sent = "Flash Upgrade: Upgrade given up: its firmware was not sent to the board (";
  struct Case {
    bool close_box;  // else a Scan
    // Types the board announces before the operator leaves. "FPGA Upgrade Done" among them sends
    // the board firmware, which makes two files and changes what has to be told.
    std::vector<const char*> heard;
    std::string told;
    std::size_t files_sent;
  };
  const Case cases[] = {
      {true, {"FPGA is Upgrading"}, not_sent + "last seen as \"FPGA is Upgrading\"). Upgrade it again WITHOUT SHUTTING DOWN!", 1},
      {false, {}, not_sent + "not seen since its FPGA image was sent). Upgrade it again WITHOUT SHUTTING DOWN!", 1},
      {false, {"FPGA upgrade Error"}, not_sent + "last seen as \"FPGA upgrade Error\"). Upgrade it again WITHOUT SHUTTING DOWN!", 1},
      {true, {"FPGA is Upgrading", "FPGA Upgrade Done"},
       "Flash Upgrade: Upgrade given up: the board firmware was sent, but the board (last seen as \"FPGA Upgrade "
       "Done\") has not announced its new firmware yet.",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    fake::L().upgrades.clear();
    // Starts the upgrade and brings it to the stage of the case. It is shared because the close
    // box needs it run inside the open form, while a Scan works without the form being shown.
    const auto follow = [&] {
      UpgradeForm->FileName->SetText(zbin);
      UpgradeForm->RunUpgrade();
      ASSERT_EQ(UpgradeForm->state, TUpgradeForm::kFpgaSent);
      plat::ui::AdvanceTime(1000);
      for (const char* type : c.heard) fake::Announce(kIdA, kTarget, "STAGE LEFT", type);
      // Queued last, so that the answer is there for the box that the leaving itself brings up.
      plat::ui::ScriptMessageBoxAnswers({MsgResult::Ok});
    };
    if (c.close_box) {
      plat::ui::PushModalScript([&](ModalContext& form) {
        follow();
        form.Close();  // Cancel is disabled meanwhile
      });
      UpgradeForm->OpenFor(kTarget);
    } else {
      Prepare();
      follow();
      DeviceForm->ScanExecute();
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.told});
    // The log keeps the same sentence as the box, without the caption in front.
    EXPECT_EQ(LogLines().back(), c.told.substr(std::string("Flash Upgrade: ").size()));
    EXPECT_FALSE(UpgradeForm->Showing());
    EXPECT_FALSE(UpgradeForm->ProgressTimer.enabled());
    // No discoveries of its own from here on (the last scan repeats itself for 2 s), and no
    // wait that ends in a message.
    plat::ui::AdvanceTime(2500);
    const std::size_t scans = fake::L().discoveries.size();
    plat::ui::AdvanceTime(120000);
    EXPECT_EQ(fake::L().discoveries.size(), scans);
    // The board comes back: nothing is sent to it, nothing more is told.
    for (const char* type : {"FPGA Upgrade Done", "NEX IO 16"}) fake::Announce(kIdA, kTarget, "STAGE LEFT", type);
    EXPECT_EQ(fake::L().upgrades.size(), c.files_sent);
    EXPECT_TRUE(BoxTexts().empty());
    DeviceForm->ScanExecute();
    EXPECT_TRUE(BoxTexts().empty()) << "told once";
  }
}

// A board switched off and on in its FPGA stage comes back on its old firmware and announces
// its normal type: through the wait (a setting, 2 s here) that ends the upgrade in KO naming
// it, rather than "FPGA is Upgrading" for ever. A stage report within the wait starts it anew.
TEST_F(UpgradeFormTest, ANormalTypeThroughTheFpgaStageEndsItInKo) {
  // Written before TotalUpgrade, which takes the wait over into announce_wait_ms. The two seconds
  // also appear in the status and in the box, so these texts follow the setting.
  ASSERT_TRUE(plat::sys::WriteDwordSetting("Locator", TUpgradeForm::kAnnounceWaitSetting, 2000).ok());
  Prepare();
  ASSERT_EQ(UpgradeForm->TotalUpgrade("pump.zbin", kTarget), 1);
  EXPECT_EQ(UpgradeForm->announce_wait_ms, 2000);
  fake::Announce(kIdA, kTarget, "STAGE LEFT", "FPGA is Upgrading");
  // Heard as it was before, then its stage again: no end.
  fake::Announce(kIdA, kTarget, "STAGE LEFT", "NEX IO 16");
  // The stage report at 1500 ms starts the 2000 ms again, so at 3000 ms just 1500 ms have passed
  // and the upgrade still runs. The normal type heard in between neither ends it nor counts as a
  // stage report.
  plat::ui::AdvanceTime(1500);
  fake::Announce(kIdA, kTarget, "STAGE LEFT", "FPGA is Upgrading");
  fake::Announce(kIdA, kTarget, "STAGE LEFT", "NEX IO 16");
  plat::ui::AdvanceTime(1500);
  EXPECT_EQ(UpgradeForm->state, TUpgradeForm::kFpgaUpgrading);
  EXPECT_TRUE(BoxTexts().empty());
  // Its normal type alone through the wait.
  for (int i = 0; i < 2; ++i) {
    fake::Announce(kIdA, kTarget, "STAGE LEFT", "NEX IO 16");
    // From 3000 ms the two steps lead to 3400 and 3500 ms, the latter 2000 ms after the last stage
    // report. The normal type heard at 3400 ms has not put off the end, otherwise it could not
    // come here.
    plat::ui::AdvanceTime(i == 0 ? 400 : 100);
  }
  EXPECT_EQ(UpgradeForm->state, TUpgradeForm::kFailed);
  EXPECT_EQ(UpgradeForm->StatusText(), "The board announced only \"NEX IO 16\" for 2 s of its FPGA stage");
  EXPECT_EQ(UpgradeForm->StatusColor(), (plat::gfx::Rgb{255, 0, 0}));
  const auto shown = plat::ui::TakeShownMessageBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Upgrade KO: through 2 s of its FPGA stage the board has announced only its normal type "
                           "(\"NEX IO 16\"): it is back on its old firmware and its FPGA upgrade has stopped; its new "
                           "firmware was not sent. Try Again WITHOUT SHUTTING DOWN!");
  EXPECT_EQ(shown[0].icon, plat::ui::MsgIcon::Warning);
  EXPECT_FALSE(UpgradeForm->ProgressTimer.enabled());
  EXPECT_EQ(Files(), std::vector<std::string>{"pump.fpga"});
}

// A value out of range is replaced by the default and not moved to the nearest bound: 999 and
// 600001 both give 60000. The 2000 of the test before is taken as it stands.
TEST_F(UpgradeFormTest, TheWaitSettingOutsideItsRangeKeepsTheMinute) {
  for (std::uint32_t ms : {0u, 999u, 600001u}) {
    ASSERT_TRUE(plat::sys::WriteDwordSetting("Locator", TUpgradeForm::kAnnounceWaitSetting, ms).ok());
    EXPECT_EQ(TUpgradeForm::AnnounceWaitSetting(), 60000) << ms;
  }
}

// A quit tells where a running upgrade was left, and nothing once it has ended: the
// success or the KO said it all.
TEST_F(UpgradeFormTest, AQuitTellsTheStageOnlyWhileTheUpgradeRuns) {
  struct Case {
    const char* what;
    // Carries the upgrade from the sent FPGA image to the stage at which the quit comes. The last
    // three end the upgrade, by success, by KO after an error and by the wait running out.
    std::function<void()> to;
    std::string told;  // "" nothing
  };
  const std::string left = "locator: the upgrade of the board at " + std::string(kTarget) + " was left: ";
  const Case cases[] = {
      {"upgrading", [] { fake::Announce(kIdA, kTarget, "STAGE LEFT", "FPGA is Upgrading"); },
       left + "it last reported \"FPGA is Upgrading\"; upgrade it again before it is switched off"},
      {"error reported", [] { fake::Announce(kIdA, kTarget, "STAGE LEFT", "FPGA upgrade Error"); },
       left + "it reported \"FPGA upgrade Error\"; upgrade it again before it is switched off"},
      {"board firmware sent", [] { fake::Announce(kIdA, kTarget, "STAGE LEFT", "FPGA Upgrade Done"); },
       left + "its board firmware was sent; it had not yet announced itself on its new firmware and may still be "
              "writing it: do not switch it off, and Scan until it is listed again before upgrading it again"},
      {"succeeded", [] {
         fake::Announce(kIdA, kTarget, "STAGE LEFT", "FPGA Upgrade Done");
         fake::Announce(kIdA, kTarget, "STAGE LEFT", "NEX IO 16");
       }, ""},
      {"KO after an error", [] {
         fake::Announce(kIdA, kTarget, "STAGE LEFT", "FPGA upgrade Error");
         fake::Announce(kIdA, kTarget, "STAGE LEFT", "NEX IO 16");
       }, ""},
      {"KO of a quiet board", [] { plat::ui::AdvanceTime(60000); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before has ended the program, and that state would carry over. The forms go first,
    // then the window system is reset and the virtual clock set again, and the program starts on
    // top of that.
    Locator_DestroyForms();
    plat::ui::ResetWindowSystem();
    plat::ui::UseVirtualClock(true);
    Start(true);
    Prepare();
    ASSERT_EQ(UpgradeForm->TotalUpgrade("pump.zbin", kTarget), 1);
    // Needed by the cases that end in a box; the boxes are taken away below so that nothing but
    // the quit is left to look at.
    plat::ui::ScriptMessageBoxAnswers({MsgResult::Ok});
    c.to();
    (void)BoxTexts();
    // Begins after the stage is reached, so that what is captured comes from the quit.
    testing::internal::CaptureStderr();
    Locator_PostQuit();
    plat::ui::ProcessMessages();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(plat::ui::Terminated());
    if (c.told.empty()) {
      // Looks for the phrase common to all of these reports, so that a report of any stage would
      // fail the case.
      EXPECT_EQ(err.find("was left"), std::string::npos) << err;
    } else {
      // The line break is part of the search: the report has to end with this text, with nothing
      // added after it.
      EXPECT_NE(err.find(c.told + "\n"), std::string::npos) << err;
    }
  }
}

// The retry rule holds for the board firmware too. Unlike a failure while sending the FPGA image,
// this one ends in kFailed and not in kIdle.
TEST_F(UpgradeFormTest, ABoardStageFailingTwiceEndsInTheFailedState) {
  Prepare();
  ASSERT_EQ(UpgradeForm->TotalUpgrade("pump.zbin", kTarget), 1);
  fake::Announce(kIdA, kTarget, "STAGE LEFT", "FPGA is Upgrading");
  // Set after the FPGA image has gone out, so that both failures fall on the board firmware. Set
  // earlier, they would end the upgrade in its first stage.
  fake::L().upgrade_results = {1, 1};
  // This one announcement covers both attempts and the 10 s between them on the virtual clock, so
  // the checks can follow at once.
  fake::Announce(kIdA, kTarget, "STAGE LEFT", "FPGA Upgrade Done");
  EXPECT_EQ(Files(), (std::vector<std::string>{"pump.fpga", "pump.bin", "pump.bin"}));
  EXPECT_EQ(fake::L().upgrades[2].at_ms - fake::L().upgrades[1].at_ms, 10000);
  EXPECT_EQ(UpgradeForm->state, TUpgradeForm::kFailed);
  EXPECT_EQ(UpgradeForm->StatusText(), "Error. Please retry without shutting down");
  EXPECT_EQ(UpgradeForm->StatusColor(), (plat::gfx::Rgb{255, 0, 0}));
  const auto log = LogLines();
  // The last two lines are read from the end, as the log already holds the lines of the FPGA
  // stage.
  EXPECT_EQ(log[log.size() - 2], "Attempting second upgrade");
  EXPECT_EQ(log.back(), "Second FPGA Upgrade Failed");
  EXPECT_FALSE(UpgradeForm->ProgressTimer.enabled());
}

}  // namespace
