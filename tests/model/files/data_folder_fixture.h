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
#include "deskora/toolkit/message_box_seam.h"
#include "platform/ui/message_box_script.h"

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_cwd_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "dkfiles.XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    std::filesystem::current_path(name.data());
    root_ = std::filesystem::current_path();
    plat::ui::TakeShownMessageBoxes();
    plat::ui::ScriptMessageBoxAnswers({});
    msgbox_seam::Reset();
    fileio::ClearWriteFault();
  }

  void TearDown() override {
    fileio::ClearWriteFault();
    std::filesystem::current_path(saved_cwd_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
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

  std::filesystem::path root_;
  std::filesystem::path saved_cwd_;
};
