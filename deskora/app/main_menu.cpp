/*
 * Builds the main window's five drop-down menus from one table and runs the item that a click,
 * shortcut or surface key names. Each table row carries the caption, shortcut, enabling rule and
 * action, so menu text, greying and key dispatch come from the same place. Opening a menu rebuilds
 * it and applies the rules as they stand at that moment; the chosen command then goes to
 * MainMenu_Click, which tests the rule once more before the action runs. The tool bar, the menu
 * objects and the last Lock caption live in one shared state object. MainMenu_Attach must come
 * before the bar can be used, and MainMenu_Detach must run while the form still exists.
 */
#include "deskora/app/main_menu.h"

#include <array>
#include <filesystem>
#include <memory>
#include <utility>

#include "deskora/engine/input_event.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/screens/export_file.h"
#include "deskora/model/lock.h"
#include "deskora/model/operator.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_files.h"
#include "deskora/model/page_nav.h"
#include "deskora/model/proclib.h"
#include "deskora/screens/proclib_popups.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_build.h"
#include "deskora/model/show_config.h"
#include "deskora/model/show_file.h"
#include "deskora/model/show_quit.h"
#include "deskora/model/show_replace.h"
#include "deskora/screens/app_port.h"
#include "deskora/screens/copy_paste.h"
#include "deskora/toolkit/file_dialog_run.h"
#include "deskora/screens/file_screens.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/pan_screen.h"
#include "deskora/screens/popups.h"
#include "deskora/screens/screens.h"
#include "deskora/windows/effect_window.h"
#include "deskora/windows/page_groups.h"
#include "deskora/windows/patch_window.h"
#include "deskora/windows/playlist.h"
#include "deskora/windows/playlist_settings.h"
#include "deskora/windows/synchro.h"
#include "platform/gfx/font.h"
#include "platform/ui/application.h"
#include "platform/ui/bars.h"
#include "platform/ui/form.h"
#include "platform/ui/window.h"

namespace {

// Bits that add up: Ctrl and Shift held together are 3. These values are also the ones callers
// pass to MainMenu_ShortCut.
constexpr int kShift = 1, kCtrl = 2, kAlt = 4;
// Windows virtual key codes. F1 to F12 are consecutive, which KeyText relies on to work out the
// number it shows.
constexpr int kF1 = 112, kF2 = 113, kF4 = 115, kF10 = 121, kF11 = 122, kF12 = 123;
constexpr int kVkShift = 16, kVkControl = 17, kVkMenu = 18;

// A shortcut: the key and the held modifiers; key 0 for none.
struct Shortcut {
  int key = 0;
  // A sum of kShift, kCtrl and kAlt, matched exactly: an extra held modifier means no match.
  int shift = 0;
};

// The condition under which an item is enabled. It is tested when the menu opens, to grey the
// item, and again when the item is clicked.
enum class Rule { None, Editable, Online, OnlineEditable, MixView };

bool Editable() { return Lock_GetFlag(2) == 0 && Lock_IsCurrentShowLocked() == 0; }
bool Online() { return status_kavi() != 4 && Lock_GetFlag(2) == 0; }
bool OnlineEditable() { return Editable() && Online(); }
bool MixView() { return Screen_IsCurrent(kScreenMix) || Screen_IsCurrent(kScreenKavi); }

// Works the answer out afresh at each call, so a lock or screen change counts from the next
// opening or click without any notification.
bool Holds(Rule r) {
  switch (r) {
    case Rule::None: return true;
    case Rule::Editable: return Editable();
    case Rule::Online: return Online();
    case Rule::OnlineEditable: return OnlineEditable();
    case Rule::MixView: return MixView();
  }
  // Reached only by a value outside the enum; such an item stays disabled.
  return false;
}

std::string CurrentPageName() {
  return Page_GetText(State_Get(StateKey::CurrentPage), PageSection::Header, 0, PageField::PageName);
}
std::string ShowName() { return State_GetName(StateKey::ShowName, 0); }

void FileExport() {
  const std::string ext = Show_FileExtension();
  // Asked before the file dialog, so a refusal here ends the export before a path has been chosen.
  if (!PageFile_AskSaveCurrent("nothing is exported")) return;
  std::filesystem::path path = FileDialog_Run("EXPORT FILE", ShowName(), "Files (*." + ext + ")|*." + ext, 0);
  // A cancelled dialog writes nothing and reports nothing.
  if (path.empty()) return;
  // The file takes the show extension as the console names it, whatever its case typed.
  if (DeskFile_IsShowExtension(path.extension().string())) path.replace_extension(ext);
  DeskFile_Export(path.string());
}

void FileImport() {
  const std::string ext = Show_FileExtension();
  ShowReplacement replacement("nothing is imported");
  // The replacement object lives until the function returns and is handed to the import, so the
  // round of questions and the import work on the same object. Any early return below drops it
  // with nothing imported.
  if (!replacement.AskRound()) return;
  // The show's own file is the one proposed.
  const std::string path =
      FileDialog_Run("IMPORT FILE", ShowName() + "." + ext, "Deskora files |*.90*;*.10*;*.11*;*.12*;*." + ext, 1);
  if (path.empty()) return;
  // Only the answer 1 goes on; any other answer leaves before the import starts.
  if (MsgBox_OkCancel("Pages have to be checked carefully, some parameters may be lost", 2) != 1) return;
  DeskFile_Import(replacement, path, std::filesystem::path(path).extension().string());
}

// The chosen path is dropped: the dialog serves for looking around, and picking a file opens
// nothing.
void Explorer() { FileDialog_Run("", "", "All files|*", 1); }

void PanScreen() {
  if (PanScreen_IsAvailable() != 0) Screen_Request(kScreenPan);
  else MsgBox_Ok("NO PAN TO EDIT", 0);
}

// Decides both whether the Default submenu is shown and whether its two items act, so the two
// cannot disagree.
bool OnPatchPage() {
  return (Screen_IsCurrent(kScreenPatchInput) || Screen_IsCurrent(kScreenPatchOutput) ||
          Screen_IsCurrent(kScreenPatchDirect)) &&
         !Screen_IsPatchInOutFlagged();
}

void BankLoad() {
  if (Sel_GetTarget(2) == 1) Popup_Open(kPopupLibraryLoad);
  else MsgBox_Ok("No processing on channel", 0);
}

void BankExport() {
  const std::string path = FileDialog_Run("EXPORT BANK", "", "Library (*.lib)|*.lib", 0);
  if (!path.empty()) ProcLib_Save(path);
}

void BankImport() {
  const std::string path = FileDialog_Run("IMPORT BANK", "", "Library (*.lib)|*.lib", 1);
  if (path.empty()) return;
  // Only a library really read replaces the default file; a refusal says why.
  std::string refusal;
  if (ProcLib_Load(path, &refusal) == 0) {
    Operator_PlainError("Bank import refused :\n" + path + "\n" + refusal);
    return;
  }
  ProcLib_Save("");
  Util_Beep();
}

// One row of the menu table. Rows of the same menu appear in table order, so moving a row moves
// the item on screen.
struct Entry {
  MenuItem item;
  int menu;  // 0 FILE .. 4 UTIL
  const char* caption;
  Shortcut shortcut;
  Rule rule;
  // A plain function pointer, so a lambda used here cannot capture anything.
  void (*action)();
  // Has no effect on the first item of a menu, nor on the two Default items, which Build puts into
  // their submenu before it looks at this flag.
  bool separator_before = false;
};

// The five menus, in their order. GRID's Default submenu is built apart.
const Entry kEntries[] = {
    {MenuItem::MenuFileSave, 0, "Save", {}, Rule::Editable, [] { Show_SaveAllPages(2, 1); }},
    {MenuItem::MenuFileSaveAs, 0, "Save As", {}, Rule::Editable, Show_SaveAs},
    {MenuItem::MenuFileEdit, 0, "Edit", {'E', kAlt}, Rule::Editable, [] { Screen_Request(kScreenEdit); }},
    {MenuItem::MenuFileNew, 0, "New", {}, Rule::Online, Show_NewInteractive, true},
    {MenuItem::MenuFileLoad, 0, "Load", {}, Rule::Online, [] { Popup_Open(kPopupFileLoad); }},
    {MenuItem::MenuFileDelete, 0, "Delete", {}, Rule::OnlineEditable, [] { Popup_Open(kPopupFileDelete); }},
    {MenuItem::MenuFileExport, 0, "Export", {}, Rule::None, FileExport, true},
    {MenuItem::MenuFileImport, 0, "Import", {}, Rule::OnlineEditable, FileImport},
    {MenuItem::Explorer1, 0, "Explorer", {}, Rule::None, Explorer, true},

    {MenuItem::MenuPageSave, 1, "Save", {'W', kAlt}, Rule::Editable, [] { PageFile_SaveCurrent(CurrentPageName()); }},
    {MenuItem::MenuPageSaveAs, 1, "Save As", {}, Rule::Editable,
     [] {
       InputEvent_Clear();
       Page_SaveAs();
     }},
    {MenuItem::MenuPageInsertNew, 1, "Insert New", {'N', kAlt}, Rule::Editable,
     [] {
       InputEvent_Clear();
       Page_InsertNew(std::nullopt, 1);
     }},
    {MenuItem::MenuPageInsertNextAs, 1, "Insert Next as", {kF2, 0}, Rule::Editable,
     [] {
       InputEvent_Clear();
       Page_InsertNextAs(std::nullopt, 1);
     }},
    {MenuItem::MenuPageLoad, 1, "Load", {'L', kAlt}, Rule::None, [] { Popup_Open(kPopupPageLoad); }, true},
    {MenuItem::MenuPageGoto, 1, "Goto", {}, Rule::None, [] { Popup_Open(kPopupPageGoto); }},
    {MenuItem::MenuPageGroup, 1, "PageGroup", {}, Rule::None, [] { FPopupEditGroup().ShowModal(); }, true},

    {MenuItem::MenuGridDIO, 2, "Patch Direct I/O", {kF10, 0}, Rule::None, [] { Screen_Request(kScreenPatchDirect); }},
    {MenuItem::MenuGridPatchIn, 2, "Patch Input", {kF11, 0}, Rule::None, [] { Screen_Request(kScreenPatchInput); }},
    {MenuItem::MenuGridPatchOut, 2, "Patch Output", {kF12, 0}, Rule::None,
     [] { Screen_Request(kScreenPatchOutput); }},
    {MenuItem::MenuGridLinkChannel, 2, "Link Channel", {}, Rule::None, [] { Screen_Request(kScreenLink); }, true},
    {MenuItem::MenuGridLinkIO, 2, "Link I/O", {}, Rule::None, [] { Screen_Request(kScreenLinkIo); }},
    {MenuItem::MenuGridRelaxChannel, 2, "Relax Channel", {}, Rule::None, [] { Screen_Request(kScreenRelax); }},
    {MenuItem::MenuGridPanScreen, 2, "Pan Screen", {}, Rule::None, PanScreen},
    {MenuItem::MenuGridFaderStart, 2, "Fader Start", {}, Rule::None, [] { Screen_Request(kScreenFaderStart); }},
    {MenuItem::MenuGridMuteMidi, 2, "Mute Midi Message", {}, Rule::None, [] { Screen_Request(kScreenMuteMidi); }},
    {MenuItem::DefaultSave, 2, "Save as Default", {}, Rule::None,
     [] {
       // Checked here as well because the item's rule is None: hiding the submenu does not stop a
       // click that arrives by another way than the menu.
       if (OnPatchPage()) Patch_SaveDefaults();
     }},
    {MenuItem::DefaultLoad, 2, "Load", {}, Rule::None,
     [] {
       // Both conditions are repeated here since opening the menu only hides or greys the item.
       if (OnPatchPage() && Patch_DefaultsExist() != 0) Patch_LoadDefaults();
     }},

    {MenuItem::MenuBankSave, 3, "Save", {}, Rule::MixView,
     [] {
       // The library is written only after a preset was really stored.
       if (ProcLib_StorePreset() != 0) ProcLib_Save("");
     }},
    {MenuItem::MenuBankLoad, 3, "Load", {}, Rule::MixView, BankLoad},
    {MenuItem::MenuBankDelete, 3, "Delete", {}, Rule::MixView, ProcLib_DeletePreset},
    {MenuItem::MenuBankexport, 3, "Export", {}, Rule::MixView, BankExport, true},
    {MenuItem::MenuBankImport, 3, "Import", {}, Rule::MixView, BankImport},

    {MenuItem::MenuUtilGenPref, 4, "General Preferences", {}, Rule::None, [] { Popup_Open(kPopupPreferences); }},
    {MenuItem::Synchro1, 4, "System Clock Source", {}, Rule::None, Synchro_ShowForm},
    {MenuItem::MenuUtilMonitor, 4, "Monitoring", {}, Rule::None, [] { Popup_Open(kPopupMonitoring); }},
    {MenuItem::MenuUtilConfig, 4, "Personal Console Builder", {'C', kAlt}, Rule::None,
     [] {
       // The builder works on a page as recalled, and no page changes under it.
       Xfade_EndAtTarget();
       Screen_Request(kScreenBuilder);
     }},
    {MenuItem::MenuUtilOverram, 4, "Overram", {}, Rule::None, [] { Screen_Request(kScreenOverram); }},
    {MenuItem::MenuUtilCopy, 4, "Copy", {'C', kCtrl}, Rule::None, [] { CopyPaste_Copy(Sel_GetStrip(), 0); }, true},
    {MenuItem::MenuUtilPaste, 4, "Paste", {'V', kCtrl}, Rule::None, CopyPaste_Paste},
    {MenuItem::MenuUtilLock, 4, "Lock", {}, Rule::None, LockPopup_Toggle, true},
    {MenuItem::MenuUtilAutomation, 4, "Playlist", {kF4, 0}, Rule::None, Playlist_ToggleVisible, true},
    {MenuItem::MenuUtilSettings, 4, "Playlist Settings", {}, Rule::None, PlaylistSettings_ShowModal},
    {MenuItem::MenuUtilKaviMix, 4, "Kavi / Mix", {'M', kAlt}, Rule::None,
     [] { Screen_Request(Screen_GetPreviousMain() == 0 ? kScreenKavi : kScreenMix); }, true},
    {MenuItem::MenuUtilHelp, 4, "Help", {kF1, 0}, Rule::None, [] { Screen_Request(kScreenHelp); }},
    {MenuItem::MenuUtilAbout, 4, "About", {}, Rule::None, [] { Popup_Open(kPopupAbout); }},
    {MenuItem::MenuUtilQuit, 4, "Quit", {'Q', kAlt}, Rule::None, [] { Show_Quit(0); }, true},
};

const char* const kMenuCaptions[5] = {"FILE", "PAGE", "GRID", "BANK", "UTIL"};
// Pressed with Alt, in the same order as kMenuCaptions and as Entry::menu. BANK answers to K, the
// one menu whose key is not its first letter.
const int kMenuKeys[5] = {'F', 'P', 'G', 'K', 'U'};
// Also the name by which MainMenu_Prepare finds the submenu again, so Build and Prepare must use
// the same text.
constexpr const char* kDefaultMenu = "Default";
constexpr int kButtonWidth = 36;
// A tool button's drop arrow keeps this much of its right side; captions go down to this
// character height at most.
constexpr int kDropArrowRoom = 8;
constexpr int kSmallestCaption = 8;

const Entry* Find(MenuItem item) {
  for (const Entry& e : kEntries)
    if (e.item == item) return &e;
  return nullptr;
}

// Gives the shortcut as the menu shows it: {'E', kAlt} becomes "Alt+E", and kF2 becomes "F2"
// because 113 - 112 + 1 is 2. Any other key is shown as the character with its code, which works
// for letters and digits, whose virtual key codes equal their capital letter or digit character.
std::string KeyText(Shortcut s) {
  if (s.key == 0) return {};
  std::string t;
  if (s.shift & kCtrl) t += "Ctrl+";
  if (s.shift & kShift) t += "Shift+";
  if (s.shift & kAlt) t += "Alt+";
  if (s.key >= kF1 && s.key <= kF12) return t + "F" + std::to_string(s.key - kF1 + 1);
  return t + static_cast<char>(s.key);
}

struct State {
  // Not owned: the form belongs to the main window's code and is cleared here on detach.
  plat::ui::Form* form = nullptr;
  // Null means detached; MainMenu_Attach and MainMenu_Detach both go by it.
  std::unique_ptr<plat::ui::ToolBar> bar;
  // The tool buttons keep pointers to these, so they must stay at a fixed address for as long as
  // the bar exists.
  std::array<plat::ui::MenuComponent, 5> menus;
  std::function<void(MenuItem)> seam;
  // Set when menu 4 is prepared, so MainMenu_Caption gives the Lock caption as of that opening,
  // not the lock's state at the moment of the call.
  bool lock_caption_unlock = false;
};
// Never destroyed: at exit the tool bar must not outlive the form it sits on.
State& S() {
  static State& s = *new State;
  return s;
}

// The enum value is the command number itself; the on_command handler casts it back.
unsigned Command(MenuItem item) { return static_cast<unsigned>(item); }

void Build(int m, plat::ui::PopupMenu& menu) {
  // Starts from an empty menu, since this runs at each opening and would otherwise add every item
  // again.
  menu = plat::ui::PopupMenu{};
  plat::ui::PopupMenu defaults;
  for (const Entry& e : kEntries) {
    if (e.menu != m) continue;
    std::string text = e.caption;
    const std::string key = KeyText(e.shortcut);
    // The tab parts the caption from the shortcut text, as in "Edit\tAlt+E".
    if (!key.empty()) text += "\t" + key;
    if (e.item == MenuItem::DefaultSave || e.item == MenuItem::DefaultLoad) {
      defaults.Add(text, Command(e.item));
      continue;
    }
    // The check for an empty menu keeps a separator from standing at the very top.
    if (e.separator_before && !menu.empty()) menu.AddSeparator();
    menu.Add(text, Command(e.item));
  }
  if (m == 2) {
    menu.AddSeparator();
    menu.AddSubmenu(kDefaultMenu, std::move(defaults));
  }
}

// Tells whether the active window is the main form, the playlist or an effect window. Table
// shortcuts and the Alt menu keys do nothing while another window, such as a message box, is
// active.
bool ActiveFormTakesMenus() {
  auto* form = S().form;
  const plat::ui::WindowId active = plat::ui::GetActiveWindow();
  return (form != nullptr && active == form->Handle()) || Playlist_IsActiveForm() || TFEffect::IsEffectWindow(active);
}

int HeldShift() {
  int s = 0;
  if (plat::ui::IsKeyDown(kVkShift)) s |= kShift;
  if (plat::ui::IsKeyDown(kVkControl)) s |= kCtrl;
  if (plat::ui::IsKeyDown(kVkMenu)) s |= kAlt;
  return s;
}

}  // namespace

void MainMenu_Prepare(int m) {
  if (m < 0 || m > 4) return;
  // The rebuild comes first because it throws away enabled states, visibility and changed
  // captions. The menu's own adjustments in the switch come last, so that they override what the
  // rules have set.
  auto& menu = S().menus[static_cast<std::size_t>(m)].items;
  Build(m, menu);
  for (const Entry& e : kEntries)
    if (e.menu == m) menu.Enable(Command(e.item), Holds(e.rule));
  switch (m) {
    case 1:
      menu.Show(Command(MenuItem::MenuPageGroup), ShowCfg_Get(ShowCfgKey::FaderFreeGroups) != 0);
      break;
    case 2:
      menu.ShowSubmenu(kDefaultMenu, OnPatchPage());
      // Load carries the rule None, so the loop above has just enabled it; without this line it
      // would stay enabled with no defaults to load.
      menu.Enable(Command(MenuItem::DefaultLoad), Patch_DefaultsExist() != 0);
      break;
    case 4:
      S().lock_caption_unlock = Lock_AnyActive() != 0;
      menu.SetText(Command(MenuItem::MenuUtilLock), S().lock_caption_unlock ? "Unlock" : "Lock");
      break;
    default: break;
  }
}

// The pointer stays valid, but what it points to is replaced at the next opening. Before the first
// build the menu is empty.
const plat::ui::PopupMenu* MainMenu_Menu(int m) {
  if (m < 0 || m > 4) return nullptr;
  return &S().menus[static_cast<std::size_t>(m)].items;
}

std::string MainMenu_Caption(MenuItem item) {
  if (item == MenuItem::MenuUtilLock) return S().lock_caption_unlock ? "Unlock" : "Lock";
  const Entry* e = Find(item);
  return e ? e->caption : "";
}

void MainMenu_Click(MenuItem item) {
  // A test seam receives every click, even one whose rule does not hold or whose item is not in
  // the table.
  if (S().seam) {
    S().seam(item);
    return;
  }
  const Entry* e = Find(item);
  // The rule is checked again: a shortcut or surface key cannot bypass it.
  if (e == nullptr || !Holds(e->rule)) return;
  e->action();
}

bool MainMenu_ShortCut(int key, int shift) {
  bool handled = false;
  auto* bar = S().bar.get();
  for (int m = 0; m < 5; ++m) {
    // Alt+P, key 80 with shift 4, clicks button 1 and drops PAGE. The key counts as handled even
    // when there is no bar to click.
    if (key == kMenuKeys[m] && shift == kAlt && ActiveFormTakesMenus()) {
      if (bar != nullptr && static_cast<std::size_t>(m) < bar->buttons().size())
        bar->buttons()[static_cast<std::size_t>(m)]->Click();
      handled = true;
    }
    for (const Entry& e : kEntries) {
      // Exact comparison keeps similar shortcuts apart: C with Ctrl (2) copies, C with Alt (4)
      // opens the builder, and C with both (6) matches neither.
      if (e.menu != m || e.shortcut.key != key || e.shortcut.shift != shift) continue;
      if (!ActiveFormTakesMenus()) continue;
      MainMenu_Click(e.item);
      // Set whether or not the item's rule held, so a refused shortcut is still used up and not
      // passed on as ordinary input.
      handled = true;
    }
  }
  // The table's F12 row asks for no modifier, so F12 with Ctrl needs this branch to reach Patch
  // Output. The two cannot both fire for one press.
  if (key == kF12 && (shift & kCtrl) != 0) {
    MainMenu_Click(MenuItem::MenuGridPatchOut);
    handled = true;
  }
  return handled;
}

int MainMenu_HeldShift() { return HeldShift(); }

void MainMenu_Attach(plat::ui::Form* form) {
  // A second call while attached changes nothing, so the bar and the hook are set up once.
  if (form == nullptr || S().bar) return;
  auto& s = S();
  s.form = form;
  s.bar = std::make_unique<plat::ui::ToolBar>(form);
  // Five buttons of 36 make the bar 180 wide; it is 21 high, the same as the buttons placed on it
  // below.
  s.bar->SetBounds(plat::ui::Rect{0, 21, 5 * kButtonWidth, 42});
  for (int m = 0; m < 5; ++m) {
    auto& comp = s.menus[static_cast<std::size_t>(m)];
    // Fills the menu before its first opening; the rules are applied later, by on_popup.
    Build(m, comp.items);
    comp.on_popup = [m] { MainMenu_Prepare(m); };
    comp.on_command = [](unsigned c) { MainMenu_Click(static_cast<MenuItem>(c)); };
    plat::ui::ToolButton& b = s.bar->AddButton(kMenuCaptions[m]);
    b.drop_menu = &comp;
  }
  // The captions share the room that a button's drop arrow leaves; a caption wider than
  // that would run under the arrow, so the font takes its smaller sizes until all fit.
  plat::gfx::Font font = s.bar->buttons().front()->font();
  // Takes the font by reference, so the loop below measures each new size. The room is 36 - 8 = 28
  // pixels. Heights are negative character heights, so adding one makes the text smaller, -11 to
  // -10, and the loop gives up at -8 even if a caption is still too wide.
  const auto fits = [&] {
    for (const char* caption : kMenuCaptions)
      if (plat::gfx::TextWidth(font, caption) > kButtonWidth - kDropArrowRoom) return false;
    return true;
  };
  while (!fits() && font.height < -kSmallestCaption) ++font.height;
  for (std::size_t m = 0; m < s.bar->buttons().size(); ++m) {
    // Positions count from the bar's left edge: button 2 runs from 72 to 108.
    const int x = static_cast<int>(m) * kButtonWidth;
    s.bar->buttons()[m]->SetBounds(plat::ui::Rect{x, 0, x + kButtonWidth, 21});
    s.bar->buttons()[m]->SetFont(font);
  }
  plat::ui::SetShortcutHook([](const plat::ui::Message& msg) {
    // The message gives only the key, so the modifiers are read from the keyboard at this moment.
    // The result tells the hook's caller whether the key was taken.
    return MainMenu_ShortCut(static_cast<int>(msg.w), HeldShift());
  });
}

void MainMenu_Detach() {
  auto& s = S();
  if (!s.bar) return;
  // The hook goes first, so no key reaches the menus while the bar is being destroyed. The menu
  // objects stay and are rebuilt by the next attach.
  plat::ui::SetShortcutHook(nullptr);
  s.bar.reset();
  s.form = nullptr;
}

plat::ui::ToolBar* MainMenu_ToolBar() { return S().bar.get(); }

// The seam stays set across attach and detach until a test passes null.
void MainMenu_SetClickSeamForTests(std::function<void(MenuItem)> seam) { S().seam = std::move(seam); }

namespace {
// The function keys an effect window passes on reach the shortcuts first.
const bool g_app_menu_here = [] {
  // Set during static initialisation, before any window exists. That works because the lambda
  // touches the shared state only when called, and the state is created on first use.
  App_Port().menu_shortcut = [](int key) { return MainMenu_ShortCut(key, HeldShift()); };
  return true;
}();
}  // namespace
