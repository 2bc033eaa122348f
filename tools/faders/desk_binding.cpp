/*
 * Resolves the surface library's functions by name into one table, which is handed out only once
 * the required names are found. Desk_Bind opens the library and passes a lookup to Desk_BindFrom,
 * which fills a local table and publishes it last. Flag, table and message change together, so a
 * null from Desk_Entries goes with a message that says why.
 */
#include "tools/faders/desk_binding.h"

#include <optional>

#include "platform/sys/dynlib.h"
#include "platform/ui/form.h"

namespace {
plat::sys::Library g_library;
DeskEntries g_entries;
bool g_bound = false;
std::string g_message = "desk.dll not found";

int Fail(std::string message) {
  g_bound = false;
  g_message = std::move(message);
  plat::ui::ShowMessage(g_message);
  return -1;
}
}  // namespace

int Desk_BindFrom(const std::function<void*(const char*)>* find) {
  g_bound = false;
  g_entries = {};
  if (find == nullptr) return Fail("desk.dll not found");
  DeskEntries e;
  struct Entry {
    const char* name;
    void** slot;
  };
  // Each slot points into the local `e`, so a name missing half-way leaves g_entries cleared, not
  // half filled.
  const Entry entries[] = {
      {"desk_nbfad", reinterpret_cast<void**>(&e.nbfad)},
      {"desk_open", reinterpret_cast<void**>(&e.open)},
      {"desk_close", reinterpret_cast<void**>(&e.close)},
      {"desk_toggle", reinterpret_cast<void**>(&e.toggle)},
      {"desk_light_on", reinterpret_cast<void**>(&e.light_on)},
      {"desk_select", reinterpret_cast<void**>(&e.select)},
      {"desk_clignote_voyants", reinterpret_cast<void**>(&e.clignote_voyants)},
      {"desk_refresh", reinterpret_cast<void**>(&e.refresh)},
      {"desk_label", reinterpret_cast<void**>(&e.label)},
      {"desk_fader_position", reinterpret_cast<void**>(&e.fader_position)},
  };
  for (const Entry& entry : entries) {
    *entry.slot = (*find)(entry.name);
    if (*entry.slot == nullptr) return Fail(std::string(entry.name) + " missing in desk.dll");
  }
  // Looked up outside the list: a null here does not fail the binding, so callers test last_error
  // before calling it.
  e.last_error = reinterpret_cast<desk_last_error_fn>((*find)("desk_last_error"));
  g_entries = e;
  g_bound = true;
  g_message.clear();
  return 0;
}

int Desk_Bind() {
  Desk_Unbind();
  auto lib = plat::sys::Library::Open(kDeskLibrary);
  if (!lib.ok()) return Desk_BindFrom(nullptr);
  g_library = std::move(*lib);
  const std::function<void*(const char*)> find = [](const char* name) { return g_library.Find(name); };
  return Desk_BindFrom(&find);
}

const DeskEntries* Desk_Entries() { return g_bound ? &g_entries : nullptr; }
const std::string& Desk_BindingMessage() { return g_message; }

// The table is emptied before the library closes, because its pointers lead into that library.
void Desk_Unbind() {
  g_bound = false;
  g_entries = {};
  g_message = "desk.dll not found";
  g_library.Close();
}
