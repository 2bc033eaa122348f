#pragma once
// The value primitives behind every model accessor: each clamps what it stores to the
// field's range and answers the value held after the access.
#include <cstdint>

// The mode argument of every accessor of the show model.
enum class AccessMode : uint8_t {
  Set = 0,   // clamp and store, with side effects (modified flag, live mirror, follow-ups)
  Get = 1,   // store nothing, answer the stored value
  Init = 2,  // clamp and store without side effects; link propagation still applies
};

constexpr bool IsStore(AccessMode mode) { return mode != AccessMode::Get; }

// mask 0: the byte, clamped to 0..max on a store. mask non-zero: the mask bits set (value
// non-zero) or cleared; answers 1 when all mask bits are set.
int Param_Byte(AccessMode mode, int value, uint8_t* byte, uint8_t mask, uint8_t max);
// 32-bit word clamped to 0..max on a store; answers its low 16 bits, unsigned.
int Param_Int(AccessMode mode, int value, uint8_t* word, int max);
// Signed 16-bit word stored with no lower bound; a stored value above max is lowered on
// every access, a get included.
int Param_Short(AccessMode mode, int value, uint8_t* word, int16_t max);
// Bits 0..14 of a 16-bit word hold min(value, max); bit 15 is kept.
int Param_Level(AccessMode mode, int value, uint8_t* word, int max);
// Bit 15 of a 16-bit word.
int Param_Flag15(AccessMode mode, int value, uint8_t* word);
// 32-bit word clamped to 0..max, or with no upper bound when max is -1.
int Param_Long(AccessMode mode, int value, uint8_t* word, int max);
// The mask bits of a byte replaced by the value clamped to 0..max; answers byte & mask.
int Param_MaskedValue(AccessMode mode, int value, uint8_t* byte, uint8_t mask, uint8_t max);
