// Mutated firmware files from a fixed seed: the checks and reads take any of them without
// reading or writing out of bounds (run under the sanitizers in CI), and what they accept
// stays within the image.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/ui/message_box_script.h"
#include "platform/ui/test_hooks.h"
#include "tests/tools/firmware/generator.h"
#include "tools/firmware/image_files.h"

namespace {

namespace fs = std::filesystem;

class FuzzFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::ResetWindowSystem();
    plat::ui::UseVirtualClock(true);
    folder_ = fs::temp_directory_path() / ("fw_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    plat::ui::ResetWindowSystem();
    plat::ui::TakeShownMessageBoxes();
    fs::remove_all(folder_);
  }
  // Every box of one round answered at once.
  static void AnswerBoxes() {
    plat::ui::ScriptMessageBoxAnswers(std::vector<plat::ui::MsgResult>(8, plat::ui::MsgResult::Ok));
    plat::ui::TakeShownMessageBoxes();
  }

  // A new file each round: rewriting one in place makes the file system flush it at close.
  void Fresh(const std::string& contents) {
    fs::remove(path_);
    path_ = folder_ / std::to_string(++round_);
    file_.name = path_.string();
    firmware_gen::WriteFile(path_, contents);
  }

  fs::path folder_;
  fs::path path_;
  int round_ = 0;
  Firmware_SelectedFile file_;
  std::mt19937 random_{20240613};
};

// One of: a byte changed, a run inserted, a run removed, a marker letter or digits put in,
// the end cut off.
std::string Mutate(std::string text, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 4);
  const char markers[] = "cvrhx0123456789 \n-";
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = text.empty() ? 0 : random() % text.size();
    switch (random() % 6) {
      case 0:
        if (!text.empty()) text[at] = static_cast<char>(random());
        break;
      case 1: text.insert(at, std::string(1 + random() % 40, static_cast<char>(random()))); break;
      case 2: text.erase(at, 1 + random() % 40); break;
      case 3: text.insert(at, 1, markers[random() % (sizeof markers - 1)]); break;
      case 4: text.insert(at, std::to_string(random())); break;
      case 5: text.resize(at); break;
    }
  }
  return text;
}

TEST_F(FuzzFiles, DspTexts) {
  const std::vector<std::string> seeds = {
      firmware_gen::DspText(1, 20, firmware_gen::RandomBytes(200, 1)),
      firmware_gen::DspText(255, 0, firmware_gen::RandomBytes(30, 2)),
      firmware_gen::WithDspChecksum("v\x03\x04h x" + firmware_gen::DspPairs(firmware_gen::RandomBytes(90, 3)), 3, 4),
      firmware_gen::WithDspChecksum("v1234r5678hhxx", 123, 5),
  };
  auto buffer = NewFirmwareBuffer();
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    AnswerBoxes();
    const std::string text = Mutate(seeds[static_cast<std::size_t>(round) % seeds.size()], random_);
    Fresh(text);
    Firmware_SelectedFile file = file_;
    if (Dsp_File_Check(file)) {
      ++accepted;
      EXPECT_EQ(file.family, kFamilyDsp);
      EXPECT_GE(file.length, kDspImageStart);
      EXPECT_LE(file.length, kBoardImageSize);
      EXPECT_LE(file.major, 255);
      EXPECT_LE(file.minor, 255);
      EXPECT_TRUE(Dsp_File_Read(file, *buffer)) << round;
    }
    Firmware_SelectedFile counted = file_;
    if (Dsp_File_Count(counted)) { EXPECT_LE(counted.length, kBoardImageSize); }
    // Whatever length the record holds, the read stays inside the buffer.
    Firmware_SelectedFile any = file_;
    any.length = static_cast<std::uint32_t>(random_() % (kBoardImageSize + 1000));
    Dsp_File_Read(any, *buffer);
  }
  // Mutations leave some files whole: the accepting path is exercised too.
  EXPECT_GT(accepted, 0);
}

TEST_F(FuzzFiles, BoardImages) {
  auto buffer = NewFirmwareBuffer();
  const auto image = firmware_gen::BoardImage(23, 3, 5, 1, 9);
  int accepted = 0;
  for (int round = 0; round < 150; ++round) {
    AnswerBoxes();
    auto bytes = image;
    const std::size_t size = kBoardImageSize - 8 + random_() % 16;
    bytes.resize(size, static_cast<std::uint8_t>(random_()));
    for (int i = 0; i < 4 && !bytes.empty(); ++i) {
      bytes[bytes.size() - 1 - random_() % std::min<std::size_t>(bytes.size(), 8)] = static_cast<std::uint8_t>(random_());
    }
    if (random_() % 2) bytes[kImageFamilyOffset % bytes.size()] = static_cast<std::uint8_t>(23 + random_() % 2);
    Fresh(std::string(bytes.begin(), bytes.end()));
    for (const int type : {6, 7, 8, 15}) {
      Firmware_SelectedFile file = file_;
      if (Image_File_Check(file, type)) {
        ++accepted;
        EXPECT_EQ(size, kBoardImageSize);
        EXPECT_EQ(file.length, kBoardImageSize);
        EXPECT_TRUE(Image_File_Read(file, *buffer));
      }
    }
  }
  EXPECT_GT(accepted, 0);
}

}  // namespace
