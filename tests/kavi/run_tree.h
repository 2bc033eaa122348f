#pragma once

// Run trees of the tests' own: the libraries of the built run tree copied into a kavi folder,
// loaded by absolute path (a relative name would find a library an earlier test loaded from
// another folder), and functions looked up so that a missing one fails the test instead of
// being called.

#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "platform/sys/dynlib.h"

namespace kavi_test {

// Copies files of the built run tree's kavi folder (kavi.so, io32.so, io32sim.so) to `folder`.
inline void CopyFromRunTree(const std::filesystem::path& folder,
                            std::initializer_list<const char*> files) {
  std::filesystem::create_directories(folder);
  for (const char* file : files) {
    std::filesystem::copy_file(std::filesystem::path(DK_DIST) / "kavi" / file, folder / file,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

inline plat::sys::Library Load(const std::filesystem::path& path) {
  auto library = plat::sys::Library::Open(std::filesystem::absolute(path).string());
  if (!library) throw std::runtime_error(library.error());
  return std::move(*library);
}

template <class F>
F Need(const plat::sys::Library& library, const char* name) {
  auto f = library.FindFunction<F>(name);
  if (!f) throw std::runtime_error(std::string(name) + " missing in " + library.path());
  return f;
}

}  // namespace kavi_test
