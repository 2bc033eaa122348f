#include "kavi/sysdeps.h"

#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/sys/module.h"
#include "platform/sys/version_record.h"
#include "platform/ui/message_box.h"

namespace kavi {
namespace {

// "..\kavi\io32.dll" -> "../kavi/io32.so"
std::string SystemPath(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".dll") == 0) {
    path.replace(path.size() - 4, 4, ".so");
  }
  return path;
}

PauseHook pause_hook = nullptr;

}  // namespace

void* OpenLibrary(const std::string& path) {
  return dlopen(SystemPath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* LibrarySymbol(void* library, const char* name) {
  return library ? dlsym(library, name) : nullptr;
}

void CloseLibrary(void* library) {
  if (library) dlclose(library);
}

std::string OwnVersionText() {
  const std::string path = plat::sys::ModulePath(plat::sys::ThisModule());
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static const char kMagic[16] = {'\x01', 'P', 'L', 'A', 'T', '-', 'V', 'E',
                                  'R', 'S', 'I', 'O', 'N', '\x01', '\x02', '\x03'};
  const auto at = bytes.find(std::string(kMagic, sizeof kMagic));
  if (at == std::string::npos || at + sizeof(plat::sys::VersionRecord) > bytes.size()) return {};
  plat::sys::VersionRecord record;
  std::memcpy(&record, bytes.data() + at, sizeof record);
  record.text[sizeof record.text - 1] = 0;
  return record.text;
}

void PauseMs(int ms) {
  if (pause_hook) {
    pause_hook(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetPauseHook(PauseHook hook) { pause_hook = hook; }

void ShowMessage(const std::string& text, const std::string& caption) {
  plat::ui::MessageBox(text, caption, plat::ui::MsgButtons::Ok);
}

}  // namespace kavi
