// Hand-run fuzzing of the statistics graph.
//
//   windows_statistics_fuzz [seconds] [seed]
//
// Each round feeds a graph random samples (the 32-bit extremes often among them), now and
// then resizes it to a random size (timeline-less ones included), types a random scale and
// paints it. Build with the sanitizers; a crash or a sanitizer report is a finding. Not
// part of CI.
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "deskora/windows/controls/statistic_graph.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1u;
  std::mt19937 rng(seed);
  plat::ui::Form host;
  host.SetBorderStyle(plat::ui::BorderStyle::None);
  host.SetBounds(plat::ui::Rect{0, 0, 1200, 800});
  host.Show();
  auto graph = std::make_unique<TStatisticGraph>(&host);
  auto value = [&rng]() -> std::int32_t {
    switch (rng() % 8) {
      case 0: return INT_MAX;
      case 1: return INT_MIN;
      case 2: return static_cast<std::int32_t>(rng() % 5002) - 1;
      case 3: return static_cast<std::int32_t>(rng() % 20);
      default: return static_cast<std::int32_t>(rng());
    }
  };
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  long rounds = 0;
  while (std::chrono::steady_clock::now() < end) {
    ++rounds;
    const int samples = static_cast<int>(rng() % 3000);
    for (int i = 0; i < samples; ++i) graph->AddValue(value());
    if (rng() % 4 == 0) {
      const int w = static_cast<int>(rng() % 1400), h = static_cast<int>(rng() % 900);
      graph->SetBounds(plat::ui::Rect{0, 0, w, h});
    }
    if (rng() % 5 == 0) {
      static const char* typed[] = {"", "0", "-1", "1", "40", "2147483647", "99999999999", "-99999999999", "x"};
      graph->Scale->SetText(typed[rng() % 9]);
      int key = 'A';
      graph->MyKeyDown(key, 0);
    }
    if (rng() % 50 == 0) graph->Raz();
    graph->Refresh();
    plat::ui::ProcessMessages();
  }
  std::printf("%ld rounds, %lld samples in the graph\n", rounds, static_cast<long long>(graph->samples()));
  graph.reset();
  return 0;
}
