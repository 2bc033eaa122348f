// The marking of a show's old effect files before its first change of slots, stopped by a
// power cut or failed at each of its disk steps in turn: three page files and the show's
// .CFX written for the three slots, and one page file of two blocks (written for other
// slots), named in the box before any file is written. Every file stays whole, old or
// marked; after the next start (or the failure) the next change marks what is left, and
// every effect reads its own settings, or its defaults where the file holds no block for
// it. The table of steps is printed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "deskora/model/file_io.h"
#include "tests/model/pages/fx_files.h"
#include "tests/model/pages/pages_fixture.h"

namespace {

namespace fs = std::filesystem;
using fxfiles::FxFile;
using fxfiles::Spec;

const std::vector<Spec> kWrittenFor = {{0, 0, "COMP"}, {0, 2, "REVERB"}, {1, 0, "DELAY"}};
const std::vector<Spec> kFirstTwo = {kWrittenFor[0], kWrittenFor[1]};
// In the marking's order; the fourth of two blocks.
const char* const kFiles[] = {"P1.FX", "P2.FX", "P3.FX", "P4.FX", "SHOW1.CFX"};
bool OfTwoBlocks(const std::string& name) { return name == "P4.FX"; }
std::vector<uint8_t> OldFile(const std::string& name) {
  return FxFile(OfTwoBlocks(name) ? std::vector<Spec>{{}, {}} : std::vector<Spec>{{}, {}, {}});
}
std::vector<uint8_t> MarkedFile(const std::string& name) {
  return fxfiles::Marked(OldFile(name), OfTwoBlocks(name) ? kFirstTwo : kWrittenFor);
}
constexpr const char* kNotice =
    "Effects stored before plug-ins were added or taken out, read in slot order :\nP4\nPlease check the effects of "
    "these pages and save them";

class EffectMarksPowerCut : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    EffectsBoard(0);
    PageBuf_Allocate();
    reverb_ = &Place(0, 2, "REVERB", 20, 0x77);
    delay_ = &Place(1, 0, "DELAY", 20, 0x77);
  }
  void TearDown() override {
    fileio::ClearStepFault();
    fileio::RecordSteps(false);
    PagesTest::TearDown();
  }

  fs::path Folder() const { return root_ / "FILES12J/SHOW1"; }

  // The show as its last save left it: the old files, its slots, no pass made yet.
  void OldShow() {
    for (const auto& e : fs::directory_iterator(Folder())) fs::remove(e.path());
    for (const char* name : kFiles) WriteAll(Folder() / name, OldFile(name));
    Place(0, 0, "COMP", 20, 0x77);
    EffectFile_ResetForTests();
  }

  // Each file whole: "old" or "marked"; anything else is named.
  std::string States() const {
    std::string out;
    for (const char* name : kFiles) {
      const auto bytes = ReadAll(Folder() / name);
      out += bytes == OldFile(name) ? "o" : bytes == MarkedFile(name) ? "m" : "?";
    }
    return out;
  }

  // The change after a start: COMP taken out (the show's slots on disk are still the old
  // ones); then every file read gives REVERB and DELAY their own blocks, with no box.
  void NextChangeReadsEveryFileRight() {
    for (const auto& e : fs::directory_iterator(Folder()))
      if (fileio::IsTemporaryName(e.path().filename().string())) fs::remove(e.path());
    EffectFile_ResetForTests();
    FxSlot_Change(0, 0, "");
    EXPECT_EQ(States(), "mmmmm");
    ShownTexts();
    for (const char* name : kFiles) {
      // The show's .CFX as a page's file, so that the plug-ins show what it gives.
      reverb_->context.assign(20, 0x77);
      delay_->context.assign(20, 0x77);
      ASSERT_EQ(PageFile_ReadFx((Folder() / name).string(), 0), 1) << name;
      EXPECT_EQ(reverb_->context[0], 2) << name;
      EXPECT_EQ(delay_->context[0], OfTwoBlocks(name) ? 0xDE : 3) << name;
    }
    EXPECT_TRUE(ShownTexts().empty());
  }

  std::string Relative(const std::string& path) const {
    std::string out = path;
    const std::string folder = Folder().string() + "/";
    for (std::size_t at; (at = out.find(folder)) != std::string::npos;) out.erase(at, folder.size());
    return out == Folder().string() ? "SHOW1/" : out;
  }

  // The steps of the marking, recorded on a first run.
  std::vector<fileio::StepRecord> Steps() {
    OldShow();
    fileio::RecordSteps(true);
    FxSlot_Change(0, 0, "");
    auto steps = fileio::TakeRecordedSteps();
    fileio::RecordSteps(false);
    EXPECT_EQ(States(), "mmmmm");
    return steps;
  }

  FakePlugin* reverb_ = nullptr;
  FakePlugin* delay_ = nullptr;
};

TEST_F(EffectMarksPowerCut, MarkingStoppedAtEachStep) {
  const auto steps = Steps();
  ASSERT_EQ(steps.size(), 5u * 4u) << "write, flush, rename and sync of each file";
  std::printf("\nMarking 4 old page files (P4 of two blocks) and the show's .CFX, stopped before step n\n");
  std::printf("%4s  %-12s %-34s %s\n", "n", "step", "path", "files after (o old, m marked)");
  std::map<std::string, int> seen;
  for (std::size_t n = 1; n <= steps.size(); ++n) {
    OldShow();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      fileio::InjectStepFault(static_cast<int>(n), fileio::StepFault::Stop);
      FxSlot_Change(0, 0, "");
      std::_Exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), fileio::kStoppedExitCode) << n;
    const std::string states = States();
    std::printf("%4zu  %-12s %-34s %s\n", n, fileio::StepName(steps[n - 1].step), Relative(steps[n - 1].path).c_str(),
                states.c_str());
    EXPECT_EQ(states.find('?'), std::string::npos) << n;
    ++seen[states];
    NextChangeReadsEveryFileRight();
  }
  // A stop up to a file's rename leaves it old; after its rename it is marked.
  EXPECT_EQ(seen, (std::map<std::string, int>{
                      {"ooooo", 3}, {"moooo", 4}, {"mmooo", 4}, {"mmmoo", 4}, {"mmmmo", 4}, {"mmmmm", 1}}));
}

TEST_F(EffectMarksPowerCut, MarkingFailedAtEachStep) {
  const auto steps = Steps();
  std::printf("\nThe same marking with step n failed (an I/O error)\n");
  std::printf("%4s  %-12s %-34s %s\n", "n", "step", "path", "files after, what the operator was told");
  for (std::size_t n = 1; n <= steps.size(); ++n) {
    OldShow();
    ShownTexts();
    fileio::InjectStepFault(static_cast<int>(n), fileio::StepFault::Fail);
    FxSlot_Change(0, 0, "");
    fileio::ClearStepFault();
    const std::string states = States();
    std::string told;
    std::vector<std::string> texts = ShownTexts();
    // The box naming the file of two blocks, shown before any file is written.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), kNotice), 1) << n;
    texts.erase(std::remove(texts.begin(), texts.end(), kNotice), texts.end());
    for (std::string text : texts) {
      for (char& c : text)
        if (c == '\n') c = ' ';
      told += " [" + Relative(text) + "]";
    }
    std::printf("%4zu  %-12s %-34s %s%s\n", n, fileio::StepName(steps[n - 1].step), Relative(steps[n - 1].path).c_str(),
                states.c_str(), told.c_str());
    EXPECT_EQ(states.find('?'), std::string::npos) << n;
    // A refused write, flush or rename is told; an unsynced folder is no failure of the file.
    if (steps[n - 1].step == fileio::Step::SyncFolder) {
      EXPECT_EQ(states, "mmmmm") << n;
      EXPECT_TRUE(told.empty()) << n;
    } else {
      EXPECT_NE(states, "mmmmm") << n;
      EXPECT_NE(told.find("File write error"), std::string::npos) << n;
    }
    // The pass is left to do: the show's next change marks the rest.
    FxSlot_Change(0, 1, "EQ");
    FxSlot_SetName(0, 1, "");
    EXPECT_EQ(States(), "mmmmm") << n;
  }
}

}  // namespace
