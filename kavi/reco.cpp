/*
 * Probes the boards over port and CRC exchanges and writes the types, versions, memory sizes and
 * plug-in kinds found into the host's system record. Init must store that record first; Reco then
 * clears the types and runs the steps in a fixed order, because later steps examine only local
 * slots that are still empty. Many readings are taken three times and settled by Vote. A step
 * returns false when the link status is 5, and Reco then clears the types again.
 */
#include "kavi/reco.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "kavi/ethersound.h"
#include "kavi/frame.h"
#include "kavi/link.h"
#include "kavi/plug_host.h"
#include "kavi/sysdeps.h"

namespace kavi {
namespace {

// Null until Init; the record belongs to the host and is only pointed to here.
Kavi_System_Record* record = nullptr;
int library_count = 0;
Plug_Library_Record libraries[KAVI_LIBRARIES];

// The partner input mask of the previous recognition; kept when a reading is not confirmed.
int partner_input_mask = 0xFF;

// Kind, library and instance records live until the process ends; owning them here keeps
// them reachable.
std::vector<std::unique_ptr<Plug_Instance_Record>> instance_store;
// Slots hold raw pointers into these stores. Growing a vector moves the unique_ptrs but not the
// records, so those pointers stay valid.
std::vector<std::unique_ptr<Plug_Kind_Entry>> kind_store;
std::vector<std::unique_ptr<Plug_Library_Record>> library_store;

// Local slot s is addressed as s * 8, so slots 0..7 use 0..56 and the DSP address 64 comes next.
constexpr int kLocalSlots = 8;
constexpr std::uint8_t kDspAddress = 64;

bool ValidSlot(int rack, int slot) {
  return rack >= 0 && rack < KAVI_RACKS && slot >= 0 && slot < KAVI_SLOTS;
}

// Checks neither the record nor the indices; callers must have done so.
Slot_Record& SlotOf(int rack, int slot) { return record->racks[rack].slots[slot]; }

// A time-out during recognition means there is no system: nothing found stands.
bool LinkLost() { return Status() == 5; }

// Clears types and versions only. Kind and instance pointers stay in the slots, so a later
// recognition reuses them.
void ClearTypes() {
  for (auto& rack : record->racks) {
    for (auto& slot : rack.slots) {
      slot.board_type = BOARD_EMPTY;
      slot.version[0] = slot.version[1] = slot.version[2] = 0;
    }
  }
}

int Register(std::uint8_t reg) { return InPort(reg, 3); }

int Confirmed(std::initializer_list<std::uint8_t> bytes) {
  return Kavi_Send_CRC(static_cast<int>(bytes.size()), bytes.begin());
}

// Sends the code before each of three readings; empty when all three differ, leaving the fallback
// to the caller.
std::optional<int> MaskVote(std::uint8_t code) {
  int readings[3];
  for (int& r : readings) {
    OutPort(code, 3);
    r = LecRap(0);
  }
  return Vote(readings[0], readings[1], readings[2]);
}

// Steps 1..3: control board, local inputs and outputs.
bool RecoLocalRack() {
  const int a = Register(17) >> 4;
  const int b = Register(18) >> 4;
  // The low four bits come from register 9 and the high four from register 16: 0x30 and 0x20 give
  // 3 + 0x20 = 35.
  const int c = ((Register(9) >> 4) + (Register(16) & 0xF0)) & 0xFF;
  if (LinkLost()) return false;
  if (a + b + c != 0) {
    Slot_Record& control = SlotOf(0, KAVI_SLOT_CONTROL);
    control.board_type = BOARD_WT64;
    control.version[0] = static_cast<std::int16_t>(a);
    control.version[1] = static_cast<std::int16_t>(b);
    control.version[2] = static_cast<std::int16_t>(c);
  }
  // No agreement means no board: every bit set.
  const int inputs = MaskVote(85).value_or(0xFF);
  if (LinkLost()) return false;
  const int outputs = MaskVote(21).value_or(0xFF);
  if (LinkLost()) return false;
  for (int s = 0; s < kLocalSlots; ++s) {
    // A clear bit means a board is present: mask 0xFD marks slot 1. Outputs are tested second, so
    // a slot clear in both masks ends as BOARD_GN8D.
    if (!(inputs & (1 << s))) SlotOf(0, s).board_type = BOARD_PW8D;
    if (!(outputs & (1 << s))) SlotOf(0, s).board_type = BOARD_GN8D;
  }
  return true;
}

// Steps 4..5: the partner rack of a MASTER/SLAVE link.
bool RecoPartnerRack() {
  // Having no partner is not a failure; true lets the remaining steps run.
  if (Status() != 2 && Status() != 3) return true;
  if (const auto mask = MaskVote(53)) partner_input_mask = *mask & 0xFF;
  if (LinkLost()) return false;
  for (int s = 0; s < kLocalSlots; ++s) {
    if (!(partner_input_mask & (1 << s))) SlotOf(1, s).board_type = BOARD_PW8D;
  }
  int readings[3];
  for (int& r : readings) {
    // The first reading is discarded; only the one after the pause counts, without its lowest bit.
    LecRap(101);
    PauseMs(1);
    r = LecRap(101) >> 1;
  }
  if (LinkLost()) return false;
  int m = Vote(readings[0], readings[1], readings[2]).value_or(0);
  // A slot cannot hold both an input and an output board, so an overlap means the reading is
  // inverted. With input mask 0xFE (input board in slot 0), a reading of 0xFD overlaps at bit 0
  // and becomes 0x02, an output board in slot 1.
  if (m & ~partner_input_mask & 0xFF) m = ~m & 0xFF;
  for (int s = 0; s < kLocalSlots; ++s) {
    if (m & (1 << s)) SlotOf(1, s).board_type = BOARD_GN8D;
  }
  return true;
}

// Step 6: KX8D and QB8.
bool RecoKx8dQb8() {
  for (int s = 0; s < kLocalSlots; ++s) {
    Slot_Record& slot = SlotOf(0, s);
    if (slot.board_type != BOARD_EMPTY) continue;
    const auto address = static_cast<std::uint8_t>(s * 8);
    int readings[3];
    for (int& r : readings) r = Confirmed({0xFA, address});
    if (LinkLost()) return false;
    const int v = Vote(readings[0], readings[1], readings[2]).value_or(0);
    if (v < 1 || v > 9) continue;
    slot.board_type = BOARD_KX8D;
    // Code 1 means no memory; codes 2..9 give 4095 and then roughly double each time, up to 128 *
    // 4096 - 1 = 524287.
    slot.memory_size = v == 1 ? 0 : (1 << (v - 2)) * 4096 - 1;
    slot.version[0] = static_cast<std::int16_t>(Confirmed({0xFB, address, 0}));
    if (slot.version[0] >= KAVI_QB8_FIRST_MAJOR) slot.board_type = BOARD_QB8;
    slot.version[1] = static_cast<std::int16_t>(Confirmed({0xFB, address, 1}));
    if (LinkLost()) return false;
  }
  return true;
}

// Step 7: effects boards.
bool RecoEffectsBoards() {
  for (int s = 0; s < kLocalSlots; ++s) {
    Slot_Record& slot = SlotOf(0, s);
    if (slot.board_type != BOARD_EMPTY) continue;
    OutPort(240, 0);
    OutPort(static_cast<std::uint8_t>(s * 8), 2);
    std::int32_t id = 0;
    std::int32_t info[kBoardInfoWords] = {};
    const bool found = Board_QueryId(s, &id) && (id == 23 || id == 24) && Board_QueryInfo(s, info);
    // Tested before found, so that a time-out ends recognition instead of passing for an empty
    // slot.
    if (LinkLost()) return false;
    if (!found) continue;
    // Must come before the kind table is used, since it creates the entries. The slot's type is
    // still empty here, so InitRK8 skips its catalogue fill.
    InitRK8(0, s);
    slot.board_type = id == 23 ? BOARD_QB8ZR : BOARD_RK8;
    const auto word1 = static_cast<std::uint32_t>(info[1]);
    slot.version[0] = static_cast<std::int16_t>((word1 >> 24) & 0xFF);
    slot.version[1] = static_cast<std::int16_t>((word1 >> 16) & 0xFF);
    slot.version[2] = static_cast<std::int16_t>((word1 >> 8) & 0xFF);
    // Fewer than three extra values means no kinds, never a wrapped count.
    slot.kind_count = static_cast<std::uint8_t>(std::clamp(info[10] - 3, 0, int{KAVI_KINDS_PER_SLOT}));
    Slot_Info slot_info;
    Slot_ReadInfo(s, slot_info);
    const Plug_Kind_Entry* first = slot.kinds[0];
    const bool unbound = !first || !first->library || !first->library->handle;
    // A table whose first kind is already bound is kept, unless the flags value is 93 or more.
    if (unbound || slot_info.flags >= 93) {
      const int kinds = Slot_ReadKinds(0, s, slot.kinds, KAVI_KINDS_PER_SLOT);
      // A result of -1 becomes zero kinds.
      slot.kind_count = static_cast<std::uint8_t>(std::clamp(kinds, 0, int{KAVI_KINDS_PER_SLOT}));
    }
    Slot_Setup(0, s);
    if (LinkLost()) return false;
  }
  return true;
}

// Sends the query, reads, then sends 251 to the same address, three times over. Without a majority
// it returns 0, which the board query takes as no board.
int QueryExchange(std::uint8_t query, std::uint8_t address) {
  int readings[3];
  for (int& r : readings) {
    OutPort(query, 0);
    OutPort(address, 2);
    r = LecRap(99);
    OutPort(251, 0);
    OutPort(address, 2);
  }
  return Vote(readings[0], readings[1], readings[2]).value_or(0);
}

// Step 8: QY8 and JQ8.
bool RecoDigitalBoards() {
  OutPort(254, 7);
  OutPort(255, 7);
  for (int s = 0; s < kLocalSlots; ++s) {
    Slot_Record& slot = SlotOf(0, s);
    if (slot.board_type != BOARD_EMPTY) continue;
    const auto address = static_cast<std::uint8_t>(s * 8);
    const int v = QueryExchange(250, address);
    if (LinkLost()) return false;
    if (v <= 127) continue;
    // 128..191 is a QY8 and 192 upwards a JQ8.
    slot.board_type = v > 191 ? BOARD_JQ8 : BOARD_QY8;
    if (slot.board_type == BOARD_QY8) {
      slot.memory_size = v == 128 ? 256 : v == 144 ? 24576 : v == 160 ? 49152 : v == 176 ? 98304 : 0;
    }
    LecRap(99);
    const int w = QueryExchange(252, address);
    if (LinkLost()) return false;
    // The lowest bit is dropped, then each half is a version number: 0x46 becomes 0x23, version
    // 2.3.
    slot.version[0] = static_cast<std::int16_t>((w >> 1) >> 4);
    slot.version[1] = static_cast<std::int16_t>((w >> 1) & 15);
  }
  return true;
}

bool HoldsInputBoard(int slot) {
  for (int rack = 0; rack < 2; ++rack) {
    const int type = SlotOf(rack, slot).board_type;
    if (type == BOARD_PW8D || type == BOARD_QY8 || type == BOARD_RK8) return true;
  }
  return false;
}

// Unless register 254 reads 259, the firmware is set to 0.0 and nothing else is touched. Register
// 253 chooses which byte of 252 holds the version: with 4, 0x2100 means 2.1; otherwise 0x0021
// does.
void RecoEtherSoundFirmware() {
  Rack_Header& local = record->racks[0].header;
  if (Es_Read(254) != 259) {
    local.es_firmware_high = local.es_firmware_low = 0;
    return;
  }
  const int m = Es_Read(253);
  const int x = Es_Read(252);
  if (m == 4) {
    local.es_firmware_high = static_cast<std::uint8_t>((x >> 12) & 15);
    local.es_firmware_low = static_cast<std::uint8_t>((x >> 8) & 15);
  } else {
    local.es_firmware_high = static_cast<std::uint8_t>((x >> 4) & 15);
    local.es_firmware_low = static_cast<std::uint8_t>(x & 15);
  }
  Rack_Header& partner = record->racks[1].header;
  partner.es_local_mac[2] = static_cast<std::uint16_t>(Es_Read(250));
  partner.es_local_mac[1] = static_cast<std::uint16_t>(Es_Read(249));
  partner.es_local_mac[0] = static_cast<std::uint16_t>(Es_Read(248));
  Es_Write(136, 256);
  Es_Write(133, 255);
}

// Reads 64 values in two halves per pass and counts how many of the 16 groups of four match the
// pattern. The result is 0 when every pass fails, and 1 when three good passes all disagree.
int SelfTest() {
  constexpr std::uint8_t kGroup[4] = {0x53, 0x30, 0x53, 0x45};
  int counts[3] = {};
  bool succeeded[3] = {};
  for (int pass = 0; pass < 3; ++pass) {
    std::int32_t values[64] = {};
    const bool first = RequeteInfoDSP(8, values, 0, 32) == 1;
    const bool second = RequeteInfoDSP(8, values + 32, 32, 32) == 1;
    if (!(first && second)) continue;
    int groups = 0;
    for (int g = 0; g < 16; ++g) {
      bool same = true;
      for (int i = 0; i < 4; ++i) same = same && values[g * 4 + i] == kGroup[i];
      if (same) ++groups;
    }
    succeeded[pass] = true;
    for (int i = 0; i < 3; ++i) {
      // A good pass also fills the places of passes that have not succeeded, so one good pass is
      // enough for a majority: only pass 1 succeeding with 16 gives 16, 16, 16.
      if (i == pass || !succeeded[i]) counts[i] = groups;
    }
  }
  return Vote(counts[0], counts[1], counts[2]).value_or(1);
}

// Step 9, one run: the DSP board.
bool RecoDspBoard() {
  record->dsp_address = kDspAddress;
  Slot_Record& dsp = SlotOf(0, KAVI_SLOT_DSP);  // 64 / 8 + 1
  dsp.board_type = BOARD_EMPTY;
  dsp.version[0] = dsp.version[1] = dsp.version[2] = 0;

  OutPort(kDspAddress, 0);
  OutPort(24, 3);
  OutDsp(252);
  const int mode_a = record->racks[0].header.dsp_mode_a;
  OutDsp(static_cast<std::uint8_t>(mode_a >= 192 && mode_a <= 194
                                       ? mode_a
                                       : record->racks[0].header.dsp_mode_b));

  int readings[3];
  for (int& r : readings) r = Confirmed({0xFA, kDspAddress});
  if (LinkLost()) return false;
  const int id = Vote(readings[0], readings[1], readings[2]).value_or(0);
  // A missing DSP board is a valid outcome, so recognition still completes.
  if (id < 20 || id > 22) return true;
  dsp.board_type = BOARD_DSP;

  dsp.version[0] = static_cast<std::int16_t>(Confirmed({0xFB, kDspAddress, 0}));
  dsp.version[1] = static_cast<std::int16_t>(Confirmed({0xFB, kDspAddress, 1}));
  if (dsp.version[0] > 3) {
    const int r = Confirmed({0xFB, kDspAddress, 2});
    // Each half of the byte is a decimal digit: 0x12 gives 12.
    dsp.version[2] = static_cast<std::int16_t>((r >> 4) * 10 + (r & 15));
  }

  int boundary = kDspAddress;
  // Walks down from slot 7 to the first input board in either rack, so the types must already be
  // set. A board in slot 5 stops it at 48, one in slot 7 leaves 64, and none in 4..7 gives 32.
  for (int s = 7; s >= 4 && !HoldsInputBoard(s); --s) boundary = s * 8;
  Confirmed({0xFC, kDspAddress, static_cast<std::uint8_t>(boundary), 95});

  RecoEtherSoundFirmware();
  record->racks[0].header.dsp_selftest = static_cast<std::uint8_t>(SelfTest());
  return !LinkLost();
}

}  // namespace

Kavi_System_Record* Record() { return record; }

int LibraryCount() { return library_count; }

Plug_Library_Record* Libraries() { return libraries; }

void Init(Kavi_System_Record* host_record) {
  record = host_record;
  library_count = Plug_Catalogue_Build(libraries);
}

// Returns the value that at least two readings share, or nothing when all differ: 5, 7, 5 gives 5.
// Two matching pairs imply three equal values, so the order of the tests does not matter.
std::optional<int> Vote(int a, int b, int c) {
  std::optional<int> result;
  if (a == b) result = a;
  if (b == c) result = b;
  if (a == c) result = c;
  return result;
}

// Prefers the host's own status function; the table entry must have the Kavi_StatusQuery_Fn
// signature.
int HostStatus() {
  if (record && record->table.entry[KAVI_POS_STATUS_KAVI]) {
    return reinterpret_cast<Kavi_StatusQuery_Fn>(record->table.entry[KAVI_POS_STATUS_KAVI])();
  }
  return Status();
}

// Returns 1 only after a complete run, and 0 without a record, when offline or when the link is
// lost.
int Reco() {
  if (!record) return 0;
  ClearTypes();
  // Without hardware every reading is 0; recognition must not invent boards from that.
  if (Offline()) return 0;
  // The chain stops at the first failing step. The DSP step runs twice, and the second run
  // replaces the first one's slot results.
  const bool complete = RecoLocalRack() && RecoPartnerRack() && RecoKx8dQb8() &&
                        RecoEffectsBoards() && RecoDigitalBoards() && RecoDspBoard() &&
                        RecoDspBoard();
  if (!complete) {
    ClearTypes();
    return 0;
  }
  return 1;
}

// Fills only null pointers, so repeated calls keep existing records. An invalid slot or a missing
// record is ignored.
void InitRK8(int rack, int slot_index) {
  if (!record || !ValidSlot(rack, slot_index)) return;
  Slot_Record& slot = SlotOf(rack, slot_index);
  for (auto& position : slot.instances) {
    for (auto& instance : position) {
      if (instance) continue;
      instance_store.push_back(std::make_unique<Plug_Instance_Record>());
      instance = instance_store.back().get();
    }
  }
  for (auto& kind : slot.kinds) {
    if (kind) continue;
    kind_store.push_back(std::make_unique<Plug_Kind_Entry>());
    library_store.push_back(std::make_unique<Plug_Library_Record>());
    kind = kind_store.back().get();
    kind->library = library_store.back().get();
    slot.kind_count = 0;
  }
  const int status = HostStatus();
  // In these two states the kinds come from the catalogue, and only if the first kind has no bound
  // library.
  if ((status == 4 || status == 5) &&
      (slot.board_type == BOARD_RK8 || slot.board_type == BOARD_QB8ZR)) {
    slot.version[0] = slot.version[1] = slot.version[2] = 0;
    if (!slot.kinds[0]->library->handle) {
      const int kinds = Slot_KindsFromCatalogue(slot.kinds);
      slot.kind_count = static_cast<std::uint8_t>(std::clamp(kinds, 0, int{KAVI_KINDS_PER_SLOT}));
    }
  }
}

bool Command_Synchro_WT(int source) {
  static constexpr int kExpected[5] = {0, 2, 4, 5, 12};
  if (source < 0 || source > 4) return false;
  // The high four bits of register 240 + source must equal the table value: source 3 reads 243 and
  // expects 5.
  return (Register(static_cast<std::uint8_t>(240 + source)) >> 4) == kExpected[source];
}

int Status_Synchro_WT() {
  return ((Register(25) >> 4) | ((Register(26) >> 4) << 4)) & 0xFF;
}

double FrequenceSysteme() {
  const int n = (Register(0) >> 4) + ((Register(1) >> 4) << 4);
  // n is built from two four-bit halves, so the divisor stays within 257..512 and cannot be zero;
  // n = 112 gives 20000 / 400 = 50.
  return 20000.0 / (512 - n);
}

int Command_Synchro_DSP(int value) {
  return Confirmed({0xF6, 0x41, static_cast<std::uint8_t>(value)});
}

// The stores are left alone, because the slots of a host record may still point into them.
void ResetRecoForTest() {
  record = nullptr;
  library_count = 0;
  partner_input_mask = 0xFF;
}

}  // namespace kavi
