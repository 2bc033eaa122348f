#pragma once

// Screen manager.

// After a page or show was recalled or loaded: everything is redrawn and resent.
void Screen_RefreshAfterPageChange();

// Screen ids used by the model.
inline constexpr int kScreenMix = 0;
inline constexpr int kScreenKavi = 1;
inline constexpr int kScreenBuilder = 2;
inline constexpr int kScreenEdit = 5;
inline constexpr int kScreenNone = 20;

// Asks for screen n; the change happens on the next pass.
void Screen_Request(int screen);
// Whether screen n is the current screen.
bool Screen_IsCurrent(int screen);
// The status bar's previous, current and next page names.
void StatusBar_DrawPageNames(int force);
// The error sound.
void Util_Beep();

// Whether the patch in/out screen asks for a board reread.
bool Screen_IsPatchInOutFlagged();
