// Every path that writes a show whole - FILE Import (over the open show or over another one),
// "Make N pages" (a new show, or over an existing one) and FILE Save As (under a new name, or
// over another show) - stopped by a power cut or failed at each of its disk steps in turn:
// every write, flush, rename, removal and sync. After each, the next start must open a
// whole show, the old one or the new one, never a new empty show; list every show whole, as
// one of its versions; leave no copy of a stopped save or deletion behind, nor keep one
// aside; and tell the operator what it did, in words that match what it lists. A save that
// failed says so, naming the show, and leaves every show as it was.
// Each stop runs in a child process ended at the step, as the power would end it; the
// tables of steps, what the next start opened and listed and what the operator was told are
// printed.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "deskora/engine/fader_cal_wizard.h"
#include "deskora/model/effect_blocks.h"
#include "deskora/model/file_io.h"
#include "deskora/model/last_cfg.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/lock.h"
#include "deskora/model/pan_law.h"
#include "deskora/model/proclib.h"
#include "deskora/model/reset_log.h"
#include "deskora/model/page_files.h"
#include "deskora/model/show_build.h"
#include "deskora/model/show_file.h"
#include "deskora/model/show_quit.h"
#include "deskora/model/sum_file.h"
#include "deskora/model/system_config_file.h"
#include "deskora/model/unit_defaults.h"
#include "deskora/screens/export_file.h"
#include "deskora/screens/file_screens.h"
#include "tests/model/files/show_fixture.h"
#include "tests/support/text_entry_seam.h"
#include "tests/support/show_replacement.h"

namespace {

namespace fs = std::filesystem;

constexpr int kOldMark = 10;
constexpr int kOtherMark = 30;
constexpr int kNewMark = 50;
constexpr int kMadeOverMark = 70;

// A show as the start must find it: its name, its pages' names and fade times.
struct Version {
  std::string show;
  std::string label;
  std::vector<std::string> pages;
  std::vector<int> fades;
};
Version Marked(const std::string& show, const std::string& label, int pages, int mark,
               const std::string& prefix = "P") {
  Version v{show, label, {}, {}};
  for (int p = 0; p < pages; ++p) {
    v.pages.push_back(prefix + std::to_string(p + 1));
    v.fades.push_back(mark + p);
  }
  return v;
}

// The show "Make 4 pages" makes: PAGE0001..PAGE0003, default fade times.
Version Made() { return {"3PAGE", "made", {"PAGE0001", "PAGE0002", "PAGE0003"}, {0, 0, 0}}; }

// What a start may find: the shows it may open ("SHOW old"), and for every show the
// versions it may list ("absent" when it may not be there). Every other show is wrong. And
// what it may tell, each notice with the show and version it must then list ("OTHER
// absent"); nothing else may be told.
struct Outcome {
  std::set<std::string> opened;
  std::map<std::string, std::set<std::string>> shows;
  std::map<std::string, std::string> told = {};
  // What the show's load may tell (a page that cannot be read); nothing else.
  std::set<std::string> errors = {};
};

// The notices of a start after a stopped whole save of `show`, with what each leaves listed:
// the version saved, or the one before ("absent" for a first save under a new name).
std::map<std::string, std::string> SaveWords(const std::string& show, const std::string& before,
                                             const std::string& saved) {
  std::map<std::string, std::string> words{
      {"Show " + show + " was recovered: its last save had not ended, the show is as saved", show + " " + saved},
      {"The last save of show " + show + " had not ended: it did not take effect", show + " " + before}};
  if (before != "absent")
    words["Show " + show + " was recovered: its last save had not ended, the show is as before it"] =
        show + " " + before;
  return words;
}

std::string DeletionFinished(const std::string& show) {
  return "The deletion of show " + show + " had not ended: it is finished";
}

// What a start found.
struct Seen {
  std::string opened;
  std::map<std::string, std::string> shows;
  std::vector<std::string> found;      // the copies and remains the start found
  std::vector<std::string> leftovers;  // and those it left
  std::vector<std::string> told;       // at the start, before the show opened
  std::vector<std::string> errors;  // told while the shows were read
};

std::string OneLine(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) out += "[" + text + "] ";
  for (char& c : out)
    if (c == '\n') c = ' ';
  return out;
}

class ShowSavePowerCut : public ShowModelTest {
 protected:
  void SetUp() override {
    // Some two hundred saves and starts: the data folder in memory where there is one (the
    // steps are counted and taken all the same).
    if (fs::is_directory("/dev/shm")) ::setenv("TMPDIR", "/dev/shm", 1);
    ShowModelTest::SetUp();
    PageFile_SetFreeMegabytesForTests(1000);
    text_entry_seam::Reset();
  }
  void TearDown() override {
    fileio::ClearStepFault();
    fileio::RecordSteps(false);
    PageFile_SetFreeMegabytesForTests(std::nullopt);
    text_entry_seam::Reset();
    ShowModelTest::TearDown();
  }

  // A fresh model, as a new process has it.
  static void ResetModel() {
    State_Block() = ConsoleState{};
    // The records are zeroed in place, as a fresh allocation gives them: freeing and taking
    // their 69 MB again at every row was most of this program's time in the sanitizer build.
    // The whole pages of the block are handed back rather than written, so that what no row
    // used stays untouched and each row's fork stays small.
    EffectBlocks_Free();
    PageBuf_Allocate();
    auto* const begin = reinterpret_cast<std::uint8_t*>(PageBuf_Get(0));
    std::uint8_t* const end = begin + PageBuf_Count() * sizeof(PageRecord);
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    auto* const first = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1));
    auto* const last = reinterpret_cast<std::uint8_t*>(reinterpret_cast<std::uintptr_t>(end) & ~(page - 1));
    std::memset(begin, 0, static_cast<std::size_t>(first - begin));
    std::memset(last, 0, static_cast<std::size_t>(end - last));
    if (::madvise(first, static_cast<std::size_t>(last - first), MADV_DONTNEED) != 0)
      std::memset(first, 0, static_cast<std::size_t>(last - first));
    Page_ResetTrackingForTests();
  }

  // Pages named <prefix>1.. of a show in memory, each marked in its fade time.
  static void ShowInMemory(const std::string& show, int pages, int mark, const std::string& prefix = "P") {
    ResetModel();
    State_SetName(StateKey::ShowName, 0, show);
    State_Set(StateKey::PageCount, pages);
    for (int p = 0; p < pages; ++p) {
      Page_SetText(p, PageSection::Header, 0, PageField::PageName, 0, 0, prefix + std::to_string(p + 1));
      Page_InitHeaderLong(p, PageSection::Header, 0, PageField::FadeTime, 0, 0, mark + p);
    }
  }

  // A show in memory written whole to disk.
  static void ShowOnDisk(const std::string& show, int pages, int mark, const std::string& prefix = "P") {
    ShowInMemory(show, pages, mark, prefix);
    ASSERT_EQ(Show_SaveWhole(kRootProgram, "FILE SAVING.."), 1);
  }

  // The open show SHOW of three pages, named by LAST.CFG.
  static void OldShowOnDisk() {
    ShowOnDisk("SHOW", 3, kOldMark);
    ASSERT_EQ(LastCfg_Read(), "SHOW");
  }

  // The model's show as one of the versions: "<show> <label>", or what is wrong.
  static std::string Which(const std::vector<Version>& versions) {
    const std::string show = State_GetName(StateKey::ShowName, 0);
    const int count = State_Get(StateKey::PageCount);
    std::string seen;
    for (int p = 0; p < count; ++p)
      seen += " " + Page_GetText(p, PageSection::Header, 0, PageField::PageName) + "=" +
              std::to_string(Page_GetHeaderLong(p, PageSection::Header, 0, PageField::FadeTime));
    for (const Version& v : versions) {
      if (show != v.show || count != static_cast<int>(v.pages.size())) continue;
      bool whole = true;
      for (int p = 0; p < count; ++p)
        whole = whole && Page_GetText(p, PageSection::Header, 0, PageField::PageName) == v.pages[p] &&
                Page_GetHeaderLong(p, PageSection::Header, 0, PageField::FadeTime) == v.fades[p];
      if (whole) return show + " " + v.label;
    }
    return show + " with pages" + seen;
  }

  // The folders of the data folder: the shows (names without a dot), or the others: the
  // copies a save left (NAME.NEW, NAME.OLD), the remains of a deletion (NAME.DEL), the copies
  // a start kept aside (NAME.BAD ..).
  std::vector<std::string> Folders(bool leftovers) const {
    std::vector<std::string> names;
    if (!fs::is_directory(root_ / "FILES12J")) return names;
    for (const auto& e : fs::directory_iterator(root_ / "FILES12J")) {
      if (!e.is_directory()) continue;
      const std::string name = e.path().filename().string();
      if ((name.find('.') != std::string::npos) == leftovers) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The start (LAST.CFG, the recovery, the show's load), then every show listed, read in
  // turn.
  Seen NextStart(const std::vector<Version>& versions) {
    Seen seen;
    ResetModel();
    msgbox_seam::Reset();
    ShownTexts();
    seen.found = Folders(true);
    Files_ReadLastShow();
    Show_RecoverAtStart();
    seen.told = ShownTexts();
    Show_LoadFile(ReplaceGo(), State_GetName(StateKey::ShowName, 0), 0);
    seen.opened = Which(versions);
    seen.errors = ShownTexts();
    seen.leftovers = Folders(true);
    for (const std::string& show : Folders(false)) seen.shows[show] = OnDisk(show, versions);
    return seen;
  }

  // A show listed, as its load would find it: the page names of its show file, each page's
  // fade time from its page file; "damaged" when a file does not read whole. Read from the
  // files themselves, as a load of each would cost a table some minutes.
  std::string OnDisk(const std::string& show, const std::vector<Version>& versions) const {
    const fs::path folder = root_ / "FILES12J" / show;
    if (!Show_FolderIsWhole(folder.string(), show)) return "damaged";
    const std::vector<std::uint8_t> cfg = *fileio::ReadUpTo((folder / (show + ".CFG")).string(), showfile::kSize);
    const int count = Slot(cfg, StateKey::PageCount);
    std::vector<std::string> pages;
    std::vector<int> fades;
    for (int p = 0; p < count; ++p) {
      const char* at = reinterpret_cast<const char*>(cfg.data() + showfile::kPageNames + p * showfile::kPageNameSize);
      pages.emplace_back(at, strnlen(at, showfile::kPageNameSize - 1));
      const std::vector<std::uint8_t> pge = fileio::ReadUpTo((folder / (pages.back() + ".PGE")).string(), page::kSize + 5)
                                                .value_or(std::vector<std::uint8_t>{});
      if (pge.size() != page::kSize + 4u ||
          SumFile_ByteSum(pge.data(), page::kSize) != dk::LoadU32(pge.data() + page::kSize))
        return "damaged";
      fades.push_back(dk::LoadI32(pge.data() + page::kHeader + page::kHdrFadeTime));
    }
    for (const Version& v : versions)
      if (v.show == show && v.pages == pages && v.fades == fades) return v.label;
    std::string seen = "with pages";
    for (int p = 0; p < count; ++p) seen += " " + pages[p] + "=" + std::to_string(fades[p]);
    return seen;
  }

  static std::string Listed(const Seen& seen) {
    std::string out;
    for (const auto& [show, which] : seen.shows) out += (out.empty() ? "" : ", ") + show + " " + which;
    return out;
  }

  // What the start found checked against what it may find.
  static void Check(const std::string& row, const Seen& seen, const Outcome& may) {
    EXPECT_TRUE(may.opened.count(seen.opened)) << row << ": opened " << seen.opened;
    for (const auto& [show, versions] : may.shows) {
      const auto found = seen.shows.find(show);
      const std::string which = found == seen.shows.end() ? "absent" : found->second;
      EXPECT_TRUE(versions.count(which)) << row << ": " << show << " " << which;
    }
    for (const auto& [show, which] : seen.shows) EXPECT_TRUE(may.shows.count(show)) << row << ": " << show << " listed";
    EXPECT_TRUE(seen.leftovers.empty()) << row << ": left " << seen.leftovers.front();
    for (const std::string& text : seen.errors) EXPECT_TRUE(may.errors.count(text)) << row << ": " << text;
    for (const std::string& text : seen.told) {
      const auto word = may.told.find(text);
      if (word == may.told.end()) {
        ADD_FAILURE() << row << ": told " << text;
        continue;
      }
      // The words match what the start lists.
      const std::string show = word->second.substr(0, word->second.find(' '));
      const auto found = seen.shows.find(show);
      EXPECT_EQ(word->second, show + " " + (found == seen.shows.end() ? "absent" : found->second))
          << row << ": told " << text;
    }
    // A deletion the start finished is told.
    for (const std::string& name : seen.found)
      if (name.ends_with(".DEL")) {
        const std::string text = DeletionFinished(name.substr(0, name.size() - 4));
        EXPECT_NE(std::find(seen.told.begin(), seen.told.end(), text), seen.told.end()) << row << ": not told " << text;
      }
  }

  // The data folder each table starts from, taken by its first table.
  void Snapshot() {
    if (!fs::exists(root_ / "snapshot")) fs::copy(root_ / "FILES12J", root_ / "snapshot", fs::copy_options::recursive);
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

  // The steps walked of `count`: every one, or in the sanitizer build (which runs each walk
  // several times slower) the first, the last and every tenth.
  static std::vector<std::size_t> Walked(std::size_t count) {
    std::vector<std::size_t> out;
    for (std::size_t n = 1; n <= count; ++n)
      if (!DK_SAMPLED_POWER_CUT || n == 1 || n == count || n % 10 == 0) out.push_back(n);
    return out;
  }

  std::vector<fileio::StepRecord> Steps(const std::function<void()>& prepare, const std::function<void()>& save) {
    prepare();
    fileio::RecordSteps(true);
    save();
    std::vector<fileio::StepRecord> steps = fileio::TakeRecordedSteps();
    fileio::RecordSteps(false);
    EXPECT_GT(steps.size(), 10u);
    return steps;
  }

  // Stops `save` (run on the in-memory show `prepare` makes) at each of its steps walked in
  // turn in a child, and checks and prints what the next start finds after each and after
  // the whole save.
  void StopAtEveryStep(const std::string& title, const std::function<void()>& prepare,
                       const std::function<void()>& save, const std::vector<Version>& versions, const Outcome& may,
                       const Outcome& done) {
    Snapshot();
    const std::vector<fileio::StepRecord> steps = Steps(prepare, save);
    std::printf("\n%s: the process stopped before step n\n", title.c_str());
    std::printf("%4s  %-13s %-36s  %-14s %-38s %s\n", "n", "step", "path", "the start opens", "and lists",
                "the operator is told");
    for (const std::size_t n : Walked(steps.size() + 1)) {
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
      const Seen seen = NextStart(versions);
      const std::string row = title + ", step " + std::to_string(n);
      if (stopped) {
        const auto& step = steps[n - 1];
        std::printf("%4zu  %-13s %-36s  %-14s %-38s %s\n", n, fileio::StepName(step.step), Relative(step.path).c_str(),
                    seen.opened.c_str(), Listed(seen).c_str(), OneLine(seen.told).c_str());
        Check(row, seen, may);
      } else {
        std::printf("%4s  %-13s %-36s  %-14s %-38s %s\n", "-", "(none)", "the save ended", seen.opened.c_str(),
                    Listed(seen).c_str(), OneLine(seen.told).c_str());
        Check(row, seen, done);
      }
      EXPECT_FALSE(fs::exists(root_ / "FILES12J" / kDefaultShowName)) << row;
    }
  }

  // Fails each step walked of `save` in turn, in this process. A failure the save could not get
  // past is told once, naming the show, and leaves every show as `before`; any other is
  // within `may`. The next start is checked after each. With `modified`, a failed save
  // leaves every page modified, for the next save.
  void FailEveryStep(const std::string& title, const std::function<void()>& prepare,
                     const std::function<void()>& save, const std::vector<Version>& versions,
                     const std::string& show, const Outcome& may, const Outcome& before, bool modified) {
    Snapshot();
    const std::size_t count = Steps(prepare, save).size();
    std::printf("\n%s: step n failed\n", title.c_str());
    std::printf("%4s  %-13s %-70s  %-14s %s\n", "n", "step", "the operator is told", "the start opens", "and lists");
    for (const std::size_t n : Walked(count)) {
      Restore();
      prepare();
      msgbox_seam::Reset();
      ShownTexts();
      fileio::RecordSteps(true);
      fileio::InjectStepFault(static_cast<int>(n), fileio::StepFault::Fail);
      save();
      fileio::ClearStepFault();
      const std::vector<fileio::StepRecord> taken = fileio::TakeRecordedSteps();
      fileio::RecordSteps(false);
      // What the save told, but for its own questions (Overwrite).
      std::vector<std::string> told;
      for (std::string& text : ShownTexts())
        if (text.rfind("Overwrite ", 0) != 0) told.push_back(std::move(text));
      const std::string row = title + ", step " + std::to_string(n) + " failed";
      bool failed = false;
      for (const std::string& text : told) {
        if (text.rfind("Show " + show + " was not saved", 0) == 0) {
          failed = true;
          EXPECT_TRUE(text.ends_with(": the show on disk is unchanged") ||
                      text.ends_with(": there is no show " + show + " on disk"))
              << row << ": " << text;
          continue;
        }
        // What the save writes once the show is in place: the start's show and the
        // machine's configuration.
        const bool after = text.find("LAST.CFG") != std::string::npos || text.find("SYSTEM.CFG") != std::string::npos;
        EXPECT_TRUE(after) << row << ": told " << text;
      }
      if (failed) {
        EXPECT_EQ(told.size(), 1u) << row << ": " << OneLine(told);
        if (modified) {
          EXPECT_EQ(Page_Get(0, PageSection::Header, 0, PageField::Modified), 1) << row;
        }
      }
      const Seen seen = NextStart(versions);
      const auto& step = taken.size() >= n ? taken[n - 1] : fileio::StepRecord{fileio::Step::Write, "?"};
      const std::string start_told = seen.told.empty() ? std::string() : " " + OneLine(seen.told);
      std::printf("%4zu  %-13s %-70s  %-14s %s%s\n", n, fileio::StepName(step.step), OneLine(told).c_str(),
                  seen.opened.c_str(), Listed(seen).c_str(), start_told.c_str());
      Check(row, seen, failed ? before : may);
    }
  }
};

// ---- A whole save of the open show (an import of its own export) ----

std::vector<Version> OverTheShow() { return {Marked("SHOW", "old", 3, kOldMark), Marked("SHOW", "new", 4, kNewMark)}; }

TEST_F(ShowSavePowerCut, AWholeSaveOverTheShowStoppedAtEachStep) {
  OldShowOnDisk();
  StopAtEveryStep(
      "A whole save of SHOW (3 pages on disk) with 4 new pages", [] { ShowInMemory("SHOW", 4, kNewMark); },
      [] { Show_SaveWhole(kRootProgram, "FILE SAVING.."); }, OverTheShow(),
      {{"SHOW old", "SHOW new"}, {{"SHOW", {"old", "new"}}}, SaveWords("SHOW", "old", "new")},
      {{"SHOW new"}, {{"SHOW", {"new"}}}});
}

TEST_F(ShowSavePowerCut, AWholeSaveFailedAtEachStep) {
  OldShowOnDisk();
  FailEveryStep(
      "A whole save of SHOW (3 pages on disk) with 4 new pages", [] { ShowInMemory("SHOW", 4, kNewMark); },
      [] { Show_SaveWhole(kRootProgram, "FILE SAVING.."); }, OverTheShow(), "SHOW",
      {{"SHOW old", "SHOW new"}, {{"SHOW", {"old", "new"}}}, SaveWords("SHOW", "old", "new")},
      {{"SHOW old"}, {{"SHOW", {"old"}}}, SaveWords("SHOW", "old", "new")}, true);
}

// ---- FILE Import over another show than the open one ----

// On disk: OTHER of two pages O1, O2, and the open show SHOW; the export OTHER.12J holds
// OTHER of four pages P1..P4.
class ImportOverAnotherShow : public ShowSavePowerCut {
 protected:
  void SetUp() override {
    ShowSavePowerCut::SetUp();
    ShowOnDisk("OTHER", 2, kOtherMark, "O");
    ShowInMemory("OTHER", 4, kNewMark);
    ASSERT_EQ(DeskFile_Export(Export()), 1);
    OldShowOnDisk();
  }
  static std::string Export() { return (fs::current_path() / "OTHER.12J").string(); }
  static void Import() {
    msgbox_seam::QueueAnswers({1});  // Overwrite OTHER
    ImportThroughDoor(Export(), ".12J");
  }
  static std::vector<Version> Versions() {
    return {Marked("SHOW", "old", 3, kOldMark), Marked("OTHER", "old", 2, kOtherMark, "O"),
            Marked("OTHER", "new", 4, kNewMark)};
  }
  static Outcome May() {
    return {{"SHOW old", "OTHER new"},
            {{"SHOW", {"old"}}, {"OTHER", {"old", "new"}}},
            SaveWords("OTHER", "old", "new")};
  }
};

TEST_F(ImportOverAnotherShow, StoppedAtEachStep) {
  StopAtEveryStep(
      "FILE Import of OTHER (2 pages on disk, 4 in the file) while SHOW is open",
      [] { ShowInMemory("SHOW", 3, kOldMark); }, Import, Versions(), May(),
      {{"OTHER new"}, {{"SHOW", {"old"}}, {"OTHER", {"new"}}}});
}

TEST_F(ImportOverAnotherShow, FailedAtEachStep) {
  FailEveryStep("FILE Import of OTHER (2 pages on disk, 4 in the file) while SHOW is open",
                [] { ShowInMemory("SHOW", 3, kOldMark); }, Import, Versions(), "OTHER", May(),
                {{"SHOW old"}, {{"SHOW", {"old"}}, {"OTHER", {"old"}}}, SaveWords("OTHER", "old", "new")}, true);
}

// ---- Make N pages ----

TEST_F(ShowSavePowerCut, MakePagesStoppedAtEachStep) {
  OldShowOnDisk();
  StopAtEveryStep(
      "Make 4 pages (the show 3PAGE) while SHOW is open", [] { ShowInMemory("SHOW", 3, kOldMark); },
      [] { Show_BuildNew(GoAnsweringNo(), kRootProgram, 4); }, {Marked("SHOW", "old", 3, kOldMark), Made()},
      {{"SHOW old", "3PAGE made"},
       {{"SHOW", {"old"}}, {"3PAGE", {"absent", "made"}}},
       SaveWords("3PAGE", "absent", "made")},
      {{"3PAGE made"}, {{"SHOW", {"old"}}, {"3PAGE", {"made"}}}});
}

TEST_F(ShowSavePowerCut, MakePagesFailedAtEachStep) {
  OldShowOnDisk();
  FailEveryStep(
      "Make 4 pages (the show 3PAGE) while SHOW is open", [] { ShowInMemory("SHOW", 3, kOldMark); },
      [] { Show_BuildNew(GoAnsweringNo(), kRootProgram, 4); }, {Marked("SHOW", "old", 3, kOldMark), Made()}, "3PAGE",
      {{"SHOW old", "3PAGE made"},
       {{"SHOW", {"old"}}, {"3PAGE", {"absent", "made"}}},
       SaveWords("3PAGE", "absent", "made")},
      {{"SHOW old"}, {{"SHOW", {"old"}}, {"3PAGE", {"absent"}}}, SaveWords("3PAGE", "absent", "made")}, true);
}

// Over an existing 3PAGE of three pages Q1..Q3.
std::vector<Version> MadeOver() {
  return {Marked("SHOW", "old", 3, kOldMark), Marked("3PAGE", "old", 3, kMadeOverMark, "Q"), Made()};
}

TEST_F(ShowSavePowerCut, MakePagesOverAnExistingShowStoppedAtEachStep) {
  ShowOnDisk("3PAGE", 3, kMadeOverMark, "Q");
  OldShowOnDisk();
  StopAtEveryStep(
      "Make 4 pages over the show 3PAGE on disk while SHOW is open", [] { ShowInMemory("SHOW", 3, kOldMark); },
      [] { Show_BuildNew(GoAnsweringNo(), kRootProgram, 4); }, MadeOver(),
      {{"SHOW old", "3PAGE made"}, {{"SHOW", {"old"}}, {"3PAGE", {"old", "made"}}}, SaveWords("3PAGE", "old", "made")},
      {{"3PAGE made"}, {{"SHOW", {"old"}}, {"3PAGE", {"made"}}}});
}

TEST_F(ShowSavePowerCut, MakePagesOverAnExistingShowFailedAtEachStep) {
  ShowOnDisk("3PAGE", 3, kMadeOverMark, "Q");
  OldShowOnDisk();
  FailEveryStep(
      "Make 4 pages over the show 3PAGE on disk while SHOW is open", [] { ShowInMemory("SHOW", 3, kOldMark); },
      [] { Show_BuildNew(GoAnsweringNo(), kRootProgram, 4); }, MadeOver(), "3PAGE",
      {{"SHOW old", "3PAGE made"}, {{"SHOW", {"old"}}, {"3PAGE", {"old", "made"}}}, SaveWords("3PAGE", "old", "made")},
      {{"SHOW old"}, {{"SHOW", {"old"}}, {"3PAGE", {"old"}}}, SaveWords("3PAGE", "old", "made")}, true);
}

// ---- FILE Save As ----

// SHOW open with four new pages (three on disk), saved as `name` through FILE Save As.
void SaveShowAs(const std::string& name, bool exists) {
  text_entry_seam::QueueAnswers({name});
  if (exists) msgbox_seam::QueueAnswers({1});  // Overwrite file
  Show_SaveAs();
}

std::vector<Version> SavedAs(const std::string& name) {
  return {Marked("SHOW", "old", 3, kOldMark), Marked("OTHER", "old", 2, kOtherMark, "O"),
          Marked(name, "new", 4, kNewMark)};
}

TEST_F(ShowSavePowerCut, SaveAsStoppedAtEachStep) {
  ShowOnDisk("OTHER", 2, kOtherMark, "O");
  OldShowOnDisk();
  StopAtEveryStep(
      "FILE Save As OTHER (2 pages on disk) of SHOW with 4 new pages", [] { ShowInMemory("SHOW", 4, kNewMark); },
      [] { SaveShowAs("OTHER", true); }, SavedAs("OTHER"),
      {{"SHOW old", "OTHER new"}, {{"SHOW", {"old"}}, {"OTHER", {"old", "new"}}}, SaveWords("OTHER", "old", "new")},
      {{"OTHER new"}, {{"SHOW", {"old"}}, {"OTHER", {"new"}}}});
  StopAtEveryStep(
      "FILE Save As COPY (a new name) of SHOW with 4 new pages", [] { ShowInMemory("SHOW", 4, kNewMark); },
      [] { SaveShowAs("COPY", false); }, SavedAs("COPY"),
      {{"SHOW old", "COPY new"},
       {{"SHOW", {"old"}}, {"OTHER", {"old"}}, {"COPY", {"absent", "new"}}},
       SaveWords("COPY", "absent", "new")},
      {{"COPY new"}, {{"SHOW", {"old"}}, {"OTHER", {"old"}}, {"COPY", {"new"}}}});
}

TEST_F(ShowSavePowerCut, SaveAsFailedAtEachStep) {
  ShowOnDisk("OTHER", 2, kOtherMark, "O");
  OldShowOnDisk();
  FailEveryStep(
      "FILE Save As OTHER (2 pages on disk) of SHOW with 4 new pages", [] { ShowInMemory("SHOW", 4, kNewMark); },
      [] { SaveShowAs("OTHER", true); }, SavedAs("OTHER"), "OTHER",
      {{"SHOW old", "OTHER new"}, {{"SHOW", {"old"}}, {"OTHER", {"old", "new"}}}, SaveWords("OTHER", "old", "new")},
      {{"SHOW old"}, {{"SHOW", {"old"}}, {"OTHER", {"old"}}}, SaveWords("OTHER", "old", "new")}, false);
}

// ---- Every stored operation ----

// An operation of the list as the walk below runs it: what it finds on disk beside SHOW
// (open, three pages) and OTHER (two pages), what it holds in memory before each run, and
// what the next start may find after a stop or a failure, and after it ended.
struct Driver {
  std::string title;
  std::function<void()> on_disk;
  std::function<void()> in_memory;
  std::function<void()> run;
  std::vector<Version> versions;
  Outcome may;
  Outcome done;
};

// SHOW's pages from the first onward saved over their old ones: each prefix is a version.
std::vector<Version> PagesSaved() {
  std::vector<Version> out{Marked("OTHER", "old", 2, kOtherMark, "O")};
  for (int saved = 0; saved <= 3; ++saved) {
    Version v = Marked("SHOW", std::to_string(saved) + " saved", 3, kOldMark);
    for (int p = 0; p < saved; ++p) v.fades[static_cast<std::size_t>(p)] = kNewMark + p;
    out.push_back(v);
  }
  return out;
}

std::vector<Version> Plain() { return {Marked("SHOW", "old", 3, kOldMark), Marked("OTHER", "old", 2, kOtherMark, "O")}; }
// A start on an empty data folder makes the show CALVOR.
Outcome FirstStart() {
  return {{"CALVOR with pages CALVOR=0"}, {{"CALVOR", {"with pages CALVOR=0"}}}};
}
Outcome Untouched() { return {{"SHOW old"}, {{"SHOW", {"old"}}, {"OTHER", {"old"}}}}; }

constexpr int kTemplateMark = 90;

class EveryOperation : public ShowSavePowerCut, public ::testing::WithParamInterface<fileio::Op> {
 protected:
  std::string ExportPath() const { return (root_ / "SHOW.12J").string(); }

  // A whole save of OTHER (four new pages) stopped before the copy takes its place: OTHER
  // aside, the new copy whole beside it.
  void SaveOfOtherStoppedBeforeItsSwap() {
    const fs::path data = root_ / "FILES12J", keep = root_ / "before-save";
    fs::copy(data, keep, fs::copy_options::recursive);
    ShowInMemory("OTHER", 4, kNewMark);
    fileio::RecordSteps(true);
    ASSERT_EQ(Show_SaveWhole(kRootProgram, "FILE SAVING.."), 1);
    const auto steps = fileio::TakeRecordedSteps();
    fileio::RecordSteps(false);
    fs::remove_all(data);
    fs::rename(keep, data);
    std::size_t swap = 0;
    for (std::size_t n = 1; n <= steps.size(); ++n)
      if (steps[n - 1].step == fileio::Step::Rename && steps[n - 1].path.find("OTHER.NEW -> ") != std::string::npos)
        swap = n;
    ASSERT_GT(swap, 0u);
    ShowInMemory("OTHER", 4, kNewMark);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      fileio::InjectStepFault(static_cast<int>(swap), fileio::StepFault::Stop);
      Show_SaveWhole(kRootProgram, "FILE SAVING..");
      std::_Exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), fileio::kStoppedExitCode);
  }

  // The table of each operation; nullopt for those a table above walks.
  std::optional<Driver> DriverOf(fileio::Op op) {
    using fileio::Op;
    const auto open_show = [] { ShowInMemory("SHOW", 3, kOldMark); };
    switch (op) {
      case Op::Save:
        return Driver{"FILE Save of SHOW, its 3 pages changed", nullptr, [] { ShowInMemory("SHOW", 3, kNewMark); },
                      [] { Show_SaveAllPages(kRootProgram, 1); }, PagesSaved(),
                      {{"SHOW 0 saved", "SHOW 1 saved", "SHOW 2 saved", "SHOW 3 saved"},
                       {{"SHOW", {"0 saved", "1 saved", "2 saved", "3 saved"}}, {"OTHER", {"old"}}}},
                      {{"SHOW 3 saved"}, {{"SHOW", {"3 saved"}}, {"OTHER", {"old"}}}}};
      case Op::PageSave:
        return Driver{"PAGE Save of SHOW's first page, changed",
                      nullptr,
                      [] {
                        ShowInMemory("SHOW", 3, kOldMark);
                        Page_InitHeaderLong(0, PageSection::Header, 0, PageField::FadeTime, 0, 0, kNewMark);
                      },
                      [] { PageFile_Save(0, kRootProgram, "SHOW", "P1"); },
                      PagesSaved(),
                      {{"SHOW 0 saved", "SHOW 1 saved"}, {{"SHOW", {"0 saved", "1 saved"}}, {"OTHER", {"old"}}}},
                      {{"SHOW 1 saved"}, {{"SHOW", {"1 saved"}}, {"OTHER", {"old"}}}}};
      case Op::New:
        return Driver{"FILE New OTHER (2 pages on disk) with the page NEWPG while SHOW is open", nullptr, open_show,
                      [] { Show_NewFromName(GoAnsweringNo(), "OTHER", "NEWPG"); },
                      {Marked("SHOW", "old", 3, kOldMark), Marked("OTHER", "old", 2, kOtherMark, "O"),
                       Version{"OTHER", "new", {"NEWPG"}, {0}}},
                      {{"SHOW old", "OTHER new"},
                       {{"SHOW", {"old"}}, {"OTHER", {"old", "new"}}},
                       SaveWords("OTHER", "old", "new")},
                      {{"OTHER new"}, {{"SHOW", {"old"}}, {"OTHER", {"new"}}}}};
      case Op::NewFromTemplate:
        return Driver{"FILE New OTHER (2 pages on disk) from the template NEWFILE while SHOW is open",
                      [] {
                        ShowOnDisk("NEWFILE", 2, kTemplateMark, "T");
                        OldShowOnDisk();
                      },
                      open_show, [] { Show_NewFromTemplate(GoAnsweringNo(), kRootProgram, "NEWFILE", "OTHER", "NEWPG"); },
                      {Marked("SHOW", "old", 3, kOldMark), Marked("OTHER", "old", 2, kOtherMark, "O"),
                       Marked("NEWFILE", "template", 2, kTemplateMark, "T"),
                       Version{"OTHER", "new", {"NEWPG"}, {kTemplateMark}}},
                      {{"SHOW old", "OTHER new"},
                       {{"SHOW", {"old"}}, {"OTHER", {"old", "new"}}, {"NEWFILE", {"template"}}},
                       SaveWords("OTHER", "old", "new")},
                      {{"OTHER new"}, {{"SHOW", {"old"}}, {"OTHER", {"new"}}, {"NEWFILE", {"template"}}}}};
      case Op::Export:
        return Driver{"FILE Export of SHOW", nullptr,
                      [this, open_show] {
                        open_show();
                        fs::remove(ExportPath());
                      },
                      [this] { DeskFile_Export(ExportPath()); }, Plain(), Untouched(), Untouched()};
      case Op::Load:
        return Driver{"FILE Load of OTHER while SHOW is open (no page changed)", nullptr,
                      [] {
                        ShowInMemory("SHOW", 3, kOldMark);
                        for (int p = 0; p < 3; ++p) Page_Set(p, PageSection::Header, 0, PageField::Modified, 0, 0, 0);
                      },
                      [] { Show_LoadFile(ReplaceGo(), "OTHER", 0); }, Plain(),
                      {{"SHOW old", "OTHER old"}, {{"SHOW", {"old"}}, {"OTHER", {"old"}}}},
                      {{"OTHER old"}, {{"SHOW", {"old"}}, {"OTHER", {"old"}}}}};
      case Op::ShowDelete:
        return Driver{"FILE Delete of OTHER", nullptr, open_show, [] { Show_DeleteFolder("OTHER"); }, Plain(),
                      {{"SHOW old"},
                       {{"SHOW", {"old"}}, {"OTHER", {"old", "absent"}}},
                       {{DeletionFinished("OTHER"), "OTHER absent"}}},
                      {{"SHOW old"}, {{"SHOW", {"old"}}, {"OTHER", {"absent"}}}}};
      case Op::PageRename:
        return Driver{"Play-list rename of SHOW's P1 to R1", nullptr, open_show, [] { PageFile_SaveRenamed(0, "R1"); },
                      {Marked("SHOW", "old", 3, kOldMark), Marked("OTHER", "old", 2, kOtherMark, "O"),
                       Version{"SHOW", "renamed", {"R1", "P2", "P3"}, {kOldMark, kOldMark + 1, kOldMark + 2}}},
                      {{"SHOW old", "SHOW renamed"}, {{"SHOW", {"old", "renamed"}}, {"OTHER", {"old"}}}},
                      {{"SHOW renamed"}, {{"SHOW", {"renamed"}}, {"OTHER", {"old"}}}}};
      case Op::PageDelete:
        return Driver{"Play-list delete of a page file SHOW does not name",
                      [this] { fs::copy(root_ / "FILES12J/SHOW/P1.PGE", root_ / "FILES12J/SHOW/XTRA.PGE"); },
                      open_show, [] { PageFile_Delete("SHOW", "XTRA"); }, Plain(), Untouched(), Untouched()};
      case Op::PageKeptAside: {
        // Until it is aside the next load finds the damaged file and keeps it; once aside,
        // the page has no file: either way it comes up with its defaults and is told.
        const Version kept{"SHOW", "P1 default", {"P1", "P2", "P3"}, {0, kOldMark + 1, kOldMark + 2}};
        const std::string missing = "Show SHOW has no page file for P1: it came up with its defaults";
        return Driver{"SHOW's page P1 read, one byte of its file changed",
                      [this] {
                        std::FILE* f = std::fopen((root_ / "FILES12J/SHOW/P1.PGE").string().c_str(), "r+b");
                        ASSERT_NE(f, nullptr);
                        std::fseek(f, 100, SEEK_SET);
                        const int c = std::fgetc(f);
                        std::fseek(f, 100, SEEK_SET);
                        std::fputc(c ^ 0x5A, f);
                        std::fclose(f);
                      },
                      open_show, [] { PageFile_Load(0, kRootProgram, "SHOW", "P1"); },
                      {Marked("SHOW", "old", 3, kOldMark), Marked("OTHER", "old", 2, kOtherMark, "O"), kept},
                      {{"SHOW P1 default"},
                       {{"SHOW", {"damaged"}}, {"OTHER", {"old"}}},
                       {},
                       {"Page P1 of show SHOW cannot be read: it came up with its defaults. Its damaged file is kept "
                        "as P1.BAD",
                        missing}},
                      {{"SHOW P1 default"}, {{"SHOW", {"damaged"}}, {"OTHER", {"old"}}}, {}, {missing}}};
      }
      case Op::Lock:
        return Driver{"Lock set, no password", nullptr, open_show, [] { Lock_Set(0, 0, 0, ""); }, Plain(), Untouched(),
                      Untouched()};
      case Op::SystemConfig:
        return Driver{"System configuration saved", nullptr, open_show, [] { SysCfg_Save(kRootProgram); }, Plain(),
                      Untouched(), Untouched()};
      case Op::UnitDefaults:
        return Driver{"Unit defaults UNIT1 written", nullptr, open_show,
                      [] {
                        CSave unit;
                        unit.name = "UNIT1";
                        const std::vector<std::uint8_t> bytes(64, 7);
                        unit.WriteFile(bytes.data(), bytes.size());
                      },
                      Plain(), Untouched(), Untouched()};
      case Op::Library:
        return Driver{"Processing library saved", nullptr, open_show, [] { ProcLib_Save(""); }, Plain(), Untouched(),
                      Untouched()};
      case Op::StartRecovery:
        return Driver{"The start's recovery of OTHER, its whole save (4 pages) stopped before its swap",
                      [this] { SaveOfOtherStoppedBeforeItsSwap(); }, open_show, [] { Show_RecoverAtStart(); },
                      {Marked("SHOW", "old", 3, kOldMark), Marked("OTHER", "old", 2, kOtherMark, "O"),
                       Marked("OTHER", "new", 4, kNewMark)},
                      {{"SHOW old"}, {{"SHOW", {"old"}}, {"OTHER", {"new"}}}, SaveWords("OTHER", "old", "new")},
                      {{"SHOW old"}, {{"SHOW", {"old"}}, {"OTHER", {"new"}}}, SaveWords("OTHER", "old", "new")}};
      case Op::DefaultFiles:
        return Driver{"The pan law's default file written in place of a missing one", nullptr, open_show,
                      [] { Pan_LoadLaw(); }, Plain(), Untouched(), Untouched()};
      case Op::LastShow:
        return Driver{"LAST.CFG at the quit, OTHER open", nullptr, [] { ShowInMemory("OTHER", 2, kOtherMark, "O"); },
                      [] { Files_SaveLastShowAtExit(); }, Plain(),
                      {{"SHOW old", "OTHER old"}, {{"SHOW", {"old"}}, {"OTHER", {"old"}}}},
                      {{"OTHER old"}, {{"SHOW", {"old"}}, {"OTHER", {"old"}}}}};
      case Op::FaderCalibration:
        return Driver{"Fader calibration saved", nullptr, open_show, [] { FaderCal_Save(); }, Plain(), Untouched(),
                      Untouched()};
      case Op::DataFolder:
        return Driver{"The data folder made at a first start", nullptr,
                      [this] { fs::remove_all(root_ / "FILES12J"); },
                      [] { Files_CreateDataFolder(); }, {}, FirstStart(), FirstStart()};
      case Op::ResetLog:
        return Driver{"A board reset logged", nullptr, open_show, [] { ResetLog_Append(0, "BOARD"); }, Plain(),
                      Untouched(), Untouched()};
      // Walked by the tables above and by the effect marking's.
      case Op::SaveAs:
      case Op::Import:
      case Op::Make:
      case Op::EffectMarking:
        return std::nullopt;
    }
    ADD_FAILURE() << fileio::OpName(op) << " has no power-cut table";
    return std::nullopt;
  }

  void Walk(fileio::Op op, const Driver& d) {
    ShowOnDisk("OTHER", 2, kOtherMark, "O");
    OldShowOnDisk();
    if (d.on_disk) d.on_disk();
    ASSERT_FALSE(HasFailure());
    Snapshot();
    d.in_memory();
    fileio::RecordSteps(true);
    d.run();
    const std::vector<fileio::StepRecord> steps = fileio::TakeRecordedSteps();
    fileio::RecordSteps(false);
    ASSERT_FALSE(steps.empty()) << d.title;
    for (std::size_t n = 1; n <= steps.size(); ++n)
      EXPECT_TRUE(steps[n - 1].op == op) << d.title << ", step " << n << " is of "
                                         << (steps[n - 1].op ? fileio::OpName(*steps[n - 1].op) : "no operation");
    std::printf("\n%s (%s): %zu steps; the process stopped before step n, or step n failed\n", d.title.c_str(),
                fileio::OpName(op), steps.size());
    std::printf("%4s  %-12s %-30s  %-14s %-30s %-24s| %-14s %s\n", "n", "step", "path", "stopped: opens", "and lists",
                "and tells", "failed: opens", "(the operation told)");
    for (const std::size_t n : Walked(steps.size())) {
      const std::string row = d.title + ", step " + std::to_string(n);
      Restore();
      d.in_memory();
      std::fflush(nullptr);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        fileio::InjectStepFault(static_cast<int>(n), fileio::StepFault::Stop);
        d.run();
        std::_Exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), fileio::kStoppedExitCode) << row;
      const Seen stopped = NextStart(d.versions);
      Check(row + " stopped", stopped, d.may);

      Restore();
      d.in_memory();
      msgbox_seam::Reset();
      ShownTexts();
      fileio::InjectStepFault(static_cast<int>(n), fileio::StepFault::Fail);
      d.run();
      fileio::ClearStepFault();
      const std::vector<std::string> told = ShownTexts();
      const Seen failed = NextStart(d.versions);
      Check(row + " failed", failed, d.may);
      const auto& step = steps[n - 1];
      std::printf("%4zu  %-12s %-30s  %-14s %-30s %-24s| %-14s %s\n", n, fileio::StepName(step.step),
                  Relative(step.path).c_str(), stopped.opened.c_str(), Listed(stopped).c_str(),
                  OneLine(stopped.told).c_str(), failed.opened.c_str(), OneLine(told).c_str());
    }
    Restore();
    d.in_memory();
    d.run();
    const Seen ended = NextStart(d.versions);
    std::printf("%4s  %-12s %-30s  %-14s %-30s %s\n", "-", "(none)", "it ended", ended.opened.c_str(),
                Listed(ended).c_str(), OneLine(ended.told).c_str());
    Check(d.title + ", ended", ended, d.done);
  }
};

TEST_P(EveryOperation, StoppedOrFailedAtEachStep) {
  const std::optional<Driver> driver = DriverOf(GetParam());
  if (!driver) {
    if (!HasFailure()) std::printf("\n%s is walked by its own tables\n", fileio::OpName(GetParam()));
    return;
  }
  Walk(GetParam(), *driver);
}

INSTANTIATE_TEST_SUITE_P(List, EveryOperation, ::testing::ValuesIn(fileio::kOperations),
                         [](const ::testing::TestParamInfo<fileio::Op>& info) {
                           std::string name;
                           for (const char c : std::string(fileio::OpName(info.param)))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

}  // namespace
