#pragma once

// Dialogs from a description: a window of the platform's dialog class whose messages go
// first to the program's dialog procedure; its controls are created when msg::kInitDialog
// arrives. Enter presses the default button (or sends kIdOk), Escape sends kIdCancel, Tab
// moves between the controls. A modal dialog runs a plain modal loop: the application's
// idle handler does not run while it is open.

#include <string>
#include <string_view>

#include "platform/api.h"
#include "platform/gfx/font.h"
#include "platform/ui/ui_types.h"

namespace plat::ui {

inline constexpr const char* kDialogClass = "Dialog";

// Returns non-zero when it handled the message (for colour queries: that the colours are
// set). Unhandled kIdOk and kIdCancel commands end the dialog with that id; an unhandled
// close sends kIdCancel.
using DialogProc = LResult (*)(WindowId dialog, unsigned message, WParam w, LParam l);

struct DialogTemplate {
  unsigned style = style::kPopup | style::kCaption;  // without kCaption: no caption
  std::string caption;
  Size size{200, 120};  // outer size
  bool centered = true;  // over the owner, or the screen without one
  Point position{};      // screen position when not centred
  gfx::Font font = gfx::MakeFont("MS Sans Serif", 8);
};

// Modal: returns the EndDialog result (0 when the loop gave up: an unscripted test).
PLAT_API int DialogBox(const DialogTemplate& t, WindowId owner, DialogProc proc, LParam param);
// Modeless: shown at once; kNoWindow when the procedure refused in kInitDialog by
// ending the dialog.
PLAT_API WindowId CreateDialog(const DialogTemplate& t, WindowId owner, DialogProc proc, LParam param);
// Modal: ends the loop with `result`. Modeless: destroys the dialog.
PLAT_API bool EndDialog(WindowId dialog, int result);
PLAT_API bool IsDialog(WindowId w);
// A word of the program's own per dialog.
PLAT_API LParam GetDialogData(WindowId dialog);
PLAT_API void SetDialogData(WindowId dialog, LParam value);
PLAT_API void SetDlgItemText(WindowId dialog, int id, std::string_view text);
PLAT_API std::string GetDlgItemText(WindowId dialog, int id);
// Focus to the next (or previous) control that takes it, as Tab does.
PLAT_API void NextDialogControl(WindowId dialog, bool previous = false);

}  // namespace plat::ui
