/*
 * Keeps one process-wide table of loaded binaries, in which an id is simply the index of an entry.
 * Registering appends an entry, unregistering only clears its anchor, and the lookups scan or
 * index the table under the same mutex. Entries are never erased, so ids already given out keep
 * leading to the same name and path.
 */
#include "platform/sys/module.h"

#include <dlfcn.h>

#include <mutex>
#include <vector>

namespace plat::sys {
namespace {

struct Module {
  std::string name;
  // Null once the module is unregistered; the entry itself stays.
  const void* anchor;
  std::string path;
};

struct Registry {
  std::mutex mutex;
  std::vector<Module> modules;
};

// Never destroyed: libraries unregister from their destructors, which may run after the
// process's own static objects are gone.
Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

}  // namespace

ModuleId RegisterModule(const char* name, const void* anchor) {
  Dl_info info{};
  std::string path;
  if (dladdr(anchor, &info) != 0 && info.dli_fname != nullptr) path = info.dli_fname;
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // Registering an anchor again returns its first id and ignores the new name.
  for (std::size_t i = 0; i < r.modules.size(); ++i)
    if (r.modules[i].anchor == anchor) return ModuleId{static_cast<int>(i)};
  r.modules.push_back(Module{name, anchor, path});
  return ModuleId{static_cast<int>(r.modules.size() - 1)};
}

void UnregisterModule(const void* anchor) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  for (auto& m : r.modules)
    if (m.anchor == anchor) m.anchor = nullptr;
}

ModuleId ModuleOf(const void* anchor) {
  // Unregistered entries hold a null anchor, so a null argument would otherwise match the first of
  // them.
  if (anchor == nullptr) return ModuleId{};
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  for (std::size_t i = 0; i < r.modules.size(); ++i)
    if (r.modules[i].anchor == anchor) return ModuleId{static_cast<int>(i)};
  return ModuleId{};
}

std::string ModuleName(ModuleId id) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (!id.valid() || id.value >= static_cast<int>(r.modules.size())) return {};
  return r.modules[static_cast<std::size_t>(id.value)].name;
}

std::string ModulePath(ModuleId id) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (!id.valid() || id.value >= static_cast<int>(r.modules.size())) return {};
  return r.modules[static_cast<std::size_t>(id.value)].path;
}

}  // namespace plat::sys
