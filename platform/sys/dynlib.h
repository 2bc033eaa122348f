#pragma once

#include <string>
#include <string_view>

#include "platform/api.h"
#include "platform/sys/result.h"

// Dynamic libraries opened by the system's own names: "../kavi/kavi.dll" opens
// "../kavi/kavi.so". Each library binds its symbols locally (two libraries may export the
// same name and each keeps its own) and is resolved in full at open, so a missing
// dependency fails the open, not a later call.
namespace plat::sys {

class PLAT_API Library {
 public:
  Library() = default;
  Library(Library&& other) noexcept;
  Library& operator=(Library&& other) noexcept;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library();  // unloads

  // Translates the name (paths.h), resolves it without regard to case and loads it. A name
  // without a folder is taken from the current folder, never from a search path. The
  // error names the library and what is missing.
  static Result<Library> Open(std::string_view system_name);

  bool loaded() const { return handle_ != nullptr; }
  const std::string& path() const { return path_; }

  // The address of an exported symbol, or null.
  void* Find(std::string_view symbol) const;
  // As Find, with an error naming the missing symbol and the library.
  Result<void*> Lookup(std::string_view symbol) const;

  template <class Fn>
  Fn FindFunction(std::string_view symbol) const {
    return reinterpret_cast<Fn>(Find(symbol));
  }

  void Close();

 private:
  Library(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  void* handle_ = nullptr;
  std::string path_;
};

}  // namespace plat::sys
