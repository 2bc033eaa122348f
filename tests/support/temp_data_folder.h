#pragma once
// A test's own data folder: a fresh temporary folder made the current folder, with the
// settings store under it, as the program runs in its own folder. Leave goes back to the
// folder before and the default settings store, and removes the temporary folder (as the
// end of its life does).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/sys/settings.h"

class TempDataFolder {
 public:
  TempDataFolder() = default;
  TempDataFolder(const TempDataFolder&) = delete;
  TempDataFolder& operator=(const TempDataFolder&) = delete;
  ~TempDataFolder() { Leave(); }

  // `prefix` names the folder in the system's temporary folder.
  ::testing::AssertionResult Enter(const std::string& prefix) {
    saved_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return ::testing::AssertionFailure() << "cannot make " << pattern;
    root_ = pattern;
    std::filesystem::current_path(root_);
    plat::sys::SetSettingsRoot(root_ / "settings");
    return ::testing::AssertionSuccess();
  }

  void Leave() {
    if (root_.empty()) return;
    plat::sys::SetSettingsRoot({});
    std::filesystem::current_path(saved_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
    root_.clear();
  }

  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
  std::filesystem::path saved_;
};
