/*
 * Takes total and available memory from the text of /proc/meminfo and works out the percentage in
 * use.
 */
#include "platform/sys/memory.h"

#include <cstdio>
#include <cstring>

namespace plat::sys {

MemoryStatus GetMemoryStatus() {
  MemoryStatus m;
  std::FILE* f = std::fopen("/proc/meminfo", "re");
  if (f == nullptr) return m;
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    unsigned long long kb = 0;
    if (std::sscanf(line, "MemTotal: %llu kB", &kb) == 1) m.total = kb * 1024;
    else if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) m.available = kb * 1024;
  }
  std::fclose(f);
  // Without this cap the unsigned subtraction below would wrap if the available figure exceeded
  // the total.
  if (m.available > m.total) m.available = m.total;
  if (m.total > 0)
    m.load = static_cast<int>((m.total - m.available) * 100 / m.total);
  return m;
}

}  // namespace plat::sys
