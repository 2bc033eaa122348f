#pragma once

#include <string>

#include "platform/api.h"
#include "platform/gfx/font.h"

namespace plat::ui {

// The platform's plain message box: modal, and it does not run the application's idle
// handler while it is open. Escape and the close box answer Cancel (OK on a box with OK
// alone; nothing on a box without Cancel). Ended without a press (a quit that cancels the
// modal loops, the program's end), it answers Cancel, or No where it has no Cancel: the
// answer that changes nothing; a box with neither, its first button.
enum class MsgButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MsgIcon { None, Error, Question, Warning, Information };
enum class MsgResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// Text word-wrapped to `width` breaks only at spaces, so a longer word (a file's path) would
// be cut: each such word is broken here onto lines of its own, after a path separator
// where one comes in time, else between characters. The box does this to its text, and so
// may other boxes that show paths.
PLAT_API std::string BreakWideWords(const gfx::Font& font, const std::string& text, int width);

PLAT_API MsgResult MessageBox(const std::string& text, const std::string& caption,
                              MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None);

}  // namespace plat::ui
