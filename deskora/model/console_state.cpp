/*
 * Turns a key and up to three indices into a byte offset in one global block, then loads or stores
 * there with the limit that key has. Numeric access funnels through State_Access, which picks the
 * offset by key, checks the indices and, for a few keys, calls the monitor or hardware code after
 * a Set. Some keys depend on others: the values of keys 0, 1, 2 and 54 choose which byte keys 7,
 * 8, 9 and the talkback keys reach, so those selectors must be written first. Names and the
 * timecode offset have accessors of their own.
 */
#include "deskora/model/console_state.h"

#include <algorithm>
#include <cstring>

#include "deskora/model/assign.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/monitor.h"
#include "deskora/model/system_config.h"

using namespace dk;

namespace {

ConsoleState g_state;
ConsoleStateAside g_aside;

// A full-range byte key can also hold 255, so this answer alone does not prove that an index was
// refused.
constexpr int kNotAddressed = 255;

// Does no range check; callers test their indices before they form the offset.
uint8_t* At(int offset) { return g_state.at(offset); }

int Byte(AccessMode mode, int value, int offset, int max = 255) {
  return Param_Byte(mode, value, At(offset), 0, static_cast<uint8_t>(max));
}

int Flag(AccessMode mode, int value, int offset) { return Byte(mode, value, offset, 1); }

// Keys without a place of their own keep an unclamped 16-bit slot.
int Slot(AccessMode mode, int key, int value) {
  // Two bytes per key, counted from key 0: key 61 lands at 9 + 122 = 131, inside the 160 bytes set
  // aside for 80 slots.
  uint8_t* p = At(cs::kSlots + 2 * key);
  if (mode == AccessMode::Set || mode == AccessMode::Init) StoreU16(p, static_cast<uint16_t>(value));
  return LoadU16(p);
}

// Tested before the switch in State_Access, so a key listed here never reaches a case there. Key
// 27 is left out of the run 25 to 41 because its two 32-bit values live in the aside.
bool IsSlotKey(int key) {
  return key == 19 || (key >= 25 && key <= 41 && key != 27) || key == 60 || key == 61;
}

// Offset of an object's byte in the class-split tables of keys 42 and 43 (buses, mixes,
// strips); -1 when the class or index is out of range.
int CueOffset(int base, int cls, int index) {
  // Class numbers do not follow storage order: strips are class 0 but lie last. Strip 3 of key 42
  // is at 2400 + 155 + 3 = 2558, mix 3 at 2400 + 105 + 3 = 2508.
  switch (cls) {
    case 0: return InRange(index, 84) ? base + 155 + index : -1;
    case 1: return InRange(index, 105) ? base + index : -1;
    case 2: return InRange(index, 50) ? base + 105 + index : -1;
    default: return -1;
  }
}

// Offset in the fader-start and MIDI-mute matrices (keys 67 and 69).
int MatrixOffset(int buses, int strips, int mixes, int entry, int cls, int index) {
  if (!InRange(entry, 80)) return -1;
  switch (cls) {
    case 0: return InRange(index, 84) ? strips + 84 * entry + index : -1;
    // Rows are 105 bytes wide though only 104 buses are accepted, so the last byte of each row
    // stays unaddressed. Bus 5 of entry 2 in key 67 is at 5278 + 210 + 5 = 5493.
    case 1: return InRange(index, 104) ? buses + 105 * entry + index : -1;
    case 2: return InRange(index, 50) ? mixes + 50 * entry + index : -1;
    default: return -1;
  }
}

// Keys 16 to 18 give words inside the saved block, keys 49 to 51 their working copies in the
// aside. Null means the object is out of range, and the caller must test for it.
uint8_t* RelaxWord(int key, int object) {
  switch (key) {
    case 16: return InRange(object, 84) ? At(cs::kRelaxStrips + 2 * object) : nullptr;
    case 17: return InRange(object, 104) ? At(cs::kRelaxBuses + 2 * object) : nullptr;
    case 18: return InRange(object, 50) ? At(cs::kRelaxMixes + 2 * object) : nullptr;
    case 49: return InRange(object, 84) ? g_aside.relax_strips.data() + 2 * object : nullptr;
    case 50: return InRange(object, 104) ? g_aside.relax_buses.data() + 2 * object : nullptr;
    case 51: return InRange(object, 50) ? g_aside.relax_mixes.data() + 2 * object : nullptr;
    default: return nullptr;
  }
}

int TalkbackSet() { return g_state.bytes[cs::kKey54]; }

// Keys 53, 55..58: one byte per talkback set, for the current set.
int TalkbackByte(AccessMode mode, int key, int value) {
  const int set = TalkbackSet();
  // Key 54 is stored as a full byte, so it can name a set that has no column here. Nothing is read
  // or written then, and the answer is a fixed value per key.
  if (set >= 3) {
    if (key == 53) return 0;
    if (key == 56) return 102;
    return kNotAddressed;
  }
  // Key 54 has its own byte elsewhere, so key 53 takes column 0 and the rest follow from 55. Key
  // 57 with set 2 gives column 3 and offset 4935 + 9 + 2 = 4946.
  const int column = key == 53 ? 0 : key - 54;  // 53 -> 0, 55 -> 1, 56 -> 2, 57 -> 3, 58 -> 4
  return Byte(mode, value, cs::kTalkbackSets + 3 * column + set);
}

}  // namespace

ConsoleState& State_Block() { return g_state; }
ConsoleStateAside& State_Aside() { return g_aside; }

namespace {
unsigned g_page_order = 0;
}  // namespace

unsigned State_PageOrder() { return g_page_order; }
void State_NotePageOrder() { ++g_page_order; }

// Which of a, b and c carries the index differs by key: the relax keys take object a and item b,
// the cue tables class b and index c, the matrices entry a, class b and index c. An argument a key
// does not use is ignored without complaint, so a misplaced index silently addresses element 0.
int State_Access(AccessMode mode, StateKey state_key, int a, int b, int c, int value) {
  const int key = static_cast<int>(state_key);
  // Init counts as well as Set, and so does a write of the same number, because the page order may
  // have changed while the count did not.
  if (state_key == StateKey::PageCount && mode != AccessMode::Get) State_NotePageOrder();
  if (IsSlotKey(key)) return Slot(mode, key, value);
  switch (key) {
    case 0: case 1: case 2: return Byte(mode, value, cs::kKeys012 + key);
    // These seven bytes are stored in the order 4, 6, 5, 3, 44, 45, 10, which is fixed by the
    // block layout and must not be sorted.
    case 4: return Byte(mode, value, cs::kKeys4To10 + 0);
    case 6: return Byte(mode, value, cs::kKeys4To10 + 1);
    case 5: return Byte(mode, value, cs::kKeys4To10 + 2);
    case 3: return Byte(mode, value, cs::kKeys4To10 + 3);
    case 44: return Byte(mode, value, cs::kKeys4To10 + 4);
    case 45: return Byte(mode, value, cs::kKeys4To10 + 5);
    case 10: return Byte(mode, value, cs::kKeys4To10 + 6, 127);
    case 7: {
      const int sel = g_state.bytes[cs::kKeys012 + 0];
      // Selections 0 to 2 each have a level of their own. Any other selection shares the byte of
      // key 10, with its limit of 127.
      if (sel <= 2) return Byte(mode, value, cs::kKey7 + sel);
      return Byte(mode, value, cs::kKeys4To10 + 6, 127);
    }
    case 8: {
      const int st = g_state.bytes[cs::kKeys012 + 1];
      return st <= 1 ? Byte(mode, value, cs::kKey8 + st) : kNotAddressed;
    }
    case 9: {
      const int md = g_state.bytes[cs::kKeys012 + 2];
      return md <= 2 ? Byte(mode, value, cs::kKey9 + md) : kNotAddressed;
    }
    case 11:
      if (!InRange(a, 10) || !InRange(b, 6)) return kNotAddressed;
      // Ten 16-bit slots make a 20-byte rack row: slot a = 3 of rack b = 2 is at 44056 + 40 + 6 =
      // 44102.
      return Param_Short(mode, value, At(cs::kBoardTable + 20 * b + 2 * a), 255);
    case 15: return InRange(a, 500) ? Flag(mode, value, cs::kPageSelected + a) : kNotAddressed;
    case 16: case 17: case 18: case 49: case 50: case 51: {
      uint8_t* word = RelaxWord(key, a);
      return word ? Assign_FlagBitAccess(mode, value, word, b) : kNotAddressed;
    }
    case 20: return InRange(a, 6) && InRange(c, 77) ? Flag(mode, value, cs::kStripLink + 77 * a + c) : kNotAddressed;
    case 21: return InRange(a, 2) && InRange(c, 40) ? Flag(mode, value, cs::kIoLink + 40 * a + c) : kNotAddressed;
    case 22: return InRange(a, 6) && InRange(c, 40) ? Flag(mode, value, cs::kProcLink + 40 * a + c) : kNotAddressed;
    case 23: return InRange(a, 84) ? Byte(mode, value, cs::kTable23 + a) : kNotAddressed;
    case 24: return InRange(a, 84) ? Byte(mode, value, cs::kTable24 + a) : kNotAddressed;
    case 27:
      if (!InRange(b, 2)) return kNotAddressed;
      // Held in the aside, so writing it leaves the block that goes into the show file unchanged.
      return Param_Int(mode, value, g_aside.monitor_sources.data() + 4 * b, 480);
    case 42: {
      const int off = CueOffset(cs::kCueFlags, b, c);
      if (off < 0) return kNotAddressed;
      const int stored = Byte(mode, value, off);
      // The hooks run after the store and are given the stored value, not the requested one, so
      // they act on what the block now holds. Get and Init skip them.
      if (mode == AccessMode::Set) {
        if (b == 0) Monitor_OnSoloKeyChanged(c, stored, 0);
        else if (b == 1) Monitor_OnCueKeyChanged(1, SysCfg_Get(19), c, stored, 0);
        else Monitor_OnCueKeyChanged(2, 50, c, stored, 0);
      }
      return stored;
    }
    case 43: {
      const int off = CueOffset(cs::kMonitorCircuit, b, c);
      return off < 0 ? kNotAddressed : Byte(mode, value, off);
    }
    case 46: case 47: case 48: return Byte(mode, value, cs::kKeys46To48 + key - 46);
    case 52: {
      // The set comes from key 54, not from an argument: the same call reaches another strip row
      // once that key changes.
      const int set = TalkbackSet();
      if (set >= 3 || !InRange(c, 84)) return kNotAddressed;
      return Byte(mode, value, cs::kTalkbackFlags + 84 * set + c);
    }
    case 53: case 55: case 56: case 57: case 58: return TalkbackByte(mode, key, value);
    case 54: return Byte(mode, value, cs::kKey54);
    case 59: return Byte(mode, value, cs::kKey59);
    case 62: {
      // Classes are strips 0 and buses 1 only; with a mix the offset stays -1 and the call is
      // refused.
      int off = -1;
      if (b == 0 && InRange(c, 84)) off = cs::kSoloInPlace + c;
      if (b == 1 && InRange(c, 104)) off = cs::kSoloInPlace + 84 + c;
      if (off < 0) return kNotAddressed;
      const int stored = Flag(mode, value, off);
      if (mode == AccessMode::Set) {
        if (b == 0) Monitor_OnSoloKeyChanged(c, stored, 1);
        else Monitor_OnCueKeyChanged(1, SysCfg_Get(19), c, stored, 1);
      }
      return stored;
    }
    case 63: {
      if (b == 0 && InRange(c, 84)) return Byte(mode, value, cs::kObjectSource + c);
      // Mixes are class 2 here as elsewhere, but follow the 84 strips directly: mix 0 is at 5141 +
      // 84 = 5225.
      if (b == 2 && InRange(c, 50)) return Byte(mode, value, cs::kObjectSource + 84 + c);
      return kNotAddressed;
    }
    case 64: case 65: case 66: return Flag(mode, value, cs::kKeys64To66 + key - 64);
    case 67: {
      const int off = MatrixOffset(cs::kFaderStart, cs::kFaderStartStrips, cs::kFaderStartMixes, a, b, c);
      return off < 0 ? kNotAddressed : Flag(mode, value, off);
    }
    case 69: {
      const int off = MatrixOffset(cs::kMidiMute, cs::kMidiMuteStrips, cs::kMidiMuteMixes, a, b, c);
      return off < 0 ? kNotAddressed : Flag(mode, value, off);
    }
    case 68: {
      const int stored = Param_Short(mode, value, At(cs::kSignalThreshold), 0);
      // Called after the store so that the hardware side can read the new threshold from the
      // block.
      if (mode == AccessMode::Set) Hardware_Port().update_signal_threshold();
      return stored;
    }
    case 70: return Flag(mode, value, cs::kMidiKeys + 0);
    case 71: return Flag(mode, value, cs::kMidiKeys + 1);
    // Key 73 is stored ahead of key 72, so the offsets cannot be derived from the key numbers.
    case 73: return Byte(mode, value, cs::kMidiKeys + 2, 16);
    case 72: return Byte(mode, value, cs::kMidiKeys + 3, 16);
    case 74: case 75: return Byte(mode, value, cs::kPanStrips + key - 74);
    case 78: return InRange(a, 50) ? Byte(mode, value, cs::kAltResource + a) : kNotAddressed;
    case 79: return InRange(a, 3) ? Byte(mode, value, cs::kMeterTimes + a) : kNotAddressed;
    case 80: return InRange(a, 84) ? Byte(mode, value, cs::kFaderFree + a) : kNotAddressed;
    case 81: return InRange(a, 105) ? Byte(mode, value, cs::kBusFlag + a) : kNotAddressed;
    case 82: return Byte(mode, value, cs::kClockSource);
    default: return kNotAddressed;  // names, the 32-bit key 13, and keys above 82
  }
}

int State_Get(StateKey key) { return State_Access(AccessMode::Get, key, 0, 0, 0, 0); }
int State_Set(StateKey key, int value) { return State_Access(AccessMode::Set, key, 0, 0, 0, value); }
int State_GetAt(StateKey key, int a, int b, int c) { return State_Access(AccessMode::Get, key, a, b, c, 0); }
int State_SetAt(StateKey key, int a, int b, int c, int value) {
  return State_Access(AccessMode::Set, key, a, b, c, value);
}

namespace {
// The slot of a name: its offset and the characters it holds before its terminator.
struct NameSlot {
  // Stays -1 for a key that holds no name or an index out of range, which both name accessors take
  // as nothing to do.
  int offset = -1;
  int chars = 0;
};

NameSlot NameSlotOf(StateKey key, int index) {
  switch (static_cast<int>(key)) {
    case 12: return {cs::kShowName, 8};
    case 14: return InRange(index, 16) ? NameSlot{cs::kShortNames + 5 * index, 4} : NameSlot{};
    case 76: return InRange(index, 16) ? NameSlot{cs::kNames76 + 16 * index, 15} : NameSlot{};
    case 77: return {cs::kName77, 15};
    default: return {};
  }
}
}  // namespace

std::string State_GetName(StateKey key, int index) {
  const NameSlot slot = NameSlotOf(key, index);
  if (slot.offset < 0) return {};
  const char* p = reinterpret_cast<const char*>(At(slot.offset));
  // The length is bounded by the slot, so a name that fills it without a terminator does not run
  // into the next field.
  return std::string(p, strnlen(p, slot.chars));
}

void State_SetName(StateKey key, int index, std::string_view text) {
  const NameSlot slot = NameSlotOf(key, index);
  if (slot.offset < 0) return;
  // Stops at the first zero character or at the slot's limit, whichever comes first: "Vocals" set
  // under key 14 is kept as "Voca".
  const size_t n = std::min(strnlen(text.data(), text.size()), static_cast<size_t>(slot.chars));
  uint8_t* p = At(slot.offset);
  // Clears the whole slot with its terminator byte, so no tail of a longer old name is left in the
  // block.
  std::memset(p, 0, slot.chars + 1);
  std::memcpy(p, text.data(), n);
}

int32_t State_GetLong(StateKey key, int) {
  return key == StateKey::TimecodeOffset ? LoadI32(At(cs::kTimecodeOffset)) : 0;
}

void State_SetLong(StateKey key, int, int32_t value) {
  if (key == StateKey::TimecodeOffset) StoreI32(At(cs::kTimecodeOffset), value);
}

// Writes through these pointers go straight into the block, with no clamping and no monitor hooks,
// and the caller must keep to the table's length: 84 entries for strips, 105 for buses.
uint8_t* State_Ptr0() { return At(cs::kKeys012); }
uint8_t* State_PtrPanelLabels() { return At(cs::kTalkbackFlags); }
uint8_t* State_PtrTable42() { return At(cs::kCueFlags + 155); }
uint8_t* State_PtrTable42Bus() { return At(cs::kCueFlags); }
uint8_t* State_PtrTable62() { return At(cs::kSoloInPlace); }
uint8_t* State_PtrTable62Bus() { return At(cs::kSoloInPlace + 84); }
