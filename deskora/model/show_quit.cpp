#include "deskora/model/show_quit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/files.h"
#include "deskora/model/last_cfg.h"
#include "deskora/model/lock.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_answers.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_files.h"
#include "deskora/model/page_nav.h"
#include "deskora/model/show_build.h"
#include "deskora/model/show_file.h"
#include "deskora/model/operator.h"
#include "deskora/model/screen_port.h"
#include "platform/sys/paths.h"

namespace {
int g_quitting = 0;

// The pages answered No in the quit's questions, as they stood then: a quit signal that ends
// the questions leaves them as the operator chose, unless they changed since.
struct Declined {
  PageId page;
  std::uint64_t stamp;
};
std::vector<Declined> g_declined;

bool WasDeclined(int page) {
  // The last answer about the page holds.
  for (auto d = g_declined.rbegin(); d != g_declined.rend(); ++d)
    if (d->page == PageBuf_IdOf(page)) return d->stamp == Page_ChangeStamp(page);
  return false;
}

constexpr int kRootShows = 2;

std::string PageName(int page) { return Page_GetText(page, PageSection::Header, 0, PageField::PageName); }

// "Show S has no page file for P1, P2 and P3: they came up with their defaults"; a long list
// names its first pages and counts the rest.
std::string MissingPagesNotice(const std::string& show, const std::vector<std::string>& pages) {
  constexpr std::size_t kNamed = 8;
  const std::size_t named = pages.size() > kNamed ? kNamed - 1 : pages.size();
  std::vector<std::string> list(pages.begin(), pages.begin() + static_cast<std::ptrdiff_t>(named));
  if (named < pages.size()) list.push_back(std::to_string(pages.size() - named) + " more");
  return "Show " + show + " has no page file for " + plat::sys::JoinAnd(list) +
         (pages.size() == 1 ? ": it came up with its defaults" : ": they came up with their defaults");
}

// "Show S lists PAGE3 on rows 3 and 4: they share one page file": the rows a name is given
// twice, numbered from 1 as the play list shows them.
std::string SharedNamesNotice(const std::string& show, int count) {
  std::vector<std::string> parts;
  std::vector<bool> told(static_cast<std::size_t>(count), false);
  for (int i = 0; i < count; ++i) {
    if (told[static_cast<std::size_t>(i)] || PageName(i).empty()) continue;
    std::vector<std::string> rows{std::to_string(i + 1)};
    for (int j = i + 1; j < count; ++j) {
      if (!plat::sys::EqualNoCase(PageName(i), PageName(j))) continue;
      told[static_cast<std::size_t>(j)] = true;
      rows.push_back(std::to_string(j + 1));
    }
    if (rows.size() > 1) parts.push_back(PageName(i) + " on rows " + plat::sys::JoinAnd(rows));
  }
  if (parts.empty()) return {};
  return "Show " + show + " lists " + plat::sys::JoinAnd(parts) +
         (parts.size() == 1 ? ": they share one page file" : ": each shares one page file") +
         ". Rename all but one in the play list";
}
}  // namespace

int Show_LoadFile(const ShowReplacement::Go&, const std::string& name, int new_show) {
  fileio::Operation op(fileio::Op::Load);
  // The show loaded is the next start's, unless it cannot be opened either.
  LastCfg_KeepNaming(false);
  if (new_show != 0) {
    Show_New();
    return 0;
  }
  State_SetName(StateKey::ShowName, 0, name);
  // The effect files read by position are told once, after the last page.
  EffectFileReport report;
  const int result = Show_LoadState(kRootShows);
  Operator_Progress("FILE LOADING..", 0, 0);
  const int count = State_Get(StateKey::PageCount);
  const std::string show = State_GetName(StateKey::ShowName, 0);
  // A page whose file is gone comes up with its defaults: the operator is told which.
  std::vector<std::string> missing;
  for (int i = 0; i < count; ++i) {
    Operator_Progress("FILE LOADING..", 0, (i + 1) * 100 / count);
    const std::string page = PageName(i);
    if (result == 1 && !page.empty() && !PageFile_Exists(show, page)) missing.push_back(page);
    PageFile_Load(i, kRootShows, show, page);
  }
  Operator_Progress("FILE LOADING..", 0, -1);
  if (!missing.empty()) Operator_Notice(MissingPagesNotice(show, missing), kMsgIconWarning);
  if (result == 1) {
    const std::string shared = SharedNamesNotice(show, count);
    if (!shared.empty()) Operator_Notice(shared, kMsgIconWarning);
  }
  return result;
}

int Show_LoadChosen(const std::string& name) {
  // Refused before the page question: nothing of the open show changes.
  const std::string refused =
      Show_UnreadableWords(kRootShows, name, "Show " + State_GetName(StateKey::ShowName, 0) + " stays open");
  if (!refused.empty()) {
    Operator_Ok(refused, kMsgIconWarning);
    return 0;
  }
  ShowReplacement replacement("nothing is loaded");
  const std::optional<ShowReplacement::Go> go = replacement.Replace();
  return go ? Show_LoadFile(*go, name, 0) : kShowLoadRefused;
}

void Show_Quit(int confirmed) {
  if (confirmed == 0 && Operator_OkCancel("Quit DESKORA", 1) == 0) return;
  // A fade's in-between values are no page: it ends on its target before any page is
  // offered, and again before each save for one a box's passes started.
  Xfade_EndAtTarget();
  if (Lock_IsCurrentShowLocked() != 0) {
    g_quitting = 1;
    return;
  }
  // What the quit cannot write is told once, when its saves are over (Startup_Shutdown).
  Files_BeginCollectingWriteErrors();
  g_declined.clear();
  enum { kAsk, kSaveAll, kSkipAll } mode = kAsk;
  // A box runs main-loop passes: a page changed after its answer, or after the questions
  // passed it, is offered again (saved again after "Yes all").
  PageAnswers answers;
  for (int page = answers.Next(); page >= 0; page = answers.Next()) {
    bool save = mode == kSaveAll;
    if (mode == kAsk) {
      switch (Operator_SaveAll("Save page " + PageName(page), 1)) {
        case 0:
          for (const std::string& path : Files_EndCollectingWriteErrors()) Files_ReportWriteError(path);
          // The operator's Cancel ends the questions and their answers; a quit signal's keeps them.
          if (!Screen_Port().quit_signal_came()) g_declined.clear();
          return;
        case 1:
          mode = kSaveAll;
          save = true;
          break;
        case 2:
          save = true;
          break;
        case 4:
          mode = kSkipAll;
          break;
        default:
          break;
      }
    }
    if (!save) {
      answers.Answered(page);
      g_declined.push_back({PageBuf_IdOf(page), Page_ChangeStamp(page)});
      continue;
    }
    Xfade_EndAtTarget();
    // A show saved whole saves every page at once; when that fails, no page can be saved.
    const bool saved = PageFile_Save(page, kRootShows, State_GetName(StateKey::ShowName, 0), PageName(page)) != 0;
    answers.Answered(page);
    if (!saved && Show_NeedsWholeSave(State_GetName(StateKey::ShowName, 0))) break;
  }
  g_quitting = 1;
}

void Show_QuitUnattended() {
  // The start-up recalls each page from its file, not the live page from the show state:
  // the modified pages are saved, as with "Yes all", or the live mix would be lost. A fade
  // ends on its target first: its in-between values are no page.
  Xfade_EndAtTarget();
  if (Lock_IsCurrentShowLocked() == 0) {
    Files_BeginCollectingWriteErrors();
    for (int page = 0; page < State_Get(StateKey::PageCount); ++page)
      if (Page_Get(page, PageSection::Header, 0, PageField::Modified) == 1 && !WasDeclined(page) &&
          PageFile_Save(page, kRootShows, State_GetName(StateKey::ShowName, 0), PageName(page)) == 0 &&
          Show_NeedsWholeSave(State_GetName(StateKey::ShowName, 0)))
        break;
  }
  g_quitting = 1;
}

void Show_CancelQuit() { g_quitting = 0; }

int Show_IsQuitting() { return g_quitting; }
void Show_ResetQuitForTests() {
  g_quitting = 0;
  g_declined.clear();
  Files_EndCollectingWriteErrors();
}
