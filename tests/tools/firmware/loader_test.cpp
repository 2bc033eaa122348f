// The loader against the simulated rack: recognition, the choice of board and file, QB8,
// QB8ZR and DSP downloads end to end, failures and the link problem, and the close rule.

#include "platform/ui/controls.h"
#include "tests/tools/firmware/loader_fixture.h"

namespace firmware_test {
namespace {

// CONTINUE is the step that brings up the rack: before it only the warning form is checked, and
// after it both other forms must exist, the board loader shown and the download form still hidden.
TEST_F(LoaderTest, WarningThenContinueShowsTheRack) {
  Install();
  Start();
  ASSERT_NE(Form3, nullptr);
  EXPECT_EQ(Form3->caption(), "WARNING");
  EXPECT_TRUE(Form3->visible());
  EXPECT_EQ(Form3->Memo2.Lines(), Texts{"                                 WARNING "});
  EXPECT_EQ(Form3->Memo1.Lines(), (Texts{"Enter in board loader put DSP board in reset state",
                                         "Avoid noise disconnecting system of audio outputs board"}));
  Continue();
  EXPECT_FALSE(Form3->visible());
  ASSERT_NE(Form1, nullptr);
  ASSERT_NE(Form2, nullptr);
  EXPECT_TRUE(Form1->visible());
  EXPECT_FALSE(Form2->visible());
  // The index is the slot number used all through these tests: 0 is SLOT A, 2 is SLOT C, 8 is SLOT
  // CTRL and 9 is SLOT DSP. An empty text is a slot in which nothing was recognised, here 4, 6 and
  // 7.
  EXPECT_EQ(RecoRow(), (Texts{"PW8D", "GN8D", "QB8 3.4", "RK8 1.0.3", "", "QB8ZR 2.4.7", "", "",
                              "WT64 3.2.65", "DSP Vr 1.19.25"}));
  EXPECT_EQ(Form1->StringGrid_Reco.Cell(0, 0), "SLOT A");
  EXPECT_EQ(Form1->StringGrid_Reco.Cell(8, 0), "SLOT CTRL");
  EXPECT_EQ(Form1->StringGrid_Reco.Cell(9, 0), "SLOT DSP");
  EXPECT_EQ(Form1->StringGrid_Reco.hint, "double click to select file to donwload");
  EXPECT_EQ(Form1->SystemGrid.Cell(0, 2), "current version");
  EXPECT_EQ(Boxes(), Texts{});
  EXPECT_EQ(kavi_call::status_kavi(), KAVI_STATUS_INIT);
}

TEST_F(LoaderTest, ChoosingABoard) {
  Install();
  Start();
  Continue();
  // Each row is one selection and the column it must produce. The rows run in one session without
  // a restart, so texts left over from the previous slot would show up: slot 4 has to blank the
  // 1.19 that slot 9 put there.
  const struct {
    int slot;
    Texts system;  // board to update, slot, current version, new version
  } cases[] = {
      {2, {"QB8", "SLOT C", "3.4", ""}},
      {3, {"RK8", "SLOT D", "1.0.3", ""}},
      {5, {"QB8ZR", "SLOT F", "2.4.7", ""}},
      {9, {"DSP Vr", "SLOT DSP", "1.19", ""}},  // an erased flash reads 255
      {4, {"NO BOARD TO UPDATE", "SLOT E", "", ""}},
      {0, {"NO BOARD TO UPDATE", "SLOT A", "", ""}},
  };
  for (const auto& c : cases) {
    SelectSlot(c.slot);
    EXPECT_EQ(Firmware_SelectedSlot(), c.slot);
    // Slot 0 holds a PW8D and still gives NO BOARD TO UPDATE: being recognised is not enough, the
    // board must also be of a kind that can be downloaded to.
    EXPECT_EQ(SystemColumn(), c.system) << c.slot;
  }
  // No dialog opens for a slot without a board to update (an unscripted one fails the test).
  SelectSlot(4);
  DoubleClickSlot(4);
  plat::ui::InjectKey(plat::ui::key::kReturn);
  plat::ui::ProcessMessages();
  EXPECT_FALSE(Form2->visible());
  EXPECT_TRUE(Form1->enabled());
}

TEST_F(LoaderTest, CancelInTheFileDialogOpensNothing) {
  Install();
  firmware_gen::WriteFile(File("new.bin"), firmware_gen::BoardImage(23, 3, 5, 1));
  Start();
  Continue();
  SelectSlot(2);
  // Enter opens the dialog as a double click does; the name is typed, then Cancel.
  plat::ui::PushModalScript([this](plat::ui::ModalContext& dialog) {
    EXPECT_EQ(plat::ui::GetWindowText(dialog.window()), "download file");
    EXPECT_TRUE(dialog.SetText("FileName", File("new.bin").string()));
    EXPECT_TRUE(dialog.Click("Cancel"));
  });
  // The script above has to be queued before this key: the dialog is modal, and its steps run
  // while the dialog is open inside ProcessMessages.
  plat::ui::InjectKey(plat::ui::key::kReturn);
  plat::ui::ProcessMessages();
  // Zero pending scripts shows that the dialog did open and used its script; without this check an
  // Enter key that did nothing would pass the test too.
  EXPECT_EQ(plat::ui::PendingModalScripts(), 0u);
  EXPECT_FALSE(Form2->visible());
  EXPECT_TRUE(Form1->enabled());
  EXPECT_EQ(Form1->SystemGrid.Cell(1, 3), "");
  EXPECT_EQ(Firmware_File().name, "");
}

TEST_F(LoaderTest, AFileOfTheWrongFamilyIsRefused) {
  Install();
  // The first argument tells the families apart: 23 builds the images given to the QB8 and QB8ZR
  // slots, 24 the RK8 one. The dialog for slot C lists .plg files too, so this file can be picked
  // and the refusal has to come after the dialog.
  firmware_gen::WriteFile(File("rk8.plg"), firmware_gen::BoardImage(24, 1, 1, 0));
  Start();
  Continue();
  SelectSlot(2);
  ChooseFile(2, File("rk8.plg"));
  EXPECT_EQ(Boxes(), Texts{"It is not a QB8 file"});
  EXPECT_FALSE(Form2->visible());
  EXPECT_TRUE(Form1->enabled());
  EXPECT_EQ(Form1->SystemGrid.Cell(1, 3), "");
}

// The file dialog offers one entry per board family, and lists only that family's file types.
TEST_F(LoaderTest, TheFileDialogListsTheSlotFamilysFilesOnly) {
  Install();
  for (const char* name : {"qb8.bin", "rk8.plg", "dsp.ld3"}) firmware_gen::WriteFile(File(name), std::string("-"));
  Start();
  Continue();
  // Slots 2 and 5 share the QB8 entry, which takes .bin and .plg, while RK8 takes .plg alone. The
  // rk8.plg file therefore appears in three of the four rows.
  const struct {
    int slot;
    Texts types, files;
  } cases[] = {{2, {"QB8"}, {"qb8.bin", "rk8.plg"}}, {5, {"QB8"}, {"qb8.bin", "rk8.plg"}}, {3, {"RK8"}, {"rk8.plg"}},
               {9, {"DSP"}, {"dsp.ld3"}}};
  for (const auto& c : cases) {
    SelectSlot(c.slot);
    Texts types, files;
    // The script fills the two locals by reference. It runs before DoubleClickSlot returns, so
    // they are still alive then and already filled when the expectations below read them.
    plat::ui::PushModalScript([&](plat::ui::ModalContext& dialog) {
      auto items = [&](const char* list) {
        Texts out;
        const plat::ui::WindowId w = plat::ui::FindChild(dialog.window(), list);
        for (int i = 0; i < plat::ui::ListBoxCount(w); ++i) {
          const std::string text = plat::ui::ListBoxText(w, i);
          if (text.front() != '[') out.push_back(text);  // folders
        }
        return out;
      };
      types = items("FileType");
      files = items("Files");
      EXPECT_TRUE(dialog.Click("Cancel"));
    });
    DoubleClickSlot(c.slot);
    EXPECT_EQ(types, c.types) << c.slot;
    EXPECT_EQ(files, c.files) << c.slot;
  }
}

TEST_F(LoaderTest, EnterThatClosesTheRefusalDoesNotReachTheGrid) {
  Install();
  firmware_gen::WriteFile(File("rk8.plg"), firmware_gen::BoardImage(24, 1, 1, 0));
  Start();
  Continue();
  SelectSlot(2);
  // The box is closed by Enter as a display sends it: the press, then its character and
  // release on their own, which come after the box has gone.
  plat::ui::PushModalScript([this](plat::ui::ModalContext& dialog) {
    // Two scripts are queued in the order the windows appear: this one serves the file dialog, the
    // second the refusal box that the OK here brings up.
    EXPECT_TRUE(dialog.SetText("FileName", File("rk8.plg").string()));
    EXPECT_TRUE(dialog.Click("OK"));
  });
  plat::ui::PushModalScript([](plat::ui::ModalContext&) { plat::ui::InjectDisplayKeyDown(plat::ui::key::kReturn); });
  DoubleClickSlot(2);
  // DoubleClickSlot has returned, so the box is gone and these two events arrive with the board
  // loader enabled again. Enter is also what opens the file dialog there, which is why a stray one
  // would matter.
  plat::ui::InjectChar('\r');
  plat::ui::InjectKeyUp(plat::ui::key::kReturn);
  // A file dialog opened again by the grid would be unscripted and fail the test.
  plat::ui::ProcessMessages();
  EXPECT_EQ(Boxes(), Texts{"It is not a QB8 file"});
  EXPECT_EQ(plat::ui::PendingModalScripts(), 0u);
  EXPECT_TRUE(Form1->enabled());
}

// One download case. The version numbers go into the image; the current text is what the rack
// reports before the download, and shown_after is the whole recognition cell expected after it.
struct BoardDownload {
  const char* what;
  int slot;
  int major, minor, build;
  const char* current;
  const char* shown_after;
};

class QB8FamilyDownload : public LoaderTest, public ::testing::WithParamInterface<BoardDownload> {};

TEST_P(QB8FamilyDownload, WritesTheImageAndShowsTheNewVersion) {
  const BoardDownload& d = GetParam();
  Install();
  const auto image = firmware_gen::BoardImage(23, d.major, d.minor, d.build, 42);
  firmware_gen::WriteFile(File("new.bin"), image);
  Start();
  Continue();
  SelectSlot(d.slot);
  ChooseFile(d.slot, File("new.bin"));
  ASSERT_TRUE(Form2->visible());
  EXPECT_FALSE(Form1->enabled());
  EXPECT_EQ(Form2->Top(), Form1->Top() + Form1->Height());
  EXPECT_EQ(Form2->Left(), Form1->Left());
  const std::string next = std::to_string(d.major) + "." + std::to_string(d.minor) + "." + std::to_string(d.build);
  EXPECT_EQ(Form1->SystemGrid.Cell(1, 3), next);
  EXPECT_EQ(Form2->Memo1.Lines()[1], "Replace V " + std::string(d.current) + " by V " + next);
  EXPECT_EQ(Form2->ConfirmToLoad.caption(), "DOWNLOAD");

  // This click returns only when the download is over, so the lines after it see the final state
  // of the dialog.
  ClickOn(Form2->ConfirmToLoad);
  EXPECT_EQ(Form2->Memo2.Lines(), Texts{" SUCCESSFULL ! "});
  EXPECT_TRUE(Form2->Button_OK.visible());
  EXPECT_FALSE(Form2->ConfirmToLoad.visible());
  EXPECT_FALSE(Form2->ProgressBar1.visible());
  EXPECT_EQ(Form2->ProgressBar1.position(), 100);
  EXPECT_TRUE(Form2->ProgressBar1.smooth);
  EXPECT_EQ(Form2->downloadPercent.Text(), "100 %");
  // The bar is redrawn once per percent: 0 to 100 gives at most 101 repaints. One repaint per
  // written page would be far above that, and the lower bound of 100 shows that the bar did not
  // jump to the end.
  EXPECT_LE(Firmware_ProgressRepaints(), 101);
  EXPECT_GE(Firmware_ProgressRepaints(), 100);
  // The flash copy is named by slot times 8, so slot 2 is flash_16.bin and slot 5 is flash_40.bin.
  // The whole file must equal the image.
  EXPECT_EQ(FlashCopy("flash_" + std::to_string(d.slot * 8) + ".bin"), image);
  EXPECT_EQ(Boxes(), Texts{});

  ClickOn(Form2->Button_OK);
  EXPECT_FALSE(Form2->visible());
  EXPECT_TRUE(Form1->enabled());
  EXPECT_EQ(RecoRow()[static_cast<std::size_t>(d.slot)], d.shown_after);
  EXPECT_EQ(Form1->SystemGrid.Cell(1, 3), "");
  EXPECT_EQ(Form1->SystemGrid.Cell(1, 2), d.slot == 2 ? std::string("3.5") : next);
}

// A QB8 whose major is 2 or less is recognised as a KX8D: the QB8's images here are 3.x.
INSTANTIATE_TEST_SUITE_P(Slots, QB8FamilyDownload,
                         ::testing::Values(BoardDownload{"QB8", 2, 3, 5, 1, "3.4", "QB8 3.5"},
                                           BoardDownload{"QB8ZR", 5, 2, 5, 1, "2.4.7", "QB8ZR 2.5.1"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(LoaderTest, DspDownloadWritesTheImageAndTheVersion) {
  Install();
  const auto data = firmware_gen::RandomBytes(3000, 5);
  firmware_gen::WriteFile(File("dsp.ld3"), firmware_gen::DspText(1, 20, data));
  Start();
  Continue();
  SelectSlot(9);
  ChooseFile(9, File("dsp.ld3"));
  ASSERT_TRUE(Form2->visible());
  EXPECT_EQ(Form2->Memo1.Lines(), (Texts{"Update DSP Vr Board", "Replace V 1.19 by V 1.20"}));

  ClickOn(Form2->ConfirmToLoad);
  EXPECT_EQ(Form2->Memo2.Lines(), Texts{" SUCCESSFULL ! "});
  EXPECT_EQ(Form2->ProgressBar1.position(), 100);
  EXPECT_TRUE(Form2->ProgressBar1.smooth);
  EXPECT_EQ(Form2->downloadPercent.Text(), "100 %");
  EXPECT_LE(Firmware_ProgressRepaints(), 101);
  const auto flash = FlashCopy("dsp_flash.bin");
  ASSERT_EQ(flash.size(), 1u << 20);
  // The layout checked here: bytes 0 to 23 are zero, the data follows from 24 to 3023, byte 3024
  // is still erased at 0xFF, and the last two bytes hold the version, major 1 and then minor 20.
  EXPECT_TRUE(std::all_of(flash.begin(), flash.begin() + 24, [](std::uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::equal(data.begin(), data.end(), flash.begin() + 24));
  EXPECT_EQ(flash[24 + data.size()], 0xFF);
  EXPECT_EQ(flash[0xFFFFE], 1);
  EXPECT_EQ(flash[0xFFFFF], 20);
  // The boot loader was left after the download.
  const std::string log = SimLog();
  // The last erase in the log is taken, and the search for leaving starts from it, so an earlier
  // visit to the boot loader cannot satisfy the check.
  const auto erase = log.rfind("boot loader erase");
  ASSERT_NE(erase, std::string::npos);
  EXPECT_NE(log.find("boot loader left", erase), std::string::npos);

  ClickOn(Form2->Button_OK);
  // The third number stays 25: the download sets only 1 and 20, and the cell of the current
  // version shows just these two.
  EXPECT_EQ(RecoRow()[9], "DSP Vr 1.20.25");
  EXPECT_EQ(Form1->SystemGrid.Cell(1, 2), "1.20");
  EXPECT_EQ(Boxes(), Texts{});
}

TEST_F(LoaderTest, EraseFailureOffersRetryWhichErasesAgain) {
  Install();
  const auto image = firmware_gen::BoardImage(23, 3, 6, 0, 7);
  firmware_gen::WriteFile(File("new.bin"), image);
  Start();
  Continue();
  SelectSlot(2);
  ChooseFile(2, File("new.bin"));
  // The fault is set after the file was accepted, so the rack and the file are read without it and
  // the first step to fail is the erase.
  Sim("fault no_write_enable");
  ClickOn(Form2->ConfirmToLoad);
  EXPECT_EQ(Boxes(), Texts{" ERASING FLASH FAILED !!!! "});
  ASSERT_NE(Form2, nullptr);
  EXPECT_EQ(Form2->Memo2.Lines(), Texts{" FAIL !"});
  EXPECT_EQ(Form2->ConfirmToLoad.caption(), "RETRY");
  EXPECT_TRUE(Form2->ConfirmToLoad.visible());
  EXPECT_TRUE(Form2->Button_CANCEL.visible());
  EXPECT_FALSE(Form2->ProgressBar1.visible());
  EXPECT_FALSE(Form1->enabled());
  EXPECT_EQ(SimLog().find("flash erased"), std::string::npos);

  Sim("fault none");
  ClickOn(Form2->ConfirmToLoad);
  EXPECT_EQ(Form2->Memo2.Lines(), Texts{" SUCCESSFULL ! "});
  const std::string log = SimLog();
  // The text was absent before the retry, so finding it now means that RETRY erased afresh instead
  // of going straight to the write.
  const auto erased = log.find("flash erased");
  ASSERT_NE(erased, std::string::npos);
  EXPECT_LT(erased, log.find("flash verify equal"));
  EXPECT_EQ(FlashCopy("flash_16.bin"), image);
}

TEST_F(LoaderTest, LinkLostDuringTheWrite) {
  Install();
  firmware_gen::WriteFile(File("new.bin"), firmware_gen::BoardImage(23, 3, 6, 0));
  Start();
  Continue();
  SelectSlot(2);
  ChooseFile(2, File("new.bin"));
  // The erase pauses 6 s, then every page 5 ms: 8 s in, the write is under way.
  auto* clock = dynamic_cast<plat::sys::VirtualClock*>(&plat::sys::Time());
  ASSERT_NE(clock, nullptr);
  // After the 6 s erase, 2 s remain at 5 ms a page, about 400 pages. The fault therefore strikes
  // with the write begun and unfinished, while ClickOn below is still running.
  clock->Schedule(clock->Now() + std::chrono::seconds(8), {}, [this] { Sim("fault stuck_ack"); });
  ClickOn(Form2->ConfirmToLoad);
  // Both pointers are null after a link problem, so no control may be reached through Form1 until
  // a CONTINUE over a working link has set it again.
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(Form2, nullptr);
  EXPECT_TRUE(Form3->visible());
  EXPECT_EQ(Form3->Memo1.Lines(),
            (Texts{"check the link and retry", "Communication problem beetween PC and hardware system"}));
  EXPECT_EQ(kavi_call::status_kavi(), KAVI_STATUS_INIT);
  EXPECT_EQ(Boxes(), Texts{});
  EXPECT_EQ(SimLog().find("flash verify"), std::string::npos);

  // The link comes back: the interface switched off and on again.
  Sim("present no\nfault none");
  Sim("present yes");
  Continue();
  ASSERT_NE(Form1, nullptr);
  EXPECT_TRUE(Form1->visible());
  EXPECT_FALSE(Form3->visible());
  EXPECT_EQ(RecoRow()[2], "QB8 3.4");
}

TEST_F(LoaderTest, InterfaceAbsentAtStartThenBack) {
  Install(std::string(kRack) + "present no\n");
  Start();
  // Start alone does not report the absent interface: the ordinary warning is shown, and the link
  // problem replaces it only after CONTINUE.
  EXPECT_EQ(Form3->Memo1.Lines()[0], "Enter in board loader put DSP board in reset state");
  Continue();
  EXPECT_EQ(Form1, nullptr);
  EXPECT_TRUE(Form3->visible());
  EXPECT_EQ(Form3->Memo1.Lines()[0], "check the link and retry");
  EXPECT_EQ(kavi_call::status_kavi(), KAVI_STATUS_INIT);

  Sim("present yes");
  Continue();
  ASSERT_NE(Form1, nullptr);
  EXPECT_EQ(RecoRow()[3], "RK8 1.0.3");
  EXPECT_EQ(Boxes(), Texts{});
}

// Without kavi the binding's stand-ins answer NO SYSTEM: the link problem, and CONTINUE
// only tries again.
TEST_F(LoaderTest, KaviMissing) {
  // Without Install there is no kavi to bind. Here the link problem shows straight after Start,
  // not only after CONTINUE as with an absent interface.
  Start();
  EXPECT_EQ(Boxes(), Texts{"kavi.dll not found"});
  EXPECT_TRUE(Form3->visible());
  EXPECT_EQ(Form3->Memo1.Lines()[1], "Communication problem beetween PC and hardware system");
  Continue();
  EXPECT_EQ(Form1, nullptr);
  EXPECT_TRUE(Form3->visible());
}

struct CloseCase {
  const char* what;
  bool console_pc;
  std::vector<const char*> argv;
  std::vector<std::string> started;  // program paths, in order
};

class CloseRule : public LoaderTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRule, StartsTheNextProgram) {
  const CloseCase& c = GetParam();
  if (c.console_pc) std::ofstream(root_ / "system" / "embedded.txt") << "1.0";
  Install();
  Firmware_SetRestartProgram(static_cast<int>(c.argv.size()), c.argv.data());
  Start();
  ClickOn(Form3->Exit_loader);
  EXPECT_TRUE(plat::ui::Terminated());
  std::vector<std::string> started;
  for (const auto& s : plat::sys::TakeRecordedStarts()) {
    // Joined arguments stay in the program text: "some/prog" and "x" give the one program
    // "some/prog x" with no arguments of its own.
    EXPECT_TRUE(s.args.empty()) << "the path only, as argument 0";
    started.push_back(s.program);
  }
  EXPECT_EQ(started, c.started);
}

// On a console PC the fixed deskora path wins, even over an argument. Elsewhere the arguments
// decide, joined with a space, and an empty or absent one starts nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseRule,
    ::testing::Values(CloseCase{"ConsolePc", true, {"Firmware", ""}, {"../DESKORA/deskora"}},
                      CloseCase{"ConsolePcBeforeTheArgument", true, {"Firmware", "some/prog"}, {"../DESKORA/deskora"}},
                      CloseCase{"Argument", false, {"Firmware", "some/prog"}, {"some/prog"}},
                      CloseCase{"ArgumentsJoined", false, {"Firmware", "some/prog", "x"}, {"some/prog x"}},
                      CloseCase{"EmptyArgument", false, {"Firmware", ""}, {}},
                      CloseCase{"NoArgument", false, {"Firmware"}, {}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(LoaderTest, ClosingTheBoardLoaderEndsTheProgram) {
  Install();
  const char* argv[] = {"Firmware", "../DESKORA/deskora"};
  Firmware_SetRestartProgram(2, argv);
  Start();
  Continue();
  Form1->Close();
  plat::ui::ProcessMessages();
  EXPECT_TRUE(plat::ui::Terminated());
  const auto started = plat::sys::TakeRecordedStarts();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].program, "../DESKORA/deskora");
}

// A quit from outside (a shut-down's signal, the display's loss) while the flash is written:
// the download goes on to its end, what it left the board with is said, and the loader ends
// without starting the program its close would start.
struct QuitCase {
  const char* what;
  bool link_lost;
  const char* end_line;
};

class QuitDuringTheWrite : public LoaderTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitDuringTheWrite, TheDownloadEndsThenTheLoaderWithoutStartingAProgram) {
  const QuitCase& c = GetParam();
  Install();
  const auto image = firmware_gen::BoardImage(23, 3, 6, 0, 11);
  firmware_gen::WriteFile(File("new.bin"), image);
  const char* argv[] = {"Firmware", "../DESKORA/deskora"};
  Firmware_SetRestartProgram(2, argv);
  Start();
  Continue();
  SelectSlot(2);
  ChooseFile(2, File("new.bin"));
  // The erase pauses 6 s, then every page 5 ms: 8 s in, the write is under way.
  auto* clock = dynamic_cast<plat::sys::VirtualClock*>(&plat::sys::Time());
  ASSERT_NE(clock, nullptr);
  // The quit comes first and the fault second, so the link is lost with the quit already pending.
  // The captures by reference hold because the callback runs during the ClickOn of this same test.
  clock->Schedule(clock->Now() + std::chrono::seconds(8), {}, [&] {
    Firmware_AskToQuit();
    if (c.link_lost) Sim("fault stuck_ack");
  });
  ::testing::internal::CaptureStderr();
  ClickOn(Form2->ConfirmToLoad);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(plat::ui::Terminated());
  EXPECT_NE(said.find("Firmware: asked to end during the download to SLOT C (QB8): it goes on to its end first\n"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find(std::string("Firmware: ") + c.end_line + "\n"), std::string::npos) << said;
  if (!c.link_lost) {
    EXPECT_EQ(FlashCopy("flash_16.bin"), image);
  }
  EXPECT_EQ(Boxes(), Texts{});
  // A program was set for the restart, so an empty record shows that the quit, and not a missing
  // argument, prevented the start.
  EXPECT_TRUE(plat::sys::TakeRecordedStarts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuitDuringTheWrite,
    ::testing::Values(QuitCase{"Written", false, "SLOT C (QB8) holds its new firmware"},
                      QuitCase{"LinkLost", true,
                               "SLOT C (QB8): the flash was erased and not written whole, the board has no usable "
                               "firmware: download it again before the rack is switched off"}),
    [](const auto& info) { return std::string(info.param.what); });

// Asked to end before the click on DOWNLOAD was taken: the board is not touched.
TEST_F(LoaderTest, AQuitBeforeTheDownloadLeavesTheBoardAlone) {
  Install();
  firmware_gen::WriteFile(File("new.bin"), firmware_gen::BoardImage(23, 3, 6, 0));
  const char* argv[] = {"Firmware", "../DESKORA/deskora"};
  Firmware_SetRestartProgram(2, argv);
  Start();
  Continue();
  SelectSlot(2);
  ChooseFile(2, File("new.bin"));
  // The quit is asked for with the dialog open and the file accepted; the click after it must end
  // the loader instead of starting the erase.
  Firmware_AskToQuit();
  ClickOn(Form2->ConfirmToLoad);
  EXPECT_TRUE(plat::ui::Terminated());
  EXPECT_EQ(SimLog().find("flash erased"), std::string::npos);
  EXPECT_TRUE(plat::sys::TakeRecordedStarts().empty());
}

}  // namespace
}  // namespace firmware_test
