#pragma once
// Self-drawn popup pages over the screens.
#include <string>

// Runs the top popup's per-pass routine; 1 when a popup page ran (it is up and its
// window is the active one).
int Popup_RunTop();
// Whether popup type t is on top; with no popup open, type 0 is on top.
bool Popup_IsOnTop(int type);
// Opens popup type t.
void Popup_Open(int type);
// Repaints the popup-stack form at once (after a modal box).
void PopupDraw_Update();

// Closes the popup form (its close handler pops the stack and runs the close routine).
void Popup_Close();
// Empties the stack (depth 0), as when a popup replaces itself by a screen.
void Popup_ClearStack();
// Lays out popup `type` and draws its frame with the text in two centred lines; every
// open routine calls it first.
void Popup_DrawMessage(int type, const std::string& text);
// The button row: type 0 one OK button, type 1 CANCEL and OK. Answers 1 for OK, 2 for
// CANCEL, 0 when nothing was clicked.
int Popup_ButtonRow(int row_type);

inline constexpr int kPopupLibraryLoad = 6;
inline constexpr int kPopupLibraryBank = 7;
inline constexpr int kPopupMonitoring = 12;
inline constexpr int kPopupTalkback = 13;
