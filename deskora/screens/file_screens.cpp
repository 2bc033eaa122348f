// Shows and pages: creating, saving, deleting, inserting and removing them, the EDIT screen
// and the four file and page popups. Every question runs main-loop passes: the model is read
// again after each answer.
#include "deskora/screens/file_screens.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "deskora/engine/desk_output.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/files.h"
#include "deskora/model/lock.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_defaults.h"
#include "deskora/model/page_files.h"
#include "deskora/model/page_nav.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_build.h"
#include "deskora/model/show_config.h"
#include "deskora/model/show_file.h"
#include "deskora/model/show_quit.h"
#include "deskora/model/show_replace.h"
#include "deskora/model/system_info.h"
#include "deskora/model/timecode.h"
#include "deskora/screens/console_builder.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/frames.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/popups.h"
#include "deskora/screens/screens.h"
#include "deskora/toolkit/skin_regions.h"
#include "deskora/screens/widgets.h"
#include "deskora/toolkit/window_port.h"
#include "deskora/windows/page_groups.h"
#include "deskora/windows/text_entry.h"
#include "platform/sys/memory.h"
#include "platform/sys/paths.h"
#include "platform/ui/containers.h"
#include "platform/ui/pie_chart.h"
#include "platform/ui/text.h"

namespace {
constexpr int kRootShows = 2;
constexpr int kWhite = 25;
constexpr const char* kTemplate = "NEWFILE";

std::string ShowName() { return State_GetName(StateKey::ShowName, 0); }
int PageCount() { return State_Get(StateKey::PageCount); }
int CurrentPage() { return State_Get(StateKey::CurrentPage); }
std::string PageName(int page) { return Page_GetText(page, PageSection::Header, 0, PageField::PageName); }
bool ShowExists(const std::string& show) { return Files_ShowFileExists(kFileTypeShow, kRootShows, show, show); }
bool PageFileExists(const std::string& show, const std::string& page) {
  return Files_ShowFileExists(kFileTypePage, kRootShows, show, page);
}
int PageGroupOf(int page) {
  const PageRecord* r = PageBuf_Get(page);
  return r != nullptr ? r->bytes[page::kPageGroup] : 255;
}

// ---- EDIT screen ----
EditScreenState g_edit;
constexpr int kListPages = 0, kListDisk = 1, kListShows = 2;
constexpr int kExtensionColumn = 60;

// Controls belong to whoever makes them; declared parent first, so the children go first.
struct Panel {
  std::unique_ptr<plat::ui::Panel> panel;
  std::unique_ptr<plat::ui::PieChart> memory;
  std::unique_ptr<plat::ui::PieChart> disk;
  std::array<std::unique_ptr<plat::ui::Label>, 6> labels{};
  std::array<std::string, 6> texts;
};
Panel g_panel;

void EnsurePanel() {
  plat::ui::Form* main = Window_Port().main_form();
  if (g_panel.panel || main == nullptr) return;
  g_panel.panel = std::make_unique<plat::ui::Panel>(main);
  auto* p = g_panel.panel.get();
  p->SetBounds(plat::ui::Rect{560, 100, 790, 340});
  p->SetVisible(false);
  g_panel.memory = std::make_unique<plat::ui::PieChart>(p);
  g_panel.memory->SetBounds(plat::ui::Rect{10, 10, 90, 90});
  g_panel.disk = std::make_unique<plat::ui::PieChart>(p);
  g_panel.disk->SetBounds(plat::ui::Rect{10, 120, 90, 200});
  for (int i = 0; i < 6; ++i) {
    g_panel.labels[static_cast<std::size_t>(i)] = std::make_unique<plat::ui::Label>(p);
    const int top = (i < 3 ? 15 : 125) + 20 * (i % 3);
    g_panel.labels[static_cast<std::size_t>(i)]->SetBounds(plat::ui::Rect{100, top, 225, top + 16});
  }
}

void SetLabel(int i, const std::string& text) {
  g_panel.texts[static_cast<std::size_t>(i)] = text;
  if (g_panel.labels[static_cast<std::size_t>(i)] != nullptr) g_panel.labels[static_cast<std::size_t>(i)]->SetCaption(text);
}

void SetPie(plat::ui::PieChart* pie, double used_percent) {
  if (pie == nullptr) return;
  used_percent = std::clamp(used_percent, 0.0, 100.0);
  pie->SetSlices({{used_percent, plat::gfx::Rgb{200, 40, 40}}, {100.0 - used_percent, plat::gfx::Rgb{40, 160, 40}}});
}

void UpdateFigures() {
  constexpr std::uint64_t kMb = 1024 * 1024;
  const plat::sys::MemoryStatus m = plat::sys::GetMemoryStatus();
  SetPie(g_panel.memory.get(), m.load);
  char text[64];
  std::snprintf(text, sizeof text, "Used memory %d Mb", static_cast<int>((m.total - std::min(m.available, m.total)) / kMb));
  SetLabel(0, text);
  std::snprintf(text, sizeof text, "Free memory %d Mb", static_cast<int>(m.available / kMb));
  SetLabel(1, text);
  std::snprintf(text, sizeof text, "Memory : %d Mb", static_cast<int>(m.total / kMb));
  SetLabel(2, text);
  const std::uint64_t total = Disk_HasFreeSpace(kRootShows, 0);
  const std::uint64_t free = std::min(Disk_HasFreeSpace(kRootShows, 1), total);
  SetPie(g_panel.disk.get(), total == 0 ? 0.0 : 100.0 * static_cast<double>(total - free) / static_cast<double>(total));
  std::snprintf(text, sizeof text, "Used disk %d Mb", static_cast<int>((total - free) / kMb));
  SetLabel(3, text);
  std::snprintf(text, sizeof text, "Free disk %d Mb", static_cast<int>(free / kMb));
  SetLabel(4, text);
  std::snprintf(text, sizeof text, "Disk : %d Mb", static_cast<int>(total / kMb));
  SetLabel(5, text);
}

void DrawCount(int list, int x) {
  const int count = List_GetProperty(kListCount, list);
  char text[16];
  std::snprintf(text, sizeof text, "%4d", count);
  Draw_FillRect(x, 105, x + 100, 118, 0, 0);
  Draw_Text(x, 105, kAlignLeft, 2, kWhite, kTransparent, text);
  Draw_Text(x + 30, 105, kAlignLeft, 2, kWhite, kTransparent, count >= 2 ? "pages" : "page ");
}

void SelectPage(int n) {
  List_SetProperty(kListSelection, kListPages, std::clamp(n, 0, std::max(PageCount() - 1, 0)));
  List_Redraw(kListPages);
}

int SelectedPage() { return List_GetProperty(kListSelection, kListPages); }

// ---- Popups ----
bool g_loaded = false;
constexpr int kListPopupPages = 4;
// The FILE popups' shows: not the EDIT screen's list, which they may stand over.
constexpr int kListPopupShows = 5;

void SetUpShowList(int type) {
  const PopupGeometry g = Popup_GetTitleAndSize(type);
  List_Setup(kListPopupShows, g.x + (g.width - 120) / 2, g.y + 38, 0, 0, 15, 20, 120, 3, 0, kExtensionColumn);
  List_FillWithFiles(kListPopupShows, kRootShows, "FILES", "", "", ShowName());
  List_Redraw(kListPopupShows);
}

// The page the console is on or going to: a fade's target.
int PageShown() { return Xfade_IsRunning() != 0 ? Xfade_GetTargetPage() : CurrentPage(); }

// What the page popups' list was drawn under, and the page chosen in it, held by what it is.
struct PageListDrawn {
  unsigned order = 0;
  int page = -1;
  PageId chosen = kNoPageId;
};
PageListDrawn g_page_list;

void SetUpPageList(int type, int selected) {
  const PopupGeometry g = Popup_GetTitleAndSize(type);
  const int count = PageCount();
  selected = std::clamp(selected, 0, std::max(count - 1, 0));
  g_page_list = {State_PageOrder(), PageShown(), PageBuf_IdOf(selected)};
  List_Setup(kListPopupPages, g.x + (g.width - 120) / 2, g.y + 38, selected, count, 20, 15, 120, 2, 0, 0);
  for (int i = 0; i < count; ++i) List_SetItemText(kListItemText, kListPopupPages, i, PageName(i));
  List_Redraw(kListPopupPages);
}

// Pages inserted, removed or moved while the list stands: it is drawn again with the page
// chosen still chosen. Goto's choice follows the page the console is on or faded to; Load's
// stays on the page the operator chose, whatever a program change or a cue recalls.
void FollowPageList(int type) {
  const bool follows_shown = type == kPopupPageGoto;
  if (g_page_list.order == State_PageOrder() && (!follows_shown || g_page_list.page == PageShown())) return;
  const int chosen = PageBuf_RowOf(g_page_list.chosen);
  SetUpPageList(type, follows_shown || chosen < 0 ? PageShown() : chosen);
}

// The operator's choice, as the list stands drawn in this pass.
void NoteChosenPage() { g_page_list.chosen = PageBuf_IdOf(List_GetProperty(kListSelection, kListPopupPages)); }

}  // namespace

// ======== Shows ========

std::string Files_AskNewShowName() {
  std::string name;
  if (Popup_EnterFileName("Enter file name", name, 8, 1) != 1 || name.empty()) return {};
  if (Files_CheckReservedName(name) == 0) return {};
  if (Lock_CheckFile(name) == 0) return {};
  if (ShowExists(name) && MsgBox_OkCancel("Overwrite file " + name, 1) != 1) return {};
  return name;
}

void Show_NewInteractive() {
  bool from_template = false;
  if (ShowExists(kTemplate)) {
    TFMessageOkCancel& box = FMessageOkCancel();
    box.BtnCancel->SetCaption("Empty");
    box.BtnOK->SetCaption("Default");
    from_template = MsgBox_OkCancel("Create file based on", 1) == 1;
    box.BtnCancel->SetCaption("Cancel");
    box.BtnOK->SetCaption("Ok");
  }
  const std::string name = Files_AskNewShowName();
  if (name.empty()) return;
  ShowReplacement replacement("no show is made");
  if (!replacement.AskRound()) return;
  std::string page_name;
  if (Page_AskName(page_name, 0) == 0) return;
  const std::optional<ShowReplacement::Go> go = replacement.Replace();
  if (!go) return;
  if (from_template) {
    Show_NewFromTemplate(*go, kRootShows, kTemplate, name, page_name);
    return;
  }
  Screen_Request(kScreenBuilder);
  Builder_RequestApply();
  Show_NewFromName(*go, name, page_name);
}

void Show_SaveAs() {
  fileio::Operation op(fileio::Op::SaveAs);
  const std::string name = Files_AskNewShowName();
  if (name.empty()) return;
  // Written whole: the show takes the name only once every page is on disk.
  Show_SaveWholeAs(kRootShows, name);
  Screen_RefreshAfterPageChange();
}

void Show_AskDelete(const std::string& show) {
  if (show == ShowName()) {
    MsgBox_Ok("You can't delete the current file", 0);
    return;
  }
  if (Lock_CheckFile(show) == 0) return;
  if (MsgBox_OkCancel("Delete file " + show, 1) == 1) Show_DeleteFolder(show);
}

// ======== Pages ========

void PageFile_AskDelete(const std::string& show, const std::string& page) {
  std::string question = "Delete page " + page + " of show " + show;
  // File names resolve regardless of case: so does the page that loads from this file.
  bool loaded_by_open_show = false;
  if (plat::sys::EqualNoCase(show, ShowName()))
    for (int i = 0; i < PageCount() && !loaded_by_open_show; ++i)
      loaded_by_open_show = plat::sys::EqualNoCase(PageName(i), page);
  // The box ends the text with the question mark: the warning goes first.
  if (loaded_by_open_show)
    question = page + " is a page of the open show: it will come up blank at its next load. " + question;
  if (MsgBox_OkCancel(question, 1) == 1) PageFile_Delete(show, page);
}

void Page_InsertFromDisk(const std::string& show, const std::string& load, const std::string& save, int n) {
  PageBuf_InsertPage(show, ShowName(), load, save, n, -1);
}

int Page_RowOfName(const std::string& name) {
  // File names resolve regardless of case: so do the rows that load from one file.
  for (int i = 0; i < PageCount(); ++i)
    if (plat::sys::EqualNoCase(PageName(i), name)) return i;
  return -1;
}

bool Page_RefuseHeldName(const std::string& name) {
  if (Page_RowOfName(name) < 0) return false;
  // Two rows under one name would share one page file.
  MsgBox_Ok("Page " + name + " already exists", kMsgIconWarning);
  return true;
}

int Page_AskName(std::string& name, int ask) {
  if (Popup_EnterFileName("Enter page name", name, 8, 1) != 1 || name.empty()) return 0;
  if (Files_CheckReservedName(name) == 0) return 0;
  if (ask == 0) return 1;
  if (Page_RefuseHeldName(name)) return 0;
  if (PageFileExists(ShowName(), name)) return MsgBox_OkCancel("Overwrite " + name, 1) == 1 ? 1 : 0;
  return 1;
}

void Page_Remove(const std::string& name, int n) {
  if (n == Sel_GetPreviewPage() && status_kavi() == kKaviOffLine) {
    MsgBox_Ok(name + " is the current offline page", 0);
    return;
  }
  PageBuf_DeletePage(n, 1);
}

std::string Page_AskNewName() {
  std::string name;
  if (Popup_EnterFileName("Enter page name", name, 8, 1) != 1 || name.empty()) return {};
  if (Files_CheckReservedName(name) == 0) return {};
  if (Page_RefuseHeldName(name)) return {};
  // A file no page of the show loads: a leftover the operator may write over.
  if (PageFileExists(ShowName(), name) && MsgBox_OkCancel("Overwrite page " + name, 1) != 1) return {};
  return name;
}

namespace {
// The page a new one is to follow, held by what it is across the boxes, which run passes:
// pages inserted, removed or moved meanwhile leave it the page the operator chose. Before
// row 0 (-1): the first place.
struct InsertPoint {
  PageId after = kNoPageId;
  std::string name;
};
InsertPoint HoldInsertPoint(int after_row) {
  if (after_row < 0) return {};
  return {PageBuf_IdOf(after_row), PageName(after_row)};
}
// The row the new page takes now, or -1 (told) when the page it was to follow has gone.
int InsertRow(const InsertPoint& point) {
  if (point.after == kNoPageId) return 0;
  const int row = PageBuf_RowOf(point.after);
  if (row >= 0) return row + 1;
  MsgBox_Ok(point.name + " left the show while the question stood: no page is inserted", kMsgIconWarning);
  return -1;
}
}  // namespace

void Page_SaveAs() {
  // The box runs passes: a program change or a cue may recall another page under it. The page
  // saved is the one the box opened on.
  const PageId page = PageBuf_IdOf(CurrentPage());
  const std::string old_name = PageName(CurrentPage());
  const std::string name = Page_AskNewName();
  if (name.empty()) return;
  Xfade_EndAtTarget();
  const int row = PageBuf_RowOf(page);
  if (row < 0) {
    MsgBox_Ok(old_name + " left the show while the question stood: nothing is saved", kMsgIconWarning);
    return;
  }
  PageFile_Save(row, kRootShows, ShowName(), name);
}

void Page_InsertNew(std::optional<int> after, int go) {
  const InsertPoint point = HoldInsertPoint(after.value_or(-1));
  const std::string name = Page_AskNewName();
  if (name.empty()) return;
  std::int8_t chosen = 0;
  const bool choose = ShowCfg_Get(ShowCfgKey::FaderFreeGroups) != 0;
  if (choose && Group_Choose(chosen) != 1) return;
  const int at = after ? InsertRow(point) : 0;
  if (at < 0) return;
  // The boxes ran passes: whatever was recalled meanwhile stands, a fade ends on its target,
  // and the page current now is the one the new page follows.
  Xfade_EndAtTarget();
  const int row = after ? at - 1 : CurrentPage();
  const int group = choose ? chosen : PageGroupOf(CurrentPage());
  const int before = PageCount();
  PageBuf_InsertPage(ShowName(), ShowName(), "", name, row + 1, group);
  if (PageCount() == before) return;
  if (ShowCfg_Get(ShowCfgKey::PageGroups, group, pgitem::kConfigured) == 0) {
    for (int s = 0; s < 84; ++s) {
      if (State_GetAt(StateKey::FaderFree, s, 0, 0) == 0) continue;
      for (int f : {objfield::kStripKind, objfield::kStripKind + 1})
        PageObj_Set(row + 1, objgroup::kStrips, s, f, PageObj_Get(row, objgroup::kStrips, s, f));
    }
  }
  if (go != 0) Sel_GotoPage(row + 1);
}

void Page_InsertNextAs(std::optional<int> after, int go) {
  const InsertPoint point = HoldInsertPoint(after.value_or(-1));
  const std::string name = Page_AskNewName();
  if (name.empty()) return;
  const int at = after ? InsertRow(point) : 0;
  if (at < 0) return;
  // The box ran passes: whatever was recalled meanwhile stands, a fade ends on its target, and
  // the page current now is the one copied, as it is heard.
  Xfade_EndAtTarget();
  const int row = after ? at - 1 : CurrentPage();
  PageFile_SuppressNextRefresh();
  // A copy of a page already built: the page's reset on the way asks for no console builder,
  // which would leave the page shown and take the next F2 into its box.
  const PageInit_ScreenHold hold;
  const int before = PageCount();
  PageBuf_InsertPage(ShowName(), ShowName(), PageName(CurrentPage()), name, row + 1, -1);
  if (PageCount() == before) return;
  // The page as stored: the outputs the lock plays on it are not its own.
  PageBuf_Copy(PageBuf_StoredBuffer(row), row + 1);
  Page_SetText(row + 1, PageSection::Header, 0, PageField::PageName, 0, 0, name);
  Page_Set(row + 1, PageSection::Header, 0, PageField::MidiBank, 0, 0, 255);
  Page_Set(row + 1, PageSection::Header, 0, PageField::MidiProgram, 0, 0, 255);
  // Nor its time code: one cue recalls one page.
  Page_SetHeaderLong(row + 1, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, Timecode_None());
  PageFile_Save(row + 1, kRootShows, ShowName(), name);
  if (go != 0) Sel_GotoPage(row + 1);
}

// ======== EDIT screen ========

EditScreenState& EditScreen_State() { return g_edit; }
std::string EditScreen_PanelLabel(int i) { return i >= 0 && i < 6 ? g_panel.texts[static_cast<std::size_t>(i)] : ""; }
bool EditScreen_PanelVisible() { return g_panel.panel && g_panel.panel->visible(); }

void EditScreen_FillLists(int list) {
  switch (list) {
    case kListPages: {
      const int count = PageCount();
      List_SetProperty(kListCount, kListPages, count);
      for (int i = 0; i < count; ++i) List_SetItemText(kListItemText, kListPages, i, PageName(i));
      if (SelectedPage() >= count) List_SetProperty(kListSelection, kListPages, std::max(count - 1, 0));
      List_Redraw(kListPages);
      DrawCount(kListPages, 440);
      break;
    }
    case kListDisk:
      List_FillWithFiles(kListDisk, kRootShows, "FILES", g_edit.chosen, "PGE", List_GetSelectedText(kListDisk));
      List_Redraw(kListDisk);
      DrawCount(kListDisk, 200);
      break;
    case kListShows:
      List_FillWithFiles(kListShows, kRootShows, "FILES", "", "", g_edit.chosen);
      List_Redraw(kListShows);
      break;
    default:
      break;
  }
}

void EditScreen_DrawHeader() {
  const auto& ground = skin::kShowNameGround;
  Draw_Blit(ground.x1, ground.y1, ground.x2, ground.y2, 420, 60, kImageSkin);
  Draw_Text(420, 60, kAlignLeft, 131, kWhite, kTransparent, ShowName());
  for (int list : {kListShows, kListDisk, kListPages}) EditScreen_FillLists(list);
}

void EditScreen_Enter() {
  EnsurePanel();
  if (g_panel.panel) {
    SetPie(g_panel.memory.get(), 0);
    SetPie(g_panel.disk.get(), 0);
    g_panel.panel->SetVisible(true);
  }
  Screen_DrawFrame("EDIT");
  Desk_SetLed(26, 1);
  Draw_Text(300, 60, kAlignLeft, 131, kWhite, kTransparent, "Current File  :");
  Draw_Text(100, 90, kAlignCentreX, 2, kWhite, kTransparent, "FILES ON DISK");
  Draw_Text(250, 90, kAlignCentreX, 2, kWhite, kTransparent, "PAGES ON DISK");
  Draw_Text(490, 90, kAlignCentreX, 2, kWhite, kTransparent, "PAGES ON RAM");
  g_edit = EditScreenState{};
  g_edit.chosen = g_edit.drawn = ShowName();
  g_edit.page_order = State_PageOrder();
  g_edit.preview = status_kavi() == kKaviOffLine ? 1 : 0;
  // File lists show the extension after the name.
  List_Setup(kListShows, 50, 120, 0, 0, 15, 15, 100, 2, 0, kExtensionColumn);
  List_Setup(kListDisk, 200, 120, 0, 0, 15, 15, 100, 2, 0, kExtensionColumn);
  List_Setup(kListPages, 440, 120, 0, PageCount(), 15, 15, 100, 2, 0, 0);
  EditScreen_DrawHeader();
  SelectPage(CurrentPage());
  const auto& arrow = skin::kEditArrow;
  for (int y : {172, 282}) Draw_Blit(arrow.x1, arrow.y1, arrow.x2, arrow.y2, 360, y, kImageSkin);
  Draw_Text(50, 500, kAlignLeft, 2, kWhite, kTransparent, "If you're not sure of the patch and routing configuration,");
  Draw_Text(50, 520, kAlignLeft, 2, kWhite, kTransparent, "use OFFLINE status and check before running an inserted page.");
}

void EditScreen_Run() {
  UpdateFigures();
  const int offline = status_kavi() == kKaviOffLine ? 1 : 0;
  if (offline != g_edit.preview) {
    g_edit.preview = offline;
    Button_InvalidateAll();
  }
  const int code = InputEvent_GetCode();
  const int focus_before = g_edit.focus;
  if (code == 121) g_edit.focus = std::max(g_edit.focus - 1, 0);
  if (code == 122) g_edit.focus = std::min(g_edit.focus + 1, 2);
  // Focus 0 is the show list (list box 2), 2 the pages in memory (list box 0). Every list
  // sees the pass's event: a click selects the row under the mouse, focused or not, and takes
  // the focus there; keys move only the focused list.
  static constexpr int kFocusList[3] = {kListShows, kListDisk, kListPages};
  for (int f = 0; f < 3; ++f) {
    const int list = kFocusList[f];
    const bool touched = List_Run(list, g_edit.focus == f, code);
    if (touched && g_edit.focus != f) g_edit.focus = f;
  }

  const int file_style = offline != 0 ? kButtonInactive : 0;
  const std::string show = List_GetSelectedText(kListShows);
  const std::string disk_page = List_GetSelectedText(kListDisk);
  auto insert_at = [] { return HoldInsertPoint(SelectedPage()); };
  // The page inserted after the page held is selected in the list drawn again.
  auto insert = [](const std::string& from, const std::string& load, const std::string& name,
                   const InsertPoint& at) {
    const int n = InsertRow(at);
    if (n < 0) return;
    Page_InsertFromDisk(from, load, name, n);
    EditScreen_FillLists(kListPages);
    SelectPage(n < PageCount() ? n : n - 1);
  };
  if (Button_Run(10, 50, 355, 100, 25, file_style, "NE&W", 23, 0, 0)) Show_NewInteractive();
  if (Button_Run(11, 50, 385, 100, 25, file_style, "&LOAD", 12, 0, 0) && !show.empty()) Show_LoadChosen(show);
  if (Button_Run(12, 50, 415, 100, 25, file_style, "&DELETE", 4, 0, 0) && !show.empty()) {
    Show_AskDelete(show);
    EditScreen_FillLists(kListShows);
  }
  if (Button_Run(13, 200, 355, 100, 25, 0, "DELE&TE", 20, 0, 0) && List_GetProperty(kListCount, kListDisk) > 0) {
    PageFile_AskDelete(g_edit.chosen, disk_page);
    EditScreen_FillLists(kListDisk);
  }
  if (Button_Run(14, 320, 197, 100, 25, 0, "&INSERT", 9, 0, 0) && !disk_page.empty()) {
    const InsertPoint n = insert_at();
    std::string name = disk_page;
    // A name a page of the show holds gets a new one, as INSERT AS asks; a leftover file of
    // that name in the show is written over only when the operator says so.
    bool go = true;
    if (Page_RowOfName(disk_page) >= 0)
      go = Page_AskName(name, 1) == 1;
    else if (!plat::sys::EqualNoCase(g_edit.chosen, ShowName()) && PageFileExists(ShowName(), disk_page))
      go = MsgBox_OkCancel("Overwrite " + disk_page, 1) == 1;
    if (go) {
      insert(g_edit.chosen, disk_page, name, n);
    }
  }
  if (Button_Run(15, 320, 232, 100, 25, 0, "INSERT &AS", 1, 0, 0) && !disk_page.empty()) {
    const InsertPoint n = insert_at();
    std::string name = disk_page;
    if (Page_AskName(name, 1) == 1) {
      insert(g_edit.chosen, disk_page, name, n);
    }
  }
  if (Button_Run(16, 440, 355, 100, 25, 0, "&NEW", 14, 0, 0)) {
    const InsertPoint n = insert_at();
    std::string name;
    if (Page_AskName(name, 1) == 1) {
      insert(ShowName(), "", name, n);
    }
  }
  if (Button_Run(17, 440, 390, 100, 25, 0, "&REMOVE", 18, 0, 0)) {
    const int n = SelectedPage();
    if (n >= 0 && n < PageCount()) Page_Remove(PageName(n), n);
    EditScreen_FillLists(kListPages);
    SelectPage(n - 1);
  }

  // A show picked in the list is taken before any refill: a click that also moved the focus
  // there would otherwise be undone by the refill, which selects the chosen show.
  const std::string selected = List_GetSelectedText(kListShows);
  const bool picked = !selected.empty() && selected != g_edit.chosen;
  if (picked) g_edit.chosen = selected;
  if (g_edit.focus != focus_before) {
    EditScreen_DrawHeader();
  } else if (picked) {
    EditScreen_FillLists(kListDisk);
  } else if (ShowName() != g_edit.drawn) {
    g_edit.drawn = g_edit.chosen = ShowName();
    EditScreen_DrawHeader();
    SelectPage(CurrentPage());
  }
  // The page order says when any row changed, a count written among them.
  if (State_PageOrder() != g_edit.page_order) {
    g_edit.page_order = State_PageOrder();
    EditScreen_FillLists(kListDisk);
    EditScreen_FillLists(kListPages);
  }
}

int EditScreen_Leave() {
  if (g_panel.panel) g_panel.panel->SetVisible(false);
  Show_SaveState(kRootShows);
  Desk_SetLed(26, 0);
  return 1;
}

void EditScreen_Register() { Screen_Register(kScreenEdit, {EditScreen_Enter, EditScreen_Run, EditScreen_Leave}); }

// ======== Popups ========

void FileLoadPopup_Open() {
  Popup_DrawMessage(kPopupFileLoad, "");
  SetUpShowList(kPopupFileLoad);
  g_loaded = false;
}

void FileLoadPopup_Run() {
  if (g_loaded) {
    Popup_Close();
    return;
  }
  List_Run(kListPopupShows, true, InputEvent_GetCode());
  const int row = Popup_ButtonRow(1);
  if (row == 2) {
    Popup_Close();
  } else if (row == 1) {
    const std::string show = List_GetSelectedText(kListPopupShows);
    if (!show.empty()) Show_LoadChosen(show);
    g_loaded = true;
  }
}

void FileDeletePopup_Open() {
  Popup_DrawMessage(kPopupFileDelete, "");
  SetUpShowList(kPopupFileDelete);
}

void FileDeletePopup_Run() {
  List_Run(kListPopupShows, true, InputEvent_GetCode());
  const int row = Popup_ButtonRow(1);
  if (row == 1) {
    const std::string show = List_GetSelectedText(kListPopupShows);
    if (!show.empty()) Show_AskDelete(show);
  }
  // The question ran passes: close only this popup, if it is still on top.
  if (row != 0 && Popup_IsOnTop(kPopupFileDelete)) Popup_Close();
}

void PageLoadPopup_Open() {
  Popup_DrawMessage(kPopupPageLoad, "");
  SetUpPageList(kPopupPageLoad, PageShown());
  Desk_SetLed(3, 1);
}

void PageLoadPopup_Run() {
  Mouse_ToggleCaptureOnEvent();
  FollowPageList(kPopupPageLoad);
  List_Run(kListPopupPages, true, InputEvent_GetCode());
  NoteChosenPage();
  const int row = Popup_ButtonRow(1);
  if (row == 1) {
    Page_LoadAgain(g_page_list.chosen, List_GetSelectedText(kListPopupPages));
  }
  if ((row != 0 || InputEvent_GetCode() == 177) && Popup_IsOnTop(kPopupPageLoad)) Popup_Close();
}

void PageLoadPopup_Close() {
  Show_SaveState(kRootShows);
  Desk_SetLed(3, 0);
}

void PageGotoPopup_Open() {
  Popup_DrawMessage(kPopupPageGoto, "");
  SetUpPageList(kPopupPageGoto, PageShown());
  Desk_SetLed(33, 1);
}

void PageGotoPopup_Run() {
  Mouse_ToggleCaptureOnEvent();
  FollowPageList(kPopupPageGoto);
  List_Run(kListPopupPages, true, InputEvent_GetCode());
  const int row = Popup_ButtonRow(1);
  if (row == 1) {
    const int n = List_GetProperty(kListSelection, kListPopupPages);
    if (n >= 0 && n < PageCount()) Sel_GotoPage(n);
  }
  if ((row != 0 || InputEvent_GetCode() == 178) && Popup_IsOnTop(kPopupPageGoto)) Popup_Close();
}

void PageGotoPopup_Close() {
  Show_SaveState(kRootShows);
  Desk_SetLed(33, 0);
}

void FileScreens_ResetForTests() {
  g_panel = Panel{};
  g_edit = EditScreenState{};
  g_loaded = false;
}
