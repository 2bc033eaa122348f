#pragma once

// Every test of the file layer runs in a fresh temporary folder made the current
// directory, as the program runs in its own folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "deskora/model/file_io.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/temp_data_folder.h"
#include "platform/ui/message_box_script.h"

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Enter("dkfiles"));
    root_ = folder_.root();
    plat::ui::TakeShownMessageBoxes();
    plat::ui::ScriptMessageBoxAnswers({});
    msgbox_seam::Reset();
    fileio::ClearWriteFault();
  }

  void TearDown() override {
    fileio::ClearWriteFault();
    folder_.Leave();
  }

  static std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static void WriteAll(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Names in a folder, to see that no temporary file was left behind.
  static std::vector<std::string> Entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }

  // The questions and notices of the console's boxes, then those of the platform's plain
  // box (the file layer's read errors); takes both.
  static std::vector<std::string> ShownTexts() {
    std::vector<std::string> texts = msgbox_seam::TakeAskedTexts();
    for (const auto& box : plat::ui::TakeShownMessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  TempDataFolder folder_;
  std::filesystem::path root_;
};
