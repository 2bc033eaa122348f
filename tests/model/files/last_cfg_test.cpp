/*
 * Checks how the last show's name is parsed from text, then how it is written to and read from
 * LAST.CFG in the data folder. Any text without a usable name gives CALVOR, as does a missing
 * file, so a reader always gets a name. Writing replaces the file whole or leaves the old one.
 */
#include "deskora/model/last_cfg.h"

#include <gtest/gtest.h>

#include "data_folder_fixture.h"
#include "deskora/model/files.h"

namespace {

TEST(LastCfgParse, TakesTheFirstWordOfTheFirstLine) {
  struct Case {
    std::string text, name;
  };
  // Eight characters are the limit: "12345678" is kept and "123456789" falls back rather than
  // being cut. An empty first line does not lead on to the second. The text with the zero byte
  // needs its explicit length of 6, or the string would end at AB.
  const Case cases[] = {
      {"SHOW1\n", "SHOW1"},
      {"SHOW1\r\n", "SHOW1"},
      {"SHOW1", "SHOW1"},
      {"  MyShow  extra words\nSECOND\n", "MyShow"},
      {"\tTAB\n", "TAB"},
      {"12345678\n", "12345678"},
      {"", "CALVOR"},
      {"\n", "CALVOR"},
      {"   \r\n", "CALVOR"},
      {"\nSECOND\n", "CALVOR"},
      {"123456789\n", "CALVOR"},
      {"../ETC\n", "CALVOR"},
      {"..\n", "CALVOR"},
      {"A/B\n", "CALVOR"},
      {"A\\B\n", "CALVOR"},
      {"C:SHOW\n", "CALVOR"},
      {"A\x01" "B\n", "CALVOR"},
      {std::string("AB\0CD\n", 6), "AB"},
      {std::string(100, ' ') + "LATE\n", "CALVOR"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LastCfg_ParseName(c.text), c.name) << c.text;
  }
}

// LAST.CFG is written as the quit writes it.
class LastCfgTest : public DataFolderTest {
 protected:
  const fileio::Operation op_{fileio::Op::LastShow};
};

TEST_F(LastCfgTest, MissingFileGivesTheDefaultName) { EXPECT_EQ(LastCfg_Read(), "CALVOR"); }

TEST_F(LastCfgTest, WriteThenReadRoundTrips) {
  ASSERT_TRUE(Files_CreateDataFolder());
  ASSERT_TRUE(LastCfg_Write("SHOW1"));
  EXPECT_EQ(ReadAll("FILES12J/LAST.CFG"), (std::vector<std::uint8_t>{'S', 'H', 'O', 'W', '1', '\n'}));
  EXPECT_EQ(LastCfg_Read(), "SHOW1");

  WriteAll("FILES12J/LAST.CFG", {'R', 'E', 'D', '\r', '\n'});
  EXPECT_EQ(LastCfg_Read(), "RED");
}

TEST_F(LastCfgTest, FailedWriteKeepsTheOldName) {
  ASSERT_TRUE(Files_CreateDataFolder());
  ASSERT_TRUE(LastCfg_Write("SHOW1"));
  fileio::InjectWriteFault(1, fileio::WriteFault::NoSpace);
  EXPECT_FALSE(LastCfg_Write("SHOW2"));
  EXPECT_EQ(LastCfg_Read(), "SHOW1");
  // The listing shows that the failed write left no temporary behind.
  EXPECT_EQ(Entries("FILES12J"), std::vector<std::string>{"LAST.CFG"});
}

// LastCfg_Write does not create the data folder itself.
TEST_F(LastCfgTest, NoDataFolderMeansNothingWritten) { EXPECT_FALSE(LastCfg_Write("SHOW1")); }

}  // namespace
