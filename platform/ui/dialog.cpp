/*
 * Runs dialogs as windows of one class whose state lives in a map from window to DialogRec. Create
 * fills a record, hands it over through g_creating while the window is being made, then calls the
 * program's procedure with kInitDialog so that it can add its controls. Later messages pass
 * through DialogWindowProc, which offers them to that procedure before its own handling. DialogKey
 * turns keys into commands and focus moves; EndDialog stores the result and either ends the modal
 * loop or destroys the window. The record goes with kDestroy, so code that has called out must
 * look it up again.
 */
#include "platform/ui/dialog.h"

#include <algorithm>
#include <unordered_map>

#include "platform/ui/application.h"
#include "platform/ui/builtin.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop_state.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace plat::ui {
namespace {

struct DialogRec {
  DialogProc proc = nullptr;
  LParam data = 0;
  gfx::Font font;
  bool modal = false;
  bool running = false;  // its modal loop has started
  bool ended = false;
  int result = 0;
  WindowId saved_focus = kNoWindow;
};

// Allocated once and not freed, so the map still exists for windows destroyed while the program
// exits.
std::unordered_map<WindowId, DialogRec>& Dialogs() {
  static auto* m = new std::unordered_map<WindowId, DialogRec>;
  return *m;
}

// The record a dialog being created takes at msg::kCreate.
DialogRec* g_creating = nullptr;

DialogRec* Rec(WindowId w) {
  auto it = Dialogs().find(w);
  return it == Dialogs().end() ? nullptr : &it->second;
}

bool InDialog(WindowId dialog, WindowId w) {
  while (w && w != dialog) w = GetParent(w);
  // The second test matters when `dialog` is itself kNoWindow: the walk up the parents then ends
  // on an equal value that must not count as inside.
  return w == dialog && w != kNoWindow;
}

bool TakesFocus(WindowId c) {
  // Its own visibility: the dialog itself may not be shown yet.
  const detail::WindowRec* r = detail::Find(c);
  if (!r || !r->visible || !IsWindowEnabled(c)) return false;
  // A control without the tab stop style still counts if it answers kGetDlgCode with anything but
  // 0.
  return (GetWindowStyle(c) & style::kTabStop) || SendMessage(c, msg::kGetDlgCode) != 0;
}

// Controls in creation order.
std::vector<WindowId> TabOrder(WindowId dialog) {
  std::vector<WindowId> out;
  std::vector<WindowId> children = GetChildren(dialog);
  // GetChildren is walked backwards to get creation order; only direct children are looked at, not
  // controls nested in them.
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (TakesFocus(*it)) out.push_back(*it);
  return out;
}

void FocusControl(WindowId c) {
  SetFocus(c);
  // Text is selected only if the focus really arrived and the control reports kHasSetSel, so
  // typing replaces the old content of an edit.
  if (GetFocus() == c && (SendMessage(c, msg::kGetDlgCode) & dlg_code::kHasSetSel)) EditSetSelection(c, 0, -1);
}

WindowId DefaultButton(WindowId dialog) {
  for (WindowId c : GetChildren(dialog))
    if (IsWindowEnabled(c) && (SendMessage(c, msg::kGetDlgCode) & dlg_code::kDefPushButton)) return c;
  return kNoWindow;
}

void Command(WindowId dialog, int id, WindowId control) {
  SendMessage(dialog, msg::kCommand, CommandParam(id, notify::kButtonClicked), static_cast<LParam>(control));
}

LResult DialogWindowProc(WindowId w, unsigned m, WParam wp, LParam lp) {
  if (m == msg::kCreate) {
    // Only Create sets g_creating, so a window of this class made in another way is refused here.
    if (!g_creating) return -1;
    Dialogs()[w] = *g_creating;
    return 0;
  }
  DialogRec* r = Rec(w);
  // Messages that arrive before kCreate has stored the record, or after kDestroy has erased it,
  // get the default handling.
  if (!r) return DefaultWindowProc(w, m, wp, lp);
  // Create calls the procedure itself for kInitDialog, so one sent to the window is not passed on
  // a second time.
  if (m != msg::kInitDialog && r->proc) {
    const LResult handled = r->proc(w, m, wp, lp);
    // The procedure may have destroyed the dialog, which erases the record; `r` is fetched again
    // before the switch uses it.
    if ((r = Rec(w)) == nullptr) return handled;
    if (handled) return handled;
  }
  switch (m) {
    case msg::kDestroy:
      Dialogs().erase(w);
      return 0;
    case msg::kCommand: {
      const int id = CommandId(wp);
      if ((id == kIdOk || id == kIdCancel) && CommandCode(wp) == notify::kButtonClicked) EndDialog(w, id);
      return 0;
    }
    case msg::kClose:
      // Closing goes the way of the Cancel button, so a procedure that handles kIdCancel covers
      // the button, Escape and the close box at once.
      Command(w, kIdCancel, GetDlgItem(w, kIdCancel));
      return 0;
    case msg::kGetFont:
      // The address stays valid while the dialog exists: an unordered_map does not move its
      // elements when it grows.
      return reinterpret_cast<LResult>(&r->font);
    case msg::kActivate:
      if (wp) {
        if (!InDialog(w, GetFocus())) {
          // The control remembered at deactivation may have been destroyed or moved elsewhere
          // since; then the first in tab order gets the focus.
          WindowId target = IsWindow(r->saved_focus) && InDialog(w, r->saved_focus) ? r->saved_focus : kNoWindow;
          if (!target) {
            auto order = TabOrder(w);
            if (!order.empty()) target = order.front();
          }
          if (target) FocusControl(target);
        }
      } else if (InDialog(w, GetFocus())) {
        r->saved_focus = GetFocus();
      }
      return 0;
    default:
      return DefaultWindowProc(w, m, wp, lp);
  }
}

WindowId Create(const DialogTemplate& t, WindowId owner, DialogProc proc, LParam param, bool modal) {
  Rect at{t.position.x, t.position.y, t.position.x + t.size.width, t.position.y + t.size.height};
  if (t.centered) {
    Rect over = IsWindow(owner) ? GetWindowRect(GetTopLevel(owner)) : GetWorkArea();
    Rect work = GetWorkArea();
    // Centred, but kept on the screen.
    const int x = std::clamp(over.left + (over.Width() - t.size.width) / 2, work.left,
                             std::max(work.left, work.right - t.size.width));
    const int y = std::clamp(over.top + (over.Height() - t.size.height) / 2, work.top,
                             std::max(work.top, work.bottom - t.size.height));
    at = Rect{x, y, x + t.size.width, y + t.size.height};
  }
  DialogRec rec;
  rec.proc = proc;
  rec.font = t.font;
  rec.modal = modal;
  // The former value is put back after creation, so a dialog created while another is being
  // created does not lose the outer record.
  DialogRec* before = std::exchange(g_creating, &rec);
  CreateParams p;
  p.class_name = kDialogClass;
  p.text = t.caption;
  // Made hidden whatever the template says, since the controls do not exist until kInitDialog.
  p.style = (t.style & ~(style::kVisible | style::kChild)) | style::kPopup;
  p.rect = at;
  p.parent = owner;
  WindowId w = CreateWindowFor(sys::ThisModule(), p);
  g_creating = before;
  if (!w) return kNoWindow;
  // Controls come in the init message; a true answer puts the focus on the first of them.
  WindowId first = kNoWindow;
  if (proc) {
    const LResult focus_first = proc(w, msg::kInitDialog, 0, param);
    // A modeless dialog ended inside kInitDialog is already destroyed here.
    if (!IsWindow(w)) return kNoWindow;
    auto order = TabOrder(w);
    first = order.empty() ? kNoWindow : order.front();
    if (focus_first && first) FocusControl(first);
  }
  // If the focus is still elsewhere, the first control is remembered for the next kActivate.
  if (DialogRec* r = Rec(w); r && !InDialog(w, GetFocus())) r->saved_focus = first;
  return w;
}

}  // namespace

namespace detail {

void AddDialogClasses(std::vector<WindowClass>& out) {
  out.push_back(WindowClass{kDialogClass, DialogWindowProc, 0, Cursor::Arrow, gfx::Rgb{240, 240, 240}, 0});
}

bool DialogKey(const Message& m) {
  // The key belongs to the nearest dialog at or above the window it was sent to; without one it is
  // left alone.
  WindowId dialog = m.window;
  while (dialog && !Rec(dialog)) dialog = GetParent(dialog);
  if (!dialog) return false;
  const LResult code = m.window != dialog ? SendMessage(m.window, msg::kGetDlgCode, m.w) : 0;
  const int k = static_cast<int>(m.w);
  if (m.message == msg::kChar) {
    // The character that follows a key press is swallowed under the same conditions as the key, so
    // a Tab that moved the focus does not also type into a control.
    if (k == '\t') return !(code & (dlg_code::kWantTab | dlg_code::kWantAllKeys));
    if (k == '\r' || k == 27) return !(code & dlg_code::kWantAllKeys);
    return false;
  }
  switch (k) {
    case key::kTab:
      if (code & (dlg_code::kWantTab | dlg_code::kWantAllKeys)) return false;
      NextDialogControl(dialog, IsKeyDown(key::kShift));
      return true;
    case key::kReturn: {
      if (code & dlg_code::kWantAllKeys) return false;
      // A focused button is pressed itself; from another control Enter goes to the default button,
      // and to plain kIdOk if there is none directly in the dialog.
      WindowId button = (code & dlg_code::kButton) ? m.window : DefaultButton(dialog);
      if (button && GetParent(button) == dialog) Command(dialog, GetControlId(button), button);
      else Command(dialog, kIdOk, kNoWindow);
      return true;
    }
    case key::kEscape:
      if (code & dlg_code::kWantAllKeys) return false;
      Command(dialog, kIdCancel, GetDlgItem(dialog, kIdCancel));
      return true;
    default:
      return false;
  }
}

}  // namespace detail

int DialogBox(const DialogTemplate& t, WindowId owner, DialogProc proc, LParam param) {
  WindowId w = Create(t, owner, proc, param, true);
  if (!w) return 0;
  DialogRec* r = Rec(w);
  int result = r ? r->result : 0;
  // A procedure that called EndDialog during kInitDialog has set `ended`, so its result is
  // returned without starting a loop.
  if (r && !r->ended) {
    r->running = true;
    result = RunModal(w, ModalKind::Plain);
    if ((r = Rec(w)) != nullptr && r->ended) result = r->result;
  }
  if (IsWindow(w)) DestroyWindow(w);
  return result;
}

WindowId CreateDialog(const DialogTemplate& t, WindowId owner, DialogProc proc, LParam param) {
  WindowId w = Create(t, owner, proc, param, false);
  if (!w) return kNoWindow;
  DialogRec* r = Rec(w);
  // Reached with a live window but no usable record; a procedure that ended the dialog normally
  // made Create return kNoWindow already.
  if (!r || r->ended) {
    DestroyWindow(w);
    return kNoWindow;
  }
  ShowWindow(w, Show::Show);
  return w;
}

bool EndDialog(WindowId w, int result) {
  DialogRec* r = Rec(w);
  if (!r) return false;
  r->ended = true;
  r->result = result;
  if (r->modal) {
    // Before the loop has started there is nothing to end; DialogBox finds `ended` set and skips
    // it.
    if (r->running) EndModal(w, result);
  } else {
    DestroyWindow(w);
  }
  return true;
}

bool IsDialog(WindowId w) { return Rec(w) != nullptr; }

LParam GetDialogData(WindowId w) {
  DialogRec* r = Rec(w);
  return r ? r->data : 0;
}

void SetDialogData(WindowId w, LParam value) {
  if (DialogRec* r = Rec(w)) r->data = value;
}

void SetDlgItemText(WindowId dialog, int id, std::string_view text) { SetWindowText(GetDlgItem(dialog, id), text); }
std::string GetDlgItemText(WindowId dialog, int id) { return GetWindowText(GetDlgItem(dialog, id)); }

void NextDialogControl(WindowId dialog, bool previous) {
  auto order = TabOrder(dialog);
  if (order.empty()) return;
  const WindowId focus = GetFocus();
  auto it = std::find(order.begin(), order.end(), focus);
  std::size_t i = 0;
  if (it != order.end()) {
    const std::size_t at = static_cast<std::size_t>(it - order.begin());
    // Adding the size before subtracting keeps the unsigned index from wrapping below 0: going
    // back from 0 of 3 gives (0 + 3 - 1) % 3 = 2.
    i = previous ? (at + order.size() - 1) % order.size() : (at + 1) % order.size();
  } else if (previous) {
    i = order.size() - 1;
  }
  FocusControl(order[i]);
}

}  // namespace plat::ui
