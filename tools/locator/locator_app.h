#pragma once

// The program's start: its title, the single-instance lock, the "-d" switch and the forms.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/named_lock.h"
#include "platform/sys/result.h"

inline constexpr const char* kLocatorLockName = "PelcorLocatorMutex";

// "-d" anywhere among the arguments.
bool Locator_HasDebugSwitch(const std::vector<std::string>& args);
// The program file's name without its extension.
std::string Locator_TitleFromPath(const std::string& path);

// Takes the single-instance lock. When another instance holds it, that one is asked to
// come forward and the result holds no lock: this start ends. `folder`: where the lock
// lives (empty: the user's lock folder, beside the settings, whatever the environment's
// runtime folder).
plat::sys::Result<plat::sys::NamedLock::Attempt> Locator_TakeInstance(const std::filesystem::path& folder = {});
// Requests to come forward, from the lock's thread, go to the main window.
void Locator_ListenComeForward(plat::sys::NamedLock& lock);

// The seven forms, in their order; the main window shown (which scans), and the log window
// with "-d".
void Locator_Start(const std::vector<std::string>& args);
void Locator_CreateForms(bool debug);
void Locator_DestroyForms();

// From any thread: asks the program to end (a stop signal, the display's loss).
void Locator_PostQuit();
// Whether the program was asked to end: a wait that holds the window stops early.
bool Locator_QuitAsked();
// Where an upgrade under way stands, as last seen of its board, in a line for standard
// error ("" when none runs).
std::string Locator_UpgradeStage();
