// Temporary definitions of routines whose own modules are not built yet.
// One block per owning module; building the module deletes its block.

// ---- shell: the console's message boxes (until the drawn boxes land) ----
// Shown through the platform's plain box, so tests script the answers through its seam.
#include <string>

#include "deskora/shell/message_boxes.h"
#include "platform/ui/message_box.h"

int MsgBox_Ok(const std::string& text, int) {
  return plat::ui::MessageBox(text, "deskora", plat::ui::MsgButtons::Ok) == plat::ui::MsgResult::Ok
             ? 1
             : 0;
}

int MsgBox_OkCancel(const std::string& text, int) {
  return plat::ui::MessageBox(text, "deskora", plat::ui::MsgButtons::OkCancel) ==
                 plat::ui::MsgResult::Ok
             ? 1
             : 0;
}

void MsgBox_Wait(const std::string&, int, int) {}
