// Temporary definitions of routines whose own modules are not built yet.
// One block per owning module; building the module deletes its block.

#include <cstdio>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/ui/message_box_script.h"

// ---- platform/ui: the plain message box (until the drawn box lands) ----
namespace plat::ui {
namespace {

struct MessageBoxScript {
  std::mutex mutex;
  std::deque<MsgResult> answers;
  std::vector<ShownMessageBox> shown;
};

MessageBoxScript& script() {
  static MessageBoxScript s;
  return s;
}

MsgResult FirstButton(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel: return MsgResult::Ok;
    case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
    case MsgButtons::YesNoCancel:
    case MsgButtons::YesNo: return MsgResult::Yes;
    case MsgButtons::RetryCancel: return MsgResult::Retry;
  }
  return MsgResult::Ok;
}

}  // namespace

MsgResult MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                     MsgIcon) {
  auto& s = script();
  std::lock_guard lock(s.mutex);
  MsgResult answer = FirstButton(buttons);
  if (!s.answers.empty()) {
    answer = s.answers.front();
    s.answers.pop_front();
  } else {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  }
  s.shown.push_back(ShownMessageBox{caption, text, buttons, answer});
  return answer;
}

void ScriptMessageBoxAnswers(std::vector<MsgResult> answers) {
  auto& s = script();
  std::lock_guard lock(s.mutex);
  s.answers.assign(answers.begin(), answers.end());
}

std::vector<ShownMessageBox> TakeShownMessageBoxes() {
  auto& s = script();
  std::lock_guard lock(s.mutex);
  return std::exchange(s.shown, {});
}

}  // namespace plat::ui
