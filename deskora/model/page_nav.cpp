#include "deskora/model/page_nav.h"

#include <string>

#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/files.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/operator.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_answers.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_files.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/system_config.h"

namespace {

constexpr int kLedNext = 6;
constexpr int kLedPrevious = 5;
constexpr int kQuestionIcon = 1;

int PageCount() { return State_Get(StateKey::PageCount); }

void LeavePreviewForm() {
  if (Screen_Port().preview_showing()) Page_TogglePreview();
}

// Whether a page change may go ahead: asks when asked to and the setup wants it. The
// question runs the main loop, so callers read the page again afterwards.
bool Confirmed(int ask, const char* question) {
  if (ask == 0 || SysCfg_Get(6) == 0) return true;
  return Operator_OkCancel(question, kQuestionIcon) == 1;
}

}  // namespace

void Page_GotoNext(int ask, int allow_fade) {
  LeavePreviewForm();
  const int current = Sel_GetPage();
  if (current >= PageCount() - 1) return;
  const int next = current + 1;
  if (State_Get(StateKey::CrossfadeOn) != 0 && allow_fade != 0 &&
      Page_GetHeaderLong(next, PageSection::Header, 0, PageField::FadeTime) != 0) {
    Xfade_Start(next);
    return;
  }
  if (!Confirmed(ask, "Goto page next")) return;
  const int now = Sel_GetPage();
  if (now >= PageCount() - 1) return;
  Hardware_Port().flash_led(kLedNext);
  Sel_GotoPage(now + 1);
}

void Page_GotoPrevious(int ask) {
  LeavePreviewForm();
  if (Sel_GetPage() <= 0) return;
  if (!Confirmed(ask, "Goto page previous")) return;
  const int now = Sel_GetPage();
  if (now <= 0) return;
  Hardware_Port().flash_led(kLedPrevious);
  Sel_GotoPage(now - 1);
}

void Page_TogglePreview() {
  if (Hardware_Port().link_status() == kKaviOffLine) {
    Hardware_Port().set_link_status(kKaviInit);
    Hardware_Port().link_watchdog();
    Hardware_Port().read_board_configuration();
    Sel_GotoPage(Sel_GetPreviewPage());
    Screen_Port().forget_preview();
  } else {
    Hardware_Port().set_link_status(kKaviOffLine);
    Sel_SetPreviewPage(Sel_GetPage());
  }
}

namespace {
enum class SaveAnswer { Nobody, Yes, No };

// "save NAME ?" for a modified page. A box that a quit signal or the display's end closed
// was answered by nobody.
SaveAnswer AskSave(int page) {
  const std::string name = Page_GetText(page, PageSection::Header, 0, PageField::PageName);
  const int answer = Operator_OkCancel("save " + name, kQuestionIcon);
  if (Screen_Port().quit_signal_came()) return SaveAnswer::Nobody;
  return answer == 1 ? SaveAnswer::Yes : SaveAnswer::No;
}

// Saved under its own name; a save that fails is told with what the act does not do.
bool Save(int page, const std::string& undone) {
  const std::string name = Page_GetText(page, PageSection::Header, 0, PageField::PageName);
  if (PageFile_Save(page, kRootProgram, State_GetName(StateKey::ShowName, 0), name) != 0) return true;
  Operator_Ok(name + " was not saved: " + undone, kMsgIconWarning);
  return false;
}
}  // namespace

bool PageFile_AskSave(int page, const std::string& undone) {
  if (Page_Get(page, PageSection::Header, 0, PageField::Modified) == 0) return true;
  const SaveAnswer answer = AskSave(page);
  // The act waits, and the quit saves the page.
  if (answer == SaveAnswer::Nobody) return false;
  return answer == SaveAnswer::No || Save(page, undone);
}

void Page_LoadAgain(PageId chosen, const std::string& name) {
  if (PageBuf_RowOf(chosen) >= 0) Sel_GotoPage(PageBuf_RowOf(chosen));
  // The page change may have been refused at its question, and the questions ran passes:
  // only the page asked for is read, once it is the page on. The show's settings stand as
  // the operator left them.
  const int n = PageBuf_RowOf(chosen);
  if (n < 0 || Sel_GetPage() != n || Page_GetText(n, PageSection::Header, 0, PageField::PageName) != name) return;
  if (!PageFile_AskSave(n, "the page is not read") || PageBuf_RowOf(chosen) != n || Sel_GetPage() != n) return;
  PageFile_Load(n, kRootProgram, State_GetName(StateKey::ShowName, 0), name);
}

bool PageFile_AskSaveRound(PageAnswers& answers, const std::string& undone, bool cancel_stops) {
  // The surface, MIDI and time code run behind each question: a page changed after its
  // answer, or after the questions passed it, is asked about again.
  for (int page = answers.Next(); page >= 0; page = answers.Next()) {
    const SaveAnswer answer = AskSave(page);
    if (answer == SaveAnswer::Nobody || (answer == SaveAnswer::No && cancel_stops)) return false;
    if (answer == SaveAnswer::Yes && !Save(page, undone)) return false;
    answers.Answered(page);
  }
  return true;
}

bool PageFile_AskSaveCurrent(const std::string& undone) {
  PageAnswers answers;
  return PageFile_AskSaveRound(answers, undone, false);
}
