#include "kavi/sysdeps.h"

#include <chrono>
#include <filesystem>

#include "platform/sys/clock.h"
#include "platform/sys/dynlib.h"
#include "platform/sys/module.h"
#include "platform/sys/paths.h"
#include "platform/sys/version.h"
#include "platform/ui/message_box.h"

namespace kavi {
namespace {

PauseHook pause_hook = nullptr;

}  // namespace

void* OpenLibrary(const std::string& path) {
  // By full path: a library loaded from another run tree under the same relative name must
  // not stand in for this one.
  std::error_code error;
  const auto full = std::filesystem::absolute(plat::sys::SystemPath(path), error);
  auto library = plat::sys::Library::Open(error ? path : full.string());
  if (!library) return nullptr;
  return new plat::sys::Library(std::move(*library));
}

void* LibrarySymbol(void* library, const char* name) {
  return library ? static_cast<plat::sys::Library*>(library)->Find(name) : nullptr;
}

void CloseLibrary(void* library) { delete static_cast<plat::sys::Library*>(library); }

std::string OwnVersionText() {
  const std::string path = plat::sys::ModulePath(plat::sys::ThisModule());
  if (path.empty()) return {};
  const auto version = plat::sys::ReadVersionOfFile(path);
  return version ? version->text : std::string();
}

void PauseMs(int ms) {
  if (pause_hook) {
    pause_hook(ms);
    return;
  }
  // Through the host's time source, so that a host on a virtual clock never waits.
  plat::sys::Sleep(std::chrono::milliseconds(ms));
}

void SetPauseHook(PauseHook hook) { pause_hook = hook; }

void ShowMessage(const std::string& text, const std::string& caption) {
  plat::ui::MessageBox(text, caption, plat::ui::MsgButtons::Ok);
}

}  // namespace kavi
