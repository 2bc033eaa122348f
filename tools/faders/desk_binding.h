#pragma once
// The surface library, bound by name at start: ten entry points, each required.
#include <functional>
#include <string>

#include "platform/desk/desk.h"

struct DeskEntries {
  desk_nbfad_fn nbfad = nullptr;
  desk_open_fn open = nullptr;
  desk_close_fn close = nullptr;
  desk_plain_fn toggle = nullptr, light_on = nullptr, select = nullptr, clignote_voyants = nullptr,
                refresh = nullptr, label = nullptr;
  desk_fader_position_fn fader_position = nullptr;
  // Not required: why an open failed, when the library can tell.
  desk_last_error_fn last_error = nullptr;
};

inline constexpr const char* kDeskLibrary = "../desk/desk.dll";

// Loads "../desk/desk.dll" and binds the entries in their order. 0 when bound; -1 after the
// message box: "desk.dll not found" or "<name> missing in desk.dll" for the first missing.
int Desk_Bind();
// As Desk_Bind over a lookup of names (tests: a recording library); null: the library is
// not found.
int Desk_BindFrom(const std::function<void*(const char*)>* find);

// The bound entries; null while the binding failed.
const DeskEntries* Desk_Entries();
// The binding's message ("" when bound), shown again when a test is started without it.
const std::string& Desk_BindingMessage();
// Forgets the binding and unloads the library.
void Desk_Unbind();
