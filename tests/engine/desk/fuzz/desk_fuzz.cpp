// Hand-run fuzzing of the surface parser and the event pass.
//
//   desk_fuzz [seconds] [seed]
//
// Feeds random surface bytes (random runs, and frames of every known length and type with
// random contents, numbers out of range included) to Desk_ParseByte, with an event pass
// and a refresh after each burst, over a page of strips of every kind and both key
// layouts. Build with the sanitizers; a crash or a sanitizer report is a finding.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "deskora/engine/desk_input.h"
#include "deskora/engine/desk_output.h"
#include "deskora/engine/desk_port.h"
#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "platform/sys/settings.h"
#include "platform/ui/test_hooks.h"
#include "sim/surface.h"

namespace {

std::mt19937 rng;
int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

std::vector<int> RandomFrame() {
  static const int kLengths[] = {114, 43, 82, 4, 4, 4, 4};
  static const int kTypes[] = {1, 2, 3, 4, 5, 6, 7};
  const int k = Pick(7);
  std::vector<int> f(static_cast<std::size_t>(kLengths[k]));
  for (auto& b : f) b = Pick(3) == 0 ? Pick(256) : Pick(Pick(2) ? 130 : 2);
  for (std::size_t i = 0; i + 1 < f.size(); ++i)
    if (f[i] == 0xFF) f[i] = 0xFE;
  if (kLengths[k] == 4 && Pick(3) == 0) f[1] = 75 + Pick(30);  // near and past the ends
  f[f.size() - 2] = Pick(10) == 0 ? Pick(256) : kTypes[k];
  f.back() = 0xFF;
  if (Pick(20) == 0) f.resize(static_cast<std::size_t>(Pick(static_cast<int>(f.size()))));
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1u;
  rng.seed(seed);
  plat::ui::SetHeadless(true);
  char dir[] = "/tmp/desk_fuzz_XXXXXX";
  if (::mkdtemp(dir) == nullptr) return 1;
  plat::sys::SetSettingsRoot(dir);
  PageBuf_Allocate();
  State_Set(StateKey::PageCount, 2);
  static const int kKinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 255};
  for (int s = 0; s < 84; ++s) PageObj_Set(0, objgroup::kStrips, s, objfield::kStripKind, kKinds[s % 13]);
  auto surface = sim::Surface::Create();
  if (!surface || !plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM1", surface->device()).ok()) return 1;
  SysCfg_Set(10, 0);
  Desk_OpenPort();
  Desk_SetConnected(true);

  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  long rounds = 0;
  while (std::chrono::steady_clock::now() < end) {
    ++rounds;
    if (Pick(50) == 0) SysCfg_Set(12, Pick(2));
    if (Pick(50) == 0) SysCfg_Set(31, Pick(2));
    if (Pick(100) == 0) State_Set(StateKey::CurrentStrip, Pick(90));
    const int bursts = 1 + Pick(6);
    for (int b = 0; b < bursts; ++b) {
      if (Pick(8) == 0) {
        const int n = Pick(300);
        for (int i = 0; i < n; ++i) Desk_ParseByte(Pick(4) == 0 ? 0xFF : Pick(256));
      } else {
        for (int byte : RandomFrame()) Desk_ParseByte(byte);
      }
    }
    int code = 0, v1 = 0, v2 = 0;
    Desk_ProcessEvents(code, v1, v2);
    if (Pick(4) == 0) {
      Desk_Refresh();
      surface->Pump();
      surface->ClearReceived();
    }
    while (Desk_GetPageUpCount() > 0) Desk_TakePageUp(255);
    while (Desk_GetPageDownCount() > 0) Desk_TakePageDown(255);
  }
  Desk_ClosePort();
  std::filesystem::remove_all(dir);
  std::printf("desk_fuzz: %ld rounds, seed %u\n", rounds, seed);
  return 0;
}
