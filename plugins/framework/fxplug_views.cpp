// The plug-in's views: the main view and the mini view with its bypass button, display
// area and overload lamp, and the about box.
#include <cstdio>
#include <cstring>

#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "plugins/framework/fxplug_module.h"
#include "plugins/framework/zr2ctl.h"

using namespace fxplug;
namespace ui = plat::ui;

namespace {

constexpr int kAboutWidth = 304, kAboutHeight = 370;
constexpr unsigned kAboutArm = ui::msg::kUser + 0x41;

// Null before a window has been given its object and after FXPLUG_EndAboutBox has cleared it, so
// callers test the result.
FxObject* ObjectOf(ZR2CTL_Window w) { return static_cast<FxObject*>(FXPLUG_GetWindowData(w)); }

bool IsKey(unsigned m) {
  return m == ui::msg::kKeyDown || m == ui::msg::kKeyUp || m == ui::msg::kChar || m == ui::msg::kSysKeyDown ||
         m == ui::msg::kSysKeyUp;
}

// Maps a button message to the offset that MiniViewProc adds to FXCB_MINI_MOUSE: a right press
// gives 3. Mouse moves and other messages give -1, hence the tests against 0.
int MouseCode(unsigned m) {
  switch (m) {
    case ui::msg::kLButtonDown: return 0;
    case ui::msg::kLButtonUp: return 1;
    case ui::msg::kLButtonDblClk: return 2;
    case ui::msg::kRButtonDown: return 3;
    case ui::msg::kRButtonUp: return 4;
    case ui::msg::kRButtonDblClk: return 5;
    default: return -1;
  }
}

// Copies the part of the bitmap that begins at src_x, src_y at the window's own size. Without the
// bitmap the area takes palette colour 9, so it is still covered.
void EraseWith(ZR2CTL_Window w, int bitmap, int src_x = 0, int src_y = 0) {
  plat::gfx::Canvas& dc = ui::WindowCanvas(w);
  const ui::Rect r = ui::GetClientRect(w);
  if (const plat::gfx::Image* b = FXPLUG_Bitmap(bitmap)) ZR2CTL_BlitPart(dc, b, 0, 0, src_x, src_y, r.Width(), r.Height());
  else dc.FillRect(r, ZR2CTL_GetColor(9));
}

// The display area is a child window on the mini view, created in MiniViewProc with the object as
// user. It draws through the plug-in's hook, but posts mouse buttons and enabled keys to the mini
// view, so that one procedure decides where they go.
ui::LResult MiniDisplayProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  auto* o = static_cast<FxObject*>(user);
  const FxPlugDefinition& d = FXPLUG_Definition();
  if (!o) return ui::DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    case ui::msg::kEraseBackground:
      // The same part of the mini background, so that the area looks transparent.
      EraseWith(w, 501, d.mini_display.left, d.mini_display.top);
      return 1;
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      if (ps.canvas && d.hooks.paint_mini_display) d.hooks.paint_mini_display(*o, *ps.canvas, w);
      ui::EndPaint(w);
      return 0;
    }
    default: break;
  }
  if (MouseCode(m) >= 0 && o->mini_view != ui::kNoWindow) {
    // lp holds a point in this window's coordinates, while MiniViewProc passes on positions in its
    // own. The way through screen coordinates shifts it: with the display's client area at (10,
    // 20) in the mini view, a click at (3, 4) arrives as (13, 24).
    const ui::Point p = ui::ParamPoint(lp);
    const ui::Point s = ui::ClientToScreen(w, p);
    const ui::Point c = ui::ScreenToClient(o->mini_view, s);
    ui::PostMessage(o->mini_view, m, wp, ui::PointParam(c.x, c.y));
    return 0;
  }
  if (IsKey(m) && (o->flags & FXOBJ_MINI_KEYS) && o->mini_view != ui::kNoWindow) {
    ui::PostMessage(o->mini_view, m, wp, lp);
    return 0;
  }
  return ui::DefaultWindowProc(w, m, wp, lp);
}

void SetButton(ZR2CTL_Window button, bool on) {
  if (button != ui::kNoWindow) ZR2CTL_SendCommand(button, ZR2CTL_CMD_SETVALUE, ZR2CTL_FloatBits(on ? 1.0f : 0.0f));
}

// The button's look depends on the plug-in's sync mode. With word 0 at 2, OnOne shows both buttons
// off, while MainOnOne shows the main one off and lets the mini one follow o.bypass().
bool BypassShown(const FxObject& o, bool main) {
  switch (FXPLUG_Definition().bypass_sync) {
    case FxBypassSync::OnOne: return o.Word(0) == 1;
    case FxBypassSync::MainOnOne: return main ? o.Word(0) == 1 : o.bypass();
    default: return o.bypass();
  }
}

}  // namespace

// The hook runs even when there is no main button, so main_bypass_synced has to cope with a
// missing main view.
void FXPLUG_SyncMainBypass(FxObject& o) {
  const FxPlugDefinition& d = FXPLUG_Definition();
  SetButton(o.main_bypass, BypassShown(o, true));
  if (d.hooks.main_bypass_synced) d.hooks.main_bypass_synced(o);
}

void FXPLUG_SyncMiniBypass(FxObject& o) {
  SetButton(o.mini_bypass, BypassShown(o, false));
  if (const auto synced = FXPLUG_Definition().hooks.mini_bypass_synced) synced(o);
}

// Asks for an erase as well, so that MiniDisplayProc restores the background before the hook
// draws; otherwise the old drawing would stay beneath the new one.
void FXPLUG_InvalidateMiniMeter(FxObject& o) {
  if (o.mini_display != ui::kNoWindow) ui::Invalidate(o.mini_display, nullptr, true);
}

void FXPLUG_RefreshViews(FxObject& o) {
  if (o.mini_view != ui::kNoWindow) {
    ui::Invalidate(o.mini_view, nullptr, false);
    FXPLUG_SyncMiniBypass(o);
    FXPLUG_InvalidateMiniMeter(o);
  }
  if (o.main_view != ui::kNoWindow) {
    ui::Invalidate(o.main_view, nullptr, false);
    const FxPlugDefinition& d = FXPLUG_Definition();
    // A plug-in with push_context_to_main takes over the whole update, the bypass button included:
    // the plain sync runs only when the hook is missing.
    if (d.hooks.push_context_to_main) d.hooks.push_context_to_main(o);
    else FXPLUG_SyncMainBypass(o);
  }
}

void FXPLUG_ControlCallback(void* user, unsigned code, float value) {
  auto* o = static_cast<FxObject*>(user);
  if (const auto hook = FXPLUG_Definition().hooks.control_a; o && hook) hook(*o, code, value);
}

void FXPLUG_ControlCallbackB(void* user, unsigned code, float value) {
  auto* o = static_cast<FxObject*>(user);
  if (const auto hook = FXPLUG_Definition().hooks.control_b; o && hook) hook(*o, code, value);
}

// The low 12 bits of code name the control, and bits above them tell a touch or a release from a
// value. Only control 0 is served.
void FXPLUG_BypassCallback(void* user, unsigned code, float value) {
  auto* o = static_cast<FxObject*>(user);
  if (!o || (code & 0xFFF) != 0) return;
  if (code & ZR2CTL_NOTIFY_TOUCH) {
    o->last_touched = 1;  // remote row 0
    FXPLUG_NotifyAutoTouch(*o, 0);
  } else if (code & ZR2CTL_NOTIFY_RELEASE) {
    FXPLUG_NotifyAutoRelease(*o, 0);
  } else {
    // The word has to be written first, because both sync calls read it back through BypassShown.
    // Values are reduced to 0 or 1: 0.5 stores 1 and sends 1.0 to the automation, and the modes
    // that compare word 0 with 1 then show the button on.
    o->SetWord(0, value != 0.0f ? 1 : 0);
    FXPLUG_ParametersChanged(*o, 0);
    FXPLUG_NotifyAutoValue(*o, 0, value != 0.0f ? 1.0f : 0.0f);
    FXPLUG_SyncMainBypass(*o);
    FXPLUG_SyncMiniBypass(*o);
    o->remote_changed = 1;
  }
}

ui::LResult fxplug::MainViewProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp) {
  const FxPlugDefinition& d = FXPLUG_Definition();
  if (m == ui::msg::kCreate) {
    auto* o = reinterpret_cast<FxObject*>(lp);
    ZR2CTL_SetWindowData(w, o);
    if (o && d.hooks.create_main_controls) d.hooks.create_main_controls(*o, w);
    // Comes after the hook, so that a bypass button made there starts with the right look.
    if (o) FXPLUG_SyncMainBypass(*o);
    return 0;
  }
  FxObject* o = ObjectOf(w);
  switch (m) {
    case ui::msg::kEraseBackground:
      EraseWith(w, 500);
      if (o && d.hooks.main_erased) d.hooks.main_erased(*o, ui::WindowCanvas(w));
      return 1;
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      if (o && ps.canvas && d.hooks.paint_main) d.hooks.paint_main(*o, *ps.canvas);
      ui::EndPaint(w);
      return 0;
    }
    case ui::msg::kLButtonDown: {
      const ui::Point p = ui::ParamPoint(lp);
      const ui::Rect& logo = d.logo;
      // The edges do not count: a logo from 10 to 50 takes x 11 to 49. An empty rectangle takes no
      // click, so the about box cannot be opened from such a view.
      if (o && p.x > logo.left && p.x < logo.right && p.y > logo.top && p.y < logo.bottom) {
        const ui::Point s = ui::ClientToScreen(w, p);
        FXPLUG_OpenAboutBox(*o, w, s.x, s.y);
        return 0;
      }
      break;
    }
    default: break;
  }
  return ui::DefaultWindowProc(w, m, wp, lp);
}

// On creation it builds the bypass button and the display area and brings both up to date. Later
// it draws the lamp and passes keys to mini_parent and mouse buttons to the object's callback,
// each only when the object's flags ask for it.
ui::LResult fxplug::MiniViewProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp) {
  const FxPlugDefinition& d = FXPLUG_Definition();
  if (m == ui::msg::kCreate) {
    auto* o = reinterpret_cast<FxObject*>(lp);
    ZR2CTL_SetWindowData(w, o);
    if (!o) return 0;
    // A plug-in may bring its own callback; otherwise FXPLUG_BypassCallback serves the button. The
    // object is the callback's user, so it has to outlive the button.
    o->mini_bypass = ZR2CTL_CreateI2pState(w, 0, d.mini_bypass.x, d.mini_bypass.y,
                                           ZR2CTL_I2P_TOGGLE | ZR2CTL_I2P_KEYS_TO_PARENT | ZR2CTL_I2P_TOUCH,
                                           FXPLUG_Bitmap(d.bypass_bitmaps[0]), FXPLUG_Bitmap(d.bypass_bitmaps[1]),
                                           nullptr, d.mini_bypass_callback ? d.mini_bypass_callback : FXPLUG_BypassCallback,
                                           o);
    if (!d.mini_display.Empty())
      o->mini_display = ZR2CTL_CreateFreeNoFocus(w, 1, d.mini_display.left, d.mini_display.top,
                                                 d.mini_display.Width(), d.mini_display.Height(), MiniDisplayProc, o);
    // The view's handle is stored after creation; the push needs it now.
    o->mini_view = w;
    FXPLUG_SyncMiniBypass(*o);
    FXPLUG_InvalidateMiniMeter(*o);
    return 0;
  }
  FxObject* o = ObjectOf(w);
  if (!o) return ui::DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    case ui::msg::kEraseBackground: EraseWith(w, 501); return 1;
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      // The lamp is drawn only with the view, so a change of overload needs mini_view invalidated
      // before it shows.
      if (ps.canvas) ZR2CTL_BlitBitmap(*ps.canvas, d.mini_lamp.x, d.mini_lamp.y, FXPLUG_Bitmap(d.lamp_bitmaps[o->overload ? 0 : 1]));
      ui::EndPaint(w);
      return 0;
    }
    default: break;
  }
  if (IsKey(m)) {
    if (o->flags & FXOBJ_MINI_KEYS) ui::PostMessage(o->mini_parent, m, wp, lp);
    return 0;
  }
  if (const int code = MouseCode(m); code >= 0) {
    // A click that MiniDisplayProc forwarded has been converted by now, so the position in lp is
    // in mini view coordinates wherever the press fell.
    if ((o->flags & FXOBJ_MINI_MOUSE) && o->callback)
      o->callback(o->user, FXCB_MINI_MOUSE + code, static_cast<int>(lp & 0xFFFFFFFF), nullptr);
    return 0;
  }
  return ui::DefaultWindowProc(w, m, wp, lp);
}

// ---- About box ----

ZR2CTL_Window FXPLUG_AboutBox() { return Mod().about; }

// Ends the modal loop but does not destroy the window: FXPLUG_OpenAboutBox does that when RunModal
// returns. The window data is cleared first, so a paint arriving in between takes the
// ValidateWindow branch of AboutProc.
void FXPLUG_EndAboutBox() {
  if (Mod().about == ui::kNoWindow) return;
  // Its object may be on its way out: the box paints nothing more from it.
  ZR2CTL_SetWindowData(Mod().about, nullptr);
  Mod().about_object = nullptr;
  ui::EndModal(Mod().about, 0);
}

// Shows the box, waits until it closes and returns 1. A call while a box is open ends that one
// instead and returns 0, as does a failed creation.
int FXPLUG_OpenAboutBox(FxObject& o, ZR2CTL_Window owner, int x, int y) {
  Module& m = Mod();
  if (m.about != ui::kNoWindow) {
    FXPLUG_EndAboutBox();
    return 0;
  }
  ui::CreateParams p;
  p.class_name = kAboutClass;
  p.style = ui::style::kPopup | ui::style::kTopmost;
  p.rect = ui::Rect{x, y, x + kAboutWidth, y + kAboutHeight};
  p.parent = owner;
  const ZR2CTL_Window w = ui::CreateWindowFor(ZR2CTL_GetModule(), p);
  if (w == ui::kNoWindow) return 0;
  m.about = w;
  m.about_object = &o;
  ZR2CTL_SetWindowData(w, &o);
  ZR2CTL_FitToWorkArea(w);
  ui::SetFocus(w);
  // Posted, not sent, so that the modal loop handles it. A cancel message that arrives while the
  // box is still opening finds g_about_armed false and is ignored.
  ui::PostMessage(w, kAboutArm);
  ui::RunModal(w, ui::ModalKind::Plain);
  // The box may already be destroyed when the loop ends, hence the test. The object may be gone
  // too, so nothing from here on may use o.
  if (ui::IsWindow(w)) ui::DestroyWindow(w);
  m.about = ui::kNoWindow;
  m.about_object = nullptr;
  return 1;
}

namespace {

bool g_about_armed = false;

void Centred(plat::gfx::Canvas& dc, int y, unsigned font, unsigned colour, const char* text) {
  dc.SetFont(ZR2CTL_GetFont(font));
  dc.SetTextColor(ZR2CTL_GetColor(colour));
  ui::Rect r{10, y, 294, y + 60};
  dc.DrawText(r, text, plat::gfx::text_flags::kCenter | plat::gfx::text_flags::kNoPrefix);
}

void Text(plat::gfx::Canvas& dc, int x, int y, unsigned font, unsigned colour, const char* text) {
  dc.SetFont(ZR2CTL_GetFont(font));
  dc.SetTextColor(ZR2CTL_GetColor(colour));
  dc.TextOut(x, y, text);
}

// A line from x to the box's right edge (less a margin): its font's smaller sizes (two
// entries down) while it does not fit.
void FittedText(plat::gfx::Canvas& dc, int x, int y, int right, unsigned font, unsigned colour, const char* text) {
  dc.SetFont(ZR2CTL_GetFont(font));
  // Stops at index 0 or 1, as another step would wrap the unsigned index. Font 4 goes to 2 and
  // then 0, font 3 only to 1; text too wide even then is drawn uncut.
  while (font >= 2 && dc.TextWidth(text) > right - x) {
    font -= 2;
    dc.SetFont(ZR2CTL_GetFont(font));
  }
  dc.SetTextColor(ZR2CTL_GetColor(colour));
  dc.TextOut(x, y, text);
}

void PaintAbout(ZR2CTL_Window w, const FxObject& o) {
  const FxPlugDefinition& d = FXPLUG_Definition();
  ui::PaintSession ps = ui::BeginPaint(w);
  if (!ps.canvas) return;
  plat::gfx::Canvas& dc = *ps.canvas;
  if (const plat::gfx::Image* back = FXPLUG_Bitmap(499)) ZR2CTL_BlitBitmap(dc, 0, 0, back);
  else dc.FillRect(ui::GetClientRect(w), ZR2CTL_GetColor(10));
  dc.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  const FxAboutText& about = d.about;
  char line[160];
  Centred(dc, 5, 15, 14, d.product_name);
  Centred(dc, 42, 11, 13, d.description);
  // The three credit arrays run in parallel by index, and a null credit leaves its place empty.
  for (std::size_t i = 0; i < about.credits.size(); ++i)
    if (about.credits[i]) Centred(dc, about.credit_y[i], about.credit_font[i], 11, about.credits[i]);
  std::snprintf(line, sizeof line, "Version : %s", d.version_text);
  Text(dc, 10, about.version_y, 4, 12, line);
  dc.SetPen(ZR2CTL_GetPen(9));
  dc.SetBrush(ZR2CTL_GetBrush(0));
  const ui::Rect frame{14, about.web_y, 290, about.web_y + 22};
  dc.Rectangle(frame);
  dc.SetFont(ZR2CTL_GetFont(11));
  dc.SetTextColor(ZR2CTL_GetColor(10));
  ui::Rect web = frame;
  dc.DrawText(web, about.web ? about.web : "", plat::gfx::text_flags::kCenter | plat::gfx::text_flags::kVCenter |
                                                plat::gfx::text_flags::kSingleLine);
  Text(dc, 20, 260, 4, 11, "GUID :");
  const std::string guid = ZR2CTL_FormatGUID(o.type_id[0], o.type_id[1], o.type_id[2], o.type_id[3]);
  // The identity lines are as wide as the box: they keep a margin at its right edge.
  const int right = ui::GetClientRect(w).Width() - 6;
  FittedText(dc, 54, 260, right, 4, 12, guid.c_str());
  std::snprintf(line, sizeof line, "= %08X %08X %08X %08X", o.type_id[0], o.type_id[1], o.type_id[2], o.type_id[3]);
  FittedText(dc, 54, 274, right, 3, 11, line);
  Text(dc, 31, 290, 4, 11, "i/O :");
  std::snprintf(line, sizeof line, "%i Channel(s)", o.channels);
  Text(dc, 54, 290, 4, 12, line);
  Text(dc, 30, 304, 4, 11, "SR :");
  std::snprintf(line, sizeof line, "%i Hz", o.sample_rate);
  Text(dc, 54, 304, 4, 12, line);
  Text(dc, 180, 304, 4, 11, "Status :");
  std::snprintf(line, sizeof line, "0x%08X", o.flags);
  Text(dc, 220, 304, 4, 12, line);
  // The mode buttons: the "on" look at x 3 and the "off" look at x 155 of the background.
  const plat::gfx::Image* back = FXPLUG_Bitmap(499);
  // In console mode each button is copied from its own place. Otherwise the sources are exchanged:
  // the left button takes the picture at x 155 and the right one that at x 3, so one of the two
  // has the "on" look.
  const bool console = ZR2CTL_GetConsoleMode() != 0;
  ZR2CTL_BlitPart(dc, back, 3, 333, console ? 3 : 155, 333, 33, 34);
  ZR2CTL_BlitPart(dc, back, 155, 333, console ? 155 : 3, 333, 33, 34);
  ui::EndPaint(w);
}

}  // namespace

ui::LResult fxplug::AboutProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp) {
  auto end = [&] {
    ui::EndModal(w, 0);
    return 0;
  };
  switch (m) {
    case kAboutArm: g_about_armed = true; return 0;
    case ui::msg::kEraseBackground: return 1;
    case ui::msg::kPaint:
      // After FXPLUG_EndAboutBox the window has no object; marking it valid answers the paint
      // request without drawing.
      if (FxObject* o = ObjectOf(w)) PaintAbout(w, *o);
      else ui::ValidateWindow(w);
      return 0;
    case ui::msg::kLButtonDown: {
      const ui::Point p = ui::ParamPoint(lp);
      // A click down to y 330 closes the box. Below that the whole strip counts, split at x 150:
      // (100, 340) sets mode 1 although the left button's picture ends at x 36.
      if (p.y <= 330) return end();
      ZR2CTL_SetConsoleMode(p.x <= 150 ? 1 : 0);
      ui::Invalidate(w, nullptr, false);
      return 0;
    }
    case ui::msg::kCancelMode:
      if (g_about_armed) end();
      return 0;
    case ui::msg::kKillFocus:
    case ui::msg::kClose:
    case ui::msg::kKeyDown:
    case ui::msg::kSysKeyDown:
    case ui::msg::kCommand:
    case ui::msg::kSysCommand:
    case ui::msg::kRButtonDown: return end();
    // Disarms for the next box, and clears the module's record in case the window goes while the
    // modal loop still runs. The comparison leaves a record of another box alone.
    case ui::msg::kDestroy:
      g_about_armed = false;
      if (Mod().about == w) {
        Mod().about = ui::kNoWindow;
        Mod().about_object = nullptr;
      }
      return 0;
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}
