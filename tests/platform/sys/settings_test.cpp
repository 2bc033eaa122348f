/*
 * Writes settings through the public calls and also plants key files by hand, to check both the
 * stored values and what happens to damaged files. A key is a folder with one text file of typed
 * values, and reading a key is what finds damage, repairs the file and sets the damaged one aside.
 * Each repair leaves one text in a list that TakeSettingsProblems hands over and empties, so the
 * order of reads and takes matters. The last tests drop the usual environment variables and check
 * when the fallback folder is accepted or refused.
 */
#include "platform/sys/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/files.h"
#include "test_support.h"

namespace {

using namespace plat::sys;

constexpr std::string_view kKey = "Software\\Deskora\\Plugins\\Rivulet";

class SettingsTest : public testing::Test {
 protected:
  // Each part of a key is a folder named in lower case, with the values in a file inside the last
  // one. The path must be passed in lower case, since nothing is folded here.
  std::filesystem::path KeyFile(const std::string& lower_path) const {
    return settings_.root() / "settings" / lower_path / ".values";
  }
  systest::ScopedSettings settings_;
};

TEST_F(SettingsTest, TypedValuesRoundTripUnderTheRedirectedRoot) {
  // Holds a zero, bytes on both sides of the sign bit, and the equals sign and line end that also
  // divide the settings file.
  const std::uint8_t blob[] = {0, 1, 0x7f, 0x80, 0xff, '=', '\n'};
  ASSERT_TRUE(WriteBinarySetting(kKey, "Options", blob, sizeof blob));
  // Larger than a signed 32-bit number can hold, so a signed conversion on the way would show.
  ASSERT_TRUE(WriteDwordSetting(kKey, "Count", 0xfedcba98u));
  // The backslash and line end need escaping in a file of lines, and the last byte is not valid
  // UTF-8 on its own.
  ASSERT_TRUE(WriteStringSetting(kKey, "Last preset", "Hall \\ big\n\xe9"));
  // A null pointer is accepted together with a size of zero, and the value must then read as
  // present but empty, not as missing.
  ASSERT_TRUE(WriteBinarySetting(kKey, "Empty", nullptr, 0));

  EXPECT_TRUE(std::filesystem::exists(KeyFile("software/deskora/plugins/rivulet")));
  EXPECT_EQ(*ReadBinarySetting(kKey, "options"), std::vector<std::uint8_t>(blob, blob + sizeof blob));
  EXPECT_EQ(*ReadDwordSetting("software\\DESKORA\\plugins\\rivulet", "Count"), 0xfedcba98u);
  EXPECT_EQ(*ReadStringSetting(kKey, "Last preset"), "Hall \\ big\n\xe9");
  EXPECT_TRUE(ReadBinarySetting(kKey, "Empty")->empty());

  const auto info = QuerySetting(kKey, "Options");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->type, SettingType::Binary);
  EXPECT_EQ(info->size, sizeof blob);
  EXPECT_EQ(QuerySetting(kKey, "Count")->type, SettingType::Dword);
  // Names are listed in the order they were first written and with their own spelling, though
  // lookups ignore case.
  EXPECT_EQ(ListSettings(kKey), (std::vector<std::string>{"Options", "Count", "Last preset", "Empty"}));
  EXPECT_TRUE(TakeSettingsProblems().empty());
}

TEST_F(SettingsTest, WrongTypeOrMissingReadsNothing) {
  ASSERT_TRUE(WriteDwordSetting(kKey, "Count", 3));
  EXPECT_FALSE(ReadStringSetting(kKey, "Count"));
  EXPECT_FALSE(ReadBinarySetting(kKey, "Count"));
  EXPECT_FALSE(ReadDwordSetting(kKey, "Other"));
  EXPECT_FALSE(ReadDwordSetting("Software\\Nobody", "Count"));
  // The fallback is used for a value of the wrong type as well as for a missing one.
  EXPECT_EQ(StringSetting(kKey, "Count", "fallback"), "fallback");
}

TEST_F(SettingsTest, OverwriteAndDelete) {
  ASSERT_TRUE(WriteDwordSetting(kKey, "Count", 1));
  // The name differs only in case, so this replaces the number, type included, and one value
  // remains.
  ASSERT_TRUE(WriteStringSetting(kKey, "COUNT", "now a string"));
  EXPECT_EQ(ListSettings(kKey).size(), 1u);
  EXPECT_EQ(*ReadStringSetting(kKey, "count"), "now a string");
  ASSERT_TRUE(DeleteSetting(kKey, "Count"));
  // Deleting what is no longer there reports failure.
  EXPECT_FALSE(DeleteSetting(kKey, "Count"));
  EXPECT_TRUE(SettingsKeyExists("Software\\Deskora"));
  // Deleting a key takes the keys below it along, which the check on the deeper key shows.
  ASSERT_TRUE(DeleteSettingsKey("Software\\Deskora"));
  EXPECT_FALSE(SettingsKeyExists(kKey));
}

TEST_F(SettingsTest, RefusesBadKeysAndNames) {
  // Key parts become folder names, so empty parts, dot-dot, slashes and a leading dot are refused.
  for (const char* key : {"", "a\\\\b", "..\\x", "a\\..", "a/b", ".hidden"})
    EXPECT_FALSE(WriteDwordSetting(key, "v", 1)) << key;
  // The file puts an equals sign between name and value, so a name cannot hold one; spaces at its
  // ends and tabs are refused too.
  for (const char* name : {"", "a=b", " lead", "trail ", "tab\there"})
    EXPECT_FALSE(WriteDwordSetting(kKey, name, 1)) << name;
  // The refused writes must not leave an empty key behind.
  EXPECT_FALSE(SettingsKeyExists(kKey));
}

// A damaged key file keeps what reads: only the unreadable line is dropped, the damaged file
// goes aside beside an earlier kept one (never over it), the key's file is written again,
// and one text says what was reset and where the file is. Other keys are not touched.
TEST_F(SettingsTest, DamagedFileKeepsWhatReadsAndGoesAsideUnderAFreeName) {
  ASSERT_TRUE(WriteDwordSetting("Good", "Kept", 7));
  const auto file = KeyFile("platform");
  const auto folder = file.parent_path();
  const std::string damaged =
      "[deskora settings 1]\nstring COM1 = /dev/pts/4\ngarbage line\nstring COM3 = /dev/pts/5\n";
  // This write makes the key's folder; the file in it is then replaced behind the settings' back.
  ASSERT_TRUE(WriteStringSetting(kPlatformKey, "COM1", "x"));
  // With this name taken, the next damaged file has to go to ".values.damaged2".
  ASSERT_TRUE(WriteFileAtomic(folder / ".values.damaged", "before\n", 7));
  ASSERT_TRUE(WriteFileAtomic(file, damaged.data(), damaged.size()));

  // The first read finds the damage and repairs the file. It must return the value from the
  // planted file, not the "x" written earlier.
  EXPECT_EQ(*ReadStringSetting(kPlatformKey, "COM1"), "/dev/pts/4");
  EXPECT_EQ(*ReadStringSetting(kPlatformKey, "COM3"), "/dev/pts/5");
  EXPECT_EQ(TakeSettingsProblems(),
            std::vector<std::string>{"The settings file \"" + file.string() + "\" is damaged, and kept as \"" +
                                     (folder / ".values.damaged2").string() +
                                     "\": line 3 cannot be read. What line 3 held is back to its default; "
                                     "the 2 other settings in it are kept"});
  auto kept = ReadWholeFile(folder / ".values.damaged2");
  ASSERT_TRUE(kept);
  EXPECT_EQ(std::string(kept->begin(), kept->end()), damaged);
  kept = ReadWholeFile(folder / ".values.damaged");
  EXPECT_EQ(std::string(kept->begin(), kept->end()), "before\n");
  // Settings may be private, so the kept copy is readable and writable by its owner alone.
  EXPECT_EQ(std::filesystem::status(folder / ".values.damaged2").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // Written again whole: the next reads find nothing to tell.
  kept = ReadWholeFile(file);
  EXPECT_EQ(std::string(kept->begin(), kept->end()),
            "[deskora settings 1]\nstring COM1 = /dev/pts/4\nstring COM3 = /dev/pts/5\n");
  ASSERT_TRUE(WriteDwordSetting(kPlatformKey, "Full screen", 1));
  // The new value follows the two kept ones, so the rewrite did not change their order.
  EXPECT_EQ(ListSettings(kPlatformKey), (std::vector<std::string>{"COM1", "COM3", "Full screen"}));
  EXPECT_EQ(*ReadDwordSetting("Good", "Kept"), 7u);
  EXPECT_TRUE(TakeSettingsProblems().empty());
}

TEST_F(SettingsTest, DamageCases) {
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> kept;  // "name=dword" of what is read afterwards
    std::string told;               // after "is damaged, and kept as ...: "
  };
  std::string many = "[deskora settings 1]\ndword A = 1\n";
  for (int i = 0; i < 150; ++i) many += "dword B" + std::to_string(i) + " = x\n";
  many += "dword C = 2\n";
  std::string scattered = "[deskora settings 1]\n";
  for (int i = 0; i < 8; ++i) scattered += "dword A" + std::to_string(i) + " = " + std::to_string(i) + "\n= =\n";
  // Each entry gives a whole file and the exact text expected for it. 4294967296 is one more than
  // 32 bits can hold, and "\x4" is an escape cut short. In "set twice" the later value and its
  // spelling win but keep the earlier place, so "a=3" comes before "B=2".
  const Case cases[] = {
      {"no header", "dword A = 1\n", {"A=1"},
       "its first line is not \"[deskora settings 1]\". The setting in it is kept"},
      {"another header", "[deskora settings 9]\ndword A = 1\n", {"A=1"},
       "its first line is not \"[deskora settings 1]\". The setting in it is kept"},
      {"cut short", "[deskora settings 1]\ndword A = 1\ndword B = ", {"A=1"},
       "line 3 (\"B\") cannot be read. \"B\" is back to its default; the other setting in it is kept"},
      {"unknown type and bad values", "[deskora settings 1]\nqword A = 1\ndword B = 4294967296\ndword C = 3\n"
       "binary D = 0\nstring E = \\x4\n", {"C=3"},
       "line 2 (\"A\"), line 3 (\"B\"), line 5 (\"D\") and line 6 (\"E\") cannot be read. \"A\", \"B\", \"D\" and "
       "\"E\" are back to their defaults; the other setting in it is kept"},
      {"nothing readable", "[deskora settings 1]\n= = =\n", {},
       "line 2 cannot be read. What line 2 held is back to its default; no other setting was in it"},
      {"set twice", "[deskora settings 1]\ndword A = 1\ndword B = 2\ndword a = 3\n", {"a=3", "B=2"},
       "\"A\" of line 2 is set again on line 4, which is taken. The 2 settings in it are kept"},
      {"empty", "", {}, "it is empty. Every setting it held is back to its default"},
      // A run of lines is one range, whatever they named.
      {"150 lines in a row", many, {"A=1", "C=2"},
       "lines 3 to 152 cannot be read. What lines 3 to 152 held is back to its default; the 2 other settings in it "
       "are kept"},
      {"lines apart", scattered, {"A0=0", "A1=1", "A2=2", "A3=3", "A4=4", "A5=5", "A6=6", "A7=7"},
       "8 lines between line 3 and line 17 cannot be read. What they held is back to its default; the 8 other "
       "settings in it are kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Deleting the key also clears away the file set aside by the case before, so each case
    // expects the plain name without a number.
    ASSERT_TRUE(DeleteSettingsKey("K"));
    // Makes the key's folder again. Z must not show up later, because the planted file replaces
    // this one whole.
    ASSERT_TRUE(WriteDwordSetting("K", "Z", 5));
    ASSERT_TRUE(WriteFileAtomic(KeyFile("k"), c.content.data(), c.content.size()));
    std::vector<std::string> read;
    // Listing is the first read of the planted file, so the repair happens here and the values
    // come from what was kept.
    for (const std::string& name : ListSettings("K")) read.push_back(name + "=" + std::to_string(*ReadDwordSetting("K", name)));
    EXPECT_EQ(read, c.kept);
    const auto problems = TakeSettingsProblems();
    // The file was read several times by now, yet the damage is told once.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "The settings file \"" + KeyFile("k").string() + "\" is damaged, and kept as \"" +
                               (KeyFile("k").parent_path() / ".values.damaged").string() + "\": " + c.told);
    auto aside = ReadWholeFile(KeyFile("k").parent_path() / ".values.damaged");
    ASSERT_TRUE(aside);
    EXPECT_EQ(std::string(aside->begin(), aside->end()), c.content);
  }
}

// A key file edited by hand on another system (CR LF line ends) is whole: its values are taken
// as written, nothing is told or set aside.
TEST_F(SettingsTest, LineEndsOfAnotherSystem) {
  // If the carriage return were not dropped, it would end up in the COM1 string and make the
  // number unreadable.
  const std::string content = "[deskora settings 1]\r\nstring COM1 = /dev/pts/4\r\ndword A = 7\r\n";
  ASSERT_TRUE(WriteDwordSetting("K", "Z", 5));
  ASSERT_TRUE(WriteFileAtomic(KeyFile("k"), content.data(), content.size()));
  EXPECT_EQ(*ReadStringSetting("K", "COM1"), "/dev/pts/4");
  EXPECT_EQ(*ReadDwordSetting("K", "A"), 7u);
  EXPECT_TRUE(TakeSettingsProblems().empty());
  EXPECT_FALSE(std::filesystem::exists(KeyFile("k").parent_path() / ".values.damaged"));
}

// The writer ends every line: a last line without its end (cut inside its value, a tail
// zeroed, or added by hand without one) is taken as missing, the lines before it are read,
// and the file is told and kept aside. A NUL inside a string is damage too.
TEST_F(SettingsTest, ALastLineWithoutItsEndIsTakenAsMissing) {
  const std::pair<const char*, std::string> cases[] = {
      {"cut inside the last value", "[deskora settings 1]\ndword A = 7\nstring COM1 = /dev/pts/4\nstring COM3 = /sim/mid"},
      {"CR LF, no last line end", "[deskora settings 1]\r\ndword A = 7\r\nstring COM1 = /dev/pts/4\r\nstring COM3 = /x"},
      {"the tail zeroed", "[deskora settings 1]\ndword A = 7\nstring COM1 = /dev/pts/4\nstring COM3 = /sim/mid" +
                              std::string(8, '\0')},
      {"a NUL inside a string", "[deskora settings 1]\ndword A = 7\nstring COM1 = /dev/pts/4\nstring COM3 = /s" +
                                    std::string(1, '\0') + "m\n"},
  };
  for (const auto& [what, content] : cases) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(DeleteSettingsKey("K"));
    // Frees the plain name, so the copy checked below is the one from this case.
    std::filesystem::remove(KeyFile("k").parent_path() / ".values.damaged");
    ASSERT_TRUE(WriteDwordSetting("K", "Z", 5));
    ASSERT_TRUE(WriteFileAtomic(KeyFile("k"), content.data(), content.size()));
    EXPECT_EQ(*ReadStringSetting("K", "COM1"), "/dev/pts/4");
    EXPECT_EQ(*ReadDwordSetting("K", "A"), 7u);
    // The cut value must not be returned even in part.
    EXPECT_FALSE(ReadStringSetting("K", "COM3").has_value());
    const std::vector<std::string> told = TakeSettingsProblems();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("line 4 (\"COM3\") cannot be read"), std::string::npos) << told[0];
    auto aside = ReadWholeFile(KeyFile("k").parent_path() / ".values.damaged");
    ASSERT_TRUE(aside);
    EXPECT_EQ(std::string(aside->begin(), aside->end()), content);
  }
}

// A file that cannot be read at all (here a folder in its place) is moved aside whole; one
// that cannot be set aside stays as it is, its readable values used, and is told once.
TEST_F(SettingsTest, AFileThatCannotBeReadOrSetAside) {
  const auto file = KeyFile("k");
  // Puts a folder that is not empty where the values file belongs, so it can be neither read as a
  // file nor simply overwritten.
  std::filesystem::create_directories(file / "inside");
  EXPECT_FALSE(ReadDwordSetting("K", "A"));
  auto problems = TakeSettingsProblems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("\" is damaged, and kept as \"" + (file.parent_path() / ".values.damaged").string() +
                             "\": it cannot be read ("),
            std::string::npos)
      << problems[0];
  EXPECT_NE(problems[0].find("Every setting it held is back to its default"), std::string::npos) << problems[0];
  EXPECT_TRUE(std::filesystem::is_directory(file.parent_path() / ".values.damaged"));
  // With the folder out of the way, the key can be written again.
  ASSERT_TRUE(WriteDwordSetting("K", "A", 1));

  // Every aside name taken.
  for (int n = 2; n <= 999; ++n) std::ofstream(file.parent_path() / (".values.damaged" + std::to_string(n)));
  // The folder moved above holds the plain name and the loop took numbers 2 to 999, so there is no
  // name left for this damaged file.
  const std::string damaged = "[deskora settings 1]\ndword A = 2\nx\n";
  ASSERT_TRUE(WriteFileAtomic(file, damaged.data(), damaged.size()));
  // The file is still damaged at the second read, so the same problem is met twice and must be
  // told once.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(*ReadDwordSetting("K", "A"), 2u);
  problems = TakeSettingsProblems();
  ASSERT_EQ(problems.size(), 1u) << "told once";
  EXPECT_NE(problems[0].find("is damaged, and stays as it is because it could not be kept aside (every name up to "
                             ".values.damaged999 is taken): line 3 cannot be read"),
            std::string::npos)
      << problems[0];
  auto still = ReadWholeFile(file);
  // The file must not be rewritten when no copy could be kept, or the unreadable line would be
  // lost.
  EXPECT_EQ(std::string(still->begin(), still->end()), damaged);
}

// Without XDG_CONFIG_HOME and HOME the root is a folder that anyone could make first: it is
// used only while it is ours alone.
class FallbackSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Only variables that were set are saved, so TearDown does not create one that was not there
    // before.
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
      ::unsetenv(name);
    }
    // An empty root ends any earlier redirection, so the next use has to work out the root again,
    // now under the test's own folder.
    SetSettingsRoot({});
    SetSettingsFallbackParent(tmp_.path());
    (void)TakeSettingsProblems();
  }
  void TearDown() override {
    SetSettingsFallbackParent({});
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    (void)TakeSettingsProblems();
  }
  // The user's number is part of the name, so users who share the parent folder do not meet in one
  // place.
  std::filesystem::path Fallback() const { return tmp_ / ("deskora-settings-" + std::to_string(::getuid())); }

  systest::TempFolder tmp_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(FallbackSettingsTest, IsMadePrivateAndUsed) {
  // With an empty umask nothing is masked off, so the private mode must come from the settings
  // code itself. The old umask is put back right after the write.
  const mode_t umask = ::umask(0);
  ASSERT_TRUE(WriteStringSetting(kPlatformKey, "Web browser", "/usr/bin/firefox"));
  ::umask(umask);
  EXPECT_EQ(SettingsRoot(), Fallback());
  for (const auto& folder : {Fallback(), Fallback() / "platform"})
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all) << folder;
  EXPECT_TRUE(std::filesystem::exists(Fallback() / "platform" / ".values"));
  EXPECT_EQ(StringSetting(kPlatformKey, "Web browser", "xdg-open"), "/usr/bin/firefox");
  EXPECT_TRUE(TakeSettingsProblems().empty());
}

// Someone else's folder would choose the commands we start (the web browser, the power-off):
// its values are never read, nothing is saved, and the reason is given once.
TEST_F(FallbackSettingsTest, SomeoneElsesFolderIsNeverUsed) {
  systest::TempFolder planted;
  planted.Write("platform/.values", "[deskora settings 1]\nstring Web browser = /tmp/evil\n");
  // The cases build on each other and must run in this order. The first moves the planted folder
  // to the fallback's place, the second only changes its mode, and the third moves it back and
  // puts a link there.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"open to all", [&] { std::filesystem::rename(planted.path(), Fallback()); ::chmod(Fallback().c_str(), 0777); }},
      {"open to the group", [&] { ::chmod(Fallback().c_str(), 0770); }},
      {"a link", [&] {
         // The target is now private and belongs to this user, so the link itself is the only
         // reason left to refuse it.
         std::filesystem::rename(Fallback(), planted.path());
         ::chmod(planted.path().c_str(), 0700);
         std::filesystem::create_directory_symlink(planted.path(), Fallback());
       }},
  };
  for (const auto& [what, make] : cases) {
    make();
    SetSettingsFallbackParent(tmp_.path());  // a fresh start
    // An empty path means that there is no root to use.
    EXPECT_EQ(SettingsRoot(), std::filesystem::path()) << what;
    // The planted browser must not come through; the caller's default is used instead.
    EXPECT_EQ(StringSetting(kPlatformKey, "Web browser", "xdg-open"), "xdg-open") << what;
    const auto refused = WriteDwordSetting(kPlatformKey, "Full screen", 1);
    ASSERT_FALSE(refused) << what;
    EXPECT_NE(refused.error().find(Fallback().string()), std::string::npos) << refused.error();
    EXPECT_FALSE(SettingsKeyExists(kPlatformKey)) << what;
    // The root, a read, a write and a key check were all refused, yet one text is left for them
    // together.
    EXPECT_EQ(TakeSettingsProblems().size(), 1u) << what;
  }
  EXPECT_TRUE(std::filesystem::exists(planted / "platform" / ".values"));
  // The refused folder is left as it was: its file was not moved aside as a damaged one would be.
  EXPECT_FALSE(std::filesystem::exists(planted / "platform" / ".values.damaged"));
}

}  // namespace
