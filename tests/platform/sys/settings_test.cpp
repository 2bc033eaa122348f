#include "platform/sys/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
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
  std::filesystem::path KeyFile(const std::string& lower_path) const {
    return settings_.root() / "settings" / lower_path / ".values";
  }
  systest::ScopedSettings settings_;
};

TEST_F(SettingsTest, TypedValuesRoundTripUnderTheRedirectedRoot) {
  const std::uint8_t blob[] = {0, 1, 0x7f, 0x80, 0xff, '=', '\n'};
  ASSERT_TRUE(WriteBinarySetting(kKey, "Options", blob, sizeof blob));
  ASSERT_TRUE(WriteDwordSetting(kKey, "Count", 0xfedcba98u));
  ASSERT_TRUE(WriteStringSetting(kKey, "Last preset", "Hall \\ big\n\xe9"));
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
  EXPECT_EQ(ListSettings(kKey), (std::vector<std::string>{"Options", "Count", "Last preset", "Empty"}));
  EXPECT_TRUE(TakeSettingsProblems().empty());
}

TEST_F(SettingsTest, WrongTypeOrMissingReadsNothing) {
  ASSERT_TRUE(WriteDwordSetting(kKey, "Count", 3));
  EXPECT_FALSE(ReadStringSetting(kKey, "Count"));
  EXPECT_FALSE(ReadBinarySetting(kKey, "Count"));
  EXPECT_FALSE(ReadDwordSetting(kKey, "Other"));
  EXPECT_FALSE(ReadDwordSetting("Software\\Nobody", "Count"));
  EXPECT_EQ(StringSetting(kKey, "Count", "fallback"), "fallback");
}

TEST_F(SettingsTest, OverwriteAndDelete) {
  ASSERT_TRUE(WriteDwordSetting(kKey, "Count", 1));
  ASSERT_TRUE(WriteStringSetting(kKey, "COUNT", "now a string"));
  EXPECT_EQ(ListSettings(kKey).size(), 1u);
  EXPECT_EQ(*ReadStringSetting(kKey, "count"), "now a string");
  ASSERT_TRUE(DeleteSetting(kKey, "Count"));
  EXPECT_FALSE(DeleteSetting(kKey, "Count"));
  EXPECT_TRUE(SettingsKeyExists("Software\\Deskora"));
  ASSERT_TRUE(DeleteSettingsKey("Software\\Deskora"));
  EXPECT_FALSE(SettingsKeyExists(kKey));
}

TEST_F(SettingsTest, RefusesBadKeysAndNames) {
  for (const char* key : {"", "a\\\\b", "..\\x", "a\\..", "a/b", ".hidden"})
    EXPECT_FALSE(WriteDwordSetting(key, "v", 1)) << key;
  for (const char* name : {"", "a=b", " lead", "trail ", "tab\there"})
    EXPECT_FALSE(WriteDwordSetting(kKey, name, 1)) << name;
  EXPECT_FALSE(SettingsKeyExists(kKey));
}

TEST_F(SettingsTest, DamagedFileIsSetAsideAndRebuiltOtherKeysKept) {
  ASSERT_TRUE(WriteDwordSetting("Good", "Kept", 7));
  ASSERT_TRUE(WriteDwordSetting(kKey, "Count", 1));
  const auto file = KeyFile("software/deskora/plugins/rivulet");
  const std::string garbage = "[deskora settings 1]\ndword Count = 12x\n";
  ASSERT_TRUE(WriteFileAtomic(file, garbage.data(), garbage.size()));

  EXPECT_FALSE(ReadDwordSetting(kKey, "Count"));
  const auto problems = TakeSettingsProblems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("is damaged (line 2"), std::string::npos) << problems[0];
  EXPECT_NE(problems[0].find(".values.damaged"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(file.parent_path() / ".values.damaged"));

  // The key is usable again, and nothing else was lost.
  ASSERT_TRUE(WriteDwordSetting(kKey, "Count", 2));
  EXPECT_EQ(*ReadDwordSetting(kKey, "Count"), 2u);
  EXPECT_EQ(*ReadDwordSetting("Good", "Kept"), 7u);
  EXPECT_TRUE(TakeSettingsProblems().empty());
}

TEST_F(SettingsTest, DamageCases) {
  const std::pair<const char*, std::string> cases[] = {
      {"no header", "dword A = 1\n"},
      {"cut short", "[deskora settings 1]\ndword A = 1"},
      {"unknown type", "[deskora settings 1]\nqword A = 1\n"},
      {"dword too large", "[deskora settings 1]\ndword A = 4294967296\n"},
      {"odd hex", "[deskora settings 1]\nbinary A = 0\n"},
      {"bad escape", "[deskora settings 1]\nstring A = \\x4\n"},
      {"duplicate", "[deskora settings 1]\ndword A = 1\ndword a = 2\n"},
      {"empty", ""},
  };
  for (const auto& [what, content] : cases) {
    ASSERT_TRUE(WriteDwordSetting("K", "A", 5));
    ASSERT_TRUE(WriteFileAtomic(KeyFile("k"), content.data(), content.size()));
    EXPECT_FALSE(ReadSetting("K", "A")) << what;
    EXPECT_EQ(TakeSettingsProblems().size(), 1u) << what;
  }
}

// Without XDG_CONFIG_HOME and HOME the root is a folder that anyone could make first: it is
// used only while it is ours alone.
class FallbackSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
      ::unsetenv(name);
    }
    SetSettingsRoot({});
    SetSettingsFallbackParent(tmp_.path());
    (void)TakeSettingsProblems();
  }
  void TearDown() override {
    SetSettingsFallbackParent({});
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    (void)TakeSettingsProblems();
  }
  std::filesystem::path Fallback() const { return tmp_ / ("deskora-settings-" + std::to_string(::getuid())); }

  systest::TempFolder tmp_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(FallbackSettingsTest, IsMadePrivateAndUsed) {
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
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"open to all", [&] { std::filesystem::rename(planted.path(), Fallback()); ::chmod(Fallback().c_str(), 0777); }},
      {"open to the group", [&] { ::chmod(Fallback().c_str(), 0770); }},
      {"a link", [&] {
         std::filesystem::rename(Fallback(), planted.path());
         ::chmod(planted.path().c_str(), 0700);
         std::filesystem::create_directory_symlink(planted.path(), Fallback());
       }},
  };
  for (const auto& [what, make] : cases) {
    make();
    SetSettingsFallbackParent(tmp_.path());  // a fresh start
    EXPECT_EQ(SettingsRoot(), std::filesystem::path()) << what;
    EXPECT_EQ(StringSetting(kPlatformKey, "Web browser", "xdg-open"), "xdg-open") << what;
    const auto refused = WriteDwordSetting(kPlatformKey, "Full screen", 1);
    ASSERT_FALSE(refused) << what;
    EXPECT_NE(refused.error().find(Fallback().string()), std::string::npos) << refused.error();
    EXPECT_FALSE(SettingsKeyExists(kPlatformKey)) << what;
    EXPECT_EQ(TakeSettingsProblems().size(), 1u) << what;
  }
  EXPECT_TRUE(std::filesystem::exists(planted / "platform" / ".values"));
  EXPECT_FALSE(std::filesystem::exists(planted / "platform" / ".values.damaged"));
}

}  // namespace
