#pragma once

// Identities, message codes, key codes and styles of the window system. Where the programs
// rely on the classic numbers (user messages from 0x0400, virtual key codes), they are kept.

#include <cstdint>

#include "platform/gfx/geometry.h"

namespace plat::ui {

using gfx::Point;
using gfx::Rect;
using gfx::Size;

// A window is named by a number that is never reused, so a stale one is simply unknown.
using WindowId = std::uint32_t;
inline constexpr WindowId kNoWindow = 0;

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;
using WindowProc = LResult (*)(WindowId window, unsigned message, WParam w, LParam l);

namespace msg {
inline constexpr unsigned kCreate = 0x0001;  // l: the creation parameter; return -1 to refuse
inline constexpr unsigned kDestroy = 0x0002;
inline constexpr unsigned kMove = 0x0003;
inline constexpr unsigned kSize = 0x0005;
inline constexpr unsigned kActivate = 0x0006;  // w: 1 active, 0 inactive
inline constexpr unsigned kSetFocus = 0x0007;
inline constexpr unsigned kKillFocus = 0x0008;
inline constexpr unsigned kEnable = 0x000A;
inline constexpr unsigned kSetText = 0x000C;
inline constexpr unsigned kPaint = 0x000F;
inline constexpr unsigned kClose = 0x0010;
inline constexpr unsigned kQuit = 0x0012;
inline constexpr unsigned kEraseBackground = 0x0014;
inline constexpr unsigned kShowWindow = 0x0018;
inline constexpr unsigned kCancelMode = 0x001F;
inline constexpr unsigned kMouseActivate = 0x0021;
// Before a window moves or changes size: l: Rect* (as MoveWindow takes it), which the
// handler may change.
inline constexpr unsigned kWindowPosChanging = 0x0046;
inline constexpr unsigned kSetFont = 0x0030;     // w: const gfx::Font* (copied), l: 1 repaint
inline constexpr unsigned kGetFont = 0x0031;     // returns const gfx::Font*
inline constexpr unsigned kGetDlgCode = 0x0087;  // returns dlg_code:: bits
inline constexpr unsigned kKeyDown = 0x0100;
inline constexpr unsigned kKeyUp = 0x0101;
inline constexpr unsigned kChar = 0x0102;  // w: the character in the 8-bit code page
inline constexpr unsigned kSysKeyDown = 0x0104;
inline constexpr unsigned kSysKeyUp = 0x0105;
inline constexpr unsigned kInitDialog = 0x0110;  // w: the control to focus, l: the parameter
// w: id | notification << 16, l: the control (0 for menus and dialog keys)
inline constexpr unsigned kCommand = 0x0111;
inline constexpr unsigned kSysCommand = 0x0112;  // w: sys_command::
inline constexpr unsigned kTimer = 0x0113;       // w: the timer id
// Window scroll bars: w: scroll:: code | position << 16 (thumb codes), l: 0
inline constexpr unsigned kHScroll = 0x0114;
inline constexpr unsigned kVScroll = 0x0115;
// Colour queries of controls to their parent: w: ControlColors*, l: the control; the parent
// returns non-zero when it set the colours.
inline constexpr unsigned kCtlColorEdit = 0x0133;
inline constexpr unsigned kCtlColorListBox = 0x0134;
inline constexpr unsigned kCtlColorButton = 0x0135;
inline constexpr unsigned kCtlColorStatic = 0x0138;
inline constexpr unsigned kMouseMove = 0x0200;   // w: mouse flags, l: PointParam (client)
inline constexpr unsigned kLButtonDown = 0x0201;
inline constexpr unsigned kLButtonUp = 0x0202;
inline constexpr unsigned kLButtonDblClk = 0x0203;
inline constexpr unsigned kRButtonDown = 0x0204;
inline constexpr unsigned kRButtonUp = 0x0205;
inline constexpr unsigned kRButtonDblClk = 0x0206;
inline constexpr unsigned kMButtonDown = 0x0207;
inline constexpr unsigned kMButtonUp = 0x0208;
inline constexpr unsigned kMButtonDblClk = 0x0209;
inline constexpr unsigned kMouseWheel = 0x020A;  // w: flags | delta << 16
// The operator drags a sizing edge: w: sizing:: edge, l: Rect* (screen), which the handler
// may change before the window takes it.
inline constexpr unsigned kSizing = 0x0214;
inline constexpr unsigned kCaptureChanged = 0x0215;
inline constexpr unsigned kUser = 0x0400;
}  // namespace msg

namespace sys_command {
inline constexpr WParam kMove = 0xF010;
inline constexpr WParam kMaximize = 0xF030;
inline constexpr WParam kClose = 0xF060;
inline constexpr WParam kKeyMenu = 0xF100;  // opens the system menu
inline constexpr WParam kRestore = 0xF120;
}  // namespace sys_command

// The edge of msg::kSizing.
namespace sizing {
inline constexpr WParam kLeft = 1;
inline constexpr WParam kRight = 2;
inline constexpr WParam kTop = 3;
inline constexpr WParam kTopLeft = 4;
inline constexpr WParam kTopRight = 5;
inline constexpr WParam kBottom = 6;
inline constexpr WParam kBottomLeft = 7;
inline constexpr WParam kBottomRight = 8;
}  // namespace sizing

// Flags in the w parameter of mouse messages.
namespace mouse_flags {
inline constexpr WParam kLeft = 0x01;
inline constexpr WParam kRight = 0x02;
inline constexpr WParam kShift = 0x04;
inline constexpr WParam kControl = 0x08;
inline constexpr WParam kMiddle = 0x10;
}  // namespace mouse_flags

// A point packed into an l parameter: x in the low 16 bits, y in the next, both signed.
constexpr LParam PointParam(int x, int y) {
  return static_cast<LParam>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(x))) |
                             (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16));
}
constexpr Point ParamPoint(LParam l) {
  return Point{static_cast<std::int16_t>(l & 0xFFFF), static_cast<std::int16_t>((l >> 16) & 0xFFFF)};
}

// Virtual key codes. Letters and digits are their upper-case characters ('A', '0').
namespace key {
inline constexpr int kBack = 0x08;
inline constexpr int kTab = 0x09;
inline constexpr int kReturn = 0x0D;
inline constexpr int kShift = 0x10;
inline constexpr int kControl = 0x11;
inline constexpr int kAlt = 0x12;
inline constexpr int kEscape = 0x1B;
inline constexpr int kSpace = 0x20;
inline constexpr int kPageUp = 0x21;
inline constexpr int kPageDown = 0x22;
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kInsert = 0x2D;
inline constexpr int kDelete = 0x2E;
inline constexpr int kAdd = 0x6B;       // numeric keypad +
inline constexpr int kSubtract = 0x6D;  // numeric keypad -
inline constexpr int kF1 = 0x70;        // F2..F12 follow
inline constexpr int kF4 = 0x73;
inline constexpr int kF12 = 0x7B;
}  // namespace key

// Window styles.
namespace style {
inline constexpr unsigned kChild = 0x0001;
inline constexpr unsigned kPopup = 0x0002;
inline constexpr unsigned kBorder = 0x0004;
inline constexpr unsigned kCaption = 0x0008;      // implies a border
inline constexpr unsigned kToolWindow = 0x0010;   // the small caption
inline constexpr unsigned kTopmost = 0x0020;      // stays above the others
inline constexpr unsigned kNoActivate = 0x0040;   // never becomes the active window
inline constexpr unsigned kVisible = 0x0080;      // shown at creation
inline constexpr unsigned kDisabled = 0x0100;
inline constexpr unsigned kVScroll = 0x0200;      // a vertical window scroll bar
inline constexpr unsigned kHScroll = 0x0400;      // a horizontal window scroll bar
inline constexpr unsigned kClientEdge = 0x0800;   // a sunken 2-pixel edge
inline constexpr unsigned kStaticEdge = 0x1000;   // a sunken 1-pixel edge
inline constexpr unsigned kTabStop = 0x2000;      // Tab in a dialog stops here
// With a caption: sizing edges and a maximise box, and the operator resizes the window.
inline constexpr unsigned kSizeFrame = 0x4000;
// With a caption: no boxes on it and no system menu or its keys (Alt+Space, Alt+F4).
inline constexpr unsigned kNoSysMenu = 0x8000;
// Bits 16-31 belong to the window's class (controls.h).
}  // namespace style

// Codes of msg::kHScroll / kVScroll.
namespace scroll {
inline constexpr int kLineUp = 0;  // also left
inline constexpr int kLineDown = 1;
inline constexpr int kPageUp = 2;
inline constexpr int kPageDown = 3;
inline constexpr int kThumbPosition = 4;  // the thumb was released at the position
inline constexpr int kThumbTrack = 5;     // the thumb is being dragged to the position
inline constexpr int kTop = 6;
inline constexpr int kBottom = 7;
inline constexpr int kEndScroll = 8;

// Where a scrolled position goes for a scroll message's code: a line or a page either way,
// or to the thumb; other codes leave it.
inline int Moved(WParam wp, int at, int line, int page) {
  const int code = static_cast<int>(wp & 0xFFFF), pos = static_cast<int>((wp >> 16) & 0xFFFF);
  switch (code) {
    case kLineUp: return at - line;
    case kLineDown: return at + line;
    case kPageUp: return at - page;
    case kPageDown: return at + page;
    case kThumbTrack:
    case kThumbPosition: return pos;
    default: return at;
  }
}
}  // namespace scroll

// Answers to msg::kGetDlgCode: the keys a control keeps from the dialog.
namespace dlg_code {
inline constexpr LResult kWantArrows = 0x0001;
inline constexpr LResult kWantTab = 0x0002;
inline constexpr LResult kWantAllKeys = 0x0004;  // Enter and Escape too
inline constexpr LResult kHasSetSel = 0x0008;    // an edit: Tab into it selects all
inline constexpr LResult kWantChars = 0x0080;
inline constexpr LResult kButton = 0x2000;
inline constexpr LResult kDefPushButton = 0x0010;
inline constexpr LResult kUndefPushButton = 0x0020;
}  // namespace dlg_code

// Standard dialog command ids.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// The command message's w parameter.
constexpr WParam CommandParam(int id, int notification) {
  return static_cast<WParam>(static_cast<std::uint16_t>(id)) |
         (static_cast<WParam>(static_cast<std::uint16_t>(notification)) << 16);
}
constexpr int CommandId(WParam w) { return static_cast<int>(w & 0xFFFF); }
constexpr int CommandCode(WParam w) { return static_cast<int>((w >> 16) & 0xFFFF); }

// Class styles.
namespace class_style {
inline constexpr unsigned kDoubleClicks = 0x0008;  // without it, a second press stays a press
}  // namespace class_style

enum class Cursor { Arrow, Hourglass, HandPoint, SizeAll, SizeNS, SizeWE, None };

}  // namespace plat::ui
