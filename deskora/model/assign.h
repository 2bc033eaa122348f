#pragma once
// Assignment tables that name an object. Only the isolation-word bit access is here yet.
#include <cstdint>

#include "deskora/model/param.h"

// One isolation item (0..16) of an object's 16-bit isolation word. A store sets the item's
// bit for a value that is odd or above 1 and clears it otherwise; answers whether the bit is
// set. Item 1 has no bit and answers 255, as does any item outside 0..16.
uint8_t Assign_FlagBitAccess(AccessMode mode, int value, uint8_t* word, int item);

// The bit of an isolation item, 0 for item 1 and items outside 0..16.
uint16_t Assign_ItemBit(int item);

// Clear a strip, bus or mix from the show-wide assignment tables: its 17 isolation items
// (keys 16, 17, 18) and its membership in the 80 fader-start (key 67) and 80 MIDI-mute
// (key 69) entries.
void Assign_ClearChannel(int strip);
void Assign_ClearBus(int bus);
void Assign_ClearMix(int mix);
