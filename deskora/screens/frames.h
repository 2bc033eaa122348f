#pragma once
// The frame painters that the screens and popup pages share. Each draws on the current
// canvas (draw.h) from the skin, the main window's picture or the objects sheet.
#include <string_view>

// The caption strip at the top left and "a       b" on it.
void Screen_DrawCaption(std::string_view a, std::string_view b);
// The background of the two main views: the main window's picture below the status bar,
// with the version and the show name as caption.
void Screen_DrawMainFrame();
// The background of every other screen: the skin's bands below the status bar.
void Screen_DrawFrame(std::string_view title);
// The background of the patch and link-monitor screens, with the patch window's tabs.
void Screen_DrawPatchFrame(std::string_view title);
// The frame of a self-drawn popup page of w x h at (x, y); a full-height page (h 600) also
// gets its title bar.
void Popup_DrawFrame(int x, int y, int w, int h, std::string_view title);
void Popup_DrawTitleBar(int x, int y, int w, std::string_view title);
