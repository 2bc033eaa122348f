#include "deskora/shell/file_dialog_run.h"

#include "deskora/engine/input_poll.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/form.h"

namespace {
constexpr std::size_t kMaxPath = 259;  // the name field holds 260 characters with its end

// "Files (*.shw)|*.shw" gives "shw"; none when the first pattern has no plain extension.
std::string FirstExtension(const std::string& filter) {
  const auto bar = filter.find('|');
  if (bar == std::string::npos) return {};
  std::string pattern = filter.substr(bar + 1);
  pattern = pattern.substr(0, pattern.find_first_of("|;"));
  const auto dot = pattern.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = pattern.substr(dot + 1);
  if (ext.empty() || ext.find_first_of("*?") != std::string::npos) return {};
  return ext;
}
}  // namespace

std::string FileDialog_Run(const std::string& title, const std::string& file_name, const std::string& filter,
                           int open) {
  plat::ui::FileDialogOptions o;
  o.title = title;
  o.file_name = file_name.substr(0, kMaxPath);
  o.filter = filter;
  o.default_ext = FirstExtension(filter);
  o.overwrite_prompt = true;
  o.create_prompt = true;
  const plat::ui::Form* main = plat::ui::Form::MainForm();
  const plat::ui::WindowId owner = main != nullptr ? main->Handle() : plat::ui::kNoWindow;
  const auto r = open != 0 ? plat::ui::OpenFileDialog(o, owner) : plat::ui::SaveFileDialog(o, owner);
  Mouse_SetButtonState(0);  // the dialog took the button's release
  if (!r.ok || r.files.empty()) return {};
  return r.files.front();
}
