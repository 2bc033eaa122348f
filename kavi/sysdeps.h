#pragma once

// kavi's few needs of the platform, in one place: loading io32 by its system path, the
// version text of kavi's own file, a short pause, and the message box.

#include <string>

namespace kavi {

// Loads a library by the system's own path ("../kavi/io32.dll"); null on failure.
void* OpenLibrary(const std::string& path);
void* LibrarySymbol(void* library, const char* name);
void CloseLibrary(void* library);

// The file-version text embedded in kavi's own binary; empty when there is none.
std::string OwnVersionText();

// A pause of about `ms` milliseconds (replaced by tests).
void PauseMs(int ms);
using PauseHook = void (*)(int ms);
void SetPauseHook(PauseHook hook);

// A plain modal message with an OK button.
void ShowMessage(const std::string& text, const std::string& caption);

}  // namespace kavi
