#pragma once

// A growable array of fixed-size elements, numbered from 1, growing in 8192-byte steps.

#include <cstddef>
#include <cstdint>

struct ZR2CTL_Array {
  std::uint8_t* data = nullptr;
  int count = 0;
  std::size_t capacity = 0;  // bytes
  std::size_t element_size = 0;
  std::size_t used = 0;  // bytes
  std::size_t free = 0;  // bytes
  int last_fetched = 0;
  int last_appended = 0;
};

inline constexpr std::size_t ZR2CTL_kArrayStep = 8192;

// 1 when the first 8192 bytes were allocated.
int ZR2CTL_ArrayInit(ZR2CTL_Array* array, std::size_t element_size);
void ZR2CTL_ArrayFree(ZR2CTL_Array* array);
// Count 0, storage kept; 1.
int ZR2CTL_ArrayReset(ZR2CTL_Array* array);
// Element i (1-based), or null when i is 0 or above the count.
void* ZR2CTL_ArrayGet(ZR2CTL_Array* array, int i);
// A pointer to the stored copy, or null when the storage cannot grow.
void* ZR2CTL_ArrayAppend(ZR2CTL_Array* array, const void* element);
int ZR2CTL_ArrayCount(const ZR2CTL_Array* array);

void ZR2CTL_MemZero(void* p, std::size_t size);
void ZR2CTL_MemCopy(void* dest, const void* src, std::size_t size);
// Allocates when given null; null on failure (the old block stays valid).
void* ZR2CTL_Realloc(void* p, std::size_t size);
