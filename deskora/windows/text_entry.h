#pragma once
// One-line text entry popups.
#include <string>

// Modal entry of at most max_length characters, starting from `text` and edited in place;
// 1 when closed with OK, 0 on Cancel (text unchanged then).
int Popup_EnterText(const std::string& caption, std::string& text, int max_length, int enabled);
