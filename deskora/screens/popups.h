#pragma once
// Self-drawn popup pages over the screens: a stack of up to four, all drawn in the one
// popup form, each level modal until it closes while the main loop runs behind it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "deskora/toolkit/base_forms.h"
#include "platform/gfx/image.h"

inline constexpr int kPopupFileLoad = 1;
inline constexpr int kPopupFileDelete = 2;
inline constexpr int kPopupFlat = 3;
inline constexpr int kPopupAbout = 4;
inline constexpr int kPopupPreferences = 5;
inline constexpr int kPopupLibraryLoad = 6;
inline constexpr int kPopupLibraryBank = 7;
inline constexpr int kPopupTest = 8;
inline constexpr int kPopupPageLoad = 9;
inline constexpr int kPopupPageGoto = 10;
inline constexpr int kPopupInsert = 11;
inline constexpr int kPopupMonitoring = 12;
inline constexpr int kPopupTalkback = 13;
inline constexpr int kPopupLock = 14;
inline constexpr int kPopupRequest = 15;
inline constexpr int kPopupDepth = 4;

struct PopupStack {
  std::uint8_t depth = 0;
  std::array<std::int32_t, kPopupDepth + 1> types{};  // level 0 reads 0
};
const PopupStack& Popup_Stack();

// A popup type's routines; any may be null.
struct PopupRoutines {
  void (*open)() = nullptr;
  void (*run)() = nullptr;
  void (*close)() = nullptr;
};
// Registers the routines of type 1..15 (others are ignored). A type without routines
// opens an empty framed popup that Escape closes.
void Popup_Register(int type, const PopupRoutines& routines);

// Opens popup type t over the others (at most four deep) and returns once that level has
// closed; the type already on top is closed instead.
void Popup_Open(int type);
// Runs the top popup's per-pass routine when the popup form is the active window; answers
// its type, 0 when none ran.
int Popup_RunTop();
// Whether popup type t is on top; with no popup open, type 0 is on top.
bool Popup_IsOnTop(int type);
int Popup_IsOnTopByte(int type);
// Repaints the popup form at once (after a modal box).
void PopupDraw_Update();
// Closes the top popup (its close routine, then the stack is popped).
void Popup_Close();
// Empties the stack (depth 0), as when a popup replaces itself by a screen.
void Popup_ClearStack();

struct PopupGeometry {
  std::string title;  // at most 20 characters
  int x = 0, y = 0, width = 0, height = 0;
};
// Title and client size of a type; other types: empty title, size 0.
PopupGeometry Popup_GetTitleAndSize(int type);
// The two lines of a popup text: capitals, split at spaces, a word going to the first line
// that has room for it below the popup's width - 30 (font 131); others are dropped.
std::array<std::string, 2> Popup_SplitMessage(int type, const std::string& text);
// Lays out popup `type` and draws its frame with the text in two centred lines; every
// open routine calls it first.
void Popup_DrawMessage(int type, const std::string& text);
// The button row: type 0 one OK button, type 1 CANCEL and OK. Answers 1 for OK, 2 for
// CANCEL, 0 when nothing was clicked.
int Popup_ButtonRow(int row_type);

// The popup form: its picture is what the popups draw on.
class TFPopupDraw : public TFModelePOPUP {
 public:
  TFPopupDraw();
  ~TFPopupDraw() override;
  plat::ui::Image* Image1;
  // The canvas the popups draw on (800 x 600; the popup's client area is its top-left).
  plat::gfx::Image& canvas() { return canvas_; }
  // Shows what was drawn.
  void ShowCanvas();
  // Where showing the form puts it.
  void CentreOnMainWindow() { Place(); }

 private:
  plat::gfx::Image canvas_{800, 600};
};
// Created once at start-up (and by the first use).
void PopupDraw_Create();
void PopupDraw_Destroy();
TFPopupDraw& FPopupDraw();

// ---- About box (type 4) ----
void AboutPopup_Open();
void AboutPopup_Run();
void AboutPopup_Close();
// The letters typed so far.
std::string AboutPopup_TypedWord();

// ---- Lock (type 14) ----
void LockPopup_Open();
void LockPopup_Run();
void LockPopup_Unlock();
void LockPopup_Toggle();

// ---- Request page (type 15) ----
void RequestPopup_Open();
void RequestPopup_Run();
void RequestPopup_Close();
// Inverts the requested parameter's on flag of strip n.
void RequestPopup_ToggleStrip(int strip);
// The record of mix m that the mix screen's panel mode edits: section and index, section
// 255 when none.
struct PageRecordRef {
  int section = 255;
  int index = 0;
};
PageRecordRef RequestPopup_MixTarget(int mix);
// Right-aligned in four places ("  5", " 571", "12000").
std::string RequestPopup_FormatNumber(int n);
struct RequestState {
  std::uint8_t parameter = 11;
  std::uint8_t shown = 255;
  std::uint8_t link_group = 0;
};
RequestState& RequestPopup_State();

// The stack calls made so far, oldest first ("Popup_Open <type>", "Popup_Close",
// "Popup_ClearStack"); only the newest 256 are kept (tests read and clear it).
std::vector<std::string>& Popup_Trace();
// Tests: a level of `type` on the stack, its form shown and active, without running its
// open routine or a modal loop.
void Popup_PushForTests(int type);
// Back to the program-start state: empty stack, default routines, no form (tests).
void Popup_ResetForTests();
