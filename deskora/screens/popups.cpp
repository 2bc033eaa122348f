/*
 * Keeps a stack of popups that all share one form and one canvas. Popup_Open saves the canvas of
 * the level below, lets the type's open routine draw, pushes the level and stays modal until that
 * level is gone. Popup_RunTop runs the top type's routine on the popup canvas and then shows the
 * result, and closing pops the level and brings back the picture and layout underneath. The table
 * of routines ties a type number to its open, run and close functions, a missing one being
 * allowed. The type last laid out is shared state, as it places the button row.
 */
#include "deskora/screens/popups.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

#include "deskora/engine/desk_output.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/engine/interface_port.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/files.h"
#include "deskora/model/lock.h"
#include "deskora/model/monitor.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/proclib.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_quit.h"
#include "deskora/model/system_config.h"
#include "deskora/toolkit/window_port.h"
#include "deskora/model/system_info.h"
#include "deskora/model/topology.h"
#include "deskora/toolkit/draw.h"
#include "deskora/toolkit/file_dialog_run.h"
#include "deskora/screens/file_screens.h"
#include "deskora/screens/frames.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/mix_screen.h"
#include "deskora/screens/monitor_popup.h"
#include "deskora/screens/proclib_popups.h"
#include "deskora/screens/screens.h"
#include "deskora/screens/settings_popups.h"
#include "deskora/screens/strips.h"
#include "deskora/screens/widgets.h"
#include "deskora/windows/text_entry.h"
#include "platform/sys/process.h"
#include "platform/sys/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "platform/ui/pictures.h"
#include "platform/ui/window.h"

namespace {
constexpr int kTypes = 16;
constexpr int kEscapeKey = 27;
constexpr int kFontMessage = 131;
constexpr int kTextColour = 25;

PopupStack g_stack;
std::array<PopupRoutines, kTypes> g_routines{};
bool g_routines_set = false;
// The canvas of each level, kept while a higher level is open.
std::array<plat::gfx::Image, kPopupDepth + 1> g_saved;
// Popup_RunTop of a level does not run inside itself (a box it opens runs passes).
std::array<bool, kPopupDepth + 1> g_running{};
std::unique_ptr<TFPopupDraw> g_form;
// The type the last layout was for: its size places the button row.
int g_layout_type = 0;
std::vector<std::string> g_trace;

// Keeps the last 256 calls: a full list loses its oldest entry before the new one is added.
void Trace(std::string call) {
  if (g_trace.size() >= 256) g_trace.erase(g_trace.begin());
  g_trace.push_back(std::move(call));
}

// A type without an entry keeps three null pointers. Popup_Open then draws a plain frame for it,
// and Popup_RunTop closes it on the escape code.
void DefaultRoutines() {
  g_routines = {};
  g_routines[kPopupAbout] = {AboutPopup_Open, AboutPopup_Run, AboutPopup_Close};
  g_routines[kPopupLibraryLoad] = {ProcLib_PrefsOpen, ProcLib_PrefsRun, ProcLib_PrefsClose};
  g_routines[kPopupLibraryBank] = {ProcLib_BankOpen, ProcLib_BankRun, nullptr};
  g_routines[kPopupMonitoring] = {PopupMonitoring_Open, PopupMonitoring_Run, PopupMonitoring_Close};
  g_routines[kPopupLock] = {LockPopup_Open, LockPopup_Run, nullptr};
  g_routines[kPopupRequest] = {RequestPopup_Open, RequestPopup_Run, RequestPopup_Close};
  g_routines[kPopupFileLoad] = {FileLoadPopup_Open, FileLoadPopup_Run, nullptr};
  g_routines[kPopupFileDelete] = {FileDeletePopup_Open, FileDeletePopup_Run, nullptr};
  g_routines[kPopupPageLoad] = {PageLoadPopup_Open, PageLoadPopup_Run, PageLoadPopup_Close};
  g_routines[kPopupPageGoto] = {PageGotoPopup_Open, PageGotoPopup_Run, PageGotoPopup_Close};
  g_routines[kPopupFlat] = {FlatPopup_Open, FlatPopup_Run, FlatPopup_Close};
  g_routines[kPopupPreferences] = {PrefsPopup_Open, PrefsPopup_Run, PrefsPopup_Close};
  g_routines[kPopupTest] = {TestPopup_Open, TestPopup_Run, nullptr};
  g_routines[kPopupInsert] = {InsertPopup_Open, InsertPopup_Run, nullptr};
  g_routines[kPopupTalkback] = {TalkbackPopup_Open, TalkbackPopup_Run, TalkbackPopup_Close};
  g_routines_set = true;
}

PopupRoutines& Routines(int type) {
  // The defaults are filled in on first use, so a Popup_Register that comes early overrides its
  // entry and is not overwritten by them later.
  if (!g_routines_set) DefaultRoutines();
  return g_routines[static_cast<std::size_t>(type)];
}

// With an empty stack this reads slot 0, which no push or pop here writes, since levels count from
// 1.
int TopType() { return g_stack.types[g_stack.depth]; }

// Draws on the popup form's canvas until destroyed.
struct OnPopupCanvas {
  OnPopupCanvas() {
    Draw_SetPopupImage(&FPopupDraw().canvas());
    Draw_SelectTarget(1);
  }
  // Goes back to target 0, not to whatever was selected before. After a nested use, such as a
  // close from inside a run routine, drawing no longer reaches the popup canvas.
  ~OnPopupCanvas() { Draw_SelectTarget(0); }
};

// Size, place and caption of the form for `type` (the layout half of Popup_DrawMessage).
void LayOut(int type) {
  const PopupGeometry g = Popup_GetTitleAndSize(type);
  TFPopupDraw& f = FPopupDraw();
  f.SetClientSize(plat::ui::Size{std::max(g.width, 1), std::max(g.height, 1)});
  if (f.visible()) {
    // Showing the form centred it on the main window: laid out again while shown (a page
    // redrawn, a popup over another), it stays centred so, and not a few pixels away from
    // where the operator's pointer is.
    f.CentreOnMainWindow();
  } else {
    // Centres the client area in an 800 by 600 field. The lock popup, 300 by 160, gets left 250
    // and top 220.
    f.SetBounds(plat::ui::Rect{(800 - g.width) / 2, (600 - g.height) / 2, (800 - g.width) / 2 + f.Width(),
                               (600 - g.height) / 2 + f.Height()});
  }
  f.SetCaption(" " + g.title);
  f.Image1->SetBounds(plat::ui::Rect{0, 0, g.width, g.height});
}

void MarkWidgetsForRedraw() {
  Button_InvalidateAll();
  CheckBox_InvalidateAll();
}

// The close handler of the popup form.
void CloseTop() {
  if (g_stack.depth > 0) {
    const int type = TopType();
    // Works on a copy of the entry, so the close routine may register others without changing this
    // call.
    const PopupRoutines r = Routines(type);
    if (r.close != nullptr) {
      OnPopupCanvas target;
      if (type == kPopupAbout) {
        // Its screen request must not be blocked by its own popup.
        const std::uint8_t depth = g_stack.depth;
        --g_stack.depth;
        r.close();
        // The level is put back only if the close routine left the depth as it found it; the
        // common pop below then removes it. If the routine changed the stack, its depth stands.
        if (g_stack.depth + 1 == depth) g_stack.depth = depth;
      } else {
        r.close();
      }
    }
    if (g_stack.depth > 0) {
      // The depth goes down here, and that is what ends the wait in Popup_Open for this level. The
      // layout pop pairs with the push made there.
      g_stack.types[g_stack.depth] = 0;
      Strip_PopLayout();
      --g_stack.depth;
    }
  }
  MarkWidgetsForRedraw();
  Mouse_SetCursorMode(kCursorDefault);
  if (!g_form) return;
  if (g_stack.depth > 0) {
    LayOut(TopType());
    // The depth is already that of the level below, the same index under which Popup_Open saved
    // its picture. Closing level 2 thus restores g_saved[1]. The layout type goes back with it, or
    // the lower popup's buttons would be placed by the closed one's size.
    g_form->canvas() = g_saved[g_stack.depth];
    g_layout_type = TopType();
    g_form->ShowCanvas();
  } else {
    g_form->Hide();
  }
}

}  // namespace

// ---- Stack ----

const PopupStack& Popup_Stack() { return g_stack; }

void Popup_Register(int type, const PopupRoutines& routines) {
  if (type < 1 || type >= kTypes) return;
  Routines(type) = routines;
}

// Gives the caption and client size of a type, and an empty geometry for a number outside 1 to 15.
// Two heights depend on the system: the about box grows from 200 to 210 on the console PC, and the
// preferences shrink from 555 to 500 when setting 12 is not 0.
PopupGeometry Popup_GetTitleAndSize(int type) {
  struct Entry {
    const char* title;
    int w, h;
  };
  static constexpr Entry kTable[kTypes] = {
      {"", 0, 0},         {"FILE LOAD", 250, 400}, {"FILE DELETE", 250, 400}, {"FLAT", 300, 160},
      {"ABOUT", 430, 200}, {"GENERAL PREFERENCES", 630, 555}, {"", 410, 400}, {"", 250, 400},
      {"TEST", 285, 230}, {"PAGE LOAD", 250, 400}, {"PAGE GOTO", 250, 400}, {"INSERT", 440, 280},
      {"MONITORING", 350, 500}, {"TALKBACK", 732, 175}, {"LOCK", 300, 160}, {"REQUEST", 250, 120}};
  PopupGeometry g;
  if (type < 1 || type >= kTypes) return g;
  const Entry& e = kTable[type];
  g.title = e.title;
  g.width = e.w;
  g.height = e.h;
  if (type == kPopupAbout && Screen_Port().is_console_pc()) g.height = 210;
  if (type == kPopupPreferences && SysCfg_Get(12) != 0) g.height = 500;
  return g;
}

void Popup_Open(int type) {
  Trace("Popup_Open " + std::to_string(type));
  // Type 0 stands for "no popup": it has no level of its own.
  if (type < 1 || type >= kTypes) return;
  TFPopupDraw& form = FPopupDraw();
  // Opening the type that is already on top closes it, so one key can serve for both. A full stack
  // ignores the request.
  if (g_stack.depth > 0 && type == TopType()) {
    Popup_Close();
    return;
  }
  if (g_stack.depth >= kPopupDepth) return;
  const int level = g_stack.depth + 1;
  // The level below gets its picture back when this one closes.
  g_saved[g_stack.depth] = form.canvas();
  {
    OnPopupCanvas target;
    Strip_PushLayout();
    InputEvent_Clear();
    Mouse_SetCursorMode(kCursorDefault);
    const PopupRoutines r = Routines(type);
    if (r.open != nullptr) {
      r.open();
    } else {
      Popup_DrawMessage(type, "");
    }
    // The level counts only after the open routine has drawn. Until then Popup_IsOnTop still
    // answers for the level below.
    g_stack.depth = static_cast<std::uint8_t>(level);
    g_stack.types[static_cast<std::size_t>(level)] = type;
    MarkWidgetsForRedraw();
  }
  form.ShowCanvas();
  // The level is captured by value, so each nested wait watches its own level. With popups at
  // levels 1 and 2, closing the upper one gives depth 1, which ends the wait for 2 but not that
  // for 1.
  form.ShowModalUntil([level] { return g_stack.depth < level; });
}

// Returns the type that was on top at the start, even if its routine closed it during this pass,
// and 0 when there is no popup.
int Popup_RunTop() {
  if (g_stack.depth == 0 || !g_form) return 0;
  const int type = TopType();
  // A box asked from the popup stands over it: neither the popup nor the screen under it
  // runs (the screen would draw on the popup's canvas) until the box is answered.
  if (plat::ui::GetActiveWindow() != g_form->Handle()) return type;
  const std::size_t level = g_stack.depth;
  if (g_running[level]) return type;
  g_running[level] = true;
  // Holds a reference to the flag of the level that started, so the right one is cleared even when
  // the run changes the depth.
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{g_running[level]};
  const PopupRoutines r = Routines(type);
  {
    OnPopupCanvas target;
    if (r.run != nullptr) {
      r.run();
    } else if (InputEvent_GetCode() == inputcode::kEscape) {
      Popup_Close();
    }
  }
  if (g_form) g_form->ShowCanvas();
  return type;
}

bool Popup_IsOnTop(int type) { return TopType() == type; }
int Popup_IsOnTopByte(int type) { return Popup_IsOnTop(type) ? 1 : 0; }

void PopupDraw_Update() {
  if (!g_form) return;
  g_form->ShowCanvas();
  g_form->Update();
}

void Popup_Close() {
  Trace("Popup_Close");
  CloseTop();
}

void Popup_ClearStack() {
  Trace("Popup_ClearStack");
  g_stack.depth = 0;
}

std::vector<std::string>& Popup_Trace() { return g_trace; }

// Fills the first line word by word while the text so far plus the next word stays under the popup
// width less 30, which is 270 for the lock popup. After the first word that doesn't fit, the rest
// goes to the second line, and a word with no room there is left out. Letters a to z are made
// capitals beforehand, so the widths are measured on what is drawn.
std::array<std::string, 2> Popup_SplitMessage(int type, const std::string& text) {
  const PopupGeometry g = Popup_GetTitleAndSize(type);
  std::string upper = text;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::array<std::string, 2> lines;
  int line = 0;
  std::istringstream words(upper);
  std::string word;
  const int limit = g.width - 30;
  while (words >> word) {
    const int w = Draw_TextWidth(kFontMessage, word);
    if (line == 0 && Draw_TextWidth(kFontMessage, lines[0]) + w < limit) {
      lines[0] += word + " ";
      continue;
    }
    line = 1;
    if (Draw_TextWidth(kFontMessage, lines[1]) + w < limit) lines[1] += word + " ";
  }
  return lines;
}

// Lays out the form and draws frame and text, but does not touch the stack, so open routines can
// call it before their level exists. It also sets the type by which Popup_ButtonRow places its
// buttons.
void Popup_DrawMessage(int type, const std::string& text) {
  const PopupGeometry g = Popup_GetTitleAndSize(type);
  g_layout_type = type;
  const std::array<std::string, 2> lines = Popup_SplitMessage(type, text);
  if (g_form) LayOut(type);
  Popup_DrawFrame(0, 0, g.width, g.height, g.title);
  Draw_Text(g.width / 2, g.height / 2 - 25, kAlignCentreX, kFontMessage, kTextColour, kTransparent, lines[0]);
  Draw_Text(g.width / 2, g.height / 2 - 5, kAlignCentreX, kFontMessage, kTextColour, kTransparent, lines[1]);
}

// Returns 1 for OK, 2 for CANCEL and 0 while neither is pressed. Row type 0 has a single centred
// OK.
int Popup_ButtonRow(int row_type) {
  const PopupGeometry g = Popup_GetTitleAndSize(g_layout_type);
  const int y = g.height - 38;
  if (row_type == 0) {
    return Button_Run(496, (g.width - 90) / 2, y, 90, 25, 0, "OK", 125, 0, 0) != 0 ? 1 : 0;
  }
  // Two buttons of 90 leave three equal gaps. In the 300 wide lock popup each is 40, so CANCEL
  // starts at 40 and OK at 2 * 40 + 90 = 170, ending 40 short of the edge.
  const int gap = (g.width - 180) / 3;
  if (Button_Run(496, gap, y, 90, 25, 0, "CANCEL", 124, 0, 0) != 0) return 2;
  if (Button_Run(495, 2 * gap + 90, y, 90, 25, 0, "OK", 125, 0, 0) != 0) return 1;
  return 0;
}

// ---- The form ----

TFPopupDraw::TFPopupDraw() {
  SetCaption(" ");
  double_buffered = true;
  BtnOK->SetVisible(false);
  BtnCancel->SetVisible(false);
  Image1 = new plat::ui::Image(this);
  Image1->name = "Image1";
  default_button = nullptr;
  cancel_button = nullptr;
  Image1->SetBounds(plat::ui::Rect{0, 0, 250, 120});
  // The mouse reaches the input poll in the popup's own coordinates.
  const auto down = [](plat::ui::Button b, unsigned, plat::ui::Point p) {
    Mouse_SetPosition(p.x, p.y);
    Mouse_SetButtonState(b == plat::ui::Button::Left ? 1 : b == plat::ui::Button::Right ? 2 : 4);
  };
  const auto up = [](plat::ui::Button, unsigned, plat::ui::Point p) {
    Mouse_SetPosition(p.x, p.y);
    Mouse_SetButtonState(0);
  };
  const auto move = [](unsigned, plat::ui::Point p) { Mouse_SetPosition(p.x, p.y); };
  on_mouse_down = down;
  on_mouse_up = up;
  on_mouse_move = move;
  // The image covers the client area, so it gets the same handlers as the form. It sits at 0, 0,
  // so both report the same coordinates.
  Image1->on_mouse_down = down;
  Image1->on_mouse_up = up;
  Image1->on_mouse_move = move;
  // Escape closes the popup right here and the key is set to 0, so it isn't passed on to the
  // window port. The key press handler drops its character for the same reason.
  on_key_down = [](int& key, unsigned shift) {
    if (key == kEscapeKey) {
      Popup_Close();
      key = 0;
      return;
    }
    Window_Port().key_down(key, static_cast<int>(shift));
  };
  on_key_press = [](char& c) {
    if (c == kEscapeKey) return;
    Keyboard_OnKeyPress(static_cast<unsigned char>(c));
  };
  on_close = [](bool& hide) {
    // The form is not to hide itself: CloseTop decides whether it goes away or stays up with the
    // level below.
    hide = false;
    Popup_Close();
  };
}

TFPopupDraw::~TFPopupDraw() {
  // The drawing code holds a pointer to this form's canvas, so it must let go of it before the
  // canvas is destroyed.
  Draw_SetPopupImage(nullptr);
  Draw_SelectTarget(0);
  delete Image1;
}

void TFPopupDraw::ShowCanvas() {
  const plat::ui::Size size = ClientSize();
  plat::gfx::Image shown = canvas_.Crop(plat::gfx::Rect{0, 0, std::max(size.width, 1), std::max(size.height, 1)});
  // The picture is replaced only when it differs, so the calls made on each pass don't repaint an
  // unchanged popup.
  if (!(Image1->picture() == shown)) {
    Image1->SetPicture(std::move(shown));
    Image1->Invalidate();
  }
}

void PopupDraw_Create() {
  if (!g_form) g_form = std::make_unique<TFPopupDraw>();
}
void PopupDraw_Destroy() {
  Draw_SetPopupImage(nullptr);
  g_form.reset();
}
// Creates the form on demand and so never fails for want of one. Code that must not bring the form
// into being tests g_form instead.
TFPopupDraw& FPopupDraw() {
  PopupDraw_Create();
  return *g_form;
}

// The typed word and the lock options are not reset here; the open routines of their popups clear
// them.
void Popup_ResetForTests() {
  g_stack = PopupStack{};
  DefaultRoutines();
  g_running = {};
  g_layout_type = 0;
  g_trace.clear();
  for (auto& s : g_saved) s = plat::gfx::Image{};
  PopupDraw_Destroy();
  RequestPopup_State() = RequestState{};
}

// Puts a level up without its open routine or the modal wait. The form is made the active window
// because Popup_RunTop does nothing while another one is.
void Popup_PushForTests(int type) {
  if (g_stack.depth >= kPopupDepth) return;
  ++g_stack.depth;
  g_stack.types[g_stack.depth] = type;
  TFPopupDraw& form = FPopupDraw();
  LayOut(type);
  form.Show();
  plat::ui::SetActiveWindow(form.Handle());
}

namespace {
// The comma expression makes the assignment part of static initialisation, so the engine gets its
// hook without a call from elsewhere. The constant itself carries no information.
const bool g_engine_popups_here = (EngineUi_Hooks().is_popup_on_top = Popup_IsOnTop, true);
// The popups are drawn again when a message box closes.
const bool g_toolkit_popups_here = (Window_Port().popups_update = PopupDraw_Update, true);
}  // namespace
