#pragma once

#include <string>

#include "platform/api.h"

namespace plat::ui {

// The platform's plain message box: modal, and it does not run the application's idle
// handler while it is open.
enum class MsgButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MsgIcon { None, Error, Question, Warning, Information };
enum class MsgResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

PLAT_API MsgResult MessageBox(const std::string& text, const std::string& caption,
                              MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None);

}  // namespace plat::ui
