// Board images and DSP texts as the loader checks and reads them.

#include "tools/firmware/image_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/message_box_script.h"
#include "platform/ui/test_hooks.h"
#include "tests/tools/firmware/generator.h"

namespace {

namespace fs = std::filesystem;
using firmware_gen::BoardImage;
using firmware_gen::DspPairs;
using firmware_gen::DspText;
using firmware_gen::WithDspChecksum;

// Gives each test a scratch folder and an empty list of message boxes. Tests write a file, pass
// the returned record to the loader's functions, then compare the record and the boxes. Boxes()
// empties the list, so a test has to call it after each step whose messages it wants to tell
// apart.
class ImageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::ResetWindowSystem();
    plat::ui::UseVirtualClock(true);
    // Turns whatever the window system reports as a stall into a test failure.
    plat::ui::SetStallHandler([](const std::string& what) { ADD_FAILURE() << what; });
    // The process id keeps test processes that run at the same time out of each other's folders.
    folder_ = fs::temp_directory_path() / ("fw_files_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    // Drops boxes left over from earlier code, so the first Boxes() call sees this test's own
    // only.
    plat::ui::TakeShownMessageBoxes();
  }
  void TearDown() override {
    plat::ui::ResetWindowSystem();
    fs::remove_all(folder_);
  }
  Firmware_SelectedFile Write(const std::string& name, const std::string& text) {
    firmware_gen::WriteFile(folder_ / name, text);
    return Named(name);
  }
  Firmware_SelectedFile Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    firmware_gen::WriteFile(folder_ / name, bytes);
    return Named(name);
  }
  // Sets the name only and creates nothing, so it also serves for files that are meant to be
  // missing. Family, version and length are left for the check or the count to fill in.
  Firmware_SelectedFile Named(const std::string& name) {
    Firmware_SelectedFile file;
    file.name = (folder_ / name).string();
    return file;
  }
  // The texts of the boxes shown since the last call.
  static std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const auto& box : plat::ui::TakeShownMessageBoxes()) texts.push_back(box.text);
    return texts;
  }
  using Texts = std::vector<std::string>;

  fs::path folder_;
};

// The refusal text also carries the expected result: nullptr means the check returns true and
// shows no box.
struct ImageCase {
  const char* what;
  int family;
  int board_type;
  const char* refusal;  // nullptr: accepted
};

// Family 23 fits board types 6 and 8, family 24 fits type 7. A refusal has to show exactly one box
// and leave the length at 0; an accepted file gets its length, family and version filled in.
TEST_F(ImageFiles, TheTrailersFamilyDecidesForEachBoardType) {
  const ImageCase cases[] = {
      {"QB8 image in a QB8 slot", 23, 6, nullptr},
      {"QB8 image in a QB8ZR slot", 23, 8, nullptr},
      {"QB8 image in an RK8 slot", 23, 7, "It is not a RK8 file"},
      {"RK8 image in an RK8 slot", 24, 7, nullptr},
      {"RK8 image in a QB8 slot", 24, 6, "It is not a QB8 file"},
      {"RK8 image in a QB8ZR slot", 24, 8, "It is not a QB8 file"},
  };
  for (const ImageCase& c : cases) {
    Firmware_SelectedFile file = Write("image.bin", BoardImage(c.family, 3, 5, 1));
    EXPECT_EQ(Image_File_Check(file, c.board_type), c.refusal == nullptr) << c.what;
    if (c.refusal) {
      EXPECT_EQ(Boxes(), Texts{c.refusal}) << c.what;
      EXPECT_EQ(file.length, 0u) << c.what;
    } else {
      // Boxes() runs in both branches, which also empties the list for the next case.
      EXPECT_EQ(Boxes(), Texts{}) << c.what;
      EXPECT_EQ(file.length, kBoardImageSize);
      EXPECT_EQ(file.family, c.family);
      EXPECT_EQ(std::vector<int>({file.major, file.minor, file.build}), std::vector<int>({3, 5, 1}));
    }
  }
}

TEST_F(ImageFiles, AQB8SlotRefusesImagesThatWouldMakeItAKX8D) {
  // Recognition takes a QB8 reporting major 2 or less for a KX8D, which has no loader: the
  // board could never be reached again. A QB8ZR is known by its identity, not its version.
  for (int major : {0, 2}) {
    Firmware_SelectedFile file = Write("old.bin", BoardImage(23, major, 5, 1));
    EXPECT_FALSE(Image_File_Check(file, 6)) << major;
    EXPECT_EQ(Boxes(), Texts{"This QB8 file is version " + std::to_string(major) +
                             ".5.1: a QB8 needs version 3 or later, or it can no longer be found"});
    EXPECT_EQ(file.length, 0u);
    // The same record, refused for type 6 just above, is accepted for type 8: the version limit
    // belongs to the slot and not to the image.
    EXPECT_TRUE(Image_File_Check(file, 8)) << major;
    EXPECT_EQ(Boxes(), Texts{});
  }
}

struct DamageCase {
  const char* what;
  const char* name;
  std::vector<std::uint8_t> bytes;
  int board_type;
  const char* refusal;
};

TEST_F(ImageFiles, OnlyAWholeImageIsTakenAndRead) {
  const auto qb8 = BoardImage(23, 3, 5, 1);
  const auto rk8 = BoardImage(24, 1, 1, 0);
  // Takes the image by value, so the whole one stays intact for later cases. Cutting to 0x7FFF0
  // removes the last 16 bytes and with them the trailer, which starts at 0x7FFFC; cutting to one
  // byte less than the full size loses only the build number.
  auto cut = [](std::vector<std::uint8_t> image, std::size_t size) {
    image.resize(size);
    return image;
  };
  auto grown = qb8;
  grown.push_back(0x5A);
  auto broken_trailer = qb8;
  // The size stays right here, so only the family byte can cause the refusal.
  broken_trailer[kImageFamilyOffset] = 0xFF;
  const DamageCase cases[] = {
      {"a QB8 image cut at its end", "qb8.bin", cut(qb8, 0x7FFF0), 6, "It is a damaged QB8 file"},
      {"the same in a QB8ZR slot", "QB8.BIN", cut(qb8, 0x7FFF0), 8, "It is a damaged QB8 file"},
      {"a QB8 image cut to its trailer's last byte", "qb8.bin", cut(qb8, kBoardImageSize - 1), 6,
       "It is a damaged QB8 file"},
      {"an RK8 image cut at its end", "rk8.plg", cut(rk8, 0x7FFF0), 7, "It is a damaged RK8 file"},
      {"a byte too many", "long.bin", grown, 6, "It is a damaged QB8 file"},
      {"a whole size with no family in the trailer", "broken.bin", broken_trailer, 6, "It is a damaged QB8 file"},
      {"a QB8 image cut, under the family's other type", "qb8.plg", cut(qb8, 0x7FFF0), 6, "It is a damaged QB8 file"},
      {"the same in a QB8ZR slot", "QB8.PLG", cut(qb8, 0x7FFF0), 8, "It is a damaged QB8 file"},
      {"a cut image named as the other family's", "rk8.bin", cut(rk8, 0x7FFF0), 7, "It is not a RK8 file"},
      {"a short file of another kind", "notes.txt", std::vector<std::uint8_t>(1000, 'a'), 7, "It is not a RK8 file"},
      {"a whole image of the other family under this family's name", "rk8.bin", rk8, 6, "It is not a QB8 file"},
  };
  for (const DamageCase& c : cases) {
    Firmware_SelectedFile file = Write(c.name, c.bytes);
    EXPECT_FALSE(Image_File_Check(file, c.board_type)) << c.what;
    EXPECT_EQ(Boxes(), Texts{c.refusal}) << c.what;
    EXPECT_EQ(file.length, 0u) << c.what;
    // The refused check left the length at 0. Setting it by hand tests the read on its own: it has
    // to succeed for every file of exactly the full size, even with a broken trailer or the other
    // family, and fail for shorter or longer ones.
    file.length = kBoardImageSize;
    auto buffer = NewFirmwareBuffer();
    EXPECT_EQ(Image_File_Read(file, *buffer), c.bytes.size() == kBoardImageSize) << c.what;
    fs::remove(folder_ / c.name);
  }

  Firmware_SelectedFile file = Write("whole.bin", qb8);
  ASSERT_TRUE(Image_File_Check(file, 6));
  auto buffer = NewFirmwareBuffer();
  ASSERT_TRUE(Image_File_Read(file, *buffer));
  // This form of std::equal takes as many bytes from the image as the buffer holds, so the buffer
  // must not be longer than the image.
  EXPECT_TRUE(std::equal(buffer->begin(), buffer->end(), qb8.begin()));

  Firmware_SelectedFile missing = Named("missing.bin");
  EXPECT_FALSE(Image_File_Check(missing, 6));
  // A missing file is refused silently by the check; only the read reports it.
  EXPECT_EQ(Boxes(), Texts{});
  EXPECT_FALSE(Image_File_Read(missing, *buffer));
  EXPECT_EQ(Boxes(), Texts{"No file found!"});
}

struct DspCase {
  const char* what;
  std::string body;  // from the "v" on; the checksum record is put before it
  bool accepted;
  int major, minor;  // the version the loader reads (and the checksum is made for)
};

// Runs the version parser through its forms: digits around an "r", or two raw character codes when
// there is no "r". Refused texts must leave the family at 0, and neither outcome may show a box.
TEST_F(ImageFiles, DspVersionsMarkersAndChecksum) {
  const std::string data = "x" + DspPairs(firmware_gen::RandomBytes(100, 7));
  const DspCase cases[] = {
      {"three digits each", "v012r007h\n" + data, true, 12, 7},
      {"a fourth digit is left for the search of the r", "v1234r056h\n" + data, true, 123, 56},
      {"an r right after three digits is not consumed", "v123r045h\n" + data, true, 123, 45},
      {"an r right after one digit ends the major", "v7r3h\n" + data, false, 7, 3},
      {"versions above 255", "v300r999h\n" + data, true, 255, 255},
      {"no r: the two character codes", "v\x01\x14h\n" + data, true, 1, 20},
      {"no r: any characters", "vAB h\n" + data, true, 'A', 'B'},
      {"a letter where the major starts", "vAr001h\n" + data, false, 0, 1},
      {"a letter where the minor starts", "v001rAh\n" + data, false, 1, 0},
      {"no h", "v001r002\n" + data, false, 1, 2},
      {"no x after the h", "v001r002h\n" + data.substr(1), false, 1, 2},
  };
  for (const DspCase& c : cases) {
    // The checksum uses the version the loader is expected to arrive at, not the printed one:
    // "v300r999h" is summed with 255 and 255, which contributes 2 * 255 + 255 = 765.
    Firmware_SelectedFile file = Write("case.ld3", WithDspChecksum(c.body, c.major, c.minor));
    EXPECT_EQ(Dsp_File_Check(file), c.accepted) << c.what;
    if (c.accepted) {
      EXPECT_EQ(file.family, kFamilyDsp) << c.what;
      EXPECT_EQ(file.major, c.major) << c.what;
      EXPECT_EQ(file.minor, c.minor) << c.what;
      // The text holds 101 pairs, but the key pair is not stored, so 100 bytes follow the 24 at
      // the start.
      EXPECT_EQ(file.length, 24u + 100u) << c.what;
    } else {
      EXPECT_EQ(file.family, 0) << c.what;
    }
    EXPECT_EQ(Boxes(), Texts{}) << c.what;
  }
  // Written by hand, because WithDspChecksum throws when the body has no "v".
  Firmware_SelectedFile without_v = Write("case.ld3", "c32000\nw001r002h\n" + data);
  EXPECT_FALSE(Dsp_File_Check(without_v));
  EXPECT_EQ(Boxes(), Texts{});
}

TEST_F(ImageFiles, DspChecksumRecord) {
  const std::string good = DspText(1, 20, firmware_gen::RandomBytes(300, 9));
  // The version line holds no "x", so the first one found is the marker before the data.
  const auto x = good.find('x');
  const auto line = good.find('\n');
  std::string changed_data = good;
  // Character 150 of the data opens pair 24 + 75 = 99, beyond the key pair. The swap always picks
  // a different character, so the sum is sure to change.
  changed_data[x + 151] = changed_data[x + 151] == '0' ? '1' : '0';
  std::string wrong_sum = good;
  // Replaces just the digits between the "c" and the line end with a number one higher.
  wrong_sum.replace(1, line - 1, std::to_string(std::stoi(good.substr(1, line - 1)) + 1));
  const struct {
    const char* what;
    std::string text;
    bool accepted;
  } cases[] = {
      {"as written", good, true},
      {"blanks before the number", "c  " + good.substr(1), true},
      {"a data character changed", changed_data, false},
      {"a wrong number", wrong_sum, false},
      {"no number after the c", "c\n" + good.substr(line + 1), false},
      {"no c at all", good.substr(line + 1), false},
  };
  for (const auto& c : cases) {
    Firmware_SelectedFile file = Write("sum.ld3", c.text);
    EXPECT_EQ(Dsp_File_Check(file), c.accepted) << c.what;
  }
  EXPECT_EQ(Boxes(), Texts{});
}

// The length is 24 plus the number of whole pairs, less one once the key position, 64, is reached.
// So 40 and 41 pairs both give 64, and 50 pairs with a spare character give 24 + 49 = 73.
TEST_F(ImageFiles, DspCountIsTheImageSize) {
  const struct {
    const char* what;
    std::string data;  // after the "x"
    std::uint32_t length;
  } cases[] = {
      {"no pairs", "", 24},
      {"pairs before the key", std::string(2 * 40, '0'), 24 + 40},
      {"the key pair is not data", std::string(2 * 41, '0'), 24 + 40},
      {"a last single character is not a pair", std::string(2 * 50 + 1, '0'), 24 + 49},
      {"the largest image", std::string(2 * (0x80000 - 24 + 1), '0'), 0x80000},
  };
  for (const auto& c : cases) {
    // No checksum record is written: the count has to work without one.
    Firmware_SelectedFile file = Write("count.ld3", "v001r001hx" + c.data);
    EXPECT_TRUE(Dsp_File_Count(file)) << c.what;
    EXPECT_EQ(file.length, c.length) << c.what;
  }
  EXPECT_EQ(Boxes(), Texts{});

  // One pair more than the largest image accepted above.
  Firmware_SelectedFile oversized = Write("big.ld3", "v001r001hx" + std::string(2 * (0x80000 - 24 + 2), '0'));
  EXPECT_FALSE(Dsp_File_Count(oversized));
  Firmware_SelectedFile without_x = Write("nox.ld3", "v001r001h" + std::string(40, '0'));
  EXPECT_FALSE(Dsp_File_Count(without_x));
  Firmware_SelectedFile missing = Named("missing.ld3");
  EXPECT_FALSE(Dsp_File_Count(missing));
  // The outer parentheses are needed, since the macro would otherwise split its arguments at the
  // commas in the braces. The texts follow the order of the three calls.
  EXPECT_EQ(Boxes(), (Texts{" corrupted file !", " corrupted file !", "Can not find file !"}));
  // The check refuses a file without "x" before it counts, silently.
  Firmware_SelectedFile checked = Write("nox.ld3", WithDspChecksum("v001r001h" + std::string(40, '0'), 1, 1));
  EXPECT_FALSE(Dsp_File_Check(checked));
  EXPECT_EQ(Boxes(), Texts{});
}

// Round trip: what the generator scrambles, the read must restore, with upper-case and lower-case
// digits alike. A text built by hand then checks the same rules without relying on the generator.
TEST_F(ImageFiles, DspReadGivesTheGeneratorsImage) {
  const auto data = firmware_gen::RandomBytes(5000, 11);
  for (const bool lowercase : {false, true}) {
    firmware_gen::DspOptions options;
    options.lowercase = lowercase;
    Firmware_SelectedFile file = Write("round.ld3", DspText(2, 3, data, options));
    ASSERT_TRUE(Dsp_File_Check(file)) << lowercase;
    ASSERT_EQ(file.length, 24u + data.size());
    auto buffer = NewFirmwareBuffer();
    // A filler other than 0 shows that the read itself clears the first 24 bytes and that it
    // leaves the byte after the image alone.
    buffer->fill(0xEE);
    ASSERT_TRUE(Dsp_File_Read(file, *buffer)) << lowercase;
    EXPECT_TRUE(std::all_of(buffer->begin(), buffer->begin() + 24, [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer->begin() + 24)) << lowercase;
    EXPECT_EQ((*buffer)[24 + data.size()], 0xEE) << "nothing after the image";
  }
  // Pairs before the key as they stand, the key pair not stored, later pairs descrambled.
  std::string text = "xA1b2";
  // "A1" and "b2" are pairs 24 and 25; zeros fill pairs 26 to 63, so the next two characters land
  // on the key position.
  text.append(2 * (kDspKeyPairPosition - 26), '0');
  text += "\x01\x02";
  // Written as '5' and 'a'. The read swaps them and applies the key: 'a' ^ 0x02 = 'c' and '5' ^
  // 0x01 = '4', giving 0xC4.
  text += std::string{static_cast<char>('4' ^ 0x01), static_cast<char>('c' ^ 0x02)};
  Firmware_SelectedFile file = Write("hand.ld3", text);
  ASSERT_TRUE(Dsp_File_Count(file));
  auto buffer = NewFirmwareBuffer();
  ASSERT_TRUE(Dsp_File_Read(file, *buffer));
  EXPECT_EQ((*buffer)[24], 0xA1);
  EXPECT_EQ((*buffer)[25], 0xB2);
  // The key pair takes no byte, so the first pair after it is stored at the key's own index.
  EXPECT_EQ((*buffer)[kDspKeyPairPosition], 0xC4);
  EXPECT_EQ(file.length, static_cast<std::uint32_t>(kDspKeyPairPosition) + 1);
  EXPECT_EQ(Boxes(), Texts{});
}

TEST_F(ImageFiles, DspReadNeverWritesPastTheImage) {
  auto buffer = NewFirmwareBuffer();
  Firmware_SelectedFile file = Write("data.ld3", DspText(1, 1, firmware_gen::RandomBytes(64, 3)));
  // A length that the buffer cannot hold, or that the data do not reach.
  file.length = kBoardImageSize + 1;
  EXPECT_FALSE(Dsp_File_Read(file, *buffer));
  // One byte more than the 64 that the data supply.
  file.length = 24 + 65;
  EXPECT_FALSE(Dsp_File_Read(file, *buffer));
  // A data part longer than the buffer is read up to the image's length only.
  Firmware_SelectedFile big = Write("big.ld3", "hx" + std::string(2 * (0x80000 + 10), '7'));
  // Set by hand, as the count would refuse this many pairs.
  big.length = kBoardImageSize;
  EXPECT_TRUE(Dsp_File_Read(big, *buffer));
  // Before the key position, "77" is stored unscrambled.
  EXPECT_EQ((*buffer)[24], 0x77);
  EXPECT_EQ(buffer->back(), 0x00) << "(7, 7) descrambled with the key (7, 7)";
  Firmware_SelectedFile missing = Named("missing.ld3");
  // A length the buffer can hold, so the refusal comes from the missing file.
  missing.length = 30;
  EXPECT_FALSE(Dsp_File_Read(missing, *buffer));
  Firmware_SelectedFile without_x = Write("nox.ld3", "v001r001h0000");
  // Matches the two pairs in the text, which leaves the absent "x" as the reason for the refusal.
  without_x.length = 26;
  EXPECT_FALSE(Dsp_File_Read(without_x, *buffer));
  // Spelling and blanks matter: the length too large for the buffer gives " corrupted file !",
  // while data that run out or lack the "x" give " Corrupted file! ". The successful read of the
  // big file adds no box.
  EXPECT_EQ(Boxes(), (Texts{" corrupted file !", " Corrupted file! ", " Can not find file ! ",
                            " Corrupted file! "}));
}

}  // namespace
