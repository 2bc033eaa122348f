/*
 * Exercises the file helpers on real files: atomic writes, folders, the read-only mark, times,
 * copies, disk space, private folders and error texts. Tests that write work in a temporary folder
 * of their own, so they share no files and can run in any order. Failures come back as results to
 * be tested, with a text where the reason matters, and a result is checked before its value is
 * used. The ownership test goes further when run as root, because only root can give a folder to
 * another user.
 */
#include "platform/sys/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "test_support.h"

namespace {

using namespace plat::sys;

TEST(Files, AtomicWriteReplacesAndLeavesNoTemporary) {
  systest::TempFolder dir;
  const auto file = dir / "LAST.CFG";
  ASSERT_TRUE(WriteFileAtomic(file, "first", 5));
  // The second write meets an existing file and is longer, so both replacing and the new size are
  // checked.
  ASSERT_TRUE(WriteFileAtomic(file, "second!", 7));
  auto data = ReadWholeFile(file);
  ASSERT_TRUE(data);
  EXPECT_EQ(std::string(data->begin(), data->end()), "second!");
  EXPECT_EQ(*FileSize(file), 7u);
  int count = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++count;
  // A temporary file left by either write would be counted here.
  EXPECT_EQ(count, 1);
}

TEST(Files, FailuresNameThePath) {
  systest::TempFolder dir;
  auto missing = ReadWholeFile(dir / "nothing.pag");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("nothing.pag"), std::string::npos);
  EXPECT_NE(missing.error().find("No such file"), std::string::npos) << missing.error();
  // The parent folder is missing, and a write does not create it.
  EXPECT_FALSE(WriteFileAtomic(dir / "no" / "folder.cfg", "x", 1));
  EXPECT_FALSE(RemoveFile(dir / "nothing.pag"));
}

TEST(Files, FoldersOneLevelOrAll) {
  systest::TempFolder dir;
  EXPECT_TRUE(CreateFolder(dir / "FILES12J"));
  EXPECT_FALSE(CreateFolder(dir / "FILES12J"));  // exists already
  // One level only: "a" does not exist yet, so "b" cannot be made in it.
  EXPECT_FALSE(CreateFolder(dir / "a" / "b"));
  EXPECT_TRUE(CreateFolders(dir / "a" / "b"));
  // Repeating it is no error, unlike with CreateFolder.
  EXPECT_TRUE(CreateFolders(dir / "a" / "b"));
  EXPECT_TRUE(FolderExists(dir / "a" / "b"));
  // A folder does not count as a file.
  EXPECT_FALSE(FileExists(dir / "a"));
  EXPECT_TRUE(RemoveFolder(dir / "a" / "b"));
}

TEST(Files, ReadOnlyIsClearedBeforeAWrite) {
  systest::TempFolder dir;
  dir.Write("page.pag", "x");
  ASSERT_TRUE(SetReadOnly(dir / "page.pag", true));
  EXPECT_TRUE(IsReadOnly(dir / "page.pag"));
  ASSERT_TRUE(ClearReadOnly(dir / "page.pag"));
  EXPECT_FALSE(IsReadOnly(dir / "page.pag"));
  // An absent file counts as success, so a caller can clear the mark before a first write without
  // looking.
  EXPECT_TRUE(ClearReadOnly(dir / "absent.pag"));
}

TEST(Files, TimesAndCopies) {
  systest::TempFolder dir;
  dir.Write("a.cfg", "abc");
  // Whole seconds, so the time survives a file system that keeps nothing finer.
  const FileTime when = FileTime(std::chrono::seconds(1'000'000'000));
  ASSERT_TRUE(SetFileModified(dir / "a.cfg", when));
  EXPECT_EQ(*FileModified(dir / "a.cfg"), when);
  ASSERT_TRUE(CopyFile(dir / "a.cfg", dir / "b.cfg", false));
  // With false as last argument, an existing target makes the copy fail.
  EXPECT_FALSE(CopyFile(dir / "a.cfg", dir / "b.cfg", false));
  // The copy takes over the source's time instead of the moment of copying.
  EXPECT_EQ(*FileModified(dir / "b.cfg"), when);
  EXPECT_EQ(*FileSize(dir / "b.cfg"), 3u);
  ASSERT_TRUE(RenameFile(dir / "b.cfg", dir / "c.cfg"));
  EXPECT_TRUE(FileExists(dir / "c.cfg"));
  EXPECT_FALSE(FileModified(dir / "b.cfg"));
}

TEST(Files, DiskSpaceIsSixtyFourBit) {
  auto space = GetDiskSpace("/");
  ASSERT_TRUE(space);
  EXPECT_GT(space->total, 0u);
  EXPECT_LE(space->free, space->total);
  EXPECT_FALSE(GetDiskSpace("/no/such/folder"));
}

// A folder that decides what we run or answer is taken only when it is ours alone.
TEST(Files, OwnFolderIsMadePrivateAndTakenOnlyWhenNoOneElseControlsIt) {
  systest::TempFolder dir;
  auto mode = [](const std::filesystem::path& p) {
    struct stat st{};
    // A failed lstat gives all bits set, which no real mode within 07777 can equal.
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : ~0u;
  };
  // Without a umask the 0700 must come from the call itself.
  const mode_t umask = ::umask(0);
  EXPECT_TRUE(PrepareOwnFolder(dir / "made", OwnFolder::Private));
  ::umask(umask);
  EXPECT_EQ(mode(dir / "made"), 0700u);

  struct Case {
    const char* what;
    mode_t mode;
    // The expected answers for the two demands: 0755 lets others enter but not write, so it passes
    // the first and fails the second. The sticky bit does not help, since others can still add
    // entries.
    bool no_other_writers, private_only;
  } cases[] = {
      {"closed", 0700, true, true},
      {"others may enter", 0755, true, false},
      {"the group may write", 0770, false, false},
      {"anyone may write", 0777, false, false},
      {"sticky, anyone may write", 01777, false, false},
  };
  for (const Case& c : cases) {
    const auto folder = dir / c.what;
    std::filesystem::create_directory(folder);
    // Set after creation, because the umask would have cut the mode.
    ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
    EXPECT_EQ(PrepareOwnFolder(folder, OwnFolder::NoOtherWriters).ok(), c.no_other_writers) << c.what;
    // Runs on the same folder after the first call. That 0755 still fails here shows the first
    // call did not quietly tighten an existing folder.
    auto open = OpenOwnFolder(folder, OwnFolder::Private);
    EXPECT_EQ(open.ok(), c.private_only) << c.what;
    // Success hands over an open descriptor, which the caller has to close.
    if (open) ::close(*open);
  }

  // A link to a private folder of ours, a file, another user's folder: never.
  std::filesystem::create_directory_symlink(dir / "made", dir / "link");
  dir.Write("file", "x");
  std::vector<std::filesystem::path> refused{dir / "link", dir / "file"};
  if (::getuid() == 0) {
    std::filesystem::create_directory(dir / "theirs");
    ASSERT_EQ(::chmod((dir / "theirs").c_str(), 0700), 0);
    // Mode 0700 alone would pass, so the refusal must rest on the owner.
    ASSERT_EQ(::chown((dir / "theirs").c_str(), 65534, 65534), 0);
    refused.push_back(dir / "theirs");
  }
  for (const auto& folder : refused) {
    // Even the looser demand must turn these away.
    const auto s = PrepareOwnFolder(folder, OwnFolder::NoOtherWriters);
    EXPECT_FALSE(s) << folder;
    EXPECT_NE(s.error().find(folder.string()), std::string::npos) << s.error();
  }
}

TEST(Files, ErrorTexts) {
  EXPECT_EQ(ErrorText(ENOSPC), "No space left on device");
  EXPECT_EQ(ErrorText(ENOENT), "No such file or directory");
  // Numbers beyond the system's table and negative ones share one fixed text, without the number
  // in it.
  EXPECT_EQ(ErrorText(100000), "Error unknow");
  EXPECT_EQ(ErrorText(-1), "Error unknow");
}

}  // namespace
