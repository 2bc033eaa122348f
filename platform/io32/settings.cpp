#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "platform/io32/backend.h"
#include "sim/interface_board.h"

namespace io32 {
namespace {

class SimBackend : public Backend {
 public:
  explicit SimBackend(sim::Config config) : board_(std::move(config)) {}
  void Out(std::uint16_t port, std::uint8_t value) override { board_.Out(port, value); }
  std::uint8_t In(std::uint16_t port) override { return board_.In(port); }
  bool Control(const std::string& lines) override {
    try {
      board_.Apply(lines);
      return true;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "io32: %s\n", e.what());
      return false;
    }
  }

 private:
  sim::InterfaceBoard board_;
};

}  // namespace

Settings ParseSettings(const std::string& text, const std::string& folder, std::string* error) {
  Settings settings;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    std::stringstream words(line);
    std::string key, a, b;
    words >> key >> a >> b;
    if (key.empty()) continue;
    if (key == "backend" && (a == "none" || a == "ppdev" || a == "sim")) {
      settings.backend = a;
    } else if (key == "ppdev" && !a.empty() && !b.empty()) {
      try {
        settings.ppdev[std::stoi(a, nullptr, 0)] = b;
      } catch (const std::logic_error&) {
        if (error) *error += "bad port \"" + line + "\"\n";
      }
    } else if (key == "sim" && !a.empty()) {
      settings.sim = a[0] == '/' || folder.empty() ? a : folder + "/" + a;
    } else if (error) {
      *error += "unknown setting \"" + line + "\"\n";
    }
  }
  return settings;
}

std::unique_ptr<Backend> MakeBackend(const Settings& settings) {
  if (settings.backend == "ppdev") {
    return std::make_unique<PpdevBackend>(settings.ppdev, SystemPpdevCalls());
  }
  if (settings.backend == "sim") {
    try {
      return std::make_unique<SimBackend>(sim::InterfaceBoard::ParseFile(settings.sim));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "io32: %s; no interface board\n", e.what());
    }
  }
  return std::make_unique<NoneBackend>();
}

}  // namespace io32
