/*
 * Wraps one dlopen handle in a move-only owner that unloads it on destruction. Open turns a system
 * name into a real path before loading, and Find accepts a symbol only if the loaded object itself
 * defines it. Lookup adds error texts to Find. Addresses handed out are valid only while the
 * library stays loaded.
 */
#include "platform/sys/dynlib.h"

#include <dlfcn.h>
#include <link.h>

#include <mutex>

#include "platform/sys/paths.h"

namespace plat::sys {

namespace {
// dlerror() is per thread, but keep open and lookup texts together with their call.
std::mutex& DlMutex() {
  static std::mutex m;
  return m;
}
}  // namespace

Library::Library(Library&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)) {}

Library& Library::operator=(Library&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    path_ = std::move(other.path_);
  }
  return *this;
}

Library::~Library() { Close(); }

// May be called repeatedly, since the handle is nulled. path_ keeps its value.
void Library::Close() {
  if (handle_ != nullptr) ::dlclose(handle_);
  handle_ = nullptr;
}

Result<Library> Library::Open(std::string_view system_name) {
  std::string translated = TranslatePath(system_name);
  if (translated.empty()) return Error{"Cannot load a library without a name"};
  // dlopen searches the library path for a name without a slash; "./" ties it to the current
  // folder.
  if (translated.find('/') == std::string::npos) translated = "./" + translated;
  const std::string path = ResolveNoCase(translated).string();
  std::lock_guard lock(DlMutex());
  ::dlerror();
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror clears its text once read, so a second call would give null.
    const char* why = ::dlerror();
    return Error{"Cannot load \"" + std::string(system_name) + "\" (" + path +
                 "): " + (why ? why : "unknown error")};
  }
  return Library(handle, path);
}

void* Library::Find(std::string_view symbol) const {
  if (handle_ == nullptr) return nullptr;
  // A string_view need not end in a null character, which dlsym requires.
  const std::string name(symbol);
  std::lock_guard lock(DlMutex());
  ::dlerror();
  void* p = ::dlsym(handle_, name.c_str());
  if (p == nullptr) return nullptr;
  // dlsym also searches the library's dependencies; only the library's own exports count.
  Dl_info info{};
  struct link_map* map = nullptr;
  // dladdr names the object that contains the address and the link map names the one opened here;
  // differing names mean the symbol came from a dependency.
  if (::dladdr(p, &info) == 0 || ::dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 ||
      map == nullptr || info.dli_fname == nullptr || map->l_name == nullptr ||
      std::string_view(info.dli_fname) != std::string_view(map->l_name))
    return nullptr;
  return p;
}

Result<void*> Library::Lookup(std::string_view symbol) const {
  if (handle_ == nullptr) return Error{"\"" + std::string(symbol) + "\": no library is loaded"};
  if (void* p = Find(symbol)) return p;
  return Error{"\"" + std::string(symbol) + "\" missing in \"" + path_ + "\""};
}

}  // namespace plat::sys
