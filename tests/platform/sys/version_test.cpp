#include "platform/sys/version.h"

#include "platform/sys/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "test_support.h"

namespace {

using plat::sys::ReadVersion;

TEST(Version, ReadsALibraryBySystemName) {
  systest::ScopedSettings settings;
  systest::ScopedCurrentFolder here(std::filesystem::path(SYS_TEST_TREE) / "beta");
  auto v = ReadVersion("..\\alpha\\alpha.dll");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->numbers, (std::array<std::uint16_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(v->text, "1.2.3 alpha build");
  EXPECT_EQ(v->module, "alpha");
  auto beta = ReadVersion("beta.dll");
  ASSERT_TRUE(beta);
  EXPECT_EQ(beta->text, "5.6.7.8");
}

TEST(Version, TheProgramAndThePlatformCarryTheirs) {
  auto self = plat::sys::ThisProgramVersion();
  ASSERT_TRUE(self);
  EXPECT_EQ(self->module, "platform_sys_tests");
  EXPECT_EQ(self->numbers, (std::array<std::uint16_t, 4>{12, 0, 0, 0}));
  auto platform = plat::sys::ReadVersionOfFile(std::string(DK_DIST) + "/lib/libplatform.so");
  ASSERT_TRUE(platform);
  EXPECT_EQ(platform->module, "platform");
}

TEST(Version, AbsentGivesNone) {
  systest::TempFolder dir;
  dir.Write("plain.so", "not a binary at all");
  dir.Write("short", "\x7f" "ELF");
  EXPECT_FALSE(plat::sys::ReadVersionOfFile(dir / "missing.so"));
  EXPECT_FALSE(plat::sys::ReadVersionOfFile(dir / "plain.so"));
  EXPECT_FALSE(plat::sys::ReadVersionOfFile(dir / "short"));
  EXPECT_FALSE(plat::sys::ReadVersionOfFile(dir.path()));
  // A binary built without our identity.
  EXPECT_FALSE(plat::sys::ReadVersionOfFile(std::string(SYS_TEST_TREE) + "/gamma/unresolved.so"));
}

TEST(Version, CorruptSectionTableGivesNone) {
  systest::TempFolder dir;
  auto bytes = plat::sys::ReadWholeFile(std::string(SYS_TEST_TREE) + "/alpha/alpha.so");
  ASSERT_TRUE(bytes);
  // Section header offset far past the end, then a name table index past the count.
  auto bad = *bytes;
  for (int i = 0; i < 8; ++i) bad[0x28 + i] = 0xff;
  ASSERT_TRUE(plat::sys::WriteFileAtomic(dir / "a.so", bad.data(), bad.size()));
  EXPECT_FALSE(plat::sys::ReadVersionOfFile(dir / "a.so"));
  bad = *bytes;
  bad[0x3e] = 0xff;
  bad[0x3f] = 0xff;
  ASSERT_TRUE(plat::sys::WriteFileAtomic(dir / "b.so", bad.data(), bad.size()));
  EXPECT_FALSE(plat::sys::ReadVersionOfFile(dir / "b.so"));
}

long PeakResidentKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

TEST(Version, SectionCountsBeyondTheFileAllocateNothing) {
  // A 64-byte ELF header claiming 65,535 section headers of 65,535 bytes each (4 GB).
  std::string header(64, '\0');
  header.replace(0, 6, "\x7f" "ELF\x02\x01");
  header[0x28] = 64;  // the section headers would start right after the header
  for (int at : {0x3a, 0x3b, 0x3c, 0x3d}) header[at] = '\xff';
  header[0x3e] = 1;
  systest::TempFolder dir;
  dir.Write("crafted.so", header);
  const long before = PeakResidentKb();
  EXPECT_FALSE(plat::sys::ReadVersionOfFile(dir / "crafted.so"));
  EXPECT_LT(PeakResidentKb() - before, 64 * 1024);
}

TEST(Version, ACraftedHeaderInAHugeSparseFileReadsLittle) {
  // The most section headers a header can claim, in a 5 GB file that holds them all (sparse):
  // with the entry size the format fixes, and with 65,535-byte entries.
  for (const int entry : {64, 0xffff}) {
    std::string header(64, '\0');
    header.replace(0, 6, "\x7f" "ELF\x02\x01");
    header[0x28] = 64;
    header[0x3a] = static_cast<char>(entry & 0xff);
    header[0x3b] = static_cast<char>(entry >> 8);
    header[0x3c] = header[0x3d] = '\xff';
    header[0x3e] = 1;
    systest::TempFolder dir;
    dir.Write("sparse.so", header);
    std::filesystem::resize_file(dir / "sparse.so", 5ull << 30);
    const long before = PeakResidentKb();
    EXPECT_FALSE(plat::sys::ReadVersionOfFile(dir / "sparse.so")) << entry;
    EXPECT_LT(PeakResidentKb() - before, 64 * 1024) << entry;
  }
}

}  // namespace
