/*
 * Keeps fixed-size elements packed end to end in one malloc block and reaches them by a number
 * that starts at 1. Init must run first, because it records the element size that Append and Get
 * use; count, used and free then move together on each append. A growing append may move the
 * block, so pointers handed out earlier by Get or Append do not survive it.
 */
#include "plugins/framework/zr2ctl_array.h"

#include <cstdlib>
#include <cstring>

int ZR2CTL_ArrayInit(ZR2CTL_Array* a, std::size_t element_size) {
  if (!a) return 0;
  *a = ZR2CTL_Array{};
  a->element_size = element_size;
  a->data = static_cast<std::uint8_t*>(std::malloc(ZR2CTL_kArrayStep));
  if (!a->data) return 0;
  a->capacity = ZR2CTL_kArrayStep;
  a->free = ZR2CTL_kArrayStep;
  return 1;
}

void ZR2CTL_ArrayFree(ZR2CTL_Array* a) {
  if (!a) return;
  std::free(a->data);
  // The element size outlives the storage, so a freed array can be appended to again; the next
  // append allocates afresh.
  const std::size_t size = a->element_size;
  *a = ZR2CTL_Array{};
  a->element_size = size;
}

int ZR2CTL_ArrayReset(ZR2CTL_Array* a) {
  if (!a) return 0;
  a->count = 0;
  a->used = 0;
  a->free = a->capacity;
  a->last_fetched = 0;
  a->last_appended = 0;
  return 1;
}

void* ZR2CTL_ArrayGet(ZR2CTL_Array* a, int i) {
  if (!a || !a->data || i <= 0 || i > a->count) return nullptr;
  a->last_fetched = i;
  return a->data + static_cast<std::size_t>(i - 1) * a->element_size;
}

void* ZR2CTL_ArrayAppend(ZR2CTL_Array* a, const void* element) {
  if (!a || a->element_size == 0) return nullptr;
  if (a->free < a->element_size || !a->data) {
    // One step more than the whole steps in an element, so the new room holds it: 10000 bytes give
    // 8192 * 2 = 16384.
    const std::size_t grow = ZR2CTL_kArrayStep * (a->element_size / ZR2CTL_kArrayStep + 1);
    void* bigger = ZR2CTL_Realloc(a->data, a->capacity + grow);
    if (!bigger) return nullptr;
    a->data = static_cast<std::uint8_t*>(bigger);
    a->capacity += grow;
    a->free += grow;
  }
  std::uint8_t* slot = a->data + a->used;
  if (element) std::memcpy(slot, element, a->element_size);
  else std::memset(slot, 0, a->element_size);
  ++a->count;
  a->used += a->element_size;
  a->free -= a->element_size;
  a->last_appended = a->count;
  return slot;
}

int ZR2CTL_ArrayCount(const ZR2CTL_Array* a) { return (a && a->data) ? a->count : 0; }

void ZR2CTL_MemZero(void* p, std::size_t size) {
  if (p && size) std::memset(p, 0, size);
}

void ZR2CTL_MemCopy(void* dest, const void* src, std::size_t size) {
  if (dest && src && size) std::memmove(dest, src, size);
}

void* ZR2CTL_Realloc(void* p, std::size_t size) { return std::realloc(p, size ? size : 1); }
