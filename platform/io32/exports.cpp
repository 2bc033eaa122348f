// io32's exported port entry points.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/io32/backend.h"
#include "platform/io32/io32.h"
#include "platform/sys/module.h"

// Passes io32's C entry points on to a single backend, which the first call builds from the
// io32.cfg in the library's own folder. The backend is a function-local static, so threads that
// arrive together wait for one construction and then share the result.
#define IO32_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

io32::Backend& TheBackend() {
  static const std::unique_ptr<io32::Backend> backend = [] {
    const std::string path = plat::sys::ModulePath(plat::sys::ThisModule());
    const std::string folder = path.substr(0, path.rfind('/'));
    std::ifstream in(folder + "/io32.cfg");
    std::stringstream text;
    // Without the file the text stays empty, and ParseSettings returns its defaults.
    if (in) text << in.rdbuf();
    std::string error;
    const io32::Settings settings = io32::ParseSettings(text.str(), folder, &error);
    if (!error.empty()) std::fprintf(stderr, "io32: io32.cfg: %s", error.c_str());
    return io32::MakeBackend(settings);
  }();
  return *backend;
}

}  // namespace

IO32_EXPORT void PortOut(std::uint16_t port, std::uint8_t value) { TheBackend().Out(port, value); }

IO32_EXPORT std::uint8_t PortIn(std::uint16_t port) { return TheBackend().In(port); }

IO32_EXPORT std::int32_t Io32_SimControl(const char* lines) {
  if (!lines) return -1;
  return TheBackend().Control(lines) ? 0 : -1;
}

IO32_EXPORT std::int32_t Io32_LockPort(std::uint16_t base) {
  switch (TheBackend().Lock(base)) {
    case io32::PortLock::Held: return 1;
    case io32::PortLock::Busy: return 0;
    case io32::PortLock::Nothing: break;
  }
  return -1;
}

IO32_EXPORT std::int32_t Io32_SimDump(char* out, std::int32_t size) {
  std::string text;
  if (!TheBackend().Dump(text)) return -1;
  if (out && size > 0) {
    // One byte is kept for the terminator: with size 4, "abcdef" is stored as "abc" and the result
    // is still 6, which tells the caller how much was cut.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size) - 1);
    text.copy(out, n);
    out[n] = '\0';
  }
  return static_cast<std::int32_t>(text.size());
}
