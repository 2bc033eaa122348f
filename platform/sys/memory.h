#pragma once

#include <cstdint>

#include "platform/api.h"

namespace plat::sys {

struct MemoryStatus {
  std::uint64_t total = 0;      // bytes of physical memory
  std::uint64_t available = 0;  // bytes that programs can still have without swapping
  int load = 0;                 // percent in use, 0-100
};

// Read from the kernel; all zero if it cannot be read.
PLAT_API MemoryStatus GetMemoryStatus();

}  // namespace plat::sys
