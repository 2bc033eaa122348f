/*
 * Stores and reads single fields that sit as raw bytes inside larger records. A storing mode first
 * brings the value into range and writes it, then the answer is taken from the field as it now
 * stands, so a caller sees the clamped value and not the one it passed. The functions share no
 * state and use the pointer without testing it, so it must point at a whole field.
 */
#include "deskora/model/param.h"

#include <algorithm>
#include <cstdint>

#include "deskora/model/le_bytes.h"

using namespace dk;

int Param_Byte(AccessMode mode, int value, uint8_t* byte, uint8_t mask, uint8_t max) {
  const int v = std::clamp(value, 0, static_cast<int>(max));
  if (mask == 0) {
    if (IsStore(mode)) *byte = static_cast<uint8_t>(v);
    return *byte;
  }
  if (IsStore(mode)) {
    if (v != 0)
      *byte = static_cast<uint8_t>(*byte | mask);
    else
      *byte = static_cast<uint8_t>(*byte & ~mask);
  }
  return (*byte & mask) == mask ? 1 : 0;
}

int Param_Int(AccessMode mode, int value, uint8_t* word, int max) {
  // A negative max counts as 0, because std::clamp needs its lower bound at or below its upper
  // one.
  if (IsStore(mode)) StoreI32(word, std::clamp(value, 0, std::max(max, 0)));
  return LoadU32(word) & 0xFFFF;
}

int Param_Short(AccessMode mode, int value, uint8_t* word, int16_t max) {
  // Narrow only after clamping, so that a caller's sum cannot wrap around.
  if (IsStore(mode)) StoreI16(word, static_cast<int16_t>(std::clamp(value, -32768, 32767)));
  if (LoadI16(word) > max) StoreI16(word, max);
  return LoadI16(word);
}

int Param_Level(AccessMode mode, int value, uint8_t* word, int max) {
  uint16_t w = LoadU16(word);
  if (IsStore(mode)) {
    const int v = std::clamp(value, 0, std::min(max, 0x7FFF));
    // With max 200, storing 300 into 0x8005 gives 0x80C8: level 200, bit 15 kept.
    w = static_cast<uint16_t>((w & 0x8000) | v);
    StoreU16(word, w);
  }
  return w & 0x7FFF;
}

int Param_Flag15(AccessMode mode, int value, uint8_t* word) {
  uint16_t w = LoadU16(word);
  if (IsStore(mode)) {
    w = value != 0 ? static_cast<uint16_t>(w | 0x8000) : static_cast<uint16_t>(w & 0x7FFF);
    StoreU16(word, w);
  }
  return (w >> 15) & 1;
}

int Param_Long(AccessMode mode, int value, uint8_t* word, int max) {
  if (IsStore(mode)) {
    int v = std::max(value, 0);
    if (max != -1) v = std::min(v, max);
    StoreI32(word, v);
  }
  return LoadI32(word);
}

int Param_MaskedValue(AccessMode mode, int value, uint8_t* byte, uint8_t mask, uint8_t max) {
  if (IsStore(mode)) {
    // The value is not shifted: mask 0x30, max 0x20 and value 0x35 store 0x20.
    const int v = std::clamp(value, 0, static_cast<int>(max)) & mask;
    *byte = static_cast<uint8_t>((*byte & ~mask) | v);
  }
  return *byte & mask;
}
