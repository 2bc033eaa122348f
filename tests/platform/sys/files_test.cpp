#include "platform/sys/files.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "test_support.h"

namespace {

using namespace plat::sys;

TEST(Files, AtomicWriteReplacesAndLeavesNoTemporary) {
  systest::TempFolder dir;
  const auto file = dir / "LAST.CFG";
  ASSERT_TRUE(WriteFileAtomic(file, "first", 5));
  ASSERT_TRUE(WriteFileAtomic(file, "second!", 7));
  auto data = ReadWholeFile(file);
  ASSERT_TRUE(data);
  EXPECT_EQ(std::string(data->begin(), data->end()), "second!");
  EXPECT_EQ(*FileSize(file), 7u);
  int count = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++count;
  EXPECT_EQ(count, 1);
}

TEST(Files, FailuresNameThePath) {
  systest::TempFolder dir;
  auto missing = ReadWholeFile(dir / "nothing.pag");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("nothing.pag"), std::string::npos);
  EXPECT_NE(missing.error().find("No such file"), std::string::npos) << missing.error();
  EXPECT_FALSE(WriteFileAtomic(dir / "no" / "folder.cfg", "x", 1));
  EXPECT_FALSE(RemoveFile(dir / "nothing.pag"));
}

TEST(Files, FoldersOneLevelOrAll) {
  systest::TempFolder dir;
  EXPECT_TRUE(CreateFolder(dir / "FILES12J"));
  EXPECT_FALSE(CreateFolder(dir / "FILES12J"));  // exists already
  EXPECT_FALSE(CreateFolder(dir / "a" / "b"));
  EXPECT_TRUE(CreateFolders(dir / "a" / "b"));
  EXPECT_TRUE(CreateFolders(dir / "a" / "b"));
  EXPECT_TRUE(FolderExists(dir / "a" / "b"));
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
  EXPECT_TRUE(ClearReadOnly(dir / "absent.pag"));
}

TEST(Files, TimesAndCopies) {
  systest::TempFolder dir;
  dir.Write("a.cfg", "abc");
  const FileTime when = FileTime(std::chrono::seconds(1'000'000'000));
  ASSERT_TRUE(SetFileModified(dir / "a.cfg", when));
  EXPECT_EQ(*FileModified(dir / "a.cfg"), when);
  ASSERT_TRUE(CopyFile(dir / "a.cfg", dir / "b.cfg", false));
  EXPECT_FALSE(CopyFile(dir / "a.cfg", dir / "b.cfg", false));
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

TEST(Files, ErrorTexts) {
  EXPECT_EQ(ErrorText(ENOSPC), "No space left on device");
  EXPECT_EQ(ErrorText(ENOENT), "No such file or directory");
  EXPECT_EQ(ErrorText(100000), "Error unknow");
  EXPECT_EQ(ErrorText(-1), "Error unknow");
}

}  // namespace
