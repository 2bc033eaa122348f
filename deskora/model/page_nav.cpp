#include "deskora/model/page_nav.h"

#include <string>

#include "deskora/engine/boards.h"
#include "deskora/engine/desk_output.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/files.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_files.h"
#include "deskora/model/selection.h"
#include "deskora/model/system_config.h"
#include "deskora/shell/message_boxes.h"
#include "deskora/windows/playlist.h"

namespace {

constexpr int kLedNext = 6;
constexpr int kLedPrevious = 5;
constexpr int kQuestionIcon = 1;

int PageCount() { return State_Get(StateKey::PageCount); }

void LeavePreviewForm() {
  if (Playlist_GetPreviewForm() != nullptr) Page_TogglePreview();
}

// Whether a page change may go ahead: asks when asked to and the setup wants it. The
// question runs the main loop, so callers read the page again afterwards.
bool Confirmed(int ask, const char* question) {
  if (ask == 0 || SysCfg_Get(6) == 0) return true;
  return MsgBox_OkCancel(question, kQuestionIcon) == 1;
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
  Desk_FlashLed(kLedNext);
  Sel_GotoPage(now + 1);
}

void Page_GotoPrevious(int ask) {
  LeavePreviewForm();
  if (Sel_GetPage() <= 0) return;
  if (!Confirmed(ask, "Goto page previous")) return;
  const int now = Sel_GetPage();
  if (now <= 0) return;
  Desk_FlashLed(kLedPrevious);
  Sel_GotoPage(now - 1);
}

void Page_TogglePreview() {
  if (status_kavi() == kKaviOffLine) {
    status_kavi_put(kKaviInit);
    KaviLink_Watchdog();
    Boards_ReadConfiguration();
    Sel_GotoPage(Sel_GetPreviewPage());
    Playlist_SetPreviewForm(nullptr);
  } else {
    status_kavi_put(kKaviOffLine);
    Sel_SetPreviewPage(Sel_GetPage());
  }
}

void PageFile_AskSave(int page) {
  if (Page_Get(page, PageSection::Header, 0, PageField::Modified) == 0) return;
  const std::string name = Page_GetText(page, PageSection::Header, 0, PageField::PageName);
  if (MsgBox_OkCancel("save " + name, kQuestionIcon) != 1) return;
  PageFile_Save(page, kRootProgram, State_GetName(StateKey::ShowName, 0),
                Page_GetText(page, PageSection::Header, 0, PageField::PageName));
}

void PageFile_AskSaveCurrent() {
  for (int page = 0; page < PageCount(); ++page) PageFile_AskSave(page);
}
