// The EtherSound link: one exchange per synchronisation pass keeps the local and distant
// remote states, the four cores and the remote modules of their racks in step with the
// show, inside the network's access semaphore.
#include "deskora/engine/ethersound_link.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "deskora/engine/boards.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/interface_port.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/engine/timing.h"
#include "deskora/model/console_state.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/io_names.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/operator.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "platform/sys/clock.h"
#include "platform/sys/random.h"
#include "platform/sys/settings.h"

namespace {

constexpr int kUnknown = 0x7F00;
constexpr int kChannels = 64;
constexpr int kCores = 4;
constexpr int kFirstCoreChannel = 144;
constexpr int kCoreChannels = 256;
// Value of an output object's patch that means no patch; SendOutputChannel sends it as the byte
// 0xF7.
constexpr int kNoPatch = 400;
// Counts the first call too: one send and at most nine repeats.
constexpr int kTries = 10;
// An idle exchange watches the network four times a second: each core's connection once a
// second in the round robin.
constexpr int kIdlePollMs = 250;

// Settings of the local device.
constexpr int kSettingRemoteWrite = 41;
constexpr int kSettingKeepOpen = 42;
constexpr int kSettingClock = 44;

// Registers.
constexpr int kRegStatus = 130;
constexpr int kRegProduct = 133;
constexpr int kRegGuard = 181;
constexpr int kRegUnlock = 191;
constexpr int kRegTag = 221;
constexpr int kRegFoundMac = 227;
constexpr int kRegFoundIdA = 231;
constexpr int kRegFoundId = 232;
constexpr int kRegSearch = 240;
constexpr int kRegClock = 241;
constexpr int kRegId = 247;
constexpr int kRegFirmware = 252;
constexpr int kRegVersion = 253;
constexpr int kRegType = 254;
constexpr int kCoreProduct = 4335;
constexpr int kCoreType = 259;
constexpr int kSearchEnd = 0x8000;

// Stopwatch slots of the diagnostics graphs.
constexpr int kSlotRemote = 4;
constexpr int kSlotReco = 6;
constexpr int kSlotEs = 7;
constexpr int kSlotNexOff = 20;
constexpr int kSlotNexOn = 21;

// state climbs from 0 to 3 in Connect: 1 once the id is held by this core alone, 2 once type,
// version and product match, 3 once the rack has been read. Modules are sent to at 3 only. id may
// be used for requests while has_id is set; last_mac is the address seen at the core's last turn,
// so that a changed address drops the connection.
struct Core {
  int state = 0;
  int id = 0;
  bool has_id = false;
  std::array<int, 3> last_mac{};
};

// What a core output's remote module last received.
struct OutputShadow {
  // While a valid flag is false the values beside it mean nothing and the comparison reports a
  // difference, which forces a first send.
  bool geq_valid = false;
  std::array<std::uint8_t, 50> geq{};  // the 31 band codes, then unused
  bool blocks_valid = false;
  std::array<std::uint8_t, 25> eq{};
  std::array<std::uint8_t, 6> compressor{};
  std::array<std::uint8_t, 6> gate{};
  int delay = 0;
  int level = 0;
};

// Holds a single request: a new one replaces a request still waiting. A count of 64 stands for all
// channels, and the channel list is then not filled in.
struct ReadQueue {
  bool queued = false;
  int group = 0;
  int count = 0;
  std::array<int, kChannels> channels{};
};

// A value that is absent or out of range in the settings stays empty, and the protection word that
// needs it is then not written at all.
struct UnlockSettings {
  bool loaded = false;
  std::optional<std::uint16_t> fixed, open_guard, close_guard;
  std::optional<std::array<int, 8>> order;
};

struct Link {
  // EsPreampTable: [table A/B][channel][column 0 local or distant, 1..4 cores].
  std::array<std::array<std::array<int, 5>, kChannels>, 2> preamps{};
  std::array<Core, kCores> cores{};
  // The core whose turn comes at the next Core_Service.
  int next_core = 0;
  bool discovered = false;
  EsDeviceList list;
  // Length of the device list last announced to the panels, kept so that an unchanged count does
  // not announce it again.
  int shown_count = 0;
  ReadQueue queue;
  std::array<OutputShadow, kCoreChannels> shadows{};
  // The processing records the output modules last received.
  std::vector<std::uint8_t> sent_records =
      std::vector<std::uint8_t>(static_cast<std::size_t>(kCoreChannels) * page::kProcChannelSize);
  std::array<std::array<int, 2>, 6> versions{};
  std::int32_t test_flag = 0;
  // Core outputs the remote test patched at random: each gets the page's patch back once the
  // test stops and its core is there.
  std::bitset<kCoreChannels> tested;
  UnlockSettings unlock;
  // When the network was last watched, and how often an exchange with nothing to ask does.
  std::optional<plat::sys::SteadyTime> last_poll;
  std::chrono::milliseconds idle_poll{kIdlePollMs};

  Link() {
    for (auto& table : preamps)
      for (auto& row : table) row.fill(kUnknown);
  }
};

// Built on first use, so it does not depend on the initialisation order of other files' globals.
Link& L() {
  static Link link;
  return link;
}

std::size_t Z(int i) { return static_cast<std::size_t>(i); }

// Relies on the link states from kKaviLocal to kKaviSlave being consecutive values.
bool LinkUp() {
  const int s = status_kavi();
  return s >= kKaviLocal && s <= kKaviSlave;
}
// Not the negation of LinkUp: a status outside both tests is neither up nor absent, and cached
// states can still be read in it.
bool NoLink() {
  const int s = status_kavi();
  return s == kKaviOffLine || s == kKaviNoSystem;
}

std::array<int, 3> MacOf(int core) {
  return {Core_GetMacWord(core, 0), Core_GetMacWord(core, 1), Core_GetMacWord(core, 2)};
}
// An all-zero address means that no core is assigned to this place.
bool Zero(const std::array<int, 3>& mac) { return mac[0] == 0 && mac[1] == 0 && mac[2] == 0; }

// The core of a core group (56..63); -1 for any other group.
int CoreOfGroup(int group) {
  // The groups are interleaved by pairs, so the core is not simply group - 56: group 58 is core 0
  // again, in its second table, and group 60 is core 2.
  switch (group) {
    case 56: case 58: return 0;
    case 57: case 59: return 1;
    case 60: case 62: return 2;
    case 61: case 63: return 3;
    default: return -1;
  }
}
// Table A is the first of a core's two register ranges (0..63), but for the local device it is the
// second (64..127, group 6). EsRemote_ReadPreamps depends on this difference.
bool IsTableA(int group) { return group == 6 || group == 56 || group == 57 || group == 60 || group == 61; }

std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// The live page is what the operator sees. For core inputs, the work record holds the blocks last
// confirmed by the modules, so a difference between the two is what remains to be sent.
PageRecord& Live() { return *PageBuf_Get(Sel_GetPage()); }
PageRecord& Work() { return *PageBuf_Get(PageBuf_DspWork()); }

// A slot without an elapsed time adds no point to the graph.
void Sample(DebugGraph graph, int slot) {
  if (const auto ms = Timing_SlotElapsedMs(slot)) EngineUi_GraphSample(graph, *ms);
}

// ---- write protection ----

const UnlockSettings& Unlock() {
  UnlockSettings& u = L().unlock;
  if (u.loaded) return u;
  u = UnlockSettings{};
  // Set before reading, so missing settings are not looked up again at each call;
  // EsRemote_ReloadUnlockSettings clears it.
  u.loaded = true;
  constexpr std::string_view kKey = "EtherSound";
  auto word = [&](std::string_view name) -> std::optional<std::uint16_t> {
    const auto v = plat::sys::ReadDwordSetting(kKey, name);
    // A value wider than 16 bits counts as absent instead of being cut to its low word.
    if (!v || *v > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(*v);
  };
  u.fixed = word("Unlock word");
  u.open_guard = word("Open guard");
  u.close_guard = word("Close guard");
  // The permutation: eight distinct bit numbers 0..7.
  if (const auto bytes = plat::sys::ReadBinarySetting(kKey, "Unlock order"); bytes && bytes->size() == 8) {
    std::array<int, 8> order{};
    // One bit per number met. Eight entries can fill all eight bits only if none repeats and none
    // exceeds 7: with 0 given twice and 1 left out, seen ends at 0xFD and the order is refused.
    unsigned seen = 0;
    for (std::size_t i = 0; i < 8; ++i) {
      order[i] = (*bytes)[i];
      if (order[i] < 8) seen |= 1u << order[i];
    }
    if (seen == 0xFF) u.order = order;
  }
  return u;
}

// Writes the opening or closing word; `write` puts one register of the device.
template <class Write>
void Protect(int version, const std::array<int, 3>& mac, int state, Write write) {
  // Version 4 takes a code computed from the device's address, other versions a plain guard word
  // from the settings. State 0 opens, any other state closes.
  if (version == 4) {
    std::uint16_t code = 0;
    if (EsRemote_UnlockCode(mac[0], mac[1], mac[2], version, state, &code)) write(kRegUnlock, code);
    return;
  }
  const UnlockSettings& u = Unlock();
  const auto& guard = state != 0 ? u.close_guard : u.open_guard;
  if (guard) write(kRegGuard, *guard);
}

// ---- reading states ----

int ReadLocal(int reg) {
  // Three separate reads of the same register, so that one disturbed read is outvoted.
  const int v = Es_Vote3(Es_Read(reg), Es_Read(reg), Es_Read(reg));
  return v < 0 || v == 0xFFFE ? kUnknown : v;
}

int ReadCore(int id, int reg) {
  // Same vote as for the local device, but only the high byte counts: the low byte is dropped, so
  // an output written as 0x0C40 reads back here as 0x0C00. The high byte 0xF7, sent for an output
  // without a patch, comes back as unknown.
  const int v = Es_Vote3(Es_ReadId(id, reg), Es_ReadId(id, reg), Es_ReadId(id, reg));
  if (v < 0) return kUnknown;
  const int hi = v & 0xFF00;
  return hi == 0xF700 || hi == 0xFF00 ? kUnknown : hi;
}

// ---- the round robin ----

void SetState(int core, int state) {
  // Dropping to 0 also invalidates the id, so no later request goes to a device that may have
  // left. Raising the state does not set has_id; Core_Identify does that.
  Core& c = L().cores[Z(core)];
  c.state = state;
  if (state == 0) c.has_id = false;
}

void ClearRackVersions(int rack, int from, int to) {
  for (int slot = from; slot <= to; ++slot)
    for (int which = 0; which < 3; ++which) Boards_SetVersion(slot, which, rack, 0);
}

// Steps 0 to 3 of a core; a failed step leaves the state reached.
void Connect(int core, const std::array<int, 3>& mac) {
  Core& c = L().cores[Z(core)];
  // Racks 2 to 5 belong to cores 0 to 3.
  const int rack = core + 2;
  // Start from nothing: whichever check fails below, no state, board or version of the former
  // connection remains in slot 8.
  SetState(core, 0);
  State_SetAt(StateKey::BoardTable, 8, rack, 0, 0);
  ClearRackVersions(rack, 8, 8);
  if (!Core_Identify(mac[0], mac[1], mac[2], core)) return;
  // A conflict makes Core_CheckId give the core a new id and return 0. The state then stays 0, and
  // the core's next turn identifies it again under the new id.
  if (!Core_CheckId(mac[0], mac[1], mac[2], core)) return;
  c.state = 1;
  const int version = Es_ReadId(c.id, kRegVersion);
  if (Es_ReadId(c.id, kRegType) != kCoreType || (version != 2 && version != 4)) return;
  if (Es_ReadId(c.id, kRegProduct) != kCoreProduct) return;
  c.state = 2;
  const int status = Es_ReadId(c.id, kRegStatus);
  // A failed read is negative and must be tested first, as its bits would mean nothing.
  if (status < 0 || (status & 0x0800) != 0) return;
  if (Nex_Status_Read(c.id) != 1 || Nex_Status_Raz(c.id) != 1) return;
  if (Core_ReadRack(c.id, core) != 1) return;
  c.state = 3;
  // The version digits sit in the high byte for version 4 and in the low byte for version 2:
  // 0x2134 gives 2.1 or 3.4. A failed read counts as 0.0.
  const int f = std::max(Es_ReadId(c.id, kRegFirmware), 0);
  if (version == 4) EsLink_SetUnitVersion(core + 2, (f >> 12) & 15, (f >> 8) & 15);
  else EsLink_SetUnitVersion(core + 2, (f >> 4) & 15, f & 15);
  // What the modules of a newly connected core hold is unknown, so the comparisons with earlier
  // sends cannot be relied on and everything is sent again.
  HwSync_RequestResendAll();
  if (core == 1) Sample(DebugGraph::NexOn, kSlotNexOn);
}

// ---- remote modules ----

template <class Send>
int SendWithTries(Send send) {
  // 0 and 1 both count as accepted. Two failures followed by a success plot 2; ten failures plot
  // 10 and return the last result, which EsRemote_CheckResult then handles.
  int failed = 0;
  int r = send();
  while (r != 0 && r != 1 && failed + 1 < kTries) {
    ++failed;
    r = send();
  }
  EngineUi_GraphSample(DebugGraph::RemoteError, r == 0 || r == 1 ? failed : kTries);
  return r;
}

// Reads the current page, so blocks built from it follow a page change at the next comparison.
int Pc(int channel, PageField field, int sub1 = 0, int sub2 = 0) {
  return Page_Get(Sel_GetPage(), PageSection::ProcChannels, channel, field, sub1, sub2);
}

struct Blocks {
  std::array<std::uint8_t, 25> eq{};
  std::array<std::uint8_t, 6> compressor{};
  std::array<std::uint8_t, 6> gate{};
  int delay = 0;
  int level = 0;
};

Blocks BuildBlocks(int channel) {
  // p is the output whose EQ and dynamics are used; it can differ from the channel itself. Phase,
  // delay, mute and gain are read from the channel in all cases.
  int p = HwSync_OutputProc(channel);
  // Moves the thresholds by one step per 30 units of the two levels added together. A sum of -90
  // gives -3, so a page threshold of 60 goes out as 60 / 3 - 3 = 17. It applies only when the
  // processing comes from another output.
  int trim = (Gain_StepToDb(State_Get(StateKey::CueLevelByMode)) + Gain_StepToDb(State_Get(StateKey::MonitorLevel))) / 30;
  if (p == channel) trim = 0;
  const int kind = IoName_OutputKindOfOutput(p);
  // A source of another kind has no such processing to lend, so the channel falls back to its own,
  // without the trim.
  if (kind != 5 && kind != 6) {
    p = channel;
    trim = 0;
  }
  Blocks b;
  b.eq[0] = Byte(Pc(p, PageField::Eq, 0, eqcode::kOn) == 1 ? 1 : 0);
  for (int j = 0; j < 8; ++j) {
    // The scale is reversed: a page value of 0 gives 7, 91 gives 0, and anything from 104 up would
    // be negative and is held at 0 by Byte.
    b.eq[Z(1 + j)] = Byte(7 - Pc(p, PageField::Eq, j, eqcode::kQ) / 13);
    b.eq[Z(9 + j)] = Byte(Pc(p, PageField::Eq, j, eqcode::kFreq) / 2);
    b.eq[Z(17 + j)] = Byte(Pc(p, PageField::Eq, j, eqcode::kGain) / 3);
  }
  const auto comp = [&](int part) { return Pc(p, PageField::Compressor, 0, part); };
  const auto gate = [&](int part) { return Pc(p, PageField::Gate, 0, part); };
  const bool comp_on = comp(9) == 1;
  const bool gate_on = gate(9) == 1;
  // Switched off, the compressor still gets neutral values: threshold 31 and 11 in the fifth byte.
  // That byte also carries the phase as 64, which must go out even with the compressor off: off
  // and inverted gives 11 + 64 = 75.
  b.compressor = {Byte(comp_on ? 1 : 0),
                  Byte(comp(3) / 3),
                  Byte(comp_on ? std::clamp(comp(4) / 3 + trim, 0, 31) : 31),
                  Byte(comp(5) / 3),
                  Byte((comp_on ? comp(6) / 3 : 11) + 64 * (Pc(channel, PageField::Phase) == 1 ? 1 : 0)),
                  Byte(comp(7) / 3)};
  // Switched off, the gate goes to threshold 0, the opposite end from the compressor's 31.
  b.gate = {Byte(gate_on ? 1 : 0), Byte(gate(3) / 3),  Byte(gate_on ? std::clamp(gate(4) / 3 + trim, 0, 31) : 0),
            Byte(gate(5) / 3),     Byte(gate(6) / 3),  Byte(gate(7) / 3)};
  b.delay = Pc(channel, PageField::DelayOn) == 1 ? std::max(Pc(channel, PageField::Delay), 0) : 0;
  // 53 units of gain make 10 codes: a gain of 0 gives 158, 106 gives 178 and -530 gives 58. Byte
  // holds low gains at 0, the same code as a mute.
  b.level = Pc(channel, PageField::Mute) == 0
                ? Byte(static_cast<int>(std::trunc(Pc(channel, PageField::Gain) * 10.0 / 53.0 + 158.0)))
                : 0;
  return b;
}

template <class Bands>
bool GeqDiffers(const OutputShadow& shadow, const Bands& bands) {
  // Compares only as many codes as the bands hold; the rest of the shadow's 50 bytes stays out of
  // it.
  return !shadow.geq_valid || !std::equal(bands.begin(), bands.end(), shadow.geq.begin());
}

bool BlocksDiffer(const OutputShadow& shadow, const Blocks& b) {
  return !shadow.blocks_valid || b.eq != shadow.eq || b.compressor != shadow.compressor || b.gate != shadow.gate ||
         b.delay != shadow.delay || b.level != shadow.level;
}

std::uint8_t* SentRecord(int channel) {
  // The channel must lie in 144..399, since the subtraction is not checked here.
  return L().sent_records.data() + Z(channel - kFirstCoreChannel) * page::kProcChannelSize;
}

}  // namespace

// ---- versions and states ----

int EsLink_UnitVersion(int unit, int which) {
  if (unit < 0 || unit >= 6 || which < 0 || which >= 2) return 0;
  return L().versions[Z(unit)][Z(which)];
}

// Unit 0's major version decides whether EsRemote_Exchange runs at all; units 2 to 5 are filled in
// by Connect.
void EsLink_SetUnitVersion(int unit, int major, int minor) {
  if (unit < 0 || unit >= 6) return;
  L().versions[Z(unit)] = {major, minor};
}

void EsLink_ClearCoreConnections() {
  for (int c = 0; c < kCores; ++c) SetState(c, 0);
}

// The state shown outside is 0 without a link, a DSP board or an address, even if the stored state
// is higher. The sending code uses the stored state through CoreConnected instead.
int Core_GetState(int core) {
  if (core < 0 || core >= kCores || NoLink() || !Boards_HasDspBoard() || Zero(MacOf(core))) return 0;
  return L().cores[Z(core)].state;
}

int Core_GetMacWord(int core, int word) {
  if (core < 0 || core >= kCores || word < 0 || word >= 3) return 0;
  // The first words of the four cores come first, then the second words, then the third: word 1 of
  // core 2 lies 8 + 4 = 12 bytes in.
  return dk::LoadU16(State_Block().bytes.data() + cs::kCoreMacs + 8 * word + 2 * core);
}

void Core_SetMacWord(int core, int word, int value) {
  if (core < 0 || core >= kCores || word < 0 || word >= 3) return;
  // Nothing is sent here. Core_Service notices that the address differs from last_mac and connects
  // again at the core's turn.
  dk::StoreU16(State_Block().bytes.data() + cs::kCoreMacs + 8 * word + 2 * core, static_cast<std::uint16_t>(value));
}

// Keeps returning the last id after a connection is dropped, so it is no sign that the core is
// there.
int Core_GetDeviceId(int core) { return core >= 0 && core < kCores ? L().cores[Z(core)].id : 0; }

int Core_RequestReconnect(int core) { return core >= 0 && core < kCores ? 1 : 0; }

// Refers to the live list, which each discovery empties and fills again.
const EsDeviceList& EsRemote_DeviceList() { return L().list; }

std::int32_t Remote_TestFlag() { return L().test_flag; }
void Remote_SetTestFlag(std::int32_t on) { L().test_flag = on; }

// Also forgets the unlock settings, the shadows and the last poll, so the next exchange starts as
// the first one did.
void EsLink_ResetForTest() { L() = Link{}; }

void EsLink_SetDeviceListForTest(const std::vector<EsDeviceRecord>& devices) {
  L().list = EsDeviceList{};
  for (const EsDeviceRecord& d : devices) {
    if (L().list.count >= kEsDeviceListMax) break;
    L().list.records[Z(L().list.count++)] = d;
  }
}

void EsLink_SetCoreStateForTest(int core, int state) {
  if (core < 0 || core >= kCores) return;
  L().cores[Z(core)].state = state;
  // Without this the next turn would see a changed address and undo the state just set.
  L().cores[Z(core)].last_mac = MacOf(core);
}

// ---- remote states ----

int Es_Vote3(int a, int b, int c) {
  // Two equal values win: 5, 9, 5 gives 5. Two failed reads win as well and return their negative
  // value, so callers must still test for it. Three different values give unknown.
  if (a == b) return a;
  if (b == c) return b;
  if (c == a) return c;
  return kUnknown;
}

namespace {
// The word of the remote-state table that holds line `channel` of `group`; null for none.
int* PreampWord(int group, int channel) {
  if (channel < 0 || channel >= kChannels) return nullptr;
  auto& t = L().preamps;
  if (group == 2) return &t[1][Z(channel)][0];
  if (group == 6) return &t[0][Z(channel)][0];
  const int core = CoreOfGroup(group);
  if (core < 0) return nullptr;
  // Core n uses column n + 1, as column 0 is the local or distant rack: group 58, channel 3 is
  // table B, row 3, column 1.
  return &t[IsTableA(group) ? 0 : 1][Z(channel)][Z(core + 1)];
}
}  // namespace

int EsRemote_GetPreampState(int channel, int group) {
  const int* word = PreampWord(group, channel);
  // Returns the word last read, without touching the port; a fresh value needs EsRemote_QueueRead
  // and an exchange.
  return word == nullptr || NoLink() ? kUnknown : *word;
}

void EsLink_SetPreampStateForTest(int group, int channel, int word) {
  if (int* w = PreampWord(group, channel)) *w = word;
}

// Leaves the port alone: the request waits for the next exchange that holds the semaphore. Null
// channels mean the first count lines, and 64 or more means all of them.
void EsRemote_QueueRead(int group, const int* channels, int count) {
  ReadQueue& q = L().queue;
  q.group = group;
  q.count = std::clamp(count, 0, kChannels);
  for (int i = 0; i < q.count && q.count < kChannels; ++i) q.channels[Z(i)] = channels != nullptr ? channels[i] : i;
  q.queued = true;
}

void EsRemote_ReadPreamps(int group, int channel) {
  // A channel of 64 or more reads the whole group, which takes three port reads per line, 192 in
  // all.
  const int first = channel >= kChannels ? 0 : channel;
  const int last = channel >= kChannels ? kChannels - 1 : channel;
  if (first < 0) return;
  auto& t = L().preamps;
  if (group == 2 || group == 6) {
    for (int ch = first; ch <= last; ++ch) {
      // On the local device, group 2 uses registers 0..63 and group 6 uses 64..127.
      if (group == 2) t[1][Z(ch)][0] = ReadLocal(ch);
      else t[0][Z(ch)][0] = ReadLocal(ch + 64);
    }
    return;
  }
  const int core = CoreOfGroup(group);
  if (core < 0) return;
  const Core& c = L().cores[Z(core)];
  if (!c.has_id) return;
  const bool a = IsTableA(group);
  // On a core the ranges are the other way round: table A at 0..63, table B at 64..127.
  for (int ch = first; ch <= last; ++ch) t[a ? 0 : 1][Z(ch)][Z(core + 1)] = ReadCore(c.id, a ? ch : ch + 64);
  const auto mac = MacOf(core);
  // Checks afterwards that the core still answers. If it does not, the words just read cannot be
  // trusted to be its own, so its column becomes unknown in both tables.
  if (!Core_Identify(mac[0], mac[1], mac[2], core)) {
    for (int ch = 0; ch < kChannels; ++ch) t[0][Z(ch)][Z(core + 1)] = t[1][Z(ch)][Z(core + 1)] = kUnknown;
  }
}

void EsRemote_ApplyStates(int group) {
  const int core = CoreOfGroup(group);
  if (group != 2 && group != 6 && core < 0) return;
  const auto& t = L().preamps;
  for (int ch = 0; ch < kChannels; ++ch) {
    const int word = group == 2 ? t[1][Z(ch)][0]
                     : group == 6 ? t[0][Z(ch)][0]
                                  : t[IsTableA(group) ? 0 : 1][Z(ch)][Z(core + 1)];
    const int hi = (word >> 8) & 0xFF;
    // An unknown word leaves the flag as it was instead of clearing it.
    if (hi != 0x7F) PageObj_Set(-2, group, ch, objfield::kPatchFlag, hi > 0x7F ? 1 : 0);
    // The local groups take over the flag alone; patch kind and patch are stored for core groups
    // only.
    if (core < 0) continue;
    // A patch beyond the 64 lines of a core is read as none.
    const int patch = hi > 0x7F ? hi - 128 : hi;
    const bool none = hi == 0x7F || patch >= kChannels;
    PageObj_Set(-2, group, ch, objfield::kPatchKind, none ? 255 : 6);
    PageObj_Set(-2, group, ch, objfield::kPatch, none ? 255 : patch);
  }
}

// ---- remote patches of the local device ----

namespace {
void SendLocalPatch(int group, int reg, int value) {
  if (SysCfg_Get(kSettingRemoteWrite) == 0) return;
  int byte = 127;
  if (value != 127) byte = (value + 128 * (PageObj_Get(-2, group, value, objfield::kPatchFlag) == 1 ? 1 : 0)) & 0xFF;
  std::uint16_t word = static_cast<std::uint16_t>(byte << 8);
  // The device must be open before the write. Afterwards it is closed again, unless setting 42
  // asks to keep it open.
  EsRemote_WriteProtect(0);
  CommandES2(2, reg, 0, &word);
  EsRemote_WriteProtect(SysCfg_Get(kSettingKeepOpen) == 0 ? 1 : 0);
}
}  // namespace

void EsRemote_SendOutputPatch(int output, int value) {
  if (output < 0 || output >= kChannels) return;
  SendLocalPatch(2, output, value);
}

void EsRemote_SendDistantPatch(int channel, int value) {
  if (channel < 0 || channel >= kChannels) return;
  SendLocalPatch(6, channel + 64, value);
}

// ---- write protection ----

bool EsRemote_UnlockCode(int mac1, int mac2, int mac3, int version, int state, std::uint16_t* code) {
  const UnlockSettings& u = Unlock();
  // Without both settings no code can be built; *code is left untouched and the caller writes
  // nothing.
  if (!u.fixed || !u.order || code == nullptr) return false;
  const int fixed = *u.fixed;
  // The high byte depends on the fixed word alone: 0x1234 gives 0x12 ^ 0x34 = 0x26.
  const int check = ((fixed >> 8) ^ fixed) & 0xFF;
  const int x = (mac1 ^ mac2 ^ mac3 ^ version ^ fixed) & 0xFFFF;
  const int folded = ((x >> 8) ^ x) & 0xFF;
  int mixed = 0;
  // Bit i of the result is bit order[i] of the folded byte. As the order is a permutation, each
  // bit is used exactly once.
  for (int i = 0; i < 8; ++i) mixed |= ((folded >> (*u.order)[Z(i)]) & 1) << i;
  int c = (check << 8) | mixed;
  // A closing code differs from the opening one only by its low four bits, all set: 0x2650 becomes
  // 0x265F.
  if (state != 0) c |= 0x000F;
  *code = static_cast<std::uint16_t>(c);
  return true;
}

void EsRemote_ReloadUnlockSettings() { L().unlock.loaded = false; }

void EsRemote_WriteProtect(int state) {
  // Read from the device at each call, as it selects the form of protection; if the read fails,
  // nothing is written.
  const int version = Es_Read(kRegVersion);
  if (version < 0) return;
  const auto& mac = Kavi_SystemRecord().racks[1].header.es_local_mac;
  Protect(version, {mac[0], mac[1], mac[2]}, state, [](int reg, int value) { Es_Write(reg, value); });
}

void Core_WriteProtect(int core, int state) {
  if (core < 0 || core >= kCores) return;
  const Core& c = L().cores[Z(core)];
  // Needs an identified core, since the request goes by id; otherwise it could reach another
  // device.
  if (!c.has_id || Zero(MacOf(core))) return;
  const int version = Es_ReadId(c.id, kRegVersion);
  if (version < 0) return;
  const int id = c.id;
  Protect(version, MacOf(core), state, [id](int reg, int value) { Es_WriteId(id, reg, value); });
}

// ---- discovery ----

void EsRemote_Discover() {
  Link& l = L();
  // Emptied before the checks, so that a lost link leaves an empty list rather than an old one.
  l.list.count = 0;
  if (!LinkUp() || !Boards_HasDspBoard()) return;
  const int mode = SysCfg_Get(kSettingClock) != 0 ? 4 : 0;
  if (SysCfg_Get(kSettingRemoteWrite) != 0 && SysCfg_Get(kSettingClock) != 0) {
    Es_Write(kRegClock, mode);
    Es_WriteBroadcast(kRegClock, mode);
  }
  std::vector<int> seen;
  bool refresh = false;
  // Each round finds one device of the core type. Writing 0 to its search register takes it out of
  // the next rounds, and the broadcast after the loop brings all of them back. Devices that are
  // not listed use up rounds too.
  for (int round = 0; round < kEsDeviceListMax; ++round) {
    if (Es_Roe(kRegType, 3836, kCoreType) != 1) break;
    std::array<int, 3> mac{};
    for (int k = 0; k < 3; ++k) mac[Z(k)] = Es_Read(kRegFoundMac + k) & 0xFFFF;
    int id = Es_Read(kRegFoundId) & 0xFFFF;
    Es_WriteMacAdress(mac[0], mac[1], mac[2], kRegSearch, 0);
    // Two devices sharing an id could not be addressed apart, so the second gets a random one,
    // written by address. refresh then informs the panels even if the number of devices is
    // unchanged.
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) {
      id = static_cast<int>(plat::sys::RandomNumber() % 0xFFFF);
      Es_WriteMacAdress(mac[0], mac[1], mac[2], kRegId, id);
      refresh = true;
    }
    seen.push_back(id);
    const int version = Es_ReadId(id, kRegVersion);
    // The version and product are asked for under the id just settled; a device that fails the
    // test is still set aside and its id remembered.
    if ((version == 2 || version == 4) && Es_ReadId(id, kRegProduct) == kCoreProduct && l.list.count < kEsDeviceListMax) {
      EsDeviceRecord& r = l.list.records[Z(l.list.count++)];
      r = {{static_cast<std::uint16_t>(mac[0]), static_cast<std::uint16_t>(mac[1]), static_cast<std::uint16_t>(mac[2])},
           static_cast<std::uint16_t>(id)};
    }
  }
  Es_WriteBroadcast(kRegSearch, kSearchEnd);
  if (l.list.count != l.shown_count || refresh) {
    l.shown_count = l.list.count;
    EngineUi_CoreMacsChanged();
  }
}

// ---- cores ----

int Core_Identify(int mac1, int mac2, int mac3, int core) {
  if (core < 0 || core >= kCores) return 0;
  // 1..0xFFFE: 0 is left out because the broadcast below gives it to all devices. Clearing the old
  // tags first leaves the addressed device as the one that can answer.
  const int tag = static_cast<int>(plat::sys::RandomNumber() % 0xFFFE) + 1;
  Es_WriteBroadcast(kRegTag, 0);
  Es_WriteMacAdress(mac1, mac2, mac3, kRegTag, tag);
  if (Es_Roe(kRegTag, ~tag, tag) != 1) return 0;
  // Confirms that the answer comes from the address asked for, and not from another device that
  // happens to match.
  if (Es_Read(kRegFoundMac) != mac1 || Es_Read(kRegFoundMac + 1) != mac2 || Es_Read(kRegFoundMac + 2) != mac3) return 0;
  // On failure the core keeps its earlier id and has_id; callers that want them dropped must do so
  // with SetState.
  const int id = Es_Read(kRegFoundId);
  if (id < 0) return 0;
  Core& c = L().cores[Z(core)];
  c.id = id;
  c.has_id = true;
  return 1;
}

int Core_CheckId(int mac1, int mac2, int mac3, int core) {
  if (core < 0 || core >= kCores) return 0;
  Core& c = L().cores[Z(core)];
  // The core itself steps out of the search, so any device that now answers with its id is a
  // second holder of it.
  Es_WriteMacAdress(mac1, mac2, mac3, kRegSearch, 0);
  int result = 1;
  for (int i = 0; i < 20; ++i) {
    if (Es_Roe(kRegId, 3836, c.id) != 1) break;
    if (Es_Read(kRegFoundIdA) == c.id) {
      Es_WriteBroadcast(kRegSearch, kSearchEnd);
      // Takes the next id, wrapping from 0xFFFF to 0. The new id is not checked here; the 0
      // returned makes the next Connect do it.
      c.id = c.id >= 0xFFFF ? 0 : c.id + 1;
      Es_WriteMacAdress(mac1, mac2, mac3, kRegId, c.id);
      result = 0;
      break;
    }
    // Some other device answered: set it aside and look again.
    Es_WriteMacAdress(Es_Read(kRegFoundMac), Es_Read(kRegFoundMac + 1), Es_Read(kRegFoundMac + 2), kRegSearch, 0);
  }
  Es_WriteBroadcast(kRegSearch, kSearchEnd);
  return result;
}

int Core_ReadRack(int device_id, int core) {
  if (core < 0 || core >= kCores) return 0;
  const Nex_Rack_Description* d = reco_RackES(device_id, 0);
  // Boards and versions are written only after this test, so a failed read leaves the table as it
  // was.
  if (d == nullptr || d->header_1 != 1) return 0;
  const int rack = core + 2;
  State_SetAt(StateKey::BoardTable, 8, rack, 0, 13);
  Boards_SetVersion(8, 0, rack, Byte(d->header_1));
  Boards_SetVersion(8, 1, rack, Byte(d->header_2));
  for (int m = 0; m < NEX_RACK_MODULES; ++m) {
    const Nex_Rack_Module& r = d->modules[m];
    // Each 50-byte record carries two modules of 25 bytes: the kind, then the two versions
    // at +17 and +21.
    const int kinds[2] = {r.kind, r.w4_high};
    const int first[2] = {r.w3_high, r.w6_low};
    const int second[2] = {r.w3_low, r.w7_high};
    for (int h = 0; h < 2; ++h) {
      // Record 3, second half, is slot 7.
      const int slot = 2 * m + h;
      int type = 0;
      int v1 = 0, v2 = 0;
      switch (kinds[h] & 0xFF) {
        case 0: type = 2; break;
        case 1:
          // The first version separates the two types: 3 or more is type 6, 2 or less is type 5.
          // Only this kind keeps its versions; the others store 0.
          type = first[h] > 2 ? 6 : 5;
          v1 = Byte(first[h]);
          v2 = Byte(second[h]);
          break;
        case 0x81: type = 1; break;
        default: break;
      }
      State_SetAt(StateKey::BoardTable, slot, rack, 0, type);
      Boards_SetVersion(slot, 0, rack, v1);
      Boards_SetVersion(slot, 1, rack, v2);
    }
  }
  return 1;
}

void Core_Service() {
  Link& l = L();
  const int core = l.next_core;
  // One core is served per call, so a pass pays for at most one connection and each core's turn
  // comes every fourth call.
  l.next_core = (core + 1) % kCores;
  Core& c = l.cores[Z(core)];
  // Taken before any drop, so that a core lost and connected again within this call counts as
  // unchanged and does not re-enter the screen.
  const int before = c.state;
  const auto mac = MacOf(core);
  if (mac != c.last_mac || Zero(mac)) SetState(core, 0);
  c.last_mac = mac;
  if (LinkUp() && !Zero(mac)) {
    bool kept = false;
    if (c.state == 3) {
      // The connection stands while the core still returns its own id and reports no change;
      // otherwise it is rebuilt at once in the same call.
      kept = Es_ReadId(c.id, kRegId) == c.id && Nex_Status_Changed(c.id) == 0;
      if (!kept && core == 1) Sample(DebugGraph::NexOff, kSlotNexOff);
    }
    if (!kept) Connect(core, mac);
  }
  Sample(DebugGraph::RecoTime, kSlotReco);
  // Also covers a connection that stopped halfway: module versions are not shown for a core whose
  // rack was not read.
  if (c.state != 3) ClearRackVersions(core + 2, 0, 7);
  if (c.state != before && !Screen_Port().is_current(2)) Screen_Port().force_reenter();
}

// ---- remote modules ----

int EsRemote_CheckResult(int result, int core, int confirmed, int index) {
  // An accepted send passes confirmed through, so an earlier patch mismatch still leaves the block
  // unconfirmed.
  if (result == 0 || result == 1) return confirmed;
  if (core < 0 || core >= kCores) return 0;
  const auto mac = MacOf(core);
  // Tells a module that refuses from a core that has gone: if the core answers, the operator sees
  // an error with the line's number; if not, the core is dropped and connected again at its turn.
  // Either way the result is 0 and the data is sent again later.
  if (Core_Identify(mac[0], mac[1], mac[2], core)) {
    const std::string text = "ERROR " + IoName_Number(index) + " DIOCORE" + std::to_string(core + 1);
    Operator_Flash(text, 0, 43);
  } else {
    SetState(core, 0);
  }
  return 0;
}

// Returns 1 only if the patches read back as written and the module, where there is one, accepted
// its data. The caller records the block as sent on that 1 alone.
int EsRemote_SendInputBlock(int first) {
  const GroupIndex gi = Topology_MapOutput(3, first);
  const int core = CoreOfGroup(gi.group);
  if (core < 0 || gi.index < 0 || gi.index + 8 > kChannels) return 0;
  const Core& c = L().cores[Z(core)];
  const int id = c.id;
  // kavi reads entry index + k of each array.
  std::array<std::uint8_t, kChannels> gains{}, phantoms{}, zeros{};
  const int page = Sel_GetPage();
  for (int k = 0; k < 8; ++k) {
    const int gain = Page_Get(page, PageSection::IoChannels, first + k, PageField::Gain);
    // Two steps of page gain make three codes, downwards: 36 gives 162, 38 gives 159 and 0 gives
    // 216.
    gains[Z(gi.index + k)] = Byte(162 - (gain / 2 - 18) * 3);
    phantoms[Z(gi.index + k)] = Page_Get(page, PageSection::IoChannels, first + k, PageField::Phantom) == 1 ? 1 : 0;
  }
  int confirmed = 1;
  if (SysCfg_Get(kSettingRemoteWrite) != 0) {
    std::array<int, 8> words{};
    for (int k = 0; k < 8; ++k) {
      const int i = gi.index + k;
      const int kind = PageObj_Get(-2, gi.group, i, objfield::kPatchKind);
      const int patch = PageObj_Get(-2, gi.group, i, objfield::kPatch);
      const int flag = PageObj_Get(-2, gi.group, i, objfield::kPatchFlag) == 1 ? 1 : 0;
      words[Z(k)] = kind == 255 || patch < 0 || patch >= kChannels ? kUnknown : patch * 256 + flag * 32768;
      Es_WriteId(id, i, words[Z(k)]);
    }
    bool mismatch = false;
    // Read back after all eight writes, comparing whole words; a failed read is negative and
    // counts as a mismatch.
    for (int k = 0; k < 8; ++k) mismatch |= Es_ReadId(id, gi.index + k) != words[Z(k)];
    EngineUi_GraphSample(DebugGraph::PatchsError, mismatch ? 1 : 0);
    if (mismatch) confirmed = 0;
  }
  // Other kinds of input have no gain or phantom to send here; for them the patch alone decides
  // the result.
  if (IoName_InputKindOfInput(first) == 1) {
    const int r = SendWithTries([&] {
      return RemoteVIRO_NEX(id, 221, gi.index, 8, gains.data(), phantoms.data(), zeros.data());
    });
    confirmed = EsRemote_CheckResult(r, core, confirmed, gi.index);
  }
  return confirmed;
}

namespace {
constexpr std::size_t kInputBlockSize = 8 * page::kIoChannelSize;

// The first channel of input block k of a core.
int InputBlock(int core, int k) { return kFirstCoreChannel + 64 * core + 8 * k; }
// Compares the eight channel records in one go, which relies on their lying one after the other in
// the page.
bool InputBlockDiffers(int first) {
  const int offset = page::IoChannelOffset(first);
  return std::memcmp(Live().at(offset), Work().at(offset), kInputBlockSize) != 0;
}
bool OutputRecordDiffers(int channel) {
  return std::memcmp(Live().at(page::ProcChannelOffset(channel)), SentRecord(channel), page::kProcChannelSize) != 0;
}
bool CoreConnected(int core) { return L().cores[Z(core)].state == 3; }
}  // namespace

void EsRemote_SendInputModules() {
  const bool resend = HwSync_ResendPending();
  for (int core = 0; core < kCores; ++core) {
    if (!CoreConnected(core)) continue;
    for (int k = 0; k < 8; ++k) {
      const int first = InputBlock(core, k);
      if (!resend && !InputBlockDiffers(first)) continue;
      const int offset = page::IoChannelOffset(first);
      // Copied only on a confirmed send, so a block that failed still differs and is tried again
      // at the next exchange.
      if (EsRemote_SendInputBlock(first) == 1) std::memcpy(Work().at(offset), Live().at(offset), kInputBlockSize);
    }
  }
}

namespace {
constexpr int kPatchOfPage = -1;

// patch: the output patch to write, or kPatchOfPage for the current page's.
int SendOutputChannel(int channel, int patch) {
  if (channel < kFirstCoreChannel || channel >= kFirstCoreChannel + kCoreChannels) return 0;
  const GroupIndex gi = Topology_MapOutput(4, channel);
  const int core = CoreOfGroup(gi.group);
  if (core < 0 || gi.index < 0 || gi.index >= kChannels) return 0;
  const Core& c = L().cores[Z(core)];
  // An output of a core that is not connected returns 0 without touching its shadow.
  if (c.state != 3) return 0;
  const int id = c.id;
  const bool resend = HwSync_ResendPending();
  OutputShadow& shadow = L().shadows[Z(channel - kFirstCoreChannel)];
  int confirmed = 1;
  if (SysCfg_Get(kSettingRemoteWrite) != 0) {
    if (patch == kPatchOfPage) patch = PageObj_Get(-2, gi.group, gi.index, objfield::kPatch);
    const int flag = PageObj_Get(-2, gi.group, gi.index, objfield::kPatchFlag) == 1 ? 1 : 0;
    const int byte = patch == kNoPatch ? 0xF7 : (patch + 128 * flag) & 0xFF;
    Es_WriteId(id, gi.index + 64, (byte << 8) + 64);
    const int back = Es_ReadId(id, gi.index + 64);
    const bool mismatch = back < 0 || ((back >> 8) & 0xFF) != byte;
    EngineUi_GraphSample(DebugGraph::PatchsError, mismatch ? 1 : 0);
    if (mismatch) confirmed = 0;
  }
  const int kind = IoName_OutputKindOfOutput(channel);
  if (kind == 6) {
    const auto bands = Dsp_BuildGeqBands(channel);
    // The band codes have their own shadow and flag, so a change of EQ or level does not send them
    // again. A refusal is not repeated here but leaves the output unconfirmed for the next
    // exchange.
    if (resend || GeqDiffers(shadow, bands)) {
      const int r = RemoteQB8KX_Equ31_NEX(id, 0, gi.index, bands.data());
      if (r == 0 || r == 1) {
        std::copy(bands.begin(), bands.end(), shadow.geq.begin());
        shadow.geq_valid = true;
      } else {
        confirmed = 0;
      }
    }
  }
  if (kind == 5 || kind == 6) {
    const Blocks b = BuildBlocks(channel);
    if (BlocksDiffer(shadow, b) || resend) {
      const int r = SendWithTries([&] {
        return RemoteKX8D_NEX(id, 187, gi.index, 0, b.level, 0, b.delay, b.eq.data(), b.compressor.data(), b.gate.data());
      });
      // The shadow takes the values only once they are accepted; otherwise the next comparison
      // would find nothing left to send.
      if (r == 0 || r == 1) {
        shadow.blocks_valid = true;
        shadow.eq = b.eq;
        shadow.compressor = b.compressor;
        shadow.gate = b.gate;
        shadow.delay = b.delay;
        shadow.level = b.level;
      }
      confirmed = EsRemote_CheckResult(r, core, confirmed, gi.index);
    }
  }
  return confirmed;
}
}  // namespace

int EsRemote_SendOutputChannel(int channel) { return SendOutputChannel(channel, kPatchOfPage); }

void EsRemote_SendOutputModules() {
  const bool resend = HwSync_ResendPending();
  for (int ch = kFirstCoreChannel; ch < kFirstCoreChannel + kCoreChannels; ++ch) {
    if (!CoreConnected((ch - kFirstCoreChannel) / 64)) continue;
    // An output that uses another's processing cannot be skipped on its own record, which does not
    // show a change made at the source. SendOutputChannel then compares the built blocks.
    if (!OutputRecordDiffers(ch) && HwSync_OutputProc(ch) == ch && !resend) continue;
    if (EsRemote_SendOutputChannel(ch) == 1)
      std::memcpy(SentRecord(ch), Live().at(page::ProcChannelOffset(ch)), page::kProcChannelSize);
  }
}

// ---- the exchange ----

namespace {
// A random patch on a random core output, sent from here and never written into the page: the
// test leaves the show as it found it.
void RemoteTest() {
  const int offset = plat::sys::RandomBelow(128);
  // Marked before the send, so that an output whose send fails is restored as well.
  L().tested.set(Z(offset));
  SendOutputChannel(kFirstCoreChannel + offset, plat::sys::RandomBelow(kChannels));
}

bool OutputCoreConnected(int offset) {
  const int core = CoreOfGroup(Topology_MapOutput(4, kFirstCoreChannel + offset).group);
  return core >= 0 && CoreConnected(core);
}

// Once the test stops, the outputs it patched get the page's patches back.
bool TestedOutputsWaiting() {
  const Link& l = L();
  if (l.test_flag != 0 || l.tested.none()) return false;
  // Outputs whose core is absent stay marked but do not count as work, or they would defeat the
  // idle poll for as long as the core is away.
  for (int o = 0; o < kCoreChannels; ++o)
    if (l.tested.test(Z(o)) && OutputCoreConnected(o)) return true;
  return false;
}

void RestoreTestedOutputs() {
  Link& l = L();
  // The mark goes only after a confirmed send; the others are tried again at a later exchange.
  for (int o = 0; o < kCoreChannels; ++o)
    if (l.tested.test(Z(o)) && OutputCoreConnected(o) && SendOutputChannel(kFirstCoreChannel + o, kPatchOfPage) == 1)
      l.tested.reset(Z(o));
}
}  // namespace

namespace {
// Whether the distant rack's state of a channel differs from its own patch.
bool DistantPatchDiffers(int ch) {
  const int expected = ((PageObj_Get(-2, 6, ch, objfield::kPatchFlag) == 1 ? 1 : 0) * 128 + ch) << 8;
  return (L().preamps[0][Z(ch)][0] & 0xFF00) != expected;
}

// Whether a core output whose record the modules already have would still be sent: its
// patch word when the console writes the remote states, or blocks that differ from what
// its module last received.
bool OutputChannelSends(int channel) {
  const GroupIndex gi = Topology_MapOutput(4, channel);
  const int core = CoreOfGroup(gi.group);
  if (core < 0 || gi.index < 0 || gi.index >= kChannels || !CoreConnected(core)) return false;
  if (SysCfg_Get(kSettingRemoteWrite) != 0) return true;
  const int kind = IoName_OutputKindOfOutput(channel);
  const OutputShadow& shadow = L().shadows[Z(channel - kFirstCoreChannel)];
  if (kind == 6 && GeqDiffers(shadow, Dsp_BuildGeqBands(channel))) return true;
  return (kind == 5 || kind == 6) && BlocksDiffer(shadow, BuildBlocks(channel));
}

// Whether this exchange has something to send, read or look for beyond the watch of the
// network and the cores' round robin. Reads the model only, never the port.
bool ExchangeHasWork(int remote_write) {
  const Link& l = L();
  // Cheap tests come first; the page comparisons below are reached only when nothing else already
  // calls for an exchange.
  if (HwSync_ResendPending() || l.test_flag != 0 || l.queue.queued || TestedOutputsWaiting()) return true;
  if (!l.discovered || EngineUi_IsPatchInOutFlagged()) return true;
  // A core to connect (or to drop after its address changed) is served by every pass, as
  // each connection re-enters the screen and resends: they are over in a few passes.
  for (int core = 0; core < kCores; ++core) {
    const auto mac = MacOf(core);
    if (mac != l.cores[Z(core)].last_mac || (!Zero(mac) && !CoreConnected(core))) return true;
  }
  if (remote_write)
    for (int ch = 0; ch < kChannels; ++ch)
      if (DistantPatchDiffers(ch)) return true;
  for (int core = 0; core < kCores; ++core) {
    if (!CoreConnected(core)) continue;
    for (int k = 0; k < 8; ++k)
      if (InputBlockDiffers(InputBlock(core, k))) return true;
    for (int ch = kFirstCoreChannel + 64 * core; ch < kFirstCoreChannel + 64 * (core + 1); ++ch)
      if (OutputRecordDiffers(ch) || (HwSync_OutputProc(ch) != ch && OutputChannelSends(ch))) return true;
  }
  return false;
}
}  // namespace

void EsLink_SetIdlePollForTest(std::chrono::milliseconds interval) { L().idle_poll = interval; }

void EsRemote_Exchange() {
  // Without a DSP board or a version for unit 0 there is nothing to talk to, and not even the poll
  // time is noted.
  if (!Boards_HasDspBoard() || EsLink_UnitVersion(0, 0) == 0) return;
  Link& l = L();
  const int remote_write = SysCfg_Get(kSettingRemoteWrite) != 0 ? 1 : 0;
  // An exchange with nothing to ask only watches the network and the cores, and no more
  // often than the idle poll: each of its requests costs a few hundred port operations.
  const bool work = ExchangeHasWork(remote_write);
  const auto now = plat::sys::SteadyNow();
  // The first exchange has no last poll and goes through. One with work does not wait for the
  // interval.
  if (!work && l.last_poll && now - *l.last_poll < l.idle_poll) return;
  l.last_poll = now;
  if (remote_write) {
    const bool resend = HwSync_ResendPending();
    for (int ch = 0; ch < kChannels; ++ch) {
      if (!resend && !DistantPatchDiffers(ch)) continue;
      EsRemote_SendDistantPatch(ch, ch);
      // Reads the line back at once, so the cached word shows whether the patch took; if not, it
      // still differs and counts as work next time.
      EsRemote_ReadPreamps(6, ch);
    }
  }
  // The setting doubles as the state: 1 closes the local device, 0 leaves it open.
  EsRemote_WriteProtect(remote_write);
  const int status = Es_Read(kRegStatus);
  // A failed read or bit 15 of the status means the network cannot be used: the cores are dropped
  // here and connect again in later passes.
  if (status < 0 || (status & 0x8000) != 0) {
    l.list.count = 0;
    EsLink_ClearCoreConnections();
    return;
  }
  // Another holder of the network makes this pass give up; nothing queued or unsent is lost. From
  // here on each return must first release the semaphore.
  if (Es_Semaphore(1) != 1) return;
  if (!l.discovered || EngineUi_IsPatchInOutFlagged()) {
    l.discovered = true;
    EsRemote_Discover();
  }
  // Comes before the sends, so a core connected in this pass receives its modules in the same
  // pass.
  Core_Service();
  if (!work) {
    // Nothing to write: the cores' protection stays as the last exchange left it.
    Es_Semaphore(0);
    Sample(DebugGraph::EsTime, kSlotEs);
    return;
  }
  // The cores must be open before the modules are sent, and are set back below once the sends and
  // reads are over.
  for (int c = 0; c < kCores; ++c) Core_WriteProtect(c, 0);
  EsRemote_SendInputModules();
  EsRemote_SendOutputModules();
  if (l.test_flag != 0) {
    RemoteTest();
  } else if (l.tested.any()) {
    RestoreTestedOutputs();
  }
  Sample(DebugGraph::RemoteTime, kSlotRemote);
  if (l.queue.queued) {
    // Cleared before the reads, so a request is served once, whatever its outcome.
    l.queue.queued = false;
    if (l.queue.count >= kChannels) {
      EsRemote_ReadPreamps(l.queue.group, kChannels);
    } else {
      for (int i = 0; i < l.queue.count; ++i) EsRemote_ReadPreamps(l.queue.group, l.queue.channels[Z(i)]);
    }
    // When the console writes the remote states, the page's patches are the reference and must not
    // be overwritten by what was read.
    if (remote_write == 0) EsRemote_ApplyStates(l.queue.group);
  }
  for (int c = 0; c < kCores; ++c) Core_WriteProtect(c, remote_write);
  Es_Semaphore(0);
  Sample(DebugGraph::EsTime, kSlotEs);
}
