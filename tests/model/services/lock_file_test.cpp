/*
 * Exercises the lock state as it travels between memory and LOCK.CFG, checking the saved bytes as
 * well as the answers after a load. The file is a payload (flags, password field, start file name,
 * then a copy of page 0) closed by a 32-bit byte sum. Typically a test sets a lock or writes a
 * file image by hand, loads it, then queries flags, password and page copy. Lock state, page
 * buffers, shown texts and injected disk faults are shared, so tests clear or overwrite them
 * before a load to prove that the values came from disk.
 */
#include <gtest/gtest.h>
#include <nettle/pbkdf2.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "deskora/model/le_bytes.h"
#include "deskora/model/lock.h"
#include "deskora/model/sum_file.h"
#include "deskora/screens/screens.h"
#include "tests/model/mixing/console_fixture.h"

namespace {

// Lays out file images byte by byte, so that password forms which a save does not produce can
// still be fed to Lock_Load.
class LockFile : public ConsoleTest {
 protected:
  std::filesystem::path Path() const { return root_ / "FILES12J" / "LOCK.CFG"; }

  // An empty text is found in any non-empty buffer, so only a non-empty text makes a useful check.
  static bool Contains(const std::vector<uint8_t>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
  }

  // An older LOCK.CFG with these 20 bytes as its password field: the password in clear, or
  // its older hash.
  void WriteOlderFile(const std::vector<uint8_t>& field, int flag0) {
    // The zero fill also pads a short password: "PASS" takes 4 of the 20 field bytes and the rest
    // stay 0. Flags 1 and 2 stay off as well.
    std::vector<uint8_t> file(lockstate::kFilePayload + 4, 0);
    file[0] = static_cast<uint8_t>(flag0);
    std::copy(field.begin(), field.end(), file.begin() + lockstate::kPassword);
    file[lockstate::kSize + 100] = 0x5A;  // something in the lock-copy page
    // The sum comes last, because any payload byte changed after it would make the file count as
    // damaged.
    dk::StoreU32(file.data() + lockstate::kFilePayload, SumFile_ByteSum(file.data(), lockstate::kFilePayload));
    WriteAll(Path(), file);
  }
  void WriteClearTextFile(const std::string& password, int flag0) {
    WriteOlderFile(std::vector<uint8_t>(password.begin(), password.end()), flag0);
  }

  // The size is compared first, so a short file ends the test here and the sum is not read past
  // its end. Callers assert this before they index into the file.
  static bool FileSumOk(const std::vector<uint8_t>& file) {
    return file.size() == lockstate::kFilePayload + 4 &&
           dk::LoadU32(file.data() + lockstate::kFilePayload) == SumFile_ByteSum(file.data(), lockstate::kFilePayload);
  }
};

TEST_F(LockFile, RoundTripKeepsOnlyAHashOfThePassword) {
  State_SetName(StateKey::ShowName, 0, "CONCERT");
  // A marker in page 0, the current page. It is followed through the lock copy, the file and back.
  PageBuf_Get(0)->bytes[1234] = 0x77;
  Lock_Set(1, 1, 0, "SECRET");
  EXPECT_EQ(PageBuf_Get(PageBuf_LockCopy())->bytes[1234], 0x77) << "the lock copy is the current page";

  const auto file = ReadAll(Path());
  ASSERT_TRUE(FileSumOk(file));
  EXPECT_FALSE(Contains(file, "SECRET"));
  EXPECT_EQ(file[lockstate::kPassword], lockstate::kMarkPbkdf2);
  EXPECT_EQ(file[0], 1);
  EXPECT_EQ(file[1], 1);
  EXPECT_EQ(file[2], 0);
  // Reading the name as a C string relies on the zero after its last character.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + lockstate::kStartFile)), "CONCERT");
  EXPECT_EQ(file[lockstate::kSize + 1234], 0x77);

  Lock_Clear();
  // With flags and page copy wiped, the 0x77 and the password answers below can only come from the
  // file.
  PageBuf_Get(PageBuf_LockCopy())->bytes.fill(0);
  EXPECT_EQ(Lock_AnyActive(), 0);
  Lock_Load(2);
  EXPECT_EQ(Lock_GetFlag(0), 1);
  EXPECT_EQ(Lock_GetFlag(1), 1);
  EXPECT_EQ(Lock_AnyActive(), 1);
  EXPECT_EQ(PageBuf_Get(PageBuf_LockCopy())->bytes[1234], 0x77);
  EXPECT_EQ(Lock_CheckPassword("SECRET"), 1);
  EXPECT_EQ(Lock_CheckPassword("secret"), 0);
  EXPECT_EQ(Lock_CheckPassword(""), 0);
  EXPECT_EQ(Lock_IsCurrentShowLocked(), 1);
  EXPECT_TRUE(ShownTexts().empty());

  // Two salts: the same password never gives the same bytes twice.
  Lock_Set(0, 0, 0, "SECRET");
  const auto again = ReadAll(Path());
  // Bytes 3 to 22 are the whole 20-byte password field, so a different salt is enough to make the
  // two differ.
  EXPECT_FALSE(std::equal(file.begin() + 3, file.begin() + 23, again.begin() + 3));
  EXPECT_EQ(again[lockstate::kStartFile], 0) << "no start file without flag 1";
}

TEST_F(LockFile, ClearTextFileIsReadAndRewrittenHashed) {
  WriteClearTextFile("PASS", 1);
  Lock_Load(2);
  EXPECT_EQ(Lock_GetFlag(0), 1);
  EXPECT_EQ(Lock_CheckPassword("PASS"), 1);
  // A prefix of the stored password must fail: the whole length counts.
  EXPECT_EQ(Lock_CheckPassword("PAS"), 0);
  EXPECT_EQ(PageBuf_Get(PageBuf_LockCopy())->bytes[100], 0x5A);
  const auto file = ReadAll(Path());
  ASSERT_TRUE(FileSumOk(file));
  EXPECT_FALSE(Contains(file, "PASS"));
  EXPECT_EQ(file[lockstate::kPassword], lockstate::kMarkPbkdf2);
  EXPECT_EQ(file[lockstate::kSize + 100], 0x5A);

  // An older file without a password stays as it is.
  WriteClearTextFile("", 0);
  // Compared byte for byte after the load, which shows that an empty password field triggers no
  // conversion.
  const auto before = ReadAll(Path());
  Lock_Load(2);
  EXPECT_EQ(Lock_CheckPassword(""), 1);
  EXPECT_EQ(ReadAll(Path()), before);
}

// The field as PBKDF2-HMAC-SHA256 gives it: the first 11 bytes of the standard derivation.
TEST_F(LockFile, PasswordFieldHoldsTheStandardDerivation) {
  Lock_Set(0, 0, 0, "password");
  const auto file = ReadAll(Path());
  ASSERT_TRUE(FileSumOk(file));
  const uint8_t* field = file.data() + lockstate::kPassword;
  // The salt and hash offsets used below hold only for this form of the field, so another mark
  // stops the test.
  ASSERT_EQ(field[0], lockstate::kMarkPbkdf2);
  // The salt drawn for this file, with the standard derivation computed apart.
  std::vector<uint8_t> expected(lockstate::kHashSize);
  // The salt has to be read back from the file because each lock set draws a new one, which rules
  // out a fixed expected value. The 8 is the length of "password" without its terminating zero.
  pbkdf2_hmac_sha256(8, reinterpret_cast<const uint8_t*>("password"), lockstate::kPbkdf2Rounds, lockstate::kSaltSize,
                     field + lockstate::kSaltAt, expected.size(), expected.data());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), field + lockstate::kHashAt));
}

// An older file's hashed password: verified, refused when wrong, and kept in the current
// form from the first right answer on, written at the next save.
TEST_F(LockFile, OlderHashIsVerifiedAndRewrittenAtTheNextSave) {
  // "SECRET" with the salt 11 22 .. 88, as older versions stored it.
  const std::vector<uint8_t> older = {0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0xd7,
                                      0x47, 0xe8, 0x27, 0x77, 0x32, 0x16, 0x04, 0x54, 0x28, 0xc2};
  WriteOlderFile(older, 1);
  const auto before = ReadAll(Path());
  Lock_Load(2);
  EXPECT_EQ(ReadAll(Path()), before) << "nothing to rewrite before the password is known";
  // Wrong answers are tried first: the right one replaces the field in memory, and the older form
  // could no longer be tested.
  EXPECT_EQ(Lock_CheckPassword("secret"), 0);
  EXPECT_EQ(Lock_CheckPassword(""), 0);
  EXPECT_EQ(Lock_State().bytes[lockstate::kPassword], lockstate::kMarkSha256Rounds) << "a wrong answer changes nothing";
  EXPECT_EQ(Lock_CheckPassword("SECRET"), 1);
  EXPECT_EQ(Lock_State().bytes[lockstate::kPassword], lockstate::kMarkPbkdf2);

  // Up to here only the state in memory has the new form; this save carries it to the file.
  ASSERT_EQ(Lock_Save(2), 1);
  const auto file = ReadAll(Path());
  ASSERT_TRUE(FileSumOk(file));
  EXPECT_EQ(file[lockstate::kPassword], lockstate::kMarkPbkdf2);
  EXPECT_EQ(file[0], 1);
  EXPECT_EQ(file[lockstate::kSize + 100], 0x5A);
  // Cleared so that the last two checks run against the rewritten field as loaded from disk.
  Lock_Clear();
  Lock_Load(2);
  EXPECT_EQ(Lock_CheckPassword("SECRET"), 1);
  EXPECT_EQ(Lock_CheckPassword("SECRET "), 0);
}

TEST_F(LockFile, StartFileNameIsTerminatedOnLoad) {
  std::vector<uint8_t> file(lockstate::kFilePayload + 4, 0);
  file[1] = 1;
  // Fills all 20 name bytes and so leaves no terminator inside the field.
  std::memset(file.data() + lockstate::kStartFile, 'A', 20);
  dk::StoreU32(file.data() + lockstate::kFilePayload, SumFile_ByteSum(file.data(), lockstate::kFilePayload));
  WriteAll(Path(), file);
  Lock_Load(2);
  EXPECT_EQ(Lock_State().bytes[lockstate::kStartFile + 19], 0);
  // The loaded name is 19 letters long and this one 8. Flag 1 is set in the file, so the 0 below
  // comes from comparing the full names, not from a missing lock.
  State_SetName(StateKey::ShowName, 0, "AAAAAAAA");
  EXPECT_EQ(Lock_IsCurrentShowLocked(), 0);
}

TEST_F(LockFile, MissingOrDamagedFileUnlocks) {
  // First start: silent, a default lock page, the file written.
  Lock_State().bytes[0] = 1;
  Lock_Load(2);
  EXPECT_EQ(Lock_AnyActive(), 0);
  EXPECT_TRUE(ShownTexts().empty());
  EXPECT_EQ(Page_GetText(PageBuf_LockCopy(), PageSection::Header, 0, PageField::PageName), "LOCK");
  EXPECT_TRUE(FileSumOk(ReadAll(Path())));

  // Damaged: the read error, then the lost lock is told; the file is kept as LOCK.BAD and an
  // unlocked file written in its place, so that the next start is silent: the kept file is
  // told once. A second damaged file goes beside the first, never over it.
  const auto data = root_ / "FILES12J";
  // At 100 bytes it is far too short for payload and sum. The second damaged file differs in
  // length and fill, so the two kept copies cannot be confused.
  const std::vector<uint8_t> damaged(100, 1);
  const std::string lost = ". The console is not locked: set the lock again";
  WriteAll(Path(), damaged);
  Lock_State().bytes[2] = 1;
  // A stale name, so that reading "LOCK" afterwards proves the page was reset and not just left
  // alone.
  Page_SetText(PageBuf_LockCopy(), PageSection::Header, 0, PageField::PageName, 0, 0, "OLD");
  Lock_Load(2);
  EXPECT_EQ(Lock_AnyActive(), 0);
  // Taken once into a copy: the texts have to be gone by the time the next load is checked for
  // silence.
  const auto texts = ShownTexts();  // the console's boxes first
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "LOCK.CFG cannot be read: it is kept as LOCK.BAD" + lost);
  EXPECT_NE(texts[1].find("File read error"), std::string::npos);
  EXPECT_EQ(ReadAll(data / "LOCK.BAD"), damaged);
  EXPECT_EQ(Page_GetText(PageBuf_LockCopy(), PageSection::Header, 0, PageField::PageName), "LOCK");
  EXPECT_TRUE(FileSumOk(ReadAll(Path())));
  Lock_Load(2);
  EXPECT_TRUE(ShownTexts().empty());
  EXPECT_EQ(Lock_AnyActive(), 0);
  EXPECT_EQ(ReadAll(data / "LOCK.BAD"), damaged);
  const std::vector<uint8_t> damaged_again(200, 2);
  WriteAll(Path(), damaged_again);
  Lock_Load(2);
  EXPECT_EQ(ShownTexts().front(), "LOCK.CFG cannot be read: it is kept as LOCK.BAD2" + lost);
  EXPECT_EQ(ReadAll(data / "LOCK.BAD"), damaged);
  EXPECT_EQ(ReadAll(data / "LOCK.BAD2"), damaged_again);
  // A lock set writes the file: the start is silent again.
  Lock_Set(0, 0, 0, "");
  Lock_Load(2);
  EXPECT_TRUE(ShownTexts().empty());
  EXPECT_TRUE(FileSumOk(ReadAll(Path())));
  std::filesystem::remove(data / "LOCK.BAD2");

  // One that cannot be kept aside is told and left as it is: nothing is written over it.
  std::filesystem::remove(root_ / "FILES12J" / "LOCK.BAD");
  WriteAll(Path(), damaged);
  // Armed only after the damaged file is written, so that the fault hits the attempt to keep it
  // aside, and cleared right after the load so that it cannot reach later file work.
  fileio::InjectStepFault(1, fileio::StepFault::Fail);
  Lock_Load(2);
  fileio::ClearStepFault();
  EXPECT_EQ(Lock_AnyActive(), 0);
  EXPECT_EQ(ShownTexts().front(),
            "LOCK.CFG cannot be read: it is left as it is. The console is not locked: set the lock again");
  EXPECT_EQ(ReadAll(Path()), damaged);
  EXPECT_FALSE(std::filesystem::exists(root_ / "FILES12J" / "LOCK.BAD"));
}

TEST_F(LockFile, SetRefreshesTheLockCopyEvenWithOutputsUnlocked) {
  PageBuf_Get(0)->bytes[10] = 1;
  Lock_Set(0, 0, 0, "");
  // Changed between two identical lock sets: a copy made only when a flag is on, or only the first
  // time, would still hold 1.
  PageBuf_Get(0)->bytes[10] = 2;
  Lock_Set(0, 0, 0, "");
  EXPECT_EQ(PageBuf_Get(PageBuf_LockCopy())->bytes[10], 2);
  EXPECT_EQ(Lock_CheckPassword(""), 1);
  EXPECT_EQ(Lock_CheckPassword("x"), 0);
}

TEST_F(LockFile, FullDiskIsReported) {
  // One byte below the 25000 that count as enough, so the save gives up and no file appears.
  Disk_SetSpaceQuery([](const std::string&) { return plat::sys::DiskSpace{24999, 1u << 30}; });
  EXPECT_EQ(Lock_Save(2), 0);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Error saving lock file"});
  EXPECT_FALSE(std::filesystem::exists(Path()));

  fileio::InjectWriteFault(1, fileio::WriteFault::NoSpace);
  // Back to the real disk's figures, so that the space check no longer refuses and the failure
  // comes from the write itself.
  Disk_SetSpaceQuery(nullptr);
  EXPECT_EQ(Lock_Save(2), 0);
  EXPECT_EQ(ShownTexts().back(), "Error saving lock file");
}

TEST_F(LockFile, FreeSpaceThresholdAndLargeDisks) {
  struct Case {
    uint64_t free, total;
    int which;
    uint64_t answer;
  };
  const uint64_t four_gib = 4ull << 30;
  // With which at 1 the answer is the free space, or 0 below 25000; with 0 it is the total,
  // whatever is free (10 free still gives 8 GiB). The 4 GiB rows catch a 32-bit result: 4 GiB
  // would wrap to 0 and 4 GiB + 1 to 1.
  const Case cases[] = {{25000, 1 << 20, 1, 25000},      {24999, 1 << 20, 1, 0},
                        {four_gib, four_gib * 2, 1, four_gib}, {four_gib + 1, four_gib * 2, 1, four_gib + 1},
                        {10, four_gib * 2, 0, four_gib * 2}};
  for (const Case& c : cases) {
    Disk_SetSpaceQuery([&](const std::string&) { return plat::sys::DiskSpace{c.free, c.total}; });
    EXPECT_EQ(Disk_HasFreeSpace(2, c.which), c.answer) << c.free;
  }
  std::string asked;
  Disk_SetSpaceQuery([&](const std::string& path) {
    asked = path;
    return std::nullopt;
  });
  EXPECT_EQ(Disk_HasFreeSpace(1, 1), 0u) << "an error counts as nothing";
  EXPECT_EQ(asked, Files_RemovableRoot());
  // The query above refers to a local string, so it is taken out before that string goes away.
  Disk_SetSpaceQuery(nullptr);
  EXPECT_GT(Disk_HasFreeSpace(2, 0), 0u) << "the real disk";
}

TEST_F(LockFile, FileAndSelectionChecks) {
  State_SetName(StateKey::ShowName, 0, "Concert");
  // Flag 1 locks the show that is current at this moment, so the name has to be set before the
  // call.
  Lock_Set(0, 1, 0, "");
  EXPECT_EQ(Lock_CheckFile("CONCERT"), 0);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"File CONCERT is locked"});
  EXPECT_EQ(Lock_CheckFile("OTHER"), 1);
  EXPECT_EQ(Lock_IsCurrentShowLocked(), 1);
  State_SetName(StateKey::ShowName, 0, "concert");
  EXPECT_EQ(Lock_IsCurrentShowLocked(), 1) << "one rule: case does not count";

  EXPECT_EQ(Lock_IsSelectionLocked(), 0);
  Lock_Set(1, 0, 0, "");
  EXPECT_EQ(Lock_IsSelectionLocked(), 0) << "no processing channel selected";
  // Screen and column are both set before the check, as the selection lock needs a processing
  // channel to be selected.
  Screen_SetStateForTests({kScreenKavi, 0, kScreenKavi});  // the Kavi screen's processing column
  State_Set(StateKey::ProcColumn, 12);
  EXPECT_EQ(Lock_IsSelectionLocked(), 1);
  // The selection stays as it was, so the change to 0 comes from the cleared flag alone.
  Lock_Clear();
  EXPECT_EQ(Lock_IsSelectionLocked(), 0);
}

}  // namespace
