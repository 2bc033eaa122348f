#pragma once

#include <string>

#include "platform/api.h"

// Every binary (program, library, plug-in, test) registers itself at load, so that window
// classes and pictures can be keyed by the module whose code asks for them.
extern "C" __attribute__((visibility("hidden"))) const char plat_module_anchor;

namespace plat::sys {

struct ModuleId {
  int value = -1;
  bool valid() const { return value >= 0; }
  friend bool operator==(ModuleId, ModuleId) = default;
};

// Called by each binary's generated identity; `anchor` is a hidden symbol of that binary.
PLAT_API ModuleId RegisterModule(const char* name, const void* anchor);
// Called when the binary is unloaded. Its id is never given to another module, so what was
// keyed by it cannot be mistaken for a later library's; its name and path stay readable.
PLAT_API void UnregisterModule(const void* anchor);

// The module whose registration used this anchor; invalid if none did.
PLAT_API ModuleId ModuleOf(const void* anchor);

// The module that contains the calling code.
inline ModuleId ThisModule() { return ModuleOf(&plat_module_anchor); }

PLAT_API std::string ModuleName(ModuleId id);

// Full path of the file the module was loaded from (empty if unknown).
PLAT_API std::string ModulePath(ModuleId id);

}  // namespace plat::sys
