#pragma once

// Screen manager.

// After a page or show was recalled or loaded: everything is redrawn and resent.
void Screen_RefreshAfterPageChange();

// The console's short confirmation sound.
void Util_Beep();

// Main screens used by the toolkit.
inline constexpr int kScreenMix = 0;

// Whether `screen` is the current screen.
bool Screen_IsCurrent(int screen);
