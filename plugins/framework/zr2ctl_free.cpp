/*
 * Runs child windows whose behaviour comes from a callback, and filters the Return and Escape keys
 * of edit fields. Creation passes a record on the stack as the window's parameter; the window
 * procedure makes its own heap copy on the create message, looks it up for each later message and
 * frees it on destroy. The key filter works separately: it replaces a field's handler, remembers
 * the old one in a map keyed by window, and passes on to it what it does not consume.
 */
#include "plugins/framework/zr2ctl_free.h"

#include <map>
#include <new>

#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl_state.h"

namespace ui = plat::ui;

namespace {

struct FreeRecord {
  ZR2CTL_Window parent = ui::kNoWindow;
  unsigned id = 0;
  int x = 0, y = 0;
  ZR2CTL_FreeCallback callback = nullptr;
  void* user = nullptr;
  bool close_to_parent = false;
  bool no_focus = false;
};

// Gives null until the create message has stored the record, and again once the destroy message
// has cleared it.
FreeRecord* Rec(ZR2CTL_Window w) { return static_cast<FreeRecord*>(FXPLUG_GetWindowData(w)); }

// An area without a callback behaves like a plain default window.
ui::LResult Call(const FreeRecord& r, ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp) {
  return r.callback ? r.callback(w, m, wp, lp, r.user) : ui::DefaultWindowProc(w, m, wp, lp);
}

ZR2CTL_Window Create(ZR2CTL_Window parent, unsigned id, int x, int y, int width, int height,
                     ZR2CTL_FreeCallback callback, void* user, bool no_focus) {
  // The values are matched by position, so they must keep the order of the fields in FreeRecord.
  // This copy is needed only during window creation, as the window keeps its own.
  FreeRecord r{parent, id, x, y, callback, user, false, no_focus};
  ui::CreateParams p;
  p.class_name = ZR2CTL_kClassFree;
  p.style = ui::style::kChild | ui::style::kVisible | (no_focus ? 0u : ui::style::kTabStop);
  p.rect = plat::gfx::Rect{x, y, x + width, y + height};
  p.parent = parent;
  p.param = reinterpret_cast<ui::LParam>(&r);
  ZR2CTL_Window w = ui::CreateWindowFor(ZR2CTL_GetModule(), p);
  // The id is set once the window exists, so a callback handling the create message runs before
  // it.
  if (w != ui::kNoWindow) ZR2CTL_SetControlId(w, id);
  return w;
}

// The edit fields' own handlers, by field.
std::map<ZR2CTL_Window, ui::WindowProc>& EditProcs() {
  static std::map<ZR2CTL_Window, ui::WindowProc> procs;
  return procs;
}

}  // namespace

ZR2CTL_Window ZR2CTL_CreateFree(ZR2CTL_Window parent, unsigned id, int x, int y, int width,
                                int height, ZR2CTL_FreeCallback callback, void* user) {
  return Create(parent, id, x, y, width, height, callback, user, false);
}

ZR2CTL_Window ZR2CTL_CreateFreeNoFocus(ZR2CTL_Window parent, unsigned id, int x, int y, int width,
                                       int height, ZR2CTL_FreeCallback callback, void* user) {
  return Create(parent, id, x, y, width, height, callback, user, true);
}

ui::LResult ZR2CTL_FreeProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp) {
  if (m == ui::msg::kCreate) {
    const auto* given = reinterpret_cast<const FreeRecord*>(lp);
    if (!given) return -1;
    FreeRecord* r = new (std::nothrow) FreeRecord(*given);
    // Answering -1 to the create message makes the creation fail, so no window is left without its
    // record.
    if (!r) return -1;
    // Stored before the callback runs, so that messages the callback triggers during creation
    // already find the record.
    ZR2CTL_SetWindowData(w, r);
    return Call(*r, w, m, wp, lp);
  }
  FreeRecord* r = Rec(w);
  if (!r) return ui::DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    case ui::msg::kDestroy: {
      // The callback sees the destroy message while its record is still attached. The pointer is
      // then cleared before the delete, so a later message falls to the default handler instead of
      // reading freed memory.
      const ui::LResult result = Call(*r, w, m, wp, lp);
      ZR2CTL_SetWindowData(w, nullptr);
      delete r;
      return result;
    }
    case ui::msg::kClose:
      if (r->close_to_parent) ui::PostMessage(r->parent, ui::msg::kClose);
      else ui::DestroyWindow(w);
      return 0;
    case ui::msg::kMouseActivate:
      if (r->no_focus) return Call(*r, w, m, wp, lp);
      // A click gives the area the keyboard focus, so keys go to its callback afterwards.
      ui::SetFocus(w);
      return 1;
    default: return Call(*r, w, m, wp, lp);
  }
}

void ZR2CTL_InstallEditKeyFilter(ZR2CTL_Window edit) {
  // A second installation would store the filter as the field's own handler, and the filter would
  // then call itself without end.
  if (!ui::IsWindow(edit) || EditProcs().count(edit)) return;
  ui::WindowProc own = ui::SetWindowProc(edit, ZR2CTL_EditKeyFilter);
  EditProcs()[edit] = own;
}

ui::LResult ZR2CTL_EditKeyFilter(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp) {
  auto it = EditProcs().find(w);
  const ui::WindowProc own = it == EditProcs().end() ? nullptr : it->second;
  // Enter and Escape are the filter's, not the dialog's around the field.
  if (m == ui::msg::kGetDlgCode) return ui::CallWindowProc(own, w, m, wp, lp) | ui::dlg_code::kWantAllKeys;
  // Press and release each post the command; the text editor accepts the first and ignores the
  // rest. Posting lets the filter return before the parent reacts, which may destroy this very
  // field.
  if ((m == ui::msg::kKeyDown || m == ui::msg::kKeyUp) && wp == static_cast<ui::WParam>(ui::key::kReturn)) {
    ui::PostMessage(ui::GetParent(w), ui::msg::kCommand, 1, 0);
    return 0;
  }
  if (m == ui::msg::kKeyDown && wp == static_cast<ui::WParam>(ui::key::kEscape)) {
    ui::PostMessage(ui::GetParent(w), ui::msg::kClose);
    return 0;
  }
  // The entry goes so that a new window reusing the handle does not inherit an old handler. The
  // handler was copied into own above, so the call below still works after the erase.
  if (m == ui::msg::kDestroy && it != EditProcs().end()) EditProcs().erase(it);
  return ui::CallWindowProc(own, w, m, wp, lp);
}
