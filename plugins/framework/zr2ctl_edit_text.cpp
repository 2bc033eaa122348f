// The one-line editor: a caption-less modal popup holding one edit field.
#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl_draw.h"
#include "plugins/framework/zr2ctl_entry.h"
#include "plugins/framework/zr2ctl_free.h"
#include "plugins/framework/zr2ctl_state.h"

namespace ui = plat::ui;

namespace {

constexpr int kFieldId = 100;

// State of one editor run. It lives on the stack of ZR2CTL_EditText, and the dialog holds only a
// pointer to it, which stays valid because that call blocks until the dialog ends.
struct EditSession {
  std::uint32_t style = 0;
  int width = 0, height = 0, margin = 0;
  std::string initial;
  std::string text;
  bool done = false;  // the first outcome stands
  ZR2CTL_Window field = ui::kNoWindow;
  ZR2CTL_Window parent = ui::kNoWindow;
};

// Every way out of the dialog comes through here. Closing can itself cause focus changes and
// further messages, so later outcomes are ignored. The text is read before EndDialog, while the
// field still exists; a cancelled run leaves it empty.
void Finish(ZR2CTL_Window dialog, EditSession& s, bool accepted) {
  if (s.done) return;
  s.done = true;
  if (accepted) {
    s.text = ui::GetWindowText(s.field);
    if (s.text.size() > ZR2CTL_kEditTextMax) s.text.resize(ZR2CTL_kEditTextMax);
  }
  ui::EndDialog(dialog, accepted ? ui::kIdOk : ui::kIdCancel);
}

ui::LResult EditDialogProc(ZR2CTL_Window d, unsigned m, ui::WParam wp, ui::LParam lp) {
  if (m == ui::msg::kInitDialog) {
    auto* s = reinterpret_cast<EditSession*>(lp);
    ui::SetDialogData(d, lp);
    ui::CreateParams p;
    p.class_name = ui::kEditClass;
    p.text = s->initial;
    p.style = ui::style::kChild | ui::style::kVisible | ui::style::kTabStop | ui::style::kClientEdge;
    p.rect = ui::Rect{s->margin, s->margin, s->margin + s->width, s->margin + s->height};
    p.parent = d;
    p.id = kFieldId;
    s->field = ui::CreateWindowFor(ZR2CTL_GetModule(), p);
    // Without a field there is nothing to edit, so the run ends as cancelled and the popup is
    // never registered as the open editor.
    if (s->field == ui::kNoWindow) {
      Finish(d, *s, false);
      return 0;
    }
    ui::SetControlFont(s->field, ZR2CTL_GetFont((s->style >> 8) & 0x1F));
    ui::EditSetMargins(s->field, 2, 2);
    ZR2CTL_InstallEditKeyFilter(s->field);
    ui::SetFocus(s->field);
    // Everything is selected, so typing replaces the initial text.
    ui::EditSetSelection(s->field, 0, -1);
    zr2ctl::Lib().edit_popup = d;
    return 0;
  }
  auto* s = reinterpret_cast<EditSession*>(ui::GetDialogData(d));
  // Messages that arrive before the init message or after destruction find no session and are left
  // unhandled.
  if (!s) return 0;
  switch (m) {
    case ui::msg::kCtlColorEdit: {
      auto* c = reinterpret_cast<ui::ControlColors*>(wp);
      c->text = ZR2CTL_GetColor(s->style & 0xF);
      c->background = ZR2CTL_GetColor((s->style >> 4) & 0xF);
      return 1;
    }
    // The same colour as the field's background, so the margin around the field blends in with it.
    case ui::msg::kEraseBackground:
      ui::WindowCanvas(d).FillRect(ui::GetClientRect(d), ZR2CTL_GetColor((s->style >> 4) & 0xF));
      return 1;
    case ui::msg::kCommand: {
      const int id = ui::CommandId(wp), code = ui::CommandCode(wp);
      // Return gets here as the command posted by the field's key filter. A field that loses the
      // focus cancels the run, unless the focus went to the dialog itself.
      if (id == ui::kIdOk && code == 0) Finish(d, *s, true);
      else if (id == ui::kIdCancel && code == 0) Finish(d, *s, false);
      else if (id == kFieldId && code == ui::notify::kEditKillFocus && ui::GetFocus() != d) Finish(d, *s, false);
      return 1;
    }
    case ui::msg::kKillFocus:
      // For the dialog, wp names the window gaining the focus; handing it on to its own field is
      // normal and must not cancel.
      if (static_cast<ZR2CTL_Window>(wp) != s->field) Finish(d, *s, false);
      return 1;
    // Escape also ends up here, since the key filter turns it into a close message.
    case ui::msg::kClose:
    case ui::msg::kSysCommand:
    case ui::msg::kSysKeyDown:
    case ui::msg::kSysKeyUp:
    case ui::msg::kCancelMode:
      Finish(d, *s, false);
      return 1;
    case ui::msg::kDestroy:
      // The handle is cleared only if it is still this dialog's, so a popup registered since then
      // is left alone.
      if (zr2ctl::Lib().edit_popup == d) zr2ctl::Lib().edit_popup = ui::kNoWindow;
      ui::SetDialogData(d, 0);
      return 0;
    default: return 0;
  }
}

}  // namespace

ZR2CTL_Window ZR2CTL_EditTextWindow() {
  const ZR2CTL_Window w = zr2ctl::Lib().edit_popup;
  // The stored handle is checked against the window system, so a stale one counts as no editor.
  return ui::IsWindow(w) ? w : ui::kNoWindow;
}

ZR2CTL_Window ZR2CTL_EditTextParent() {
  const ZR2CTL_Window w = ZR2CTL_EditTextWindow();
  const auto* s = w ? reinterpret_cast<const EditSession*>(ui::GetDialogData(w)) : nullptr;
  return s ? s->parent : ui::kNoWindow;
}

std::string ZR2CTL_EditText(ZR2CTL_Window parent, std::uint32_t text_style, int x, int y, int width,
                            int height, const char* initial) {
  // Sent, not posted: an editor that is still open has taken its cancel before the new one is set
  // up.
  if (ZR2CTL_Window open = ZR2CTL_EditTextWindow()) ui::SendMessage(open, ui::msg::kClose);
  int frame = 0;
  ZR2CTL_GetFrameMetrics(&frame, nullptr, nullptr);
  EditSession s;
  s.style = text_style;
  s.width = std::max(1, width);
  s.height = std::max(1, height);
  s.initial = initial ? initial : "";
  s.parent = parent;
  // The popup's border is drawn by the window system; the field sits in the rest.
  s.margin = std::max(0, frame - ui::GetFrameMetrics().border);
  ui::DialogTemplate t;
  t.style = ui::style::kPopup | ui::style::kBorder;
  t.centered = false;
  t.position = ui::Point{x, y};
  // The frame width is the border plus 2, which makes the margin 2. With a border of 1 and a field
  // 100 wide, the popup is 100 + 2 * 3 = 106: 1 of border and 2 of margin on each side.
  t.size = ui::Size{s.width + 2 * frame, s.height + 2 * frame};
  ui::DialogBox(t, parent, EditDialogProc, reinterpret_cast<ui::LParam>(&s));
  // A cancelled run, a dialog that never started and an accepted empty field all give an empty
  // string, so callers cannot tell them apart.
  return s.done ? s.text : std::string();
}
