/*
 * Runs a bitmap button whose whole state sits in one heap record attached to its window. Create
 * fills the record and passes it as the creation parameter; kCreate attaches it and kDestroy
 * deletes it. Mouse and keyboard messages go through Press, Move and Release, which change the
 * value by the button's mode, redraw and notify the owner, while a timer feeds Repeat for held
 * push buttons. A value set from outside through ZR2CTL_CMD_SETVALUE redraws but sends no
 * notification. How a multi-state button reacts to the mouse comes from a library option, not from
 * its record.
 */
#include "plugins/framework/zr2ctl_button.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl_draw.h"
#include "plugins/framework/zr2ctl_menu.h"
#include "plugins/framework/zr2ctl_state.h"
#include "plugins/framework/zr2ctl_value.h"

namespace ui = plat::ui;

namespace {

constexpr int kRepeatMs = 30;
constexpr std::size_t kMaxRoundMasks = 31;

struct I2pRecord {
  ZR2CTL_Window self = ui::kNoWindow;
  ZR2CTL_Window parent = ui::kNoWindow;
  int x = 0, y = 0;
  bool active = true;
  bool focus = false;
  int width = 0, height = 0;
  ZR2CTL_Bitmap image0 = nullptr, image1 = nullptr, inactive = nullptr;
  bool round = false;
  std::uint32_t style = 0;
  bool no_tab = false;
  ZR2CTL_NotifyTarget target;
  float value = 0.0f;
  bool pressed = false;
  ZR2CTL_Window capture_before = ui::kNoWindow;
  int repeat_ticks = 0;
  bool repeat_on = false;
  // Set while a held push button has the pointer outside it; Repeat then sends nothing and its
  // tick count stands still.
  bool suspended = false;
  std::vector<ZR2CTL_Bitmap> images;
  int states = 0;
  int state = 0;
  // Size of one state's share of the picture, at least 1 because Press and Move divide by it.
  int cell_width = 1, cell_height = 1;
  int drag_start = 0;

  // The mode bits share their nibble with the no-focus-mark bit, so each is tested alone.
  std::uint32_t mode() const {
    // When several mode bits are set the first one tested wins, in the order multi, push, toggle,
    // radio.
    if (style & ZR2CTL_I2P_MULTI) return ZR2CTL_I2P_MULTI;
    if (style & ZR2CTL_I2P_PUSH) return ZR2CTL_I2P_PUSH;
    if (style & ZR2CTL_I2P_TOGGLE) return ZR2CTL_I2P_TOGGLE;
    if (style & ZR2CTL_I2P_RADIO) return ZR2CTL_I2P_RADIO;
    return 0;
  }
  bool touch() const { return (style & ZR2CTL_I2P_TOUCH) != 0; }
  bool horizontal() const { return (style & ZR2CTL_I2P_HORIZONTAL) != 0; }
};

I2pRecord* Rec(ZR2CTL_Window w) { return static_cast<I2pRecord*>(FXPLUG_GetWindowData(w)); }

void Notify(I2pRecord& r, unsigned bits, float value) {
  ZR2CTL_Notify(r.target, r.target.id | bits, value);
}

void Redraw(I2pRecord& r) { ui::Invalidate(r.self, nullptr, false); }

void TakeCapture(I2pRecord& r) {
  // The previous holder is remembered so that Release can hand the capture back. The button itself
  // is not kept as that holder, or it would capture the mouse again after letting go.
  r.capture_before = ui::SetCapture(r.self);
  if (r.capture_before == r.self) r.capture_before = ui::kNoWindow;
  r.pressed = true;
}

void GiveCaptureBack(I2pRecord& r) {
  ui::ReleaseCapture();
  // The earlier holder may have been destroyed during the press, so it is checked before it gets
  // the capture back.
  if (r.capture_before != ui::kNoWindow && ui::IsWindow(r.capture_before)) ui::SetCapture(r.capture_before);
  r.capture_before = ui::kNoWindow;
}

void StopRepeat(I2pRecord& r) {
  if (r.repeat_on) ui::KillTimer(r.self, zr2ctl::kTimerI2p);
  r.repeat_on = false;
}

void SetState(I2pRecord& r, int s) {
  r.state = s;
  r.value = static_cast<float>(s);
}

// A new state by sequential move or by position: touch and capture with the touch option,
// then the state as the value.
void TakeState(I2pRecord& r, int s) {
  // The state is stored before any notification, so an owner that reads the value back from its
  // handler gets the new one.
  SetState(r, s);
  if (r.touch()) {
    Notify(r, ZR2CTL_NOTIFY_TOUCH, r.value);
    TakeCapture(r);
  }
  Notify(r, 0, r.value);
}

void Press(I2pRecord& r, ui::Point p) {
  // A press already under way swallows further ones, such as the key-downs of a held Space key.
  if (!r.active || r.pressed) return;
  if (!r.no_tab) ui::SetFocus(r.self);
  switch (r.mode()) {
    case ZR2CTL_I2P_TOGGLE:
      r.value = 1.0f - r.value;
      if (r.touch()) {
        Notify(r, ZR2CTL_NOTIFY_TOUCH, r.value);
        TakeCapture(r);
      }
      Notify(r, 0, r.value);
      break;
    case ZR2CTL_I2P_PUSH:
      // The value is 1 only while the button is held. Without auto-repeat the plain value
      // notification comes from Release, and only if the pointer is still inside; with it, one
      // goes out at once and the timer sends the rest.
      r.value = 1.0f;
      TakeCapture(r);
      if (r.touch()) Notify(r, ZR2CTL_NOTIFY_TOUCH, 1.0f);
      if (r.style & ZR2CTL_I2P_AUTO_REPEAT) {
        r.repeat_ticks = 0;
        r.suspended = false;
        r.repeat_on = ui::SetTimer(r.self, zr2ctl::kTimerI2p, kRepeatMs);
        Notify(r, 0, 1.0f);
      }
      break;
    case ZR2CTL_I2P_RADIO:
      // Pressing a radio button that is already on sends nothing. Other buttons of the group are
      // not touched here, so clearing them is left to the owner.
      if (r.value == 1.0f) break;
      r.value = 1.0f;
      if (r.touch()) {
        Notify(r, ZR2CTL_NOTIFY_TOUCH, 1.0f);
        TakeCapture(r);
      }
      Notify(r, 0, 1.0f);
      break;
    case ZR2CTL_I2P_MULTI: {
      if (r.states <= 0) break;
      switch (ZR2CTL_GetOptions().inp_mode) {
        // Steps to the next state and wraps: with 4 states, 2 goes to 3 and 3 goes to 0.
        case 0: TakeState(r, r.state + 1 >= r.states ? 0 : r.state + 1); break;
        case 1: {
          // The pointer's cell is the state: 100 pixels and 4 states make cells of 25, so x = 60
          // gives 2. The clamp covers pixels left over by the division: a width of 103 also makes
          // cells of 25, and x = 101 would give 4.
          int s = r.horizontal() ? p.x / r.cell_width : p.y / r.cell_height;
          s = std::clamp(s, 0, r.states - 1);
          if (s != r.state) TakeState(r, s);
          break;
        }
        case 2:
          r.drag_start = r.horizontal() ? p.x : p.y;
          TakeCapture(r);
          if (r.touch()) Notify(r, ZR2CTL_NOTIFY_TOUCH, r.value);
          break;
        default: break;
      }
      break;
    }
    default: break;
  }
  Redraw(r);
}

void Release(I2pRecord& r, ui::Point p) {
  // Whether the button is active is not asked here, so one made inactive while held still gives up
  // its capture, timer and pressed value.
  if (!r.pressed) return;
  r.pressed = false;
  GiveCaptureBack(r);
  if (r.mode() == ZR2CTL_I2P_PUSH) {
    // An auto-repeat button has already sent its value at the press, so only the plain one sends
    // it here. Leaving the button before letting go drops that notification.
    if (r.style & ZR2CTL_I2P_AUTO_REPEAT) {
      StopRepeat(r);
    } else if (ZR2CTL_PtInClient(r.self, p.x, p.y)) {
      Notify(r, 0, 1.0f);
    }
    r.value = 0.0f;
    if (r.touch()) Notify(r, ZR2CTL_NOTIFY_RELEASE, 0.0f);
  } else if (r.touch()) {
    Notify(r, ZR2CTL_NOTIFY_RELEASE, r.value);
  }
  Redraw(r);
}

void Move(I2pRecord& r, ui::Point p) {
  if (!r.pressed) return;
  if (r.mode() == ZR2CTL_I2P_PUSH) {
    r.suspended = !ZR2CTL_PtInClient(r.self, p.x, p.y);
    return;
  }
  if (r.mode() == ZR2CTL_I2P_MULTI && ZR2CTL_GetOptions().inp_mode == 2 && r.states > 0) {
    const int coord = r.horizontal() ? p.x : p.y;
    const int cell = r.horizontal() ? r.cell_width : r.cell_height;
    // Whole cells moved since the last change are added to the state: with cells of 20, a drag
    // from 10 to 55 is 45 / 20 = 2 states on. The division truncates toward zero, so less than one
    // cell in either direction changes nothing.
    const int s = std::clamp(r.state + (coord - r.drag_start) / cell, 0, r.states - 1);
    if (s == r.state) return;
    // The start moves only with a state change, so a slow drag adds up instead of being lost pixel
    // by pixel.
    r.drag_start = coord;
    SetState(r, s);
    Redraw(r);
    ui::UpdateWindow(r.self);
    Notify(r, 0, r.value);
  }
}

void Repeat(I2pRecord& r) {
  if (r.suspended) return;
  // Ticks are set 30 ms apart and count from 0. Without constant repeat, ticks 0 to 4 send
  // nothing, 5 to 20 send on 8, 12, 16 and 20, 21 to 40 send on even numbers, and later ones all
  // send, so the repeat speeds up the longer the button is held.
  const int n = r.repeat_ticks++;
  bool send;
  if (r.style & ZR2CTL_I2P_CONSTANT_REPEAT) send = true;
  else if (n <= 4) send = false;
  else if (n <= 20) send = n % 4 == 0;
  else if (n <= 40) send = n % 2 == 0;
  else send = true;
  if (send) Notify(r, 0, 1.0f);
}

void SetValue(I2pRecord& r, float v) {
  v = ZR2CTL_Round(v);
  // Not-a-number, infinite and negative input all become 0, which also keeps the conversion to int
  // below in range.
  if (!std::isfinite(v) || v < 0.0f) v = 0.0f;
  if (r.mode() == ZR2CTL_I2P_MULTI) {
    // A value at or past the state count falls back to state 0, not to the last one: with 4
    // states, 3 stays 3 and 4 gives 0.
    const int s = v >= static_cast<float>(r.states) ? 0 : static_cast<int>(v);
    if (s == r.state && r.value == static_cast<float>(s)) return;
    SetState(r, s);
  } else {
    const float two = v != 0.0f ? 1.0f : 0.0f;
    if (two == r.value) return;
    r.value = two;
  }
  Redraw(r);
}

// The returned mask lives either in the library's cache or in the caller's `temporary`, which must
// therefore outlive the use of the reference.
const plat::gfx::Image& RoundMask(int width, plat::gfx::Image& temporary) {
  auto& masks = zr2ctl::Lib().round_masks;
  auto it = masks.find(width);
  if (it != masks.end()) return it->second;
  plat::gfx::Image mask(width, width, 0xFFFFFFFFu);
  {
    plat::gfx::Canvas c(mask);
    c.SetPen(plat::gfx::Pen{plat::gfx::PenStyle::Solid, 1, plat::gfx::kBlack});
    c.SetBrush(plat::gfx::Brush::Solid(plat::gfx::kBlack));
    c.Ellipse(plat::gfx::Rect{0, 0, width, width});
  }
  // The cache holds 31 widths; any further width gets a mask of its own for this drawing.
  if (masks.size() >= kMaxRoundMasks) {
    temporary = std::move(mask);
    return temporary;
  }
  return masks.emplace(width, std::move(mask)).first->second;
}

void Paint(I2pRecord& r) {
  ui::PaintSession ps = ui::BeginPaint(r.self);
  if (!ps.canvas) return;
  plat::gfx::Canvas& dc = *ps.canvas;
  ZR2CTL_Bitmap image = nullptr;
  if (r.mode() == ZR2CTL_I2P_MULTI && !r.images.empty()) {
    image = r.images[static_cast<std::size_t>(std::clamp(r.state, 0, static_cast<int>(r.images.size()) - 1))];
  } else {
    image = r.value != 0.0f ? r.image1 : r.image0;
  }
  if (image) {
    if (r.round) {
      plat::gfx::Image temporary;
      const plat::gfx::Image& mask = RoundMask(r.width, temporary);
      ZR2CTL_BlitMasked(dc, image, &mask, 0, 0, r.width, r.height);
    } else {
      ZR2CTL_BlitBitmap(dc, 0, 0, image);
    }
  }
  if (!r.active) {
    if (r.inactive) ZR2CTL_BlitBitmap(dc, 0, 0, r.inactive);
    else ZR2CTL_DrawBevel(dc, 0, 0, r.width, r.height);
  } else if (r.focus && !r.no_tab && !(r.style & ZR2CTL_I2P_NO_FOCUS_MARK)) {
    ZR2CTL_DrawCornerMark(dc, 0, 0);
  }
  ui::EndPaint(r.self);
}

void ModeMenu(I2pRecord& r, ui::Point client) {
  ZR2CTL_Menu* menu = ZR2CTL_SharedMenu();
  if (!menu || ZR2CTL_MenuWindow() != ui::kNoWindow) return;
  ZR2CTL_MenuClear(menu);
  ZR2CTL_MenuAdd(menu, ZR2CTL_MENU_TITLE, 0, "Mouse Control mode", nullptr, nullptr, 0);
  ZR2CTL_MenuAdd(menu, 0, ZR2CTL_CMD_I2P_SEQUENTIAL, "Sequential moves", nullptr,
                 ZR2CTL_LibraryIcon(zr2ctl::kIconSequential), 0);
  ZR2CTL_MenuAdd(menu, 0, ZR2CTL_CMD_I2P_BY_POSITION, "Set By Position", nullptr,
                 ZR2CTL_LibraryIcon(zr2ctl::kIconByPosition), 0);
  ZR2CTL_MenuAdd(menu, 0, ZR2CTL_CMD_I2P_GRAB_MOVE, "Grap and Move", nullptr,
                 ZR2CTL_LibraryIcon(zr2ctl::kIconGrabMove), 0);
  // The command codes follow the option values in order, 30 plus 0, 1 or 2, so the sum names the
  // entry of the current mode.
  ZR2CTL_MenuCheck(menu, static_cast<int>(ZR2CTL_CMD_I2P_SEQUENTIAL + ZR2CTL_GetOptions().inp_mode), 1);
  ZR2CTL_MenuAdd(menu, ZR2CTL_MENU_EXIT, 0, "Exit Menu", nullptr, ZR2CTL_LibraryIcon(zr2ctl::kIconExit), 0);
  const ui::Point s = ui::ClientToScreen(r.self, client);
  ZR2CTL_MenuTrack(r.self, ZR2CTL_MENU_POST_COMMAND, s.x, s.y, menu);
}

ZR2CTL_Window Create(ZR2CTL_Window parent, unsigned id, int x, int y, std::uint32_t style,
                     ZR2CTL_Bitmap image0, ZR2CTL_Bitmap image1, ZR2CTL_Bitmap inactive,
                     ZR2CTL_ControlCallback callback, void* user, bool no_tab,
                     const ZR2CTL_Bitmap* images, int states, int initial) {
  I2pRecord* r = new (std::nothrow) I2pRecord;
  if (!r) return ui::kNoWindow;
  r->parent = parent;
  r->x = x;
  r->y = y;
  r->image0 = image0;
  r->image1 = image1;
  r->inactive = inactive;
  r->style = style;
  r->no_tab = no_tab;
  r->target = ZR2CTL_NotifyTarget{parent, static_cast<std::uint16_t>(id), callback, user,
                                  (callback ? ZR2CTL_TARGET_CALLBACK : 0u) | (style & ZR2CTL_TARGET_TOUCH)};
  ZR2CTL_Bitmap sizing = image0;
  if (states > 0) {
    r->states = states;
    if (images) r->images.assign(images, images + states);
    sizing = images ? images[0] : nullptr;
    SetState(*r, std::clamp(initial, 0, states - 1));
  }
  ZR2CTL_GetBitmapSize(sizing, &r->width, &r->height);
  if (states > 0) {
    r->cell_width = std::max(1, r->width / states);
    r->cell_height = std::max(1, r->height / states);
  }
  ui::CreateParams p;
  p.class_name = ZR2CTL_kClassI2p;
  p.style = ui::style::kChild | ui::style::kVisible | (no_tab ? 0u : ui::style::kTabStop);
  p.rect = plat::gfx::Rect{x, y, x + r->width, y + r->height};
  p.parent = parent;
  p.param = reinterpret_cast<ui::LParam>(r);
  ZR2CTL_Window w = ui::CreateWindowFor(ZR2CTL_GetModule(), p);
  if (w == ui::kNoWindow) {
    delete r;
    return w;
  }
  ZR2CTL_SetControlId(w, id);
  return w;
}

}  // namespace

ZR2CTL_Window ZR2CTL_CreateI2p(ZR2CTL_Window parent, unsigned id, int x, int y, std::uint32_t style,
                               ZR2CTL_Bitmap image0, ZR2CTL_Bitmap image1, ZR2CTL_Bitmap inactive,
                               ZR2CTL_ControlCallback callback, void* user) {
  return Create(parent, id, x, y, style, image0, image1, inactive, callback, user, false, nullptr, 0, 0);
}

ZR2CTL_Window ZR2CTL_CreateI2pState(ZR2CTL_Window parent, unsigned id, int x, int y,
                                    std::uint32_t style, ZR2CTL_Bitmap image0, ZR2CTL_Bitmap image1,
                                    ZR2CTL_Bitmap inactive, ZR2CTL_ControlCallback callback,
                                    void* user) {
  return Create(parent, id, x, y, style, image0, image1, inactive, callback, user, true, nullptr, 0, 0);
}

ZR2CTL_Window ZR2CTL_CreateButton(ZR2CTL_Window parent, unsigned id, int x, int y, std::uint32_t flags) {
  std::uint32_t style = ZR2CTL_I2P_TOGGLE;
  if (flags & ZR2CTL_I2P_PUSH) style = ZR2CTL_I2P_PUSH;
  else if (flags & ZR2CTL_I2P_RADIO) style = ZR2CTL_I2P_RADIO;
  style |= flags & ZR2CTL_I2P_TOUCH;
  return Create(parent, id, x, y, style, ZR2CTL_LibraryBitmap(zr2ctl::kBitmapButtonOff),
                ZR2CTL_LibraryBitmap(zr2ctl::kBitmapButtonOn), nullptr, nullptr, nullptr, false,
                nullptr, 0, 0);
}

ZR2CTL_Window ZR2CTL_CreateI2pSized(ZR2CTL_Window parent, unsigned id, int x, int y,
                                    std::uint32_t style, const ZR2CTL_Bitmap* images, int states,
                                    int initial_state, ZR2CTL_ControlCallback callback, void* user) {
  if (states <= 0) return ui::kNoWindow;
  return Create(parent, id, x, y, style | ZR2CTL_I2P_MULTI, nullptr, nullptr, nullptr, callback, user,
                false, images, states, initial_state);
}

void ZR2CTL_I2pSetRound(ZR2CTL_Window button, bool round) {
  if (I2pRecord* r = Rec(button)) {
    r->round = round;
    Redraw(*r);
  }
}

namespace zr2ctl {
void ForgetRoundMasks() { Lib().round_masks.clear(); }
}  // namespace zr2ctl

ui::LResult ZR2CTL_I2pProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp) {
  if (m == ui::msg::kCreate) {
    // The creation parameter arrives in lp as the record itself. Messages before this one find no
    // record and take the default handling.
    auto* r = reinterpret_cast<I2pRecord*>(lp);
    if (!r) return -1;
    r->self = w;
    ZR2CTL_SetWindowData(w, r);
    return 0;
  }
  I2pRecord* r = Rec(w);
  if (!r) return ui::DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    case ui::msg::kDestroy:
      StopRepeat(*r);
      if (r->pressed && ui::GetCapture() == w) ui::ReleaseCapture();
      // The record is detached before it is deleted, so later messages for this window find none
      // and go to the default procedure.
      ZR2CTL_SetWindowData(w, nullptr);
      delete r;
      return 0;
    case ui::msg::kEraseBackground: return 1;
    case ui::msg::kPaint: Paint(*r); return 0;
    case ui::msg::kLButtonDown:
    case ui::msg::kLButtonDblClk: Press(*r, ui::ParamPoint(lp)); return 0;
    case ui::msg::kLButtonUp: Release(*r, ui::ParamPoint(lp)); return 0;
    // Ends the press like a button-up. The position comes from the cursor, because lp is not read
    // as a point for this message.
    case ui::msg::kCancelMode: {
      Release(*r, ui::ScreenToClient(w, ui::GetCursorPos()));
      return 0;
    }
    case ui::msg::kMouseMove: Move(*r, ui::ParamPoint(lp)); return 0;
    case ui::msg::kTimer:
      if (wp == zr2ctl::kTimerI2p) Repeat(*r);
      return 0;
    case ui::msg::kRButtonDown:
      if (r->active && r->mode() == ZR2CTL_I2P_MULTI && r->states > 1 && !ZR2CTL_GetConsoleMode())
        ModeMenu(*r, ui::ParamPoint(lp));
      return 0;
    case ui::msg::kKeyDown:
    case ui::msg::kKeyUp:
    case ui::msg::kChar: {
      if (r->style & ZR2CTL_I2P_KEYS_TO_PARENT) {
        ui::PostMessage(r->parent, m, wp, lp);
        return 0;
      }
      const int key = static_cast<int>(wp);
      if (m == ui::msg::kChar) return 0;
      if (key == ui::key::kTab || key == ui::key::kEscape) {
        ui::PostMessage(r->parent, m, wp, lp);
      } else if (key == ui::key::kReturn || key == ui::key::kSpace) {
        // Keyboard presses use the point (1, 1), near the top left corner, so letting go of the
        // key counts as a release inside the button.
        if (m == ui::msg::kKeyDown) Press(*r, ui::Point{1, 1});
        else Release(*r, ui::Point{1, 1});
      }
      return 0;
    }
    case ui::msg::kSetFocus:
    case ui::msg::kKillFocus:
      r->focus = m == ui::msg::kSetFocus;
      if (!r->no_tab && !(r->style & ZR2CTL_I2P_NO_FOCUS_MARK)) Redraw(*r);
      return 0;
    case ui::msg::kCommand:
      switch (wp & 0xFFFF) {
        case ZR2CTL_CMD_HIGHLIGHT_ON:
        case ZR2CTL_CMD_HIGHLIGHT_OFF: {
          const bool on = (wp & 0xFFFF) == ZR2CTL_CMD_HIGHLIGHT_ON;
          if (on != r->active) {
            r->active = on;
            Redraw(*r);
          }
          return 0;
        }
        // The float travels as its bit pattern, not as a converted integer, in both directions.
        case ZR2CTL_CMD_GETVALUE: return static_cast<ui::LResult>(ZR2CTL_FloatBits(r->value));
        case ZR2CTL_CMD_SETVALUE: SetValue(*r, ZR2CTL_BitsFloat(static_cast<std::uint64_t>(lp))); return 0;
        case ZR2CTL_CMD_I2P_SEQUENTIAL:
        case ZR2CTL_CMD_I2P_BY_POSITION:
        case ZR2CTL_CMD_I2P_GRAB_MOVE:
          // Sets the library's option, so the choice holds for other multi-state buttons too.
          ZR2CTL_SetOption(ZR2CTL_Option::InpMode, static_cast<std::uint32_t>((wp & 0xFFFF) - ZR2CTL_CMD_I2P_SEQUENTIAL));
          return 0;
        default: return 0;
      }
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}
