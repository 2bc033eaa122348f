#pragma once
// Self-drawn popup pages over the screens.

// Runs the top popup's per-pass routine; 1 when a popup page ran (it is up and its
// window is the active one).
int Popup_RunTop();
// Whether popup type t is on top; with no popup open, type 0 is on top.
bool Popup_IsOnTop(int type);
// Opens popup type t.
void Popup_Open(int type);
// Repaints the popup-stack form at once (after a modal box).
void PopupDraw_Update();

inline constexpr int kPopupTalkback = 13;
