// A whole-show save (FILE Import over the show, "Make N pages") stopped by a power cut or
// failed at each of its disk steps in turn: every write, flush, rename, removal and sync.
// After each, the next start must open a whole show, the old one or the new one, never a
// new empty show. Each stop runs in a child process ended at the step, as the power would
// end it; the table of steps and what the next start opened is printed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "deskora/model/file_io.h"
#include "deskora/model/last_cfg.h"
#include "deskora/model/page_files.h"
#include "deskora/model/show_build.h"
#include "deskora/model/show_file.h"
#include "deskora/model/show_quit.h"
#include "tests/model/files/show_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kOldMark = 10;
constexpr int kNewMark = 50;

// A show as the start must find it: its name, its pages' names and fade times.
struct Version {
  std::string show;
  std::vector<std::string> pages;
  std::vector<int> fades;
};
Version Marked(const std::string& show, int pages, int mark) {
  Version v{show, {}, {}};
  for (int p = 0; p < pages; ++p) {
    v.pages.push_back("P" + std::to_string(p + 1));
    v.fades.push_back(mark + p);
  }
  return v;
}

// The show "Make 4 pages" makes: PAGE0001..PAGE0003, default fade times.
Version Made() { return {"3PAGE", {"PAGE0001", "PAGE0002", "PAGE0003"}, {0, 0, 0}}; }

class ShowSavePowerCut : public ShowModelTest {
 protected:
  void SetUp() override {
    // Some two hundred saves and starts: the data folder in memory where there is one (the
    // steps are counted and taken all the same).
    if (fs::is_directory("/dev/shm")) ::setenv("TMPDIR", "/dev/shm", 1);
    ShowModelTest::SetUp();
    PageFile_SetFreeMegabytesForTests(1000);
  }
  void TearDown() override {
    fileio::ClearStepFault();
    fileio::RecordSteps(false);
    PageFile_SetFreeMegabytesForTests(std::nullopt);
    ShowModelTest::TearDown();
  }

  // A fresh model, as a new process has it.
  static void ResetModel() {
    State_Block() = ConsoleState{};
    PageBuf_Free();
    PageBuf_Allocate();
    Page_ResetTrackingForTests();
  }

  // Pages named P1.. of a show in memory, each marked in its fade time.
  static void ShowInMemory(const std::string& show, int pages, int mark) {
    ResetModel();
    State_SetName(StateKey::ShowName, 0, show);
    State_Set(StateKey::PageCount, pages);
    for (int p = 0; p < pages; ++p) {
      Page_SetText(p, PageSection::Header, 0, PageField::PageName, 0, 0, "P" + std::to_string(p + 1));
      Page_InitHeaderLong(p, PageSection::Header, 0, PageField::FadeTime, 0, 0, mark + p);
    }
  }

  // The start: LAST.CFG, the recovery, the show's load.
  static void NextStart() {
    ResetModel();
    Files_ReadLastShow();
    Show_RecoverAtStart();
    Show_LoadFile(State_GetName(StateKey::ShowName, 0), 0);
  }

  // What the model holds: "<show> old", "<show> new", or what is wrong.
  static std::string Opened(const Version& old_one, const Version& new_one) {
    const std::string show = State_GetName(StateKey::ShowName, 0);
    const int count = State_Get(StateKey::PageCount);
    for (const auto& [v, what] : {std::pair{&old_one, "old"}, std::pair{&new_one, "new"}}) {
      if (show != v->show || count != static_cast<int>(v->pages.size())) continue;
      bool whole = true;
      for (int p = 0; p < count; ++p)
        whole = whole && Page_GetText(p, PageSection::Header, 0, PageField::PageName) == v->pages[p] &&
                Page_GetHeaderLong(p, PageSection::Header, 0, PageField::FadeTime) == v->fades[p];
      std::string seen;
      for (int p = 0; p < count; ++p)
        seen += " " + Page_GetText(p, PageSection::Header, 0, PageField::PageName) + "=" +
                std::to_string(Page_GetHeaderLong(p, PageSection::Header, 0, PageField::FadeTime));
      return show + " " + (whole ? what : "with pages of neither" + seen);
    }
    return show + " with " + std::to_string(count) + " pages";
  }

  void Snapshot() {
    fs::remove_all(root_ / "snapshot");
    fs::copy(root_ / "FILES12J", root_ / "snapshot", fs::copy_options::recursive);
  }
  void Restore() {
    fs::remove_all(root_ / "FILES12J");
    fs::copy(root_ / "snapshot", root_ / "FILES12J", fs::copy_options::recursive);
  }

  // A path as the table shows it: under the data folder.
  std::string Relative(const std::string& path) const {
    std::string out = path;
    const std::string data = (root_ / "FILES12J").string();
    for (std::size_t at; (at = out.find(data + "/")) != std::string::npos;) out.erase(at, data.size() + 1);
    return out == data ? "FILES12J" : out;
  }

  // Stops `save` (run on the in-memory show `prepare` makes) at each of its steps in turn in
  // a child, and checks and prints what the next start opens after each.
  void StopAtEveryStep(const std::string& title, const std::function<void()>& prepare,
                       const std::function<void()>& save, const Version& old_one, const Version& new_one) {
    Snapshot();
    prepare();
    fileio::RecordSteps(true);
    save();
    const std::vector<fileio::StepRecord> steps = fileio::TakeRecordedSteps();
    fileio::RecordSteps(false);
    ASSERT_GT(steps.size(), 10u);
    std::printf("\n%s: the process stopped before step n\n", title.c_str());
    std::printf("%4s  %-13s %-44s  %s\n", "n", "step", "path", "the next start opened");
    for (std::size_t n = 1; n <= steps.size() + 1; ++n) {
      Restore();
      prepare();
      std::fflush(nullptr);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        fileio::InjectStepFault(static_cast<int>(n), fileio::StepFault::Stop);
        save();
        std::_Exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      const bool stopped = n <= steps.size();
      ASSERT_EQ(WEXITSTATUS(status), stopped ? fileio::kStoppedExitCode : 0) << n;
      msgbox_seam::Reset();
      ShownTexts();
      NextStart();
      const std::string opened = Opened(old_one, new_one);
      std::string told;
      for (const std::string& text : ShownTexts()) told += " [" + text + "]";
      for (char& c : told)
        if (c == '\n') c = ' ';
      if (stopped) {
        const auto& step = steps[n - 1];
        std::printf("%4zu  %-13s %-44s  %s%s\n", n, fileio::StepName(step.step), Relative(step.path).c_str(),
                    opened.c_str(), told.c_str());
      } else {
        std::printf("%4s  %-13s %-44s  %s%s\n", "-", "(none)", "the save ended", opened.c_str(), told.c_str());
        EXPECT_EQ(opened, new_one.show + " new");
      }
      EXPECT_TRUE(opened == old_one.show + " old" || opened == new_one.show + " new") << n << ": " << opened;
      EXPECT_FALSE(fs::exists(root_ / "FILES12J" / kDefaultShowName)) << n;
      // Nothing but the notice of a recovery: no read error.
      EXPECT_TRUE(told.empty() || told.find("was recovered") != std::string::npos) << n << told;
    }
  }

  // Fails each step of `save` in turn, in this process: the save reports it, and the next
  // start opens a whole show; a save answered 0 left the old one.
  void FailEveryStep(const std::function<void()>& prepare, const std::function<int()>& save,
                     const Version& old_one, const Version& new_one) {
    Snapshot();
    prepare();
    fileio::RecordSteps(true);
    ASSERT_EQ(save(), 1);
    const std::size_t count = fileio::TakeRecordedSteps().size();
    fileio::RecordSteps(false);
    for (std::size_t n = 1; n <= count; ++n) {
      Restore();
      prepare();
      msgbox_seam::Reset();
      ShownTexts();
      fileio::InjectStepFault(static_cast<int>(n), fileio::StepFault::Fail);
      const int result = save();
      fileio::ClearStepFault();
      if (result == 0) {
        EXPECT_FALSE(ShownTexts().empty()) << n;
        EXPECT_EQ(Page_Get(0, PageSection::Header, 0, PageField::Modified), 1) << n;
      }
      NextStart();
      const std::string opened = Opened(old_one, new_one);
      if (result == 0) EXPECT_EQ(opened, old_one.show + " old") << n;
      else EXPECT_TRUE(opened == old_one.show + " old" || opened == new_one.show + " new") << n << ": " << opened;
    }
  }
};

// The show SHOW of three pages on disk, named by LAST.CFG.
void OldShowOnDisk() {
  ASSERT_EQ(Show_SaveWhole(kRootProgram, "FILE SAVING.."), 1);
  ASSERT_EQ(LastCfg_Read(), "SHOW");
}

TEST_F(ShowSavePowerCut, AWholeSaveOverTheShowStoppedAtEachStep) {
  ShowInMemory("SHOW", 3, kOldMark);
  OldShowOnDisk();
  StopAtEveryStep(
      "A whole save of SHOW (3 pages on disk) with 4 new pages", [] { ShowInMemory("SHOW", 4, kNewMark); },
      [] { Show_SaveWhole(kRootProgram, "FILE SAVING.."); }, Marked("SHOW", 3, kOldMark), Marked("SHOW", 4, kNewMark));
}

TEST_F(ShowSavePowerCut, MakePagesStoppedAtEachStep) {
  ShowInMemory("SHOW", 3, kOldMark);
  OldShowOnDisk();
  StopAtEveryStep(
      "Make 4 pages (the show 3PAGE) while SHOW is open", [] { ShowInMemory("SHOW", 3, kOldMark); },
      [] { Show_BuildNew(kRootProgram, 4); }, Marked("SHOW", 3, kOldMark), Made());
}

TEST_F(ShowSavePowerCut, AWholeSaveFailedAtEachStep) {
  ShowInMemory("SHOW", 3, kOldMark);
  OldShowOnDisk();
  FailEveryStep([] { ShowInMemory("SHOW", 4, kNewMark); },
                [] { return Show_SaveWhole(kRootProgram, "FILE SAVING.."); }, Marked("SHOW", 3, kOldMark),
                Marked("SHOW", 4, kNewMark));
}

TEST_F(ShowSavePowerCut, MakePagesFailedAtEachStep) {
  ShowInMemory("SHOW", 3, kOldMark);
  OldShowOnDisk();
  FailEveryStep([] { ShowInMemory("SHOW", 3, kOldMark); },
                [] {
                  Show_BuildNew(kRootProgram, 4);
                  return fs::exists(fs::current_path() / "FILES12J/3PAGE") ? 1 : 0;
                },
                Marked("SHOW", 3, kOldMark), Made());
}

}  // namespace
