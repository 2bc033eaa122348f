#pragma once

// Standard controls, created by class name inside any window (CreateWindow with
// style::kChild and a control id): a one-line edit field, a list box, a static text and a
// push button. They tell their parent what happens through msg::kCommand
// (w = CommandParam(id, notification), l = the control), and ask it for their colours
// through the colour queries.

#include <string>
#include <string_view>

#include "platform/api.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/ui/ui_types.h"

namespace plat::ui {

inline constexpr const char* kEditClass = "Edit";
inline constexpr const char* kListBoxClass = "ListBox";
inline constexpr const char* kStaticClass = "Static";
inline constexpr const char* kButtonClass = "Button";

// Class styles of the controls (bits 16-31 of the window style).
namespace control_style {
inline constexpr unsigned kEditReadOnly = 0x0001'0000;
inline constexpr unsigned kEditCenter = 0x0002'0000;
inline constexpr unsigned kEditRight = 0x0004'0000;
inline constexpr unsigned kEditPassword = 0x0008'0000;  // shows '*' for each character
inline constexpr unsigned kListBoxNotify = 0x0001'0000;  // selection changes and double clicks
inline constexpr unsigned kStaticCenter = 0x0001'0000;
inline constexpr unsigned kStaticRight = 0x0002'0000;
inline constexpr unsigned kDefPushButton = 0x0001'0000;  // Enter in the dialog presses it
}  // namespace control_style

// Notifications (the high word of the command message's w).
namespace notify {
inline constexpr int kButtonClicked = 0;
inline constexpr int kEditSetFocus = 0x0100;
inline constexpr int kEditKillFocus = 0x0200;
inline constexpr int kEditChange = 0x0300;  // after every change of the text, typed or set
inline constexpr int kEditMaxText = 0x0501;  // typed text the field's limit refused, whole or in part
inline constexpr int kListBoxSelChange = 1;  // by the user (click or key), not by SetCurSel
inline constexpr int kListBoxDblClk = 2;
inline constexpr int kListBoxSetFocus = 4;
inline constexpr int kListBoxKillFocus = 5;
}  // namespace notify

// Filled in by the parent in answer to a colour query.
struct ControlColors {
  gfx::Rgb text;
  gfx::Rgb background;
};

// Control messages.
namespace msg {
inline constexpr unsigned kEditGetSel = 0x00B0;      // returns start | end << 16
inline constexpr unsigned kEditSetSel = 0x00B1;      // w: start, l: end (-1: the end of the text)
inline constexpr unsigned kEditLimitText = 0x00C5;   // w: the most characters (0: 32767)
inline constexpr unsigned kEditSetPasswordChar = 0x00CC;  // w: shown for each character (0: the text)
inline constexpr unsigned kEditSetMargins = 0x00D3;  // l: left | right << 16
inline constexpr unsigned kButtonSetStyle = 0x00F4;  // w: the new style (bits 16-31)
inline constexpr unsigned kButtonClick = 0x00F5;
inline constexpr unsigned kListBoxAddString = 0x0180;     // l: const char*; returns the index
inline constexpr unsigned kListBoxDeleteString = 0x0182;  // w: index
inline constexpr unsigned kListBoxResetContent = 0x0184;
inline constexpr unsigned kListBoxSetCurSel = 0x0186;     // w: index (-1 none); no notification
inline constexpr unsigned kListBoxGetCurSel = 0x0188;     // returns the index or -1
inline constexpr unsigned kListBoxGetCount = 0x018B;
inline constexpr unsigned kListBoxGetTopIndex = 0x018E;
inline constexpr unsigned kListBoxSetTopIndex = 0x0197;
}  // namespace msg

// Typed shorthands over the messages.
PLAT_API void EditSetSelection(WindowId edit, int start, int end);
PLAT_API void EditGetSelection(WindowId edit, int* start, int* end);
PLAT_API void EditSetMargins(WindowId edit, int left, int right);
PLAT_API void EditSetLimit(WindowId edit, int characters);
// Any character in place of each typed one; 0 shows the text (or '*' with the password style).
PLAT_API void EditSetPasswordChar(WindowId edit, char c);
PLAT_API int ListBoxAddString(WindowId list, std::string_view text);
PLAT_API void ListBoxClear(WindowId list);
PLAT_API int ListBoxCount(WindowId list);
PLAT_API std::string ListBoxText(WindowId list, int index);  // empty for a bad index
PLAT_API void ListBoxSetSelection(WindowId list, int index);
PLAT_API int ListBoxSelection(WindowId list);
PLAT_API int ListBoxItemHeight(WindowId list);
PLAT_API void SetControlFont(WindowId control, const gfx::Font& font);
// The font controls and dialogs use unless told otherwise.
PLAT_API gfx::Font DefaultControlFont();

}  // namespace plat::ui
