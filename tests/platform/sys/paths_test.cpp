/*
 * Checks how Windows style paths become Linux paths, and how files are then found without regard
 * to case. Translation depends on the settings for drives and the system folder, so its tests run
 * with scoped settings. Wildcards, folder listing and name lookup are tested against a small
 * folder whose names differ in case, extension and kind.
 */
#include "platform/sys/paths.h"

#include <gtest/gtest.h>

#include "platform/sys/settings.h"
#include "test_support.h"

namespace {

using plat::sys::TranslatePath;

struct PathCase {
  const char* system;
  const char* linux_path;
};

// GoogleTest finds this by argument lookup and prints the path to translate when a case fails,
// instead of the raw bytes of the struct.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.system; }

class TranslatePathTest : public testing::TestWithParam<PathCase> {
 protected:
  systest::ScopedSettings settings_;
};

TEST_P(TranslatePathTest, TranslatesWithDefaultSettings) {
  EXPECT_EQ(TranslatePath(GetParam().system), GetParam().linux_path);
}

// In "d:\show\a.dll" the drive letter gives /mnt/d in either case, the backslashes turn into
// slashes and .dll becomes .so. Drive C is the root itself. The system folder matches only as a
// whole name, so SYSTEM32x stays an ordinary folder.
INSTANTIATE_TEST_SUITE_P(
    Paths, TranslatePathTest,
    testing::Values(PathCase{"../kavi/kavi.dll", "../kavi/kavi.so"},
                    PathCase{"..\\FIRMWARE\\Firmware.exe", "../FIRMWARE/Firmware"},
                    PathCase{"..\\DESKORA\\deskora.EXE", "../DESKORA/deskora"},
                    PathCase{"VOZez.bat", "VOZez.sh"},
                    PathCase{"FILES12J\\SHOW\\LAST.CFG", "FILES12J/SHOW/LAST.CFG"},
                    PathCase{"\\WINDOWS\\SYSTEM32\\embedded.txt", "/etc/deskora/embedded.txt"},
                    PathCase{"C:\\WINDOWS\\system32\\Rundll32.exe", "/etc/deskora/Rundll32"},
                    PathCase{"C:\\Program Files\\x.txt", "/Program Files/x.txt"},
                    PathCase{"D:\\", "/mnt/d/"},
                    PathCase{"d:\\show\\a.dll", "/mnt/d/show/a.so"},
                    // Only the last name's extension changes; a bare extension is a name.
                    PathCase{"lib.dll\\x.txt", "lib.dll/x.txt"},
                    PathCase{".dll", ".dll"},
                    PathCase{"\\WINDOWS\\SYSTEM32x\\a", "/WINDOWS/SYSTEM32x/a"}));

TEST(TranslatePath, DrivesAndSystemFolderFollowSettings) {
  systest::ScopedSettings settings;
  // This value ends with a slash and the next one does not; both results must have exactly one
  // slash at the join.
  ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "Drive D", "/media/usb/"));
  ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "System folder", "/opt/pc"));
  EXPECT_EQ(TranslatePath("D:\\DESKORA.ZIP"), "/media/usb/DESKORA.ZIP");
  EXPECT_EQ(TranslatePath("\\windows\\system32\\embedded.txt"), "/opt/pc/embedded.txt");
}

TEST(Wildcard, Matches) {
  using plat::sys::MatchWildcard;
  EXPECT_TRUE(MatchWildcard("*.cfg", "LAST.CFG"));
  EXPECT_TRUE(MatchWildcard("PAGE???.pag", "page001.PAG"));
  // Each question mark takes exactly one character: three are asked for, and "01" has only two.
  EXPECT_FALSE(MatchWildcard("PAGE???.pag", "page01.pag"));
  // As on Windows, this pattern also matches a name without a dot.
  EXPECT_TRUE(MatchWildcard("*.*", "README"));
  EXPECT_TRUE(MatchWildcard("*", ""));
  // The first star takes "XX" and the second "YbZ", so the second must reach past a later b to
  // find the c.
  EXPECT_TRUE(MatchWildcard("a*b*c", "aXXbYbZc"));
  EXPECT_FALSE(MatchWildcard("a*b*c", "aXXbYbZ"));
  // The pattern has to reach the end of the name, not just match a part of it.
  EXPECT_FALSE(MatchWildcard("*.cfg", "x.cfg.bak"));
}

class FolderTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("Show/LAST.CFG", "x");
    dir_.Write("Show/start.cfg", "yy");
    dir_.Write("Show/rivulet.so", "");
    dir_.Write("Show/Notes.txt", "");
    // A folder whose name fits *.cfg, so that listing by pattern has to include it and mark it as
    // a folder.
    std::filesystem::create_directory(dir_ / "Show/SUB.CFG");
  }
  systest::TempFolder dir_;
};

TEST_F(FolderTest, ListsByPatternWithoutRegardToCaseFoldersIncluded) {
  const auto entries = plat::sys::ListFolder(dir_ / "Show", "*.cfg");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "LAST.CFG");
  EXPECT_EQ(entries[0].size, 1u);
  // The order ignores case: by plain byte values SUB.CFG would come before start.cfg.
  EXPECT_EQ(entries[1].name, "start.cfg");
  EXPECT_EQ(entries[1].size, 2u);
  EXPECT_EQ(entries[2].name, "SUB.CFG");
  EXPECT_TRUE(entries[2].is_folder);
}

TEST_F(FolderTest, DllPatternListsSharedObjects) {
  // The pattern's extension is translated like a path's, so *.DLL looks for .so files.
  const auto entries = plat::sys::ListFolder(dir_ / "Show", "*.DLL");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "rivulet.so");
}

TEST_F(FolderTest, MissingFolderListsNothing) {
  EXPECT_TRUE(plat::sys::ListFolder(dir_ / "Nothing", "*.*").empty());
}

TEST_F(FolderTest, FindsNamesWithoutRegardToCase) {
  auto found = plat::sys::FindNoCase(dir_ / "Show", "last.cfg");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->filename(), "LAST.CFG");
  EXPECT_FALSE(plat::sys::FindNoCase(dir_ / "Show", "last.cf"));
  // Each level of a path resolves; names past a missing level are kept as given.
  EXPECT_EQ(plat::sys::ResolveNoCase(dir_ / "SHOW" / "notes.TXT"), dir_ / "Show" / "Notes.txt");
  // "show" is found as "Show"; "New" does not exist, so it and the rest stay as typed.
  EXPECT_EQ(plat::sys::ResolveNoCase(dir_ / "show" / "New" / "a.b"), dir_ / "Show" / "New" / "a.b");
}

TEST_F(FolderTest, ExactNameWinsOverOtherCases) {
  dir_.Write("Show/last.cfg", "");
  EXPECT_EQ(plat::sys::FindNoCase(dir_ / "Show", "last.cfg")->filename(), "last.cfg");
  EXPECT_EQ(plat::sys::FindNoCase(dir_ / "Show", "LAST.CFG")->filename(), "LAST.CFG");
  // Neither file has this exact spelling and both fit it, so the answer is fixed here as the upper
  // case one.
  EXPECT_EQ(plat::sys::FindNoCase(dir_ / "Show", "Last.Cfg")->filename(), "LAST.CFG");
}

}  // namespace
