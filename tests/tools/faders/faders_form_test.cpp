// The fader test's rules and form against the recording surface library.
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/sys/settings.h"
#include "platform/ui/window.h"
#include "tests/tools/faders/faders_fixture.h"

namespace {

using namespace fadertest;

// Drives the fader form through its controls on a virtual clock, then checks the fader records,
// drawn pixels, message boxes and calls noted by fakedesk. A typical test binds the fake, sets its
// State, presses Start and advances time. Each tick judges the positions set by the tick before
// and sets the next ones, so N positions need N + 1 ticks. The fake answers inside the motor call,
// so offsets and silent faders must be set before the tick they are meant for. Boxes() empties the
// list it returns. The FaderRules tests call the record functions directly, without a form.
TEST_F(FadersTest, StartUpShowsTheFormAndTheBindingMessageOnce) {
  EXPECT_EQ(start_boxes_, std::vector<std::string>{"desk.dll not found"});
  EXPECT_EQ(plat::ui::ApplicationTitle(), "fader checking");
  EXPECT_EQ(Form1->Width(), 792);
  EXPECT_EQ(Form1->Height(), 566);
  EXPECT_EQ(Form1->cardSel->item_index(), 1);
  EXPECT_EQ(Form1->fader_count(), 80);
  EXPECT_EQ(Form1->margin(), 0);
  EXPECT_EQ(Form1->interval(), 1000);
  EXPECT_EQ(Form1->confirmbtn->caption(), "Start");
  EXPECT_EQ(Form1->tbar->hint, "The test progress");
  EXPECT_FALSE(Form1->fasttime.enabled());
  EXPECT_EQ(Cell(0, 0), kUntestedColour);
}

TEST_F(FadersTest, MissingLibraryOrEntryPointIsShownAndStartDoesNothing) {
  struct Case {
    const char* missing;
    const char* message;
  } cases[] = {{nullptr, "desk.dll not found"},
               {"desk_open", "desk_open missing in desk.dll"},
               {"desk_label", "desk_label missing in desk.dll"}};
  for (const Case& c : cases) {
    // Clears the missing names of the case before; otherwise desk_open would still be missing when
    // the third case takes away desk_label alone.
    fakedesk::Reset();
    if (c.missing != nullptr) fakedesk::S().missing.insert(c.missing);
    EXPECT_EQ(Desk_BindFrom(c.missing != nullptr ? &fakedesk::Lookup() : nullptr), -1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.message});
    // The failed binding is remembered: Start gives the same reason again and goes no further, so
    // the count of opens stays 0.
    EXPECT_FALSE(Start(80, "4"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.message}) << "Start says it again";
    EXPECT_EQ(fakedesk::S().opens, 0);
    EXPECT_FALSE(Form1->fasttime.enabled());
  }
}

TEST_F(FadersTest, OneTestedPositionPerFaderAndTheGaugeEndsFull) {
  BindFake();
  ASSERT_TRUE(Start(80, "1"));
  EXPECT_EQ(fakedesk::S().open_port, 1);
  EXPECT_EQ(Form1->confirmbtn->caption(), "Stop");
  EXPECT_FALSE(Form1->nv->enabled());
  RunToEnd();
  EXPECT_FALSE(Form1->running());
  EXPECT_EQ(Form1->tbar->position(), 100);
  // One motor frame per fader and position, here 80 x 1. The close counted below is the form's
  // own, made when the last position was judged, as nobody pressed Stop.
  EXPECT_EQ(fakedesk::S().motors.size(), 80u);
  EXPECT_EQ(fakedesk::S().closes, 1);
  for (int f = 0; f < 80; ++f) {
    EXPECT_EQ(Count(f, kPassed), 1) << f;
    EXPECT_EQ(Count(f, kUntested), 255) << f;
    EXPECT_EQ(Percent(f), "0");
  }
  EXPECT_EQ(Form1->confirmbtn->caption(), "Start");
  EXPECT_TRUE(Form1->nv->enabled());
}

TEST_F(FadersTest, MarginPassesTargetPlusOrMinusMarginOnly) {
  BindFake();
  // margin 2: off by 0, 2 and -2 pass; 3 and -3 fail.
  const std::map<int, int> offsets = {{0, 0}, {1, 2}, {2, -2}, {3, 3}, {4, -3}};
  // Near an end the fake turns the offset round, so a random pick cannot change a fader's verdict:
  // target 254 with offset 3 would be 257 and is reported as 251, still 3 away and still a failure
  // at margin 2.
  fakedesk::S().offsets = offsets;
  ASSERT_TRUE(Start(80, "8", 2));
  RunToEnd();
  for (const auto& [fader, k] : offsets) {
    const bool passes = k >= -2 && k <= 2;
    EXPECT_EQ(Count(fader, passes ? kPassed : kFailed), 8) << "offset " << k;
    EXPECT_EQ(Percent(fader), passes ? "0" : "100") << "offset " << k;
  }
}

TEST_F(FadersTest, FortyEightFadersLeaveTheRestInButtonFace) {
  BindFake();
  // Fader 47 is the last one in this test. Being off by 5 at margin 0 it fails at both positions,
  // which gives the two columns at the boundary different colours: failed for 47, button face for
  // 48.
  fakedesk::S().offsets[47] = 5;
  ASSERT_TRUE(Start(48, "2"));
  plat::ui::AdvanceTime(1000);
  Save("during_48");
  RunToEnd();
  for (const auto& m : fakedesk::S().motors) EXPECT_LT(m.fader, 48);
  EXPECT_EQ(fakedesk::S().motors.size(), 96u);
  EXPECT_EQ(Percent(47), "100");
  EXPECT_EQ(Percent(48), "hidden");
  EXPECT_EQ(Percent(79), "hidden");
  for (int row : {0, 64, 127}) {
    EXPECT_EQ(Cell(48, row), kButtonFace);
    EXPECT_EQ(Cell(79, row), kButtonFace);
  }
  // Columns are 8 pixels wide, so x = 385 lies in column 48, the first one outside the test, and x
  // = 377 in column 47.
  EXPECT_EQ(Pixel(Form1->IGrid, {48 * 8 + 1, 1}), kButtonFace);
  EXPECT_EQ(Pixel(Form1->IGrid, {47 * 8 + 1, 1}), kFailedColour);
  EXPECT_EQ(Pixel(Form1->IGrid, {0, 1}), kPassedColour);
  Save("end_48");
}

TEST_F(FadersTest, FaderThatNeverReportsStaysBlackAndTheTestEnds) {
  BindFake();
  fakedesk::S().silent = {7};
  ASSERT_TRUE(Start(80, "16"));
  RunToEnd();
  EXPECT_FALSE(Form1->running());
  // Silence is not a failure: the 16 positions set for fader 7 get no result, so all 256 stay
  // untested and there is nothing to work a percentage out from.
  EXPECT_EQ(Count(7, kUntested), 256);
  EXPECT_EQ(Percent(7), "-") << "never measured: no figure";
  EXPECT_EQ(Percent(6), "0");
  EXPECT_TRUE(Boxes().empty()) << "the other faders answered";
  for (int row = 0; row < 128; ++row) ASSERT_EQ(Cell(7, row), kUntestedColour) << row;
  EXPECT_EQ(Pixel(Form1->IGrid, {7 * 8 + 1, 1}), kUntestedColour);
  EXPECT_EQ(Count(6, kPassed), 16);
}

// A fader that misses two tests while the others answer: its figure is over the six it
// answered, marked, and the operator is told what the mark means.
TEST_F(FadersTest, AFaderThatMissedSomeTestsIsMarked) {
  BindFake();
  fakedesk::S().offsets[3] = 5;
  ASSERT_TRUE(Start(80, "8"));
  plat::ui::AdvanceTime(3000);  // tests 1 and 2 judged, test 3 set
  // Works from the next tick on, as test 3 was already answered when it was set. The two ticks
  // that follow set tests 4 and 5 without an answer, which leaves 8 - 2 = 6 measured positions for
  // faders 3 and 7.
  fakedesk::S().silent = {7, 3};
  plat::ui::AdvanceTime(2000);
  fakedesk::S().silent.clear();
  RunToEnd();
  EXPECT_EQ(Count(7, kPassed), 6);
  EXPECT_EQ(Percent(7), "0*");
  // Off by 5 at margin 0, fader 3 fails all six positions it answered: 6 of 6 is 100, and the two
  // missing ones add only the mark.
  EXPECT_EQ(Percent(3), "100*");
  EXPECT_EQ(Percent(6), "0");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"2 faders did not report at every position: each figure is over the "
                                              "positions its fader was measured at, and a figure marked * lacks the "
                                              "positions not measured."});
}

// No surface answering: the test runs to its end, but no fader shows a figure, and the
// operator is told that nothing was measured.
TEST_F(FadersTest, NoFaderReportingShowsNoFiguresAndSaysSo) {
  BindFake();
  for (int f = 0; f < 80; ++f) fakedesk::S().silent.insert(f);
  ASSERT_TRUE(Start(80, "4"));
  RunToEnd();
  EXPECT_FALSE(Form1->running());
  // The gauge follows the ticks and not the reports, so it fills up even when nothing was
  // measured.
  EXPECT_EQ(Form1->tbar->position(), 100);
  for (int f = 0; f < 80; ++f) ASSERT_EQ(Percent(f), "-") << f;
  EXPECT_EQ(Boxes(), std::vector<std::string>{"No fader reported where it went: nothing was measured. Is the surface "
                                              "on COM1 switched on and connected?"});
  Save("no_surface");
}

TEST_F(FadersTest, CellsShowPairsOfPositions) {
  BindFake();
  ASSERT_TRUE(Start(80, "256"));
  RunToEnd();  // every position of every fader passes
  // A cell covers positions 2 x row and 2 x row + 1. One failure colours the pair as failed, and
  // one pass is enough when the other is untested. Writing to a record does not repaint the form,
  // hence the DrawGridBtnClick call before the pixels are read.
  auto& r = FaderRecords()[10];
  r.SetResult(20, kFailed);  // row 10 holds 20 and 21
  r.SetResult(41, kUntested);
  r.SetResult(40, kUntested);  // row 20 untested
  r.SetResult(61, kUntested);  // row 30: one passed
  Form1->DrawGridBtnClick();
  EXPECT_EQ(Cell(10, 10), kFailedColour);
  EXPECT_EQ(Cell(10, 20), kUntestedColour);
  EXPECT_EQ(Cell(10, 30), kPassedColour);
  EXPECT_EQ(Pixel(Form1->IGrid, {10 * 8 + 1, 1}), kFailedColour);
  // A repaint of one pixel line inside row 10 redraws that line only.
  r.SetResult(20, kPassed);
  // Row 10 covers y = 30 to 32, and the rectangle runs from 31 up to but not including 32.
  // Position 20 now passes, so y = 31 takes the new colour while 30 and 32 keep the old one.
  const plat::ui::Rect line{0, 10 * 3 + 1, 80 * 8, 10 * 3 + 2};
  plat::ui::Invalidate(Form1->DGrid->Handle(), &line, false);
  EXPECT_EQ(Pixel(Form1->DGrid, {10 * 8 + 4, 10 * 3 + 1}), kPassedColour);
  EXPECT_EQ(Pixel(Form1->DGrid, {10 * 8 + 4, 10 * 3}), kFailedColour);
  EXPECT_EQ(Pixel(Form1->DGrid, {10 * 8 + 4, 10 * 3 + 2}), kFailedColour);
}

// Over the positions measured, rounded up; marked when fewer were measured than the test's.
TEST(FaderRules, PercentageRoundsUpOverThePositionsMeasured) {
  struct Case {
    int fails, measured, n;
    const char* shown;
  } cases[] = {{1, 256, 256, "1"}, {128, 256, 256, "50"}, {256, 256, 256, "100"}, {0, 256, 256, "0"},
               {3, 16, 16, "19"},  {16, 16, 16, "100"},   {0, 0, 16, "-"},  // nothing measured
               {2, 2, 8, "100*"},  {0, 2, 8, "0*"},       {1, 3, 8, "34*"}};
  // Rounding up keeps a single failure visible: 1 of 256 is 0.39 and shows as 1, not 0. Likewise 3
  // of 16 is 18.75 and shows as 19, and 1 of 3 is 33.3 and shows as 34, marked because 8 were
  // asked for.
  for (const Case& c : cases) {
    Fader_Test_Record r;
    r.Reset();
    for (int p = 0; p < c.measured; ++p) r.SetResult(p, p < c.fails ? kFailed : kPassed);
    EXPECT_EQ(FailurePercentage(r, c.n), c.shown) << c.fails << " of " << c.measured << " of " << c.n;
  }
}

TEST(FaderRules, PickStepsDownToAnUntestedPositionAndWraps) {
  Fader_Test_Record r;
  r.Reset();
  EXPECT_EQ(PickPosition(r, 10), 10);
  r.SetResult(10, kPassed);
  r.SetResult(9, kFailed);
  // Passed and failed positions both count as taken, so from 10 the search passes 9 and stops at
  // 8. From a taken 0 it goes on at 255, and -1 means that no untested position is left.
  EXPECT_EQ(PickPosition(r, 10), 8);
  r.SetResult(0, kPassed);
  EXPECT_EQ(PickPosition(r, 0), 255);
  for (int p = 0; p < kPositions; ++p) r.SetResult(p, kPassed);
  EXPECT_EQ(PickPosition(r, 100), -1);
}

TEST(FaderRules, MeasureOfZeroForTargetOneCountsAsOne) {
  Fader_Test_Record r;
  r.Reset();
  r.SetTarget(1, 1);
  r.SetUnderTest(1);
  // A report of 0 for target 1 is stored as 1 and so passes even at margin 0. Target 2 below shows
  // the limit of this rule: there a 0 stays 0.
  TakeMeasure(r, 0);
  EXPECT_EQ(r.Measured(1), 1);
  Evaluate(r, 0);
  EXPECT_EQ(r.Result(1), kPassed);
  r.SetTarget(2, 2);
  r.SetUnderTest(2);
  TakeMeasure(r, 0);
  EXPECT_EQ(r.Measured(2), 0);
}

TEST_F(FadersTest, SameSeedSamePickOrder) {
  BindFake();
  auto run = [] {
    fakedesk::S().motors.clear();
    // Seeded before each start, because the first run moves the random sequence on. Equal runs
    // also show that a start clears the old results: a pick steps past tested positions, so
    // leftovers would shift it.
    plat::sys::SeedRandom(99);
    EXPECT_TRUE(Start(80, "6"));
    RunToEnd();
    std::vector<int> fader3;
    for (const auto& m : fakedesk::S().motors)
      if (m.fader == 3) fader3.push_back(m.position);
    return fader3;
  };
  const auto first = run();
  EXPECT_EQ(first.size(), 6u);
  EXPECT_EQ(run(), first);
  // Every pick is a position not tested before.
  EXPECT_EQ(std::set<int>(first.begin(), first.end()).size(), first.size());
}

TEST_F(FadersTest, ReportsOutsideTheRecordsAreIgnored) {
  BindFake();
  // Without this the fake would answer inside the motor call and fill in the measure before the
  // calls below are made.
  fakedesk::S().silent = {0, 1, 2};
  ASSERT_TRUE(Start(48, "4"));
  plat::ui::AdvanceTime(1000);
  const int p = FaderRecords()[0].UnderTest();
  ASSERT_GE(p, 0);
  // The third argument is the fader and the fourth its position. Each of these calls has one value
  // out of place, so the measure must stay at -1, which stands for none.
  Faders_Callback(1, 0, 0, 300);
  Faders_Callback(1, 0, 0, -1);
  Faders_Callback(1, 0, 80, 10);
  Faders_Callback(1, 0, -1, 10);
  Faders_Callback(1, 0, 48, 10);  // beyond the 48 of this test
  Faders_Callback(2, 0, 0, p);     // not a position report
  EXPECT_EQ(FaderRecords()[0].Measured(p), -1);
  EXPECT_EQ(FaderRecords()[48].UnderTest(), -1);
  // A well-formed report is taken, so the calls above were refused for their values and not
  // because reports are ignored at this moment.
  Faders_Callback(1, 0, 0, p);
  EXPECT_EQ(FaderRecords()[0].Measured(p), p);
}

TEST_F(FadersTest, InvalidEntriesFallBackToTheirDefaults) {
  BindFake();
  struct Case {
    const char* nv;
    const char* port;
    int n, used_port;
    std::vector<std::string> boxes;
  };
  // The accented letters are single bytes. The literal is split after \xE9 because a hex escape
  // takes every hex digit that follows, and the f and a of the next letters would be read as part
  // of it.
  const std::string n_message =
      "Entrez un nombre de positions \xE0 tester pour chaque fader (min 1 / max 256) (par d\xE9" "faut 256)";
  const std::string port_message = "Selectionnez un port (min 0 / max 9) (par d\xE9" "faut 1)";
  // Each case has at most one bad entry, so at most one message is due. A bad number goes to the
  // default and not to the nearest bound: port 12 becomes 1, not 9.
  const Case cases[] = {{"0", "2", 256, 2, {n_message}},   {"300", "0", 256, 0, {n_message}},
                        {"abc", "9", 256, 9, {n_message}}, {"12", "12", 12, 1, {port_message}},
                        {"7", "x", 7, 1, {port_message}},  {"256", "3", 256, 3, {}}};
  for (const Case& c : cases) {
    Form1->nv->SetText(c.nv);
    Form1->portcomedit->SetText(c.port);
    Form1->confirmbtnClick();
    EXPECT_TRUE(Form1->running());
    EXPECT_EQ(Boxes(), c.boxes) << c.nv << " " << c.port;
    EXPECT_EQ(Form1->positions(), c.n);
    EXPECT_EQ(fakedesk::S().open_port, c.used_port);
    if (c.boxes == std::vector<std::string>{n_message}) {
      EXPECT_EQ(Form1->nv->Text(), "256");
    }
    if (c.boxes == std::vector<std::string>{port_message}) {
      EXPECT_EQ(Form1->portcomedit->Text(), "1");
    }
    // The same button starts and stops; without this click the next case would stop the running
    // test instead of starting its own.
    Form1->confirmbtnClick();  // Stop
  }

  // No console chosen: the first one, with its message.
  Form1->cardSel->SetItemIndex(-1);
  Form1->nv->SetText("4");
  Form1->confirmbtnClick();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Selectionnez une console (par d\xE9" "faut VR48)"});
  EXPECT_EQ(Form1->fader_count(), 48);
  Form1->confirmbtnClick();

  // Again the default and not the nearest bound: a margin of 11 gives 0, not 10, and in the next
  // loop an interval of 5000 gives 1000, not 3000.
  for (auto [text, margin] : {std::pair{"11", 0}, {"-1", 0}, {"x", 0}, {"10", 10}, {"3", 3}}) {
    Form1->ApplyMargin(text);
    EXPECT_EQ(Form1->margin(), margin) << text;
  }
  for (auto [text, interval] : {std::pair{"0", 1000}, {"5000", 1000}, {"abc", 1000}, {"500", 500}, {"3000", 3000}}) {
    Form1->ApplyInterval(text);
    EXPECT_EQ(Form1->interval(), interval) << text;
    if (interval == 1000) {
      EXPECT_EQ(Form1->TimeSpin->value(), 1000) << text;
    }
  }
}

TEST_F(FadersTest, IntervalChangedDuringATestKeepsTheGaugeWithinItsRange) {
  BindFake();
  ASSERT_TRUE(Start(80, "4", 0, 3000));
  plat::ui::AdvanceTime(3000);
  plat::ui::AdvanceTime(3000);
  // By now 6000 ms have passed. Measured against the new length of 4 x 500 = 2000 ms that would be
  // 300 percent, so the gauge must not be worked out that way.
  Form1->TimeSpin->SetValue(500);
  while (Form1->running()) {
    plat::ui::AdvanceTime(500);
    EXPECT_LE(Form1->tbar->position(), 100);
  }
  EXPECT_EQ(Form1->tbar->position(), 100);
}

TEST_F(FadersTest, StopClosesTheLibraryAndResetsTheGauge) {
  BindFake();
  ASSERT_TRUE(Start(80, "8"));
  plat::ui::AdvanceTime(1000);
  plat::ui::AdvanceTime(1000);
  EXPECT_EQ(Form1->tbar->position(), 25);
  Form1->confirmbtnClick();
  EXPECT_FALSE(Form1->running());
  EXPECT_EQ(fakedesk::S().closes, 1);
  EXPECT_EQ(Form1->tbar->position(), 0);
  EXPECT_EQ(Form1->tick_count(), 0);
  EXPECT_EQ(Form1->elapsed_ms(), 0);
  EXPECT_FALSE(Form1->fasttime.enabled());
  // Two ticks have sent 2 x 80 = 160 frames. Five more intervals pass below and the number must
  // not grow, which shows that the timer is off.
  const auto sent = fakedesk::S().motors.size();
  plat::ui::AdvanceTime(5000);
  EXPECT_EQ(fakedesk::S().motors.size(), sent);
}

TEST_F(FadersTest, PortThatCannotBeOpenedShowsWhyAndStaysStopped) {
  BindFake();
  // May be set after binding, since the fake reads its State at each call.
  fakedesk::S().open_answer = -1;
  fakedesk::S().open_error = "Cannot open COM1: no such device";
  EXPECT_FALSE(Start(80, "4"));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"COM1: Cannot open COM1: no such device"});
  EXPECT_EQ(Form1->confirmbtn->caption(), "Start");
  EXPECT_FALSE(Form1->fasttime.enabled());
}

TEST_F(FadersTest, CloseStartsTheConsoleOnlyOnTheConsolePc) {
  BindFake();
  systest::TempFolder tree;
  std::filesystem::create_directories(tree.path() / "FADERS");
  std::filesystem::create_directories(tree.path() / "system");
  tree.Write("DESKORA/deskora", "#!/bin/sh\n");
  ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "System folder", (tree.path() / "system").string()).ok());
  systest::ScopedCurrentFolder here(tree.path() / "FADERS");
  plat::sys::SetProcessRecording(true);
  // The order matters: embedded.txt marks the console PC and, once written, stays in the tree, so
  // the case without it has to come first. The surface is closed in both cases, even though no
  // test is running.
  for (bool console_pc : {false, true}) {
    if (console_pc) tree.Write("system/embedded.txt", "1");
    const int closes = fakedesk::S().closes;
    Form1->FormClose();
    EXPECT_EQ(fakedesk::S().closes, closes + 1);
    const auto started = plat::sys::TakeRecordedStarts();
    if (!console_pc) {
      EXPECT_TRUE(started.empty());
    } else {
      ASSERT_EQ(started.size(), 1u);
      EXPECT_EQ(std::filesystem::path(started[0].program).filename(), "deskora");
      EXPECT_NE(started[0].program.find("DESKORA"), std::string::npos) << started[0].program;
      EXPECT_TRUE(started[0].args.empty());
    }
  }
}

// The form's close box ends the program: the test stops, the surface closes, deskora starts
// on the console PC, and the end of the program does none of it again.
TEST_F(FadersTest, TheCloseBoxEndsTheProgramAndHandsBackOnce) {
  BindFake();
  systest::TempFolder tree;
  std::filesystem::create_directories(tree.path() / "FADERS");
  tree.Write("DESKORA/deskora", "#!/bin/sh\n");
  tree.Write("system/embedded.txt", "1");
  ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "System folder", (tree.path() / "system").string()).ok());
  systest::ScopedCurrentFolder here(tree.path() / "FADERS");
  plat::sys::SetProcessRecording(true);
  ASSERT_TRUE(Start(80, "8"));
  plat::ui::AdvanceTime(1000);

  const plat::ui::Rect r = plat::ui::GetWindowRect(Form1->Handle());
  const plat::ui::FrameMetrics m = plat::ui::GetFrameMetrics();
  // Aims at the middle of the close box, taken as a square of caption - 4 pixels set 2 pixels in
  // from the border. With a border of 1 and a caption of 20 that is 1 + 2 + 8 = 11 pixels left of
  // the right edge.
  plat::ui::InjectClick(plat::ui::Point{r.right - m.border - 2 - (m.caption - 4) / 2, r.top + m.border + m.caption / 2});
  plat::ui::ProcessMessages();
  EXPECT_TRUE(plat::ui::Terminated());
  EXPECT_FALSE(Form1->fasttime.enabled());
  EXPECT_EQ(fakedesk::S().closes, 1);
  ASSERT_EQ(plat::sys::TakeRecordedStarts().size(), 1u);

  // The form object outlives its closing and goes only here. The counts must not move, as the
  // close box has already done the handing back.
  Faders_End();
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(fakedesk::S().closes, 1);
  EXPECT_TRUE(plat::sys::TakeRecordedStarts().empty());
}

// A stop signal (or the display's loss) during a test: the surface is let go once, and even
// on the console PC nothing is started in a shut-down.
TEST_F(FadersTest, AStopSignalLetsTheSurfaceGoAndStartsNothing) {
  BindFake();
  systest::TempFolder tree;
  std::filesystem::create_directories(tree.path() / "FADERS");
  tree.Write("DESKORA/deskora", "#!/bin/sh\n");
  tree.Write("system/embedded.txt", "1");
  ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "System folder", (tree.path() / "system").string()).ok());
  systest::ScopedCurrentFolder here(tree.path() / "FADERS");
  plat::sys::SetProcessRecording(true);
  ASSERT_TRUE(Start(80, "8"));
  plat::ui::AdvanceTime(1000);
  // The tree is set up as a console PC, where the close box would start deskora, so an empty list
  // of starts at the end is due to the way of quitting.
  Faders_PostQuit();
  plat::ui::ProcessMessages();
  EXPECT_TRUE(plat::ui::Terminated());
  Faders_End();
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(fakedesk::S().closes, 1);
  EXPECT_TRUE(plat::sys::TakeRecordedStarts().empty());
}

}  // namespace
