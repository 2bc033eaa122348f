/*
 * Exercises the file layer against real files in a temporary current folder: building paths from a
 * root number, folder, name and extension, looking up and counting files, checking names, writing
 * through a handle, clearing leftovers and reporting errors. Written bytes reach the target name
 * only when the handle closes, so the failure tests inject a fault and then look for the old
 * content. Messages are read back from the scripted boxes, and taking them empties the list.
 * Several functions keep state between calls, so the order of calls within a test matters.
 */
#include "deskora/model/files.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "data_folder_fixture.h"

namespace {

class FilesTest : public DataFolderTest {
 protected:
  // Root 2 builds absolute paths, so the expected strings need the temporary folder in front.
  std::string Cwd() const { return root_.string(); }
};

TEST_F(FilesTest, BuildPathFollowsTheRootAndFolderRules) {
  Files_SetRemovableRoot("/media/stick");
  struct Case {
    int root;
    std::string folder, name, extension, expected;
  };
  const std::string show = Cwd() + "/FILES12J/SHOW1";
  // Root 2 starts at the current folder, root 1 at the removable root, and root 0 takes the folder
  // as given. A folder called FILES becomes FILES12J under roots 2 and 0, while OTHER stays as it
  // is. Backslashes in the folder turn into slashes, an empty name leaves a trailing slash, and
  // "DIR/" gets no second one.
  const Case cases[] = {
      {2, "FILES", "SHOW1", "", show},
      {0, show, "PAGE0001", "PGE", show + "/PAGE0001.PGE"},
      {2, "FILES", "", "", Cwd() + "/FILES12J/"},
      {2, "FILES", "LAST", "CFG", Cwd() + "/FILES12J/LAST.CFG"},
      {2, "OTHER", "X", "", Cwd() + "/OTHER/X"},
      {2, "..\\EFFECTS", "", "", Cwd() + "/../EFFECTS/"},
      {1, "", "SHOW1", "", "/media/stick/SHOW1"},
      {1, "", "SHOW1", "CFG", "/media/stick/SHOW1.CFG"},
      {0, "", "NAME", "EXT", "NAME.EXT"},
      {0, "DIR/", "NAME", "", "DIR/NAME"},
      {0, "FILES", "A", "", "FILES12J/A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Files_BuildPath(c.root, c.folder, c.name, c.extension), c.expected)
        << c.root << " " << c.folder << " " << c.name << " " << c.extension;
    // The buffer keeps the path of the latest call, so it has to be compared before the next
    // build.
    EXPECT_EQ(Files_GetPathBuffer(), c.expected);
  }
  // The removable root is not part of the fixture, so it is set again here for the tests that
  // follow.
  Files_SetRemovableRoot("/media/floppy");
}

// Names from files or typed by the operator never lead out of their folder.
TEST_F(FilesTest, BuildPathRefusesNamesThatLeaveTheFolder) {
  // Two dots are refused even inside a longer name, as in "X..", and so are control characters
  // such as the newline and 0x7F. The folder argument is not held to this rule: "..\\EFFECTS" is
  // accepted there.
  const char* refused[] = {"..", ".", "../SHOW", "..\\SHOW", "A/B", "A\\B", "C:", "C:SHOW",
                           "/etc/passwd", "SHOW\n", "A\x7F", "X..", "..X"};
  for (const char* name : refused) {
    EXPECT_EQ(Files_BuildPath(2, "FILES", name, ""), "") << name;
    EXPECT_EQ(Files_GetPathBuffer(), "") << name;
    // The same strings are refused as an extension, even behind a harmless name.
    EXPECT_EQ(Files_BuildPath(0, Cwd(), "PAGE", name), "") << name;
    EXPECT_FALSE(Files_IsSafeName(name)) << name;
  }
  // A root number outside 0 to 2 gives an empty path too.
  EXPECT_EQ(Files_BuildPath(7, "FILES", "A", ""), "");

  // Reserved device names and spaces are ordinary file names here: they stay inside.
  for (const char* name : {"CON", "lpt1", "A B", "%s%n"}) {
    EXPECT_EQ(Files_BuildPath(2, "FILES", name, "CFG"), Cwd() + "/FILES12J/" + name + ".CFG");
  }
}

TEST_F(FilesTest, BuildPathUsesAnExistingEntryThatDiffersOnlyInCase) {
  ASSERT_TRUE(Files_CreateDataFolder());
  std::filesystem::create_directory("FILES12J/SHOW1");
  WriteAll("FILES12J/SHOW1/PAGE0001.PGE", {1});
  const std::string folder = Files_BuildPath(2, "FILES", "show1", "");
  EXPECT_EQ(folder, Cwd() + "/FILES12J/SHOW1");
  // The match covers name and extension together: "page0001" with "pge" finds PAGE0001.PGE and
  // returns the spelling on disk.
  EXPECT_EQ(Files_BuildPath(0, folder, "page0001", "pge"), folder + "/PAGE0001.PGE");
  // A new name is taken as written.
  EXPECT_EQ(Files_BuildPath(0, folder, "New", "pge"), folder + "/New.pge");
}

TEST_F(FilesTest, CreateDataFolderCreatesItOnceAndKeepsItsContent) {
  EXPECT_TRUE(Files_CreateDataFolder());
  WriteAll("FILES12J/KEEP", {1, 2});
  // An existing folder counts as success, so callers can ask for it without checking first.
  EXPECT_TRUE(Files_CreateDataFolder());
  EXPECT_EQ(ReadAll("FILES12J/KEEP").size(), 2u);
}

// The order of these calls is part of the test: 9 gives "12J" only because type 3 was asked just
// before, and -1 gives "LIB" because type 2 was.
TEST_F(FilesTest, ExtensionOfTypeKeepsTheLastOneForUnknownTypes) {
  EXPECT_EQ(Files_ExtensionOfType(0), "PGE");
  EXPECT_EQ(Files_ExtensionOfType(1), "CFG");
  EXPECT_EQ(Files_ExtensionOfType(3), "12J");
  EXPECT_EQ(Files_ExtensionOfType(9), "12J");
  EXPECT_EQ(Files_ExtensionOfType(2), "LIB");
  EXPECT_EQ(Files_ExtensionOfType(-1), "LIB");
}

TEST_F(FilesTest, ShowFileExistsOnlyForReadableFiles) {
  ASSERT_TRUE(Files_CreateDataFolder());
  // A folder that carries a page file's name, to show that existence of the entry alone is not
  // enough.
  std::filesystem::create_directories("FILES12J/SHOW1/PAGE0002.PGE");
  WriteAll("FILES12J/SHOW1/SHOW1.CFG", {0});
  // Type 1 selects the CFG extension, root 2 the data folder, and the two names are the show's
  // folder and the file in it.
  EXPECT_TRUE(Files_ShowFileExists(1, 2, "SHOW1", "SHOW1"));
  EXPECT_TRUE(Files_ShowFileExists(1, 2, "show1", "Show1"));
  EXPECT_FALSE(Files_ShowFileExists(0, 2, "SHOW1", "SHOW1"));
  EXPECT_FALSE(Files_ShowFileExists(0, 2, "SHOW1", "PAGE0002"));  // a folder
  EXPECT_FALSE(Files_ShowFileExists(1, 2, "OTHER", "OTHER"));
  EXPECT_FALSE(Files_ShowFileExists(1, 2, "..", "SHOW1"));

  // On the removable root the show folders lie directly under the root, with no FILES12J between.
  std::filesystem::create_directories("medium/SHOW1");
  WriteAll("medium/SHOW1/SHOW1.CFG", {0});
  Files_SetRemovableRoot(Cwd() + "/medium");
  EXPECT_TRUE(Files_ShowFileExists(1, 1, "SHOW1", "SHOW1"));
  Files_SetRemovableRoot("/media/floppy");
}

TEST_F(FilesTest, CountFolderEntriesCountsMatchesAndFolders) {
  ASSERT_TRUE(Files_CreateDataFolder());
  std::filesystem::create_directories("FILES12J/SHOW1/SUB.PGE");
  for (const char* f : {"A.PGE", "b.pge", "C.CFG", "NODOT"}) {
    WriteAll(std::string("FILES12J/SHOW1/") + f, {0});
  }
  // A.PGE, b.pge and the folder SUB.PGE match, so case is ignored and folders count.
  EXPECT_EQ(Files_CountFolderEntries(2, "FILES", "SHOW1", "PGE"), 3);
  EXPECT_EQ(Files_CountFolderEntries(2, "FILES", "SHOW1", "CFG"), 1);
  // The four files and the one folder make 5; both "*" and an empty extension also take NODOT,
  // which has no extension.
  EXPECT_EQ(Files_CountFolderEntries(2, "FILES", "SHOW1", "*"), 5);
  EXPECT_EQ(Files_CountFolderEntries(2, "FILES", "SHOW1", ""), 5);
  // With no show name the data folder itself is counted, and it holds just SHOW1.
  EXPECT_EQ(Files_CountFolderEntries(2, "FILES", "", "*"), 1);
  EXPECT_EQ(Files_CountFolderEntries(2, "FILES", "MISSING", "*"), 0);
  // A refused folder name counts as empty, the same answer as for a missing folder.
  EXPECT_EQ(Files_CountFolderEntries(2, "FILES", "..", "*"), 0);
}

TEST_F(FilesTest, ReservedNamesAreRefusedWithoutRegardToCase) {
  struct Case {
    const char* name;
    int result;
  };
  // The whole name has to match, so CONX passes, and the numbered ports are refused only up to a
  // point: COM4 is, COM5 is not.
  const Case cases[] = {{"con", 0}, {"Lpt1", 0}, {"PRN", 0}, {"aux", 0}, {"COM4", 0},
                        {"COM5", 1}, {"LPT3", 1}, {"CONX", 1}, {"SHOW1", 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(Files_CheckReservedName(c.name), c.result) << c.name;
    // Taken in every round, so that a message from one name cannot be mistaken for that of the
    // next.
    auto shown = ShownTexts();
    if (c.result == 0) {
      EXPECT_EQ(shown, std::vector<std::string>{std::string(c.name) + " is a reserved device name"});
    } else {
      EXPECT_TRUE(shown.empty()) << c.name;
    }
  }
}

TEST_F(FilesTest, TypedNamesWithForbiddenCharactersAreRefused) {
  const std::string message = "file name must not contain\n ; = + < > | \" [ ]   * / ? . \\";
  for (const char* name : {"A.B", "A B", "A;B", "A\\B", "\"", "*"}) {
    EXPECT_EQ(Files_CheckTypedName(name), 0) << name;
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{message}) << name;
  }
  // "%s" passes as plain text; the check after the loop shows that accepted names raise no box.
  for (const char* name : {"SHOW1", "a-b_c", "%s"}) {
    EXPECT_EQ(Files_CheckTypedName(name), 1) << name;
  }
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(FilesTest, PlainFileWrittenThroughTheHandleAppearsOnClose) {
  // The plain files a library save writes.
  const fileio::Operation op(fileio::Op::Library);
  WriteAll("P.LIB", {9, 9});
  FileHandle h;
  // The last argument chooses the direction: false opens for writing, true for reading.
  ASSERT_TRUE(File_Open(h, "P.LIB", false));
  const std::uint8_t data[] = {1, 2, 3};
  EXPECT_TRUE(File_WriteChecked(h, data, 3, "P.LIB"));
  EXPECT_EQ(ReadAll("P.LIB"), (std::vector<std::uint8_t>{9, 9}));  // not yet in place
  EXPECT_TRUE(File_Close(h, "P.LIB"));
  EXPECT_FALSE(h.valid());
  EXPECT_EQ(ReadAll("P.LIB"), (std::vector<std::uint8_t>{1, 2, 3}));

  ASSERT_TRUE(File_Open(h, "P.LIB", true));
  std::uint8_t back[8] = {};
  // Asking for 8 bytes of a 3-byte file returns the 3 that were there, so a short read shows in
  // the count.
  EXPECT_EQ(File_ReadRaw(h, back, 8, "P.LIB"), 3u);
  EXPECT_EQ(back[2], 3);
  File_Close(h, "P.LIB");
  EXPECT_FALSE(File_Open(h, "MISSING.LIB", true));
}

// A full disk: the error is shown, the handle is invalid, the old file stays as it was.
TEST_F(FilesTest, WriteCheckedOnAFullDiskReportsAndDropsThePartialFile) {
  // The plain files a library save writes.
  const fileio::Operation op(fileio::Op::Library);
  WriteAll("P.LIB", {9, 9});
  FileHandle h;
  ASSERT_TRUE(File_Open(h, "P.LIB", false));
  std::vector<std::uint8_t> data(4096, 1);
  EXPECT_TRUE(File_WriteChecked(h, data.data(), data.size(), "P.LIB"));
  // The fault is armed after a first good write, so part of the new content has already been
  // accepted when the second write falls short.
  fileio::InjectWriteFault(1, fileio::WriteFault::Short);
  EXPECT_FALSE(File_WriteChecked(h, data.data(), data.size(), "P.LIB"));
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"No space left on device"});
  EXPECT_FALSE(h.valid());
  // The failed write has already closed the handle. A further write returns false and the close
  // returns true, both without a box, so one failure gives the operator one message.
  EXPECT_FALSE(File_WriteChecked(h, data.data(), data.size(), "P.LIB"));
  EXPECT_TRUE(File_Close(h, "P.LIB"));
  EXPECT_TRUE(ShownTexts().empty());
  EXPECT_EQ(ReadAll("P.LIB"), (std::vector<std::uint8_t>{9, 9}));
  // The folder listing would also show a leftover temporary.
  EXPECT_EQ(Entries("."), std::vector<std::string>{"P.LIB"});
}

TEST_F(FilesTest, FailedFlushOnCloseIsReportedAndKeepsTheOldFile) {
  // The plain files a library save writes.
  const fileio::Operation op(fileio::Op::Library);
  WriteAll("P.LIB", {9});
  FileHandle h;
  ASSERT_TRUE(File_Open(h, "P.LIB", false));
  const std::uint8_t data[] = {1};
  EXPECT_TRUE(File_WriteChecked(h, data, 1, "P.LIB"));
  // The write itself has succeeded by now, so the error can surface only in File_Close, whose
  // result therefore has to be checked.
  fileio::InjectWriteFault(1, fileio::WriteFault::FlushFails);
  EXPECT_FALSE(File_Close(h, "P.LIB"));
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Input/output error"});
  EXPECT_EQ(ReadAll("P.LIB"), (std::vector<std::uint8_t>{9}));
  EXPECT_EQ(Entries("."), std::vector<std::string>{"P.LIB"});
}

// A save killed half-way leaves its temporary: the next start removes those of the data
// folder and its show folders, and nothing else, not even a file of the same shape
// elsewhere.
TEST_F(FilesTest, LeftTemporariesOfOurSavesAreRemovedAndNothingElse) {
  ASSERT_TRUE(Files_CreateDataFolder());
  std::filesystem::create_directories("FILES12J/SHOW1/DEEPER");
  std::filesystem::create_directories("OTHER");
  // The shape removed is a dot, the target's name, another dot and six letters or digits; the name
  // may contain a space.
  const char* ours[] = {"FILES12J/.LAST.CFG.a1B2c3", "FILES12J/SHOW1/.SHOW1.CFG.Zz09Aa",
                        "FILES12J/SHOW1/.PAGE 1.PGE.000000"};
  // Each entry misses in one respect: no temporary shape at all, five characters instead of six,
  // an underscore among them, no leading dot, an empty name between the dots, one folder too deep,
  // or outside the data folder.
  const char* kept[] = {"FILES12J/LAST.CFG",  "FILES12J/SHOW1/SHOW1.CFG", "FILES12J/.LAST.CFG.a1B2c",
                        "FILES12J/.LAST.CFG.a1B2c_", "FILES12J/LAST.CFG.a1B2c3", "FILES12J/..abcdef",
                        "FILES12J/SHOW1/DEEPER/.X.CFG.abcdef", "OTHER/.X.CFG.abcdef"};
  for (const char* f : ours) WriteAll(f, {1});
  for (const char* f : kept) WriteAll(f, {2});
  // A folder stays even when its name has the right shape, and it is not in the count of 3.
  std::filesystem::create_directories("FILES12J/.DIR.CFG.abcdef");
  EXPECT_EQ(Files_RemoveLeftTemporaries(), 3);
  for (const char* f : ours) EXPECT_FALSE(std::filesystem::exists(f)) << f;
  for (const char* f : kept) EXPECT_TRUE(std::filesystem::exists(f)) << f;
  EXPECT_TRUE(std::filesystem::exists("FILES12J/.DIR.CFG.abcdef"));
  // The temporaries' own pattern, as a save makes it.
  fileio::AtomicFile file;
  ASSERT_TRUE(file.Open((root_ / "FILES12J" / "LAST.CFG").string()));
  // The temporary made by Open is the one match left, since the first call removed the other
  // three. This ties the cleaning pattern to the names AtomicFile really produces.
  EXPECT_EQ(Files_RemoveLeftTemporaries(), 1);
}

// A write that failed says its cause as the system gives it; a bare name, refused before any
// write, has none to say.
TEST_F(FilesTest, AWriteErrorSaysItsCause) {
  // The cause comes from errno, so it is set directly before each report; calls in between could
  // change it.
  errno = ENOSPC;
  Files_ReportWriteError("/data/SHOW/A.CFG");
  errno = EROFS;
  Files_ReportWriteError("/data/SHOW/B.CFG");
  // A stale errno must not add a cause to the bare name.
  errno = ENOENT;
  Files_ReportWriteError("SHOW");
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"),
            (std::vector<std::string>{"MsgBox_Ok File write error :\n/data/SHOW/A.CFG\nNo space left on device",
                                      "MsgBox_Ok File write error :\n/data/SHOW/B.CFG\nRead-only file system",
                                      "MsgBox_Ok File write error :\nSHOW"}));
}

// A file the quit cannot write goes onto its list instead of a box; every other save
// shows it at once.
TEST_F(FilesTest, WriteErrorsAreShownOrCollectedDuringTheQuit) {
  Files_ReportWriteError("A.CFG");
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"), std::vector<std::string>{"MsgBox_Ok File write error :\nA.CFG"});
  msgbox_seam::Reset();
  Files_BeginCollectingWriteErrors();
  // While collecting, only the path is kept and the text "disk full" is dropped.
  Files_ReportWriteError("B.PGE", "disk full");
  Files_BeginCollectingWriteErrors();  // the quit's second part goes on with the list
  Files_ReportWriteError("C.CFG");
  // B.PGE fails a second time but is listed once, at its first place.
  Files_ReportWriteError("B.PGE");
  EXPECT_TRUE(msgbox_seam::Calls().empty());
  EXPECT_EQ(Files_EndCollectingWriteErrors(), (std::vector<std::string>{"B.PGE", "C.CFG"}));
  // Ending hands over the list and empties it, and later errors go to a box again.
  EXPECT_TRUE(Files_EndCollectingWriteErrors().empty());
  // A text passed by the caller replaces the whole standard message, path included.
  Files_ReportWriteError("D.CFG", "disk full");
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"), std::vector<std::string>{"MsgBox_Ok disk full"});
}

// A disk step outside every declared operation ends a strict process (the tests, the
// scenarios) naming the step and its path; a console in use takes it and logs it once.
// An operation declared inside another is part of the outer one.
TEST_F(FilesTest, AStepOutsideEveryOperationIsFatalWhenStrictAndLoggedOnceOtherwise) {
  const std::string first = (root_ / "FIRST").string(), second = (root_ / "SECOND").string();
  // The step runs in a child process, so ending it leaves the test running. The exit code 0 after
  // the step would show that it was let through.
  EXPECT_EXIT(
      {
        fileio::SetStrictOperations(true);
        fileio::MakeFolder(first);
        std::exit(0);
      },
      ::testing::ExitedWithCode(fileio::kUndeclaredExitCode), "outside a declared operation: make folder .*/FIRST");
  // The process ends before the step is carried out, so no folder appears.
  EXPECT_FALSE(std::filesystem::exists(first));

  fileio::SetStrictOperations(false);
  ::testing::internal::CaptureStderr();
  const bool made = fileio::MakeFolder(first) && fileio::MakeFolder(second);
  const std::string logged = ::testing::internal::GetCapturedStderr();
  // Strict mode is restored before the checks, so that the later tests run with it whatever these
  // find.
  fileio::SetStrictOperations(true);
  EXPECT_TRUE(made);
  EXPECT_TRUE(std::filesystem::is_directory(second));
  EXPECT_NE(logged.find("outside a declared operation (taken): make folder " + first), std::string::npos) << logged;
  // Both folders were made, but only the first step is logged.
  EXPECT_EQ(logged.find("SECOND"), std::string::npos) << logged;

  const fileio::Operation outer(fileio::Op::New);
  {
    const fileio::Operation inner(fileio::Op::Save);
    ASSERT_NE(fileio::Operation::Current(), nullptr);
    EXPECT_EQ(*fileio::Operation::Current(), fileio::Op::New);
  }
  // Leaving the inner scope must not end the outer operation.
  EXPECT_EQ(*fileio::Operation::Current(), fileio::Op::New);
}

}  // namespace
