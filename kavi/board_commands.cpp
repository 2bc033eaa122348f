/*
 * Turns requests for an effects board into command frames and reads the answers. A public command
 * usually checks the board with EffectsSlot, lists its values as index and value pairs, spreads
 * them over a table where -1 means unset, and writes the frame through FrameWriter. SendShort
 * sends what needs only a confirmation, while ReadPlug and TAPTimingQB8 send for a full reply and
 * take values from it. Placement weighs catalogue costs against a fixed budget before it hands
 * over to Plug_Place. The tap history is shared state that carries over from one tap reading to
 * the next.
 */
#include "kavi/board_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "kavi/frame.h"
#include "kavi/link.h"
#include "kavi/plug_host.h"
#include "kavi/reco.h"
#include "kavi/sysdeps.h"

namespace kavi {
namespace {

// Control bytes go into the frame with Raw, data values with Value. Swapping the two would mix
// markers and data.
constexpr std::uint8_t kRunCode = 0xEE;
constexpr std::uint8_t kUnset = 0xED;
constexpr std::uint8_t kSectionEnd = 0xEB;
// The byte after a run code is copies + 1 + 20. Five equal entries are one normal entry and 4
// copies, so the run byte is 25.
constexpr int kRunBias = 20;
constexpr int kInterfaceOutputs = 104;
constexpr int kInterfaceInputs = 26;
constexpr int kBudget = 22000;
// Placement stops 400 short of kBudget, which remains the base for the percentages of
// FreeCPUCycle_Measure.
constexpr int kPlaceBudget = 21600;
constexpr int kUnknownCost = 5000;

// Tap-timing words per rack and slot, kept between calls.
int tap_history[KAVI_RACKS][KAVI_SLOTS][5];

// Appends bytes with the frame's capacity; every Put fails once the frame is full.
class FrameWriter {
 public:
  FrameWriter(std::uint8_t* frame, int capacity) : frame_(frame), capacity_(capacity) {}
  void Raw(int b) {
    // A position of -1 sticks: later writes do nothing and length() returns -1, so callers test
    // for overflow once, at the end.
    if (pos_ < 0) return;
    if (pos_ >= capacity_) {
      pos_ = -1;
      return;
    }
    frame_[pos_++] = static_cast<std::uint8_t>(b);
  }
  void Value(int v) {
    if (pos_ < 0) return;
    pos_ = Kavi_PutValue(frame_, pos_, v, capacity_);
  }
  // Copies after a first one: run codes of at most kRunMaxCopies copies each, a last
  // single copy going as a normal entry.
  template <class SendOne>
  void Run(int copies, SendOne send_one) {
    // A run code needs at least two copies. 127 copies become one run of 126 (byte 147) and one
    // normal entry; 128 become runs of 126 and 2.
    while (copies >= 2) {
      const int c = std::min(copies, kRunMaxCopies);
      Raw(kRunCode);
      Raw(c + 1 + kRunBias);
      copies -= c;
    }
    if (copies == 1) send_one();
  }
  int length() const { return pos_; }

 private:
  std::uint8_t* frame_;
  int capacity_;
  int pos_ = 0;
};

// Spreads the pairs over a table preset to -1. A later pair with the same index wins, and an index
// outside the table returns false with the table half filled, so callers must give up then.
bool FillTable(std::int32_t* table, int size, std::span<const Pair> pairs, int& length) {
  std::fill(table, table + size, -1);
  length = 0;
  for (const Pair& p : pairs) {
    if (p.index < 0 || p.index >= size) return false;
    // The mask keeps a set value within 0..255, so a negative value cannot be mistaken for the
    // unset mark.
    table[p.index] = p.value & 0xFF;
    length = std::max(length, p.index + 1);
  }
  // The length is at least the number of pairs, capped at the table size, even when the indexes
  // are lower or repeat.
  length = std::max(length, std::min(static_cast<int>(pairs.size()), size));
  return true;
}

// Packs four entries into one word, lowest index in the low byte. The 64-bit result keeps the
// unset mark -1 apart from a real word of four 0xFF bytes.
std::int64_t Word(const std::int32_t* table, int w) {
  const std::int32_t* e = table + 4 * w;
  // A word whose first entry is unset is unset as a whole.
  if (e[0] == -1) return -1;
  // Unset entries behind a set first one turn into 0xFF: 5, -1, -1, -1 gives 0xFFFFFF05. Callers
  // therefore have to fill words completely.
  return static_cast<std::uint32_t>((e[0] & 0xFF) | (e[1] & 0xFF) << 8 | (e[2] & 0xFF) << 16 |
                                    static_cast<std::uint32_t>(e[3] & 0xFF) << 24);
}

void PutWords(FrameWriter& out, const std::int32_t* table, int length) {
  // Rounds up to whole words, so a length of 5 sends two. The table size must be a multiple of 4,
  // or the last word would be read past the end.
  const int words = (length + 3) / 4;
  auto normal = [&](std::int64_t w) {
    if (w == -1) {
      out.Raw(kUnset);
      return;
    }
    for (int k = 0; k < 4; ++k) out.Value(static_cast<int>((w >> (8 * k)) & 0xFF));
  };
  int i = 0;
  while (i < words) {
    const std::int64_t w = Word(table, i);
    int j = i + 1;
    while (j < words && Word(table, j) == w) ++j;
    normal(w);
    // Unset words are run-coded like any others, so a long gap before the first set word costs
    // only a few bytes.
    out.Run(j - i - 1, [&] { normal(w); });
    i = j;
  }
}

// Works like PutWords but on single entries, and covers the whole table including its unset tail.
// 104 unset entries shrink to 0xED, 0xEE and 124 (103 copies + 21).
void PutEntries(FrameWriter& out, const std::int32_t* table, int size) {
  auto normal = [&](int e) {
    if (e == -1) {
      out.Raw(kUnset);
    } else {
      out.Value(e);
    }
  };
  int i = 0;
  while (i < size) {
    int j = i + 1;
    while (j < size && table[j] == table[i]) ++j;
    normal(table[i]);
    out.Run(j - i - 1, [&] { normal(table[i]); });
    i = j;
  }
}

int SendShort(std::uint8_t* frame, int length) {
  // A failed build arrives here as a negative length, so a frame that overflowed or had a bad
  // index is not sent.
  if (length < 0) return -1;
  Kavi_Reply_Record reply;
  return Kavi_Frame_Send(frame, length, reply, kFrameShortReply) == 0 ? 0 : -1;
}

const Plug_Kind_Entry* KindById(const Slot_Record& slot, int id) {
  for (const Plug_Kind_Entry* k : slot.kinds) {
    if (k && k->id == id) return k;
  }
  return nullptr;
}

// Sum of the catalogue costs of the kinds placed on the slot.
int PlacedCost(const Slot_Record& slot) {
  int used = 0;
  for (const auto& position : slot.instances) {
    for (const Plug_Instance_Record* rec : position) {
      if (!rec || !rec->kind) continue;
      const Plug_Kind_Entry* row = Catalogue_FindByName(rec->kind->name);
      // The kind's own name is looked up first, then the name in its library's information. A kind
      // found under neither adds nothing to the sum.
      if (!row && rec->kind->library) {
        row = Catalogue_FindByName(reinterpret_cast<const char*>(rec->kind->library->information));
      }
      if (row) used += row->cpu_cost;
    }
  }
  return used;
}

// A null or empty name costs nothing. A name that the catalogue lacks is charged kUnknownCost, so
// an unlisted kind still has to find room.
int CostByName(const char* name) {
  if (!name || !*name) return 0;
  const Plug_Kind_Entry* row = Catalogue_FindByName(name);
  return row ? row->cpu_cost : kUnknownCost;
}

int ParamByte(int slot, int kind, int channel, int lo, int hi) {
  // Each channel owns one word of the section, and all four bytes are set because a half-set word
  // would be padded with 0xFF. Channel 3 fills entries 12 to 15; words 0 to 2 go out as unset.
  const Pair pairs[4] = {{4 * channel, lo}, {4 * channel + 1, hi}, {4 * channel + 2, 0},
                         {4 * channel + 3, 0}};
  if (channel < 0 || 4 * channel + 3 >= kParamTableSize) return -1;
  return Param_Send(slot, kind, 0, pairs, {});
}

int BlockPairs(const std::uint8_t* block, int length, Pair* out) {
  for (int i = 0; i < length; ++i) out[i] = {i, block[i]};
  return length;
}

// Four pairs per delta record; -1 when a record is unaligned or lies outside the table.
int DeltaPairs(const std::uint8_t* block, int length, Pair* out) {
  // Each record is a two-byte offset, low byte first, and four data bytes. The bytes 8, 0, a, b,
  // c, d give entries 8 to 11. The division drops an incomplete record at the end.
  const int records = length / kDeltaRecordSize;
  if (records > kDeltaRecordsMax) return -1;
  int n = 0;
  for (int r = 0; r < records; ++r) {
    const std::uint8_t* d = block + r * kDeltaRecordSize;
    const int offset = d[0] | d[1] << 8;
    // A half-set word would overwrite its neighbours with 0xFF on the board.
    if (offset % 4 != 0 || offset + 4 > kParamTableSize) return -1;
    for (int k = 0; k < 4; ++k) out[n++] = {offset + k, d[2 + k]};
  }
  return n;
}

int TapHostTiming(int rack, int slot, float* out) {
  Kavi_System_Record* record = Record();
  // The entry in the host's table has priority, so a function bound there is used in place of the
  // local one.
  if (record && record->table.entry[KAVI_POS_TAP_TIMING_QB8]) {
    return reinterpret_cast<Kavi_TapTiming_Fn>(record->table.entry[KAVI_POS_TAP_TIMING_QB8])(
        rack, slot, out);
  }
  return TAPTimingQB8(rack, slot, out);
}

std::mt19937& Random() {
  // One generator, seeded on first use, serves all later calls.
  static std::mt19937 random{std::random_device{}()};
  return random;
}

}  // namespace

// The gate for the board commands: it also returns null when there is no system record or an index
// is out of range. Callers rely on it before they index per-slot state or put slot * 8 into a
// frame.
Slot_Record* EffectsSlot(int rack, int slot) {
  Kavi_System_Record* record = Record();
  if (!record || rack < 0 || rack >= KAVI_RACKS || slot < 0 || slot >= KAVI_SLOTS) return nullptr;
  Slot_Record& s = record->racks[rack].slots[slot];
  return s.board_type == BOARD_RK8 || s.board_type == BOARD_QB8ZR ? &s : nullptr;
}

int Param_Frame(std::uint8_t* frame, int slot, int kind, int instance,
                std::span<const Pair> list1, std::span<const Pair> list2) {
  std::int32_t table1[kParamTableSize];
  std::int32_t table2[kParamTableSize];
  int length1 = 0, length2 = 0;
  // A bad index in either list fails before anything is written to the frame.
  if (!FillTable(table1, kParamTableSize, list1, length1) ||
      !FillTable(table2, kParamTableSize, list2, length2)) {
    return -1;
  }
  FrameWriter out(frame, kParamFrameCapacity);
  out.Raw(0xFC);
  out.Raw(slot * 8);
  out.Value(kind);
  out.Value(instance);
  // An empty list leaves out its whole section, number and end mark included. The sections are
  // numbered 0 for list1 and 1 for list2.
  if (!list1.empty()) {
    out.Value(0);
    PutWords(out, table1, length1);
    out.Raw(kSectionEnd);
  }
  if (!list2.empty()) {
    out.Value(1);
    PutWords(out, table2, length2);
    out.Raw(kSectionEnd);
  }
  return out.length();
}

int Param_Send(int slot, int kind, int instance, std::span<const Pair> list1,
               std::span<const Pair> list2) {
  // The payload, a second escape byte, the sum and the 0xEF.
  std::uint8_t frame[kParamFrameCapacity + 3];
  return SendShort(frame, Param_Frame(frame, slot, kind, instance, list1, list2));
}

int Patch_Send(int slot, int kind, int instance, int size, const PatchTables& t) {
  // The local input and output tables hold 28 entries, so this check must come before they are
  // filled.
  if (size <= 0 || size > 28) return -1;
  std::int32_t keys[2], keys2[2], inputs[28], outputs[28];
  int unused;
  // The inputs and outputs are checked against size, not 28: input 2 on a patch of size 2 is
  // refused.
  if (!FillTable(keys, 2, t.keys, unused) || !FillTable(keys2, 2, t.keys2, unused) ||
      !FillTable(inputs, size, t.inputs, unused) || !FillTable(outputs, size, t.outputs, unused)) {
    return -1;
  }
  std::uint8_t frame[kFrameBufferSize];
  FrameWriter out(frame, kFrameCapacity);
  out.Raw(0xF7);
  out.Raw(slot * 8);
  out.Value(kind);
  out.Value(instance);
  out.Value(size);
  auto entries = [&](const std::int32_t* table, int n) {
    for (int i = 0; i < n; ++i) {
      if (table[i] == -1) {
        out.Raw(kUnset);
      } else {
        out.Value((table[i] >> 8) & 0xFF);
        out.Value(table[i] & 0xFF);
      }
    }
  };
  entries(keys, 2);
  entries(keys2, 2);
  entries(inputs, size);
  // The frame for kSignalOutput ends after the inputs; outputs given for that kind are checked but
  // not sent.
  if (kind != kSignalOutput) entries(outputs, size);
  out.Raw(kSectionEnd);
  return SendShort(frame, out.length());
}

int Slot_PatchTable(int slot, std::span<const Pair> inputs, std::span<const Pair> outputs) {
  std::int32_t out_table[kInterfaceOutputs], in_table[kInterfaceInputs];
  int unused;
  if (!FillTable(out_table, kInterfaceOutputs, outputs, unused) ||
      !FillTable(in_table, kInterfaceInputs, inputs, unused)) {
    return -1;
  }
  std::uint8_t frame[kFrameBufferSize];
  FrameWriter out(frame, kFrameCapacity);
  out.Raw(0xF4);
  out.Raw(slot * 8);
  // Outputs come first, then inputs, with no mark between them, so only the fixed table sizes show
  // where one ends. Both go out in full even when the caller changes a single entry.
  PutEntries(out, out_table, kInterfaceOutputs);
  PutEntries(out, in_table, kInterfaceInputs);
  return SendShort(frame, out.length());
}

// Maps a signal to one number range per kind: board inputs start at 2, delays at 28, outputs at 36
// and plug-ins at 63.
int SourceCode(const Slot_Record& slot, int kind, int instance, int channel) {
  switch (kind) {
    case kSignalInput: return channel + 2;
    case kSignalOutput: return channel + 36;
    case kSignalDelay: return channel + 28;
    case kSignalFixed: return 1;
    default: break;
  }
  const Plug_Kind_Entry* k = KindById(slot, kind);
  const int base = k ? k->resource_base : 0;
  // Each instance takes ten codes above its kind's base. Base 20, instance 2, channel 1 gives 20 +
  // 20 + 1 + 63 = 104. A kind not on the slot counts with base 0.
  return base + 10 * instance + channel + 63;
}

int SendPlug(int rack, int slot, int kind, int instance, const std::uint8_t* a, int a_length,
             const std::uint8_t* b, int b_length) {
  if (!EffectsSlot(rack, slot)) return -1;
  // A block may hold at most 1199 bytes, one less than the table.
  if (a_length < 0 || b_length < 0 || a_length >= kParamTableSize || b_length >= kParamTableSize) {
    return -1;
  }
  if ((a_length && !a) || (b_length && !b)) return -1;
  Pair list1[kParamTableSize], list2[kParamTableSize];
  // The blocks change places here: b becomes section 0 and a becomes section 1. SendPlugDiff keeps
  // the same order, and the two must agree.
  const int n1 = BlockPairs(b, b_length, list1);
  const int n2 = BlockPairs(a, a_length, list2);
  return Param_Send(slot, kind, instance, {list1, static_cast<std::size_t>(n1)},
                    {list2, static_cast<std::size_t>(n2)});
}

int SendPlugDiff(int rack, int slot, int kind, int instance, const std::uint8_t* a,
                 int a_length, const std::uint8_t* b, int b_length) {
  if (!EffectsSlot(rack, slot)) return -1;
  if (a_length < 0 || b_length < 0 || (a_length && !a) || (b_length && !b)) return -1;
  static_assert(kDeltaRecordsMax * 4 <= 2048);
  // Room for 512 records of four pairs each; DeltaPairs refuses a longer block before it writes
  // any pair.
  Pair list1[kDeltaRecordsMax * 4], list2[kDeltaRecordsMax * 4];
  const int n1 = DeltaPairs(b, b_length, list1);
  const int n2 = DeltaPairs(a, a_length, list2);
  if (n1 < 0 || n2 < 0) return -1;
  return Param_Send(slot, kind, instance, {list1, static_cast<std::size_t>(n1)},
                    {list2, static_cast<std::size_t>(n2)});
}

// Asks for a full reply and returns -1 on a failed send or too few values. In each failing case
// `out` is left untouched.
int ReadPlug(int rack, int slot, int kind, int instance, std::uint8_t* out, int count) {
  if (!EffectsSlot(rack, slot)) return -1;
  if (!out || count <= 0 || count > kReadPlugMax) return -1;
  std::uint8_t frame[kFrameBufferSize] = {0xF8, static_cast<std::uint8_t>(slot * 8)};
  int length = Kavi_PutValue(frame, 2, kind);
  length = Kavi_PutValue(frame, length, instance);
  length = Kavi_PutValue(frame, length, count & 0xFF);
  Kavi_Reply_Record reply;
  if (Kavi_Frame_Send(frame, length, reply, kFrameFullReply) != 0) return -1;
  // Only values that arrived reach the plug-in.
  if (reply.count[0] < count) return -1;
  for (int i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(reply.value[0][i]);
  return 0;
}

bool PlugRunQB8(int rack, int slot, int count, const std::uint8_t* kinds,
                const std::uint8_t* instances) {
  if (!EffectsSlot(rack, slot)) return false;
  if (count < 0 || count > KAVI_POSITIONS * KAVI_INSERTS || (count && (!kinds || !instances))) {
    return false;
  }
  std::uint8_t frame[kFrameBufferSize];
  FrameWriter out(frame, kFrameCapacity);
  out.Raw(0xF5);
  out.Raw(slot * 8);
  // The three signal kinds lead the list, each as instance 0, and are sent even when count is 0.
  // The plug-ins follow in the caller's order.
  for (int v : {kSignalInput, 0, kSignalOutput, 0, kSignalDelay, 0}) out.Value(v);
  for (int i = 0; i < count; ++i) {
    out.Value(kinds[i]);
    out.Value(instances[i]);
  }
  return SendShort(frame, out.length()) == 0;
}

int PlugPatchIn(int rack, int slot, int kind, int instance, int input, int source_kind,
                int source_instance, int source_channel) {
  const Slot_Record* s = EffectsSlot(rack, slot);
  if (!s) return -1;
  // The patch size depends on the target kind: 28 inputs for the output signal, 8 for the delay, 2
  // for a plug-in. An input beyond it makes Patch_Send return -1.
  const int size = kind == kSignalOutput ? 28 : kind == kSignalDelay ? 8 : 2;
  const Pair in[1] = {{input, SourceCode(*s, source_kind, source_instance, source_channel)}};
  PatchTables tables;
  tables.inputs = in;
  return Patch_Send(slot, kind, instance, size, tables);
}

int PlugPatchKeyIn(int rack, int slot, int position, int insert, int key_rack,
                   int key_position, int key_insert) {
  const Slot_Record* s = EffectsSlot(rack, slot);
  if (!s) return -1;
  if (position < 0 || position >= KAVI_POSITIONS || insert < 0 || insert >= KAVI_INSERTS) {
    return -1;
  }
  const Plug_Instance_Record* rec = s->instances[position][insert];
  if (!rec || !rec->kind) return -1;
  Pair keys[2];
  if (key_rack != slot) {
    // This key comes in through interface inputs 8 and 9. SourceCode numbers board inputs from 2,
    // so the keys below are 10 and 11. Key position 3 with key_rack 2 gives sources 19 and 20.
    const int source = key_position + 8 * key_rack;
    QB8PatchInKavi(rack, slot, 8, source);
    QB8PatchInKavi(rack, slot, 9, source + 1);
    keys[0] = {0, 10};
    keys[1] = {1, 11};
  } else {
    if (key_position < 0 || key_position >= KAVI_POSITIONS || key_insert < 0 ||
        key_insert >= KAVI_INSERTS) {
      return -1;
    }
    const Plug_Instance_Record* key = s->instances[key_position][key_insert];
    if (!key || !key->kind) return -1;
    // The key plug-in is on this board, so its channels 0 and 1 are addressed directly, with the
    // formula SourceCode uses for plug-ins.
    const int b = key->kind->resource_base + 10 * key->instance;
    keys[0] = {0, b + 63};
    keys[1] = {1, b + 64};
  }
  PatchTables tables;
  tables.keys = keys;
  const int size = rec->kind->id == kSignalOutput ? 28 : rec->kind->id == kSignalDelay ? 8 : 2;
  return Patch_Send(slot, rec->kind->id, rec->instance, size, tables);
}

// The delay is patched as instance 0 with the position as its input, so positions outside 0..7 are
// refused.
int PatchPlugDelay(int rack, int slot, int position, int source_kind, int source_instance,
                   int source_channel) {
  return PlugPatchIn(rack, slot, kSignalDelay, 0, position, source_kind, source_instance,
                     source_channel) == 0
             ? 0
             : -1;
}

int ParamPlugDelay(int rack, int slot, int channel, int delay) {
  if (!EffectsSlot(rack, slot)) return -1;
  // Delays past 13 bits would wrap into a short one.
  const int d = std::clamp(delay, 0, 8191);
  // Sends delay * 8 as a 16-bit number, low byte first. A delay of 1000 gives 8000, or 0x1F40: low
  // byte 0x40, high byte 0x1F. The largest, 8191, gives 0xFFF8.
  return ParamByte(slot, kSignalDelay, channel, (d << 3) & 0xFF, (d >> 5) & 0xFF);
}

int QB8PatchInKavi(int rack, int slot, int input, int source) {
  if (!EffectsSlot(rack, slot)) return -1;
  const Pair in[1] = {{input, source}};
  return Slot_PatchTable(slot, in, {});
}

int QB8PatchOutKavi(int rack, int slot, int output, int interface_channel, int source_kind,
                    int source_instance, int source_channel) {
  if (!EffectsSlot(rack, slot)) return -1;
  // The signal is led to the board output first and the output to the interface channel second. If
  // the first step fails the interface table is not sent; if the second fails the first stays in
  // place.
  if (PlugPatchIn(rack, slot, kSignalOutput, 0, output, source_kind, source_instance,
                  source_channel) != 0) {
    return -1;
  }
  // The interface table counts outputs from 1, so output 0 is entered as 1.
  const Pair out[1] = {{interface_channel, output + 1}};
  return Slot_PatchTable(slot, {}, out);
}

// Half-dB steps around 180 for 0 dB: -90 dB gives 0 and +30 dB gives 240. Fractions are cut
// towards zero, so -6.3 dB becomes 180 - 12 = 168. NaN counts as 0 dB.
int GainCode(float db) {
  if (std::isnan(db)) return 180;
  const double code = std::trunc(static_cast<double>(db) * 2.0) + 180.0;
  // The clamp works on the double, before the cast, because converting an infinite or huge value
  // to int is undefined.
  return static_cast<int>(std::clamp(code, 0.0, 240.0));
}

int QB8GainInKavi(int rack, int slot, int channel, float db) {
  if (!EffectsSlot(rack, slot)) return -1;
  return ParamByte(slot, kSignalInput, channel, GainCode(db), 0);
}

int QB8GainOutKavi(int rack, int slot, int channel, float db) {
  if (!EffectsSlot(rack, slot)) return -1;
  return ParamByte(slot, kSignalOutput, channel, GainCode(db), 0);
}

// Sends the slot as given, without asking EffectsSlot, so the caller has to pass a valid one.
int Slot_Command(int slot, int value) {
  std::uint8_t frame[kFrameBufferSize] = {0xF6, static_cast<std::uint8_t>(slot * 8)};
  return SendShort(frame, Kavi_PutValue(frame, 2, value));
}

int Catalogue_MaxForId(int id) {
  const Plug_Kind_Entry* row = Catalogue_FindById(id);
  // A kind that the catalogue lacks may have 4 instances.
  return row ? row->max_instances : 4;
}

int Slot_SendKindTable(int rack, int slot) {
  Slot_Record* s = EffectsSlot(rack, slot);
  if (!s) return -1;
  std::uint8_t frame[kFrameBufferSize];
  FrameWriter out(frame, kFrameCapacity);
  out.Raw(0xF9);
  out.Raw(slot * 8);
  for (int i = 0; i < 8; ++i) out.Value(0);
  for (int v : {kSignalInput, 1, kSignalOutput, 1, kSignalDelay, 1}) out.Value(v);
  for (int k = 0; k < s->kind_count && k < KAVI_KINDS_PER_SLOT; ++k) {
    Plug_Kind_Entry* kind = s->kinds[k];
    if (!kind) break;
    // The limit is also stored in the kind, even if the send later fails. RessourcePlugFreeQB8
    // counts down from that field.
    kind->max_instances = static_cast<std::uint8_t>(Catalogue_MaxForId(kind->id));
    out.Value(kind->id);
    out.Value(kind->max_instances);
  }
  return SendShort(frame, out.length());
}

int Plug_PatchOutputs(int rack, int slot, int kind, int instance, int base, int n) {
  if (!EffectsSlot(rack, slot) || n < 0 || n > 28) return -1;
  Pair outputs[28];
  // These codes match SourceCode only if base is the kind's resource_base plus 10 * instance.
  for (int k = 0; k < n; ++k) outputs[k] = {k, base + k + 63};
  PatchTables tables;
  tables.outputs = {outputs, static_cast<std::size_t>(n)};
  // A plug-in patch has at least two entries, even with one output or none. For the delay the size
  // stays 8, so a larger n fails.
  const int size = kind == kSignalOutput ? 28 : kind == kSignalDelay ? 8 : std::max(2, n);
  return Patch_Send(slot, kind, instance, size, tables);
}

int RessourcePlugFreeQB8(int rack, int slot, Kavi_String_List* list) {
  if (!list) return 0;
  list->count = 0;
  const Slot_Record* s = EffectsSlot(rack, slot);
  if (!s) return 0;
  for (const Plug_Kind_Entry* kind : s->kinds) {
    // The list ends at the first unusable kind, so kinds behind a gap are not listed.
    if (!Kind_Usable(kind) || list->count >= KAVI_LIST_LINES) break;
    int placed = 0;
    for (const auto& position : s->instances) {
      for (const Plug_Instance_Record* rec : position) {
        if (rec && rec->kind == kind) ++placed;
      }
    }
    char name[17] = {};
    // Copies at most 16 characters; the 17th byte stays zero and ends the name even when all 16
    // are used.
    std::memcpy(name, kind->library->information, 16);
    // QB8test cuts the name out again by skipping four characters, which fits this format with a
    // one-digit count. Change both together.
    std::snprintf(list->lines[list->count], KAVI_LIST_LINE_SIZE, "%d - %s",
                  kind->max_instances - placed, name);
    ++list->count;
  }
  return list->count;
}

int FreeCPUCycle_Measure(int rack, int slot, std::int32_t* out1, std::int32_t* out2) {
  const Slot_Record* s = EffectsSlot(rack, slot);
  if (!s) return -1;
  std::int32_t free1, free2;
  const int status = HostStatus();
  if (status == KAVI_STATUS_OFFLINE || status == KAVI_STATUS_NO_SYSTEM) {
    // With no board to ask, both results come from the catalogue costs. 5500 placed gives (22000 -
    // 5500) * 100 / 22000 = 75 percent.
    free1 = free2 = (kBudget - PlacedCost(*s)) * 100 / kBudget;
  } else {
    Slot_Info info;
    if (!Slot_ReadInfo(slot, info)) return -1;
    // Clamping comes before the multiplication, which keeps the product within int and the result
    // within 0..100. A reading of 11000 gives 50.
    free1 = std::clamp(info.words[3], 0, kBudget) * 100 / kBudget;
    free2 = std::clamp(info.words[4], 0, kBudget) * 100 / kBudget;
  }
  if (out1) *out1 = free1;
  if (out2) *out2 = free2;
  return 0;
}

int QB8plug(int rack, int slot, int position, int insert, const char* name, bool stereo) {
  const Slot_Record* s = EffectsSlot(rack, slot);
  if (!s) return -1;
  std::int32_t a, b;
  // A board that cannot be read refuses the placement here. Offline the call succeeds from the
  // catalogue costs, so plug-ins can still be placed.
  if (FreeCPUCycle_Measure(rack, slot, &a, &b) != 0) return -1;
  if (position < 0 || position >= KAVI_POSITIONS || insert < 0 || insert >= KAVI_INSERTS) {
    return -1;
  }
  const int free = kPlaceBudget - PlacedCost(*s);
  const int new_cost = CostByName(name);
  int old_cost = 0;
  // The plug-in being replaced gives its cost back. With 20000 placed, 1600 is free; replacing one
  // of 3000 leaves room for anything below 4600.
  if (const Plug_Instance_Record* rec = s->instances[position][insert]; rec && Kind_Usable(rec->kind)) {
    old_cost = CostByName(reinterpret_cast<const char*>(rec->kind->library->information));
  }
  // Stereo is placed on even positions only. An odd one returns 0 with nothing placed, so 0 does
  // not prove a placement.
  if (stereo && (position & 1)) return 0;
  if (new_cost < free + old_cost) {
    Plug_Place(rack, slot, position, insert, name, stereo);
    return 0;
  }
  ShowMessage(" RK8 CPU FULL", "kavi");
  return -2;
}

int QB8plugCheck(int rack, int slot) {
  Slot_Record* s = EffectsSlot(rack, slot);
  if (!s) return -1;
  float tempo = 0.0f;
  bool changed = false;
  // TAPTimingQB8 can succeed without writing a tempo, so the value starts at 0 and 0 is ignored.
  // An unchanged tempo is not passed on again.
  if (TapHostTiming(rack, slot, &tempo) != -1 && tempo != 0.0f && tempo != s->tap_tempo) {
    s->tap_tempo = tempo;
    changed = true;
  }
  int delivered = 0;
  for (auto& position : s->instances) {
    for (Plug_Instance_Record* rec : position) {
      if (!rec || !rec->kind) continue;
      // Instances are polled on each call whether or not the tempo changed; only polls that return
      // 1 are counted in the result.
      if (Plug_Instance_Poll(rack, slot, *rec) == 1) ++delivered;
      if (changed && rec->handle && Kind_Usable(rec->kind)) {
        // Passes the address of the tempo stored in the slot record, not of the local copy, which
        // ends with this call.
        rec->kind->library->ProvideInformations(rec->handle, FXGUI_PROVIDE_TAP_TEMPO, 1,
                                                &s->tap_tempo);
      }
    }
  }
  return delivered;
}

std::int32_t TAPTimingQB8(std::int32_t rack, std::int32_t slot, float* out) {
  if (!EffectsSlot(rack, slot)) return -1;
  std::uint8_t frame[kFrameBufferSize] = {0xFB, static_cast<std::uint8_t>(slot * 8)};
  const int length = Kavi_PutValue(frame, 2, 48);
  Kavi_Reply_Record reply;
  if (Kavi_Frame_Send(frame, length, reply, kFrameFullReply) != 0) return -1;
  if (reply.count[0] < 10) return -1;
  int t[5];
  int p = -1;
  int* history = tap_history[rack][slot];
  for (int i = 0; i < 5; ++i) {
    // The reply holds five words, high byte first. If several differ from the history, the one
    // with the highest index is taken as the newest.
    t[i] = reply.value[0][2 * i] * 256 + reply.value[0][2 * i + 1];
    if (t[i] != history[i]) p = i;
  }
  // The history is updated before the checks below, so each change is reported once and a second
  // caller on the same slot gets -1.
  std::copy(t, t + 5, history);
  if (p < 0) return -1;
  // A zero word is no tempo.
  if (t[p] == 0) return -1;
  long sum = t[p];
  int accepted = 1;
  // Walks back through the ring over up to three earlier words and stops at the first that is more
  // than 10 percent off. With 1000, then 1050, 980 and 1300 before it, the first three average
  // 1010.
  for (int j = 1; j <= 3; ++j) {
    // The extra + 5 keeps the index positive: for p = 1 and j = 3, -2 becomes 3.
    const int k = ((p - j) % 5 + 5) % 5;
    if (std::abs(t[p] - t[k]) / static_cast<double>(t[p]) > 0.1) break;
    sum += t[k];
    ++accepted;
  }
  const long q = sum / accepted;
  const double frequency = FrequenceSysteme();
  // A zero frequency or a very short interval gives d = 0; `out` is then left alone though the
  // call returns 0. Otherwise d = 500 gives a tempo of 120.
  const double d = frequency != 0.0 ? std::trunc(q * 46.0 / frequency) : 0.0;
  if (d != 0.0 && out) *out = static_cast<float>(60000.0 / d);
  return 0;
}

// Exercises placement with random calls on the given board, so it changes what is placed there.
// The list of names is taken once at the start, and the return value is a random number, not a
// status.
int QB8test(int rack, int slot) {
  auto& random = Random();
  Kavi_String_List list{};
  RessourcePlugFreeQB8(rack, slot, &list);
  const int places = static_cast<int>(random() % 50);
  for (int i = 0; i < places && list.count > 0; ++i) {
    const char* line = list.lines[random() % list.count];
    const char* name = std::strlen(line) > 4 ? line + 4 : "";
    QB8plug(rack, slot, static_cast<int>(random() % 8), static_cast<int>(random() % 4), name,
            false);
  }
  const int removals = static_cast<int>(random() % 32);
  for (int i = 0; i < removals; ++i) {
    QB8plug(rack, slot, static_cast<int>(random() % 8), static_cast<int>(random() % 4), "",
            false);
  }
  return static_cast<int>(random() % 255);
}

int ReadVumeter(std::int32_t* out, int count) {
  // The meter read takes the link for itself (INIT); a silent interface then times out
  // into NO SYSTEM as any read does.
  StatusPut(KAVI_STATUS_INIT);
  for (int i = 0; i < count; ++i) {
    const int r = LecRap(static_cast<std::uint8_t>(i));
    // Zero is handled apart because its logarithm is minus infinity.
    double x = r == 0 ? -90.0 : 20.0 * std::log10(r / 255.0);
    if (x < -90.0) x = -90.0;
    // Uses the scale of GainCode: a reading of 255 gives 180, 128 gives 169 and 0 gives 0. With a
    // null `out` the meters are still read.
    if (out) out[i] = static_cast<std::int32_t>(std::trunc(x * 2.0)) + 180;
  }
  return count;
}

void ResetBoardCommandsForTest() { std::memset(tap_history, 0, sizeof tap_history); }

}  // namespace kavi
