#include "deskora/toolkit/file_dialog_run.h"

#include "deskora/engine/input_poll.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/form.h"
#include "platform/ui/window.h"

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
  return FileDialog_Run(title, file_name, filter, open, "", FirstExtension(filter));
}

std::string FileDialog_Run(const std::string& title, const std::string& file_name, const std::string& filter,
                           int open, const std::string& initial_dir, const std::string& default_ext) {
  plat::ui::FileDialogOptions o;
  o.title = title;
  o.file_name = file_name.substr(0, kMaxPath);
  o.filter = filter;
  o.initial_dir = initial_dir;
  o.default_ext = default_ext;
  o.overwrite_prompt = true;
  // Every open dialog here reads the file it gets: a name that is not there is not made.
  o.file_must_exist = open != 0;
  // Owned by the window that asks (an effect window stays on top of the main window).
  const plat::ui::Form* main = plat::ui::Form::MainForm();
  plat::ui::WindowId owner = plat::ui::GetActiveWindow();
  if (owner == plat::ui::kNoWindow && main != nullptr) owner = main->Handle();
  const auto r = open != 0 ? plat::ui::OpenFileDialog(o, owner) : plat::ui::SaveFileDialog(o, owner);
  Mouse_SetButtonState(0);  // the dialog took the button's release
  if (!r.ok || r.files.empty()) return {};
  return r.files.front();
}
