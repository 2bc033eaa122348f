#pragma once
// The file screens: show and page management, the EDIT screen and the file and page popups.
// Loading at start-up and the quit procedure live with the show model (show_quit.h).
#include <optional>
#include <string>

#include "deskora/model/show_quit.h"

// The typed name of a new show, or "" when cancelled or refused.
std::string Files_AskNewShowName();
void Show_NewInteractive();
void Show_SaveAs();
void Show_AskDelete(const std::string& show);
void PageFile_AskDelete(const std::string& show, const std::string& page);
void Page_InsertFromDisk(const std::string& show, const std::string& load, const std::string& save, int n);
// The row of the open show's page of that name (any case), -1 when none holds it.
int Page_RowOfName(const std::string& name);
// True, after "Page NAME already exists", when a page of the open show holds the name.
bool Page_RefuseHeldName(const std::string& name);
// Asks a page name into `name` (starting from it); 1 when given, else 0. With ask the name is
// for the open show: refused when one of its pages holds it, and an existing page file of
// that name is overwritten only on OK.
int Page_AskName(std::string& name, int ask);
void Page_Remove(const std::string& name, int n);
// A new page name, "" when cancelled or refused.
std::string Page_AskNewName();
void Page_SaveAs();
// A new page (Insert New: the defaults; Insert Next as: a copy of the page it follows), named
// by the operator, after page `after` (-1: in the first place) or, without one, after the page
// the console is on or fading to as the name box opens, held through the box; go: and on to it.
void Page_InsertNew(std::optional<int> after, int go);
void Page_InsertNextAs(std::optional<int> after, int go);

// ---- EDIT screen ----
void EditScreen_Enter();
void EditScreen_Run();
int EditScreen_Leave();
void EditScreen_FillLists(int list);
void EditScreen_DrawHeader();
// Registers the EDIT screen with the screen manager.
void EditScreen_Register();

struct EditScreenState {
  int focus = 0;          // 0 the shows, 1 pages on disk, 2 pages in memory
  std::string chosen;     // the show chosen in the show list
  std::string drawn;      // the show name as last drawn
  unsigned page_order = 0;  // State_PageOrder as last drawn: raised by every page count written
  int preview = -1;       // the link status as last seen
};
EditScreenState& EditScreen_State();
// The memory and disk panel's six labels, as last set.
std::string EditScreen_PanelLabel(int i);
bool EditScreen_PanelVisible();

// ---- Popups ----
void FileLoadPopup_Open();
void FileLoadPopup_Run();
void FileDeletePopup_Open();
void FileDeletePopup_Run();
void PageLoadPopup_Open();
void PageLoadPopup_Run();
void PageLoadPopup_Close();
void PageGotoPopup_Open();
void PageGotoPopup_Run();
void PageGotoPopup_Close();

// Tests: the panel destroyed and the state cleared.
void FileScreens_ResetForTests();
