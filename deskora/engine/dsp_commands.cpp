// The DSP command stream: one piece of the show turned into one command, sent at once.
#include <algorithm>
#include <cmath>

#include "deskora/engine/boards.h"
#include "deskora/engine/ethersound_link.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/console_state.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/io_names.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"

namespace {

// Preamp control codes of gain steps 0..61; bit 7 switches phantom power. Steps 62 and 63
// have no code of their own and take the highest.
constexpr std::array<std::uint8_t, 62> kPreampCodes = {
    60, 124, 58, 122, 62, 126, 57, 121, 61, 125, 59, 123, 63, 127, 40, 104, 44, 108, 42, 106, 46, 110,
    41, 105, 45, 109, 43, 107, 47, 111, 8,  72,  12, 76,  10, 74,  14, 78,  9,  73,  13, 77,  11, 75,
    15, 79,  32, 96,  36, 100, 34, 98,  38, 102, 33, 97,  37, 101, 35, 99,  39, 103};

// Marks an empty side of the monitor source pair. Dsp_SetSourcePair maps only 64 to 143, so a 255
// passed in stays 255 and still reads as none.
constexpr int kMonitorPairNone = 255;
std::array<int, 2> g_source_pair{kMonitorPairNone, kMonitorPairNone};

int Page() { return Sel_GetPage(); }
int Pc(int ch, PageField f, int sub1 = 0, int sub2 = 0) { return Page_Get(Page(), PageSection::ProcChannels, ch, f, sub1, sub2); }
int Obj(int group, int index, int field, int v = 0, int x1 = 0) { return PageObj_Get(Page(), group, index, field, v, x1); }
int Show(int key, int a = 0, int b = 0) { return ShowCfg_Get(static_cast<ShowCfgKey>(key), a, b); }
std::uint8_t B(int v) { return static_cast<std::uint8_t>(v); }

// Each value is cut to its low 8 bits before it goes out, so a value above 255 wraps rather than
// failing.
void Bytes(std::initializer_list<int> bytes) {
  for (int b : bytes) OutDsp(b & 0xFF);
}

// The source travels as its low 7 bits and then 3 high bits: 200 goes out as 72 and 1. With no
// source the message is still sent, but at gain 0 whatever gain the caller asked for.
void RoutingMessage(int destination, int source, int gain) {
  if (source == kDspSourceNone) gain = 0;
  Bytes({0xF7, destination, source & 0x7F, (source >> 7) & 7, gain});
}

// The DSP-mode register writes that open 0xF4 and 0xFC.
void DspModeRegisters(int register_value) {
  OutPort(register_value, 0);
  OutPort(24, 3);
}

int Clamp31(int v) { return std::clamp(v, 0, 31); }

// The source of output channel n by its patch (mix sources through `mix_source`), 255 none.
template <class MixSource>
int OutputSource(int n, MixSource mix_source) {
  // A patch of 255 ends the search at once. Kind 14 is resolved by the caller's mix_source, or
  // becomes system setting 25 without a DSP board.
  int s = Pc(n, PageField::Patch);
  if (s == 255) return s;
  const int kind = Pc(n, PageField::PatchKind);
  if (kind == 14) return Boards_HasDspBoard() ? mix_source(s) : SysCfg_Get(25);
  if (n < 64) {
    // Only outputs below 64 can carry an insert. With one, the listed kinds are replaced by the
    // output's insert resource counted from system setting 23; without one, a kind other than 4, 5
    // or 6 yields no source. Outputs 64 to 79 keep their patch number as it stands.
    const bool inserted = Show(0, n, 18) != 255;
    if (inserted && (kind == 4 || kind == 5 || kind == 6 || kind == 23 || kind == 24)) {
      s = State_Block().bytes[cs::kInsertResources + n] + SysCfg_Get(23);
    } else if (!inserted && kind != 4 && kind != 5 && kind != 6) {
      s = 255;
    }
  }
  return s;
}

int MixResourceSource(int mix) { return Page_Get(Page(), PageSection::Mixes, mix, PageField::Resource, 0) + SysCfg_Get(23); }

// The kind of the output picks the way out: register writes for 2 and 4, checksummed blocks for 5
// and 6, a call through the Kavi function table for 7. Other kinds send nothing.
void SendOutputPatch(int n, bool force_off) {
  if (n < 0 || n >= 80) return;
  const int kind = IoName_OutputKindOfOutput(n);
  switch (kind) {
    case 2:
    case 4: {
      // Outputs sit eight to a board slot. When the slot's second entry is 2, a mix is read from
      // its second resource and counted from the I/O count instead of from system setting 23.
      const bool second_side = State_GetAt(StateKey::BoardTable, n / 8, 1, 0) == 2;
      int s = OutputSource(n, [&](int mix) {
        return second_side ? Page_Get(Page(), PageSection::Mixes, mix, PageField::Resource, 1) + Boards_GetIoCount()
                           : MixResourceSource(mix);
      });
      // An unset mute (255) or a missing source is sent as muted with source 0, so 255 never
      // reaches the sum below.
      int k26 = force_off ? 1 : Pc(n, PageField::Mute);
      if (k26 == 255 || s == 255) {
        k26 = 1;
        s = 0;
      }
      // Bit 7 is the mute and the source sits below it: source 5 goes out as 5 when open and as
      // 133 when muted. The value is written first, then the output number that it belongs to.
      OutPort(k26 * 128 + s, 0);
      OutPort(n, IoName_OutputBoardKind(n, 0) != 0 ? 2 : 1);
      break;
    }
    case 5: Dsp_SendChannelBlock(n); break;
    case 6:
      Dsp_SendGeqBlock(n);
      Dsp_SendChannelBlock(n);
      break;
    case 7: {
      int s = OutputSource(n, MixResourceSource);
      // Also catches 255, so an output without a source is sent as 98, the same fallback as in
      // Dsp_BuildChannelBlock.
      if (s > 103) s = 98;
      // The entry is looked up on each call and skipped when null. The output is split into a unit
      // and a place in it: 77 becomes 9 and 5.
      if (auto f = reinterpret_cast<Kavi_QB8PatchInKavi_Fn>(Kavi_SystemRecord().table.entry[KAVI_POS_QB8_PATCH_IN_KAVI]))
        f(0, n / 8, n % 8, s);
      break;
    }
    default: break;
  }
}

}  // namespace

// Moves 64-79 to 132-147 and 80-143 to 68-131; numbers below 64 stay. Apply it once only, because
// results can fall into an input range again: 70 gives 138, and mapping that again gives 126.
int Dsp_MapModelSource(int s) {
  if (s >= 64 && s < 80) return s + 68;
  if (s >= 80 && s < 144) return s - 12;
  if (s >= 144) return kDspSourceNone;
  return s;
}

// Two numbers run side by side: s decides which range rule applies, and r becomes the answer. An
// insert can replace the patch, an empty board slot removes the source, and field 17 has the last
// word.
int Dsp_GetObjectSource(int object) {
  const int page = Page();
  const int patch = Page_Get(page, PageSection::ProcObjects, object, PageField::Patch);
  int s = patch;
  int r = patch;
  bool unit_input = false;
  if (Obj(objgroup::kProcObjects, object, objfield::kInsertOn) != 0) {
    const int unit = Obj(objgroup::kProcObjects, object, objfield::kInsertTable);
    const int i = Obj(objgroup::kProcObjects, object, objfield::kInsertEntry);
    const int kind = Show(unit, i, 17);
    const int base = Show(unit, i, 18);
    // The three kinds are numbered in one row: kind 5 starts after the Show(86, 4) entries of the
    // first, and kind 6 after a further Show(86, 5).
    if (kind == 4) s = base;
    else if (kind == 5) s = Show(86, 4) + base;
    else if (kind == 6) s = Show(86, 4) + Show(86, 5) + base;
    else s = 0;
    if (kind >= 4 && kind <= 6) r = s;
    unit_input = kind >= 4 && kind <= 6;
  }
  // Input 20 belongs to slot 2. Only when both sides of the slot are empty does s become 255,
  // which the range rules below turn into no source.
  if (s < 64 && State_GetAt(StateKey::BoardTable, s / 8, 0, 0) == 0 && State_GetAt(StateKey::BoardTable, s / 8, 1, 0) == 0)
    s = 255;
  // A patch of 70 gives 138 and one of 100 gives 88. An insert source below 64 is already final
  // and skips the mapping.
  if (s >= 64 && s < 80) r = s + 68;
  else if (s >= 80 && s < 144) r = s - 12;
  else if (s >= 144) r = kDspSourceNone;
  else if (!unit_input) r = Dsp_MapModelSource(r);  // the raw patch follows the same rule
  // Any value but 0 and 255 selects the alternative source, even where the steps above found none.
  if (Page_Get(page, PageSection::ProcObjects, object, static_cast<PageField>(17)) != 0 &&
      Page_Get(page, PageSection::ProcObjects, object, static_cast<PageField>(17)) != 255)
    r = kDspSourceAlternative;
  return r & 0xFF;
}

// Builds the 27-byte processing command and sends it byte by byte. Stored values are divided down
// with whole-number division, so neighbouring steps can give the same byte. Sections that are off
// keep their place in the block and send fixed neutral values.
void Dsp_SendProcessingBlock(int group, int index, int source, int channel_byte) {
  std::array<std::uint8_t, 27> b{};
  b[0] = 0xF5;
  b[1] = B(channel_byte);
  b[2] = B(source & 0x7F);
  b[3] = B((source >> 7) & 7);
  const bool eq_on = Obj(group, index, objfield::kEq, 0, 9) == 1;
  for (int j = 0; j < 4; ++j) {
    // Q runs backwards: 0 gives 7, 26 gives 5 and 91 gives 0. Q and frequency alternate in bytes 4
    // to 11, with the four gains together after them. With the equaliser off only the gains
    // change, all to 16.
    b[4 + 2 * j] = B(7 - Obj(group, index, objfield::kEq, j, 0) / 13);
    b[5 + 2 * j] = B(Obj(group, index, objfield::kEq, j, 1) / 2);
    b[12 + j] = B(eq_on ? Obj(group, index, objfield::kEq, j, 2) / 3 : 16);
  }
  const auto gate = [&](int part) { return Obj(group, index, objfield::kGate, part); };
  const auto comp = [&](int part) { return Obj(group, index, objfield::kCompressor, part); };
  const bool gate_on = gate(9) == 1;
  const bool comp_on = comp(9) == 1;
  b[16] = B(gate_on ? gate(4) / 3 : 0);
  b[17] = B(gate(5) / 3);
  b[18] = B(gate(3) / 3);
  b[19] = B(gate(6) / 3);
  b[20] = B(gate(7) / 3);
  // Off is 31 here and 11 in byte 25, while the other compressor bytes still follow the page. When
  // on, 60 gives 60 / 3 - 1 = 19.
  b[21] = B(comp_on ? (comp(4) != 0 ? comp(4) / 3 - 1 : 0) : 31);
  b[22] = B(comp(5) / 3);
  b[23] = B(comp(3) / 3);
  b[24] = B(comp(7) / 3);
  // Phase takes bit 6 above the compressor value: phase 1 with a stored 30 gives 64 + 10 = 74.
  b[25] = B(Obj(group, index, objfield::kPhase) * 64 + (comp_on ? comp(6) / 3 : 11));
  b[26] = B(Obj(group, index, objfield::kLowCutOn) == 1 ? Obj(group, index, objfield::kLowCutFreq) : 0);
  for (auto v : b) OutDsp(v);
}

// A delay line from 0 to 47 replaces the object's own source with the one the show stores for that
// line; any other value keeps the object's. Answers 0, with nothing sent, for an object outside
// system setting 18.
int Dsp_SendObjectProcessing(int object, int delay_line) {
  if (object < 0 || object >= SysCfg_Get(18)) return 0;
  int source = Dsp_GetObjectSource(object);
  if (delay_line >= 0 && delay_line < 48) source = Show(15, 16, delay_line);
  Dsp_SendProcessingBlock(objgroup::kProcObjects, object, source, object);
  return 1;
}

int Dsp_SendLineProcessing(int line, int group, int index, int source) {
  // The 16 lines use channel bytes 128 to 143. A source of 255 sends nothing, so what the line had
  // before stays.
  if (line < 0 || line >= 16 || source == 255) return 0;
  Dsp_SendProcessingBlock(group, index, source, line + 128);
  return 1;
}

void Dsp_SendMonitorProcessing() {
  int a = Show(83);
  int b = a;
  // Both monitor inputs normally share the source of show key 83. When it equals Show(86, 4), each
  // input takes its own number as source instead.
  if (Show(83) == Show(86, 4)) {
    a = kDspMonitorInputA;
    b = kDspMonitorInputB;
  }
  Dsp_SendProcessingBlock(objgroup::kNeutral, kDspMonitorInputA, a, kDspMonitorInputA);
  Dsp_SendProcessingBlock(objgroup::kNeutral, kDspMonitorInputB, b, kDspMonitorInputB);
}

// Show(86, group) is the entry limit of the group, and an index at or past it sends nothing.
void Dsp_SendDelayLine(int line, int group, int index, const std::array<std::uint8_t, 50>& mix_position) {
  if (line < 0 || line >= 48 || index < 0 || index >= Show(86, group)) return;
  // Stays in force for groups without a rule below and for mix entries from 50 on, which
  // mix_position does not cover.
  int source = SysCfg_Get(25);
  if (group == objgroup::kProcObjects) source = Dsp_GetObjectSource(index);
  else if (group == objgroup::kMixProcA && index < 50) source = mix_position[static_cast<std::size_t>(index)] + kDspMixPathA;
  else if (group == objgroup::kMixProcB && index < 50) source = mix_position[static_cast<std::size_t>(index)] + kDspMixPathB;
  int low = 0;
  int high = 0;
  // A delay that is off is sent as 0, which clears the line. When on, it is split into 7 low bits
  // and the rest: 300 becomes 44 and 2.
  if (Obj(group, index, objfield::kDelayOn) == 1) {
    const int delay = Obj(group, index, objfield::kDelay);
    low = delay & 0x7F;
    high = delay / 128;
  }
  Bytes({0xFD, line, source & 0x7F, (source >> 7) & 7, low, high});
}

void Dsp_SendStateTriple(int register_value, int a, int b, int c) {
  DspModeRegisters(register_value);
  Bytes({0xF4, a, b, c});
}

// Gate, compressor and EQ are read from output p, which may differ from n; source, mute, phase,
// delay and gain are n's own. Borrowed dynamics get their thresholds shifted by the cue and
// monitor levels.
DspBlock Dsp_BuildChannelBlock(int n) {
  const int page = Page();
  int s = Pc(n, PageField::Patch);
  int k26 = Pc(n, PageField::Mute);
  int p = HwSync_OutputProc(n);
  int trim = (Gain_StepToDb(State_Get(StateKey::CueLevelByMode)) + Gain_StepToDb(State_Get(StateKey::MonitorLevel))) / 30;
  // The shift applies only to settings borrowed from another output. It is dropped again below
  // when p is not of kind 5 or 6, and when the monitor strip owns the mix on n.
  if (p == n) trim = 0;
  const int pk = IoName_OutputKindOfOutput(p);
  if (pk != 5 && pk != 6) {
    p = n;
    trim = 0;
  }
  const int mix = Topology_MixOfProcChannel(page, n);
  if (mix != 255 && mix < SysCfg_Get(17) - 2 &&
      Page_Get(page, PageSection::Mixes, mix, PageField::Owner) == Sel_GetMonitorStrip())
    trim = 0;
  s = OutputSource(n, MixResourceSource);
  // An unset mute or a source above 103, which includes 255, becomes source 98 and muted, so byte
  // 15 goes out as 0.
  if (k26 == 255 || s > 103) {
    s = 98;
    k26 = 1;
  }
  DspBlock b{};
  b[0] = 0xFC;
  b[1] = B(n);
  const auto gate = [&](int part) { return Pc(p, PageField::Gate, 0, part); };
  const auto comp = [&](int part) { return Pc(p, PageField::Compressor, 0, part); };
  const bool gate_on = gate(9) == 1;
  const bool comp_on = comp(9) == 1;
  b[2] = B(gate_on ? Clamp31(gate(4) / 3 + trim) : 0);
  b[3] = B(gate(5) / 3);
  b[4] = B(gate(3) / 3);
  b[5] = B(gate(6) / 3);
  b[6] = B(gate(7) / 3);
  // The shift is added after scaling: a stored 60 with a trim of -2 gives 20 - 2 + 3 = 21. The
  // clamp keeps the result within the five bits from 0 to 31.
  b[7] = B(comp_on ? Clamp31(comp(4) / 3 + trim + 3) : 31);
  b[8] = B(comp(5) / 3);
  b[9] = B(comp(3) / 3);
  b[10] = B(comp(7) / 3);
  b[11] = B(Pc(n, PageField::Phase) * 64 + (comp_on ? comp(6) / 3 : 11));
  if (Pc(n, PageField::DelayOn) == 1) {
    // Three 6-bit parts, highest first: 5000 goes out as 1, 14, 8. With the delay off the bytes
    // keep their 0 from the initialisation.
    const int d = Pc(n, PageField::Delay);
    b[12] = B((d >> 12) & 0x3F);
    b[13] = B((d >> 6) & 0x3F);
    b[14] = B(d & 0x3F);
  }
  // Adding 1 keeps 0 for muted outputs: a gain of 0 still sends 1, 53 sends 11 and 127 sends 24.
  b[15] = B(k26 == 0 ? static_cast<int>(std::trunc(Pc(n, PageField::Gain) * 10.0 / 53.0 + 1.0)) : 0);
  const bool eq_on = Pc(p, PageField::Eq, 0, eqcode::kOn) == 1;
  for (int j = 0; j < 8; ++j) {
    b[16 + 2 * j] = B(7 - Pc(p, PageField::Eq, j, eqcode::kQ) / 13);
    b[17 + 2 * j] = B(Pc(p, PageField::Eq, j, eqcode::kFreq) / 2);
    b[32 + j] = B(eq_on ? Pc(p, PageField::Eq, j, eqcode::kGain) / 3 : 16);
  }
  b[42] = B(s);
  return b;
}

void Dsp_SendChannelBlock(int n) {
  if (n < 0 || n >= 80) return;
  const DspBlock b = Dsp_BuildChannelBlock(n);
  kavi_send_CRC(kDspBlockLength, b.data());
}

// Both ranges put a flat band (127) on 37: 127 / 10.5 + 25 and 127 / 3.5 + 1 both truncate to it.
// A graphic EQ that is off sends 37 everywhere, so changing a divisor or offset must keep that
// match.
std::array<std::uint8_t, 31> Dsp_BuildGeqBands(int n) {
  const int p = HwSync_OutputProc(n);
  const bool fine = Pc(p, PageField::Eq, 0, eqcode::kGraphicRange) == 0;
  const double divisor = fine ? 10.5 : 3.5;
  const double offset = fine ? 25.0 : 1.0;
  const int bank = Pc(p, PageField::Eq, 0, eqcode::kGraphicSet) == 1 ? 1 : 0;
  const bool on = Pc(p, PageField::Eq, 0, eqcode::kGraphicOn) == 1;
  std::array<std::uint8_t, 31> bands{};
  for (int i = 0; i < 31; ++i)
    bands[static_cast<std::size_t>(i)] =
        on ? B(static_cast<int>(std::trunc(Pc(p, PageField::Eq, i, eqcode::kGraphic1 + bank) / divisor + offset))) : 37;
  return bands;
}

void Dsp_SendGeqBlock(int n) {
  if (n < 0 || n >= 80) return;
  DspBlock b{};
  b[0] = 0xFC;
  b[1] = B(n);
  // Shares its first two bytes with the channel block. Byte 2 there stays within 0 to 31, so 0xE8
  // cannot be taken for a gate threshold.
  b[2] = 0xE8;
  const auto bands = Dsp_BuildGeqBands(n);
  std::copy(bands.begin(), bands.end(), b.begin() + 3);
  kavi_send_CRC(kDspBlockLength, b.data());
}

void Dsp_SendPreampGain(int input) {
  const int page = Page();
  const int gain = Page_Get(page, PageSection::IoChannels, input, PageField::Gain);
  switch (IoName_InputKindOfInput(input)) {
    case 1: {
      // Two gain steps share one code. A gain of 124 or more would index past the table and is
      // held at the last entry.
      const int step = std::clamp(gain / 2, 0, static_cast<int>(kPreampCodes.size()) - 1);
      int value = kPreampCodes[static_cast<std::size_t>(step)];
      if (Page_Get(page, PageSection::IoChannels, input, PageField::Phantom) == 1) value += 128;
      OutPort(value, 0);
      OutPort(input, IoName_InputBoardKind(input, 0) != 0 ? 2 : 1);
      break;
    }
    case 3:
      // The input number is written again after each of the five values, as every value needs its
      // own address write.
      for (int value : {gain, 230, 0, 64, 128}) {
        OutPort(value, 0);
        OutPort(input, 2);
      }
      break;
    default: break;
  }
}

// An off of 255 counts as off, which sends gain 0 but still names the source. Answers 1 in every
// case, also when nothing was sent.
int Dsp_SendOutputRouting(int output, int source, int gain, int off) {
  if (!Boards_HasDspBoard() || output < 0 || output >= 80) return 1;
  if (off == 255) off = 1;
  // Outputs 0 to 15 go to 132-147 and 16 to 79 to 160-223. The second range is also announced over
  // EtherSound, with 127 for no source.
  int destination = output + 132;
  if (output >= 16) {
    EsRemote_SendOutputPatch(output - 16, source == kDspSourceNone ? 127 : output - 16);
    destination = output + 144;
  }
  RoutingMessage(destination, source, off == 0 ? gain : 0);
  return 1;
}

void Dsp_SendRouting(int bus, int source, int gain, int half) {
  if (bus < 0 || bus >= 32) return;
  // The first half uses 64 to 95. The second starts at the I/O count and must end by 63: with a
  // count of 48, bus 15 is sent and bus 16 is dropped.
  const int destination = half == 0 ? 64 + bus : Boards_GetIoCount() + bus;
  if (destination > 63 && half != 0) return;
  RoutingMessage(destination, source, gain);
}

void Dsp_SendOutputPatch(int output) { SendOutputPatch(output, false); }
void Dsp_SendOutputPatchOff(int output) { SendOutputPatch(output, true); }

void Dsp_SendClockSource() {
  DspModeRegisters(SysCfg_Get(23));
  OutDsp(0xFC);
  auto& header = Kavi_SystemRecord().racks[0].header;
  const int choice = SysCfg_Get(2);
  // These two choices are sent as they are. Any other sends system setting 3 and stores -1 in
  // dsp_mode_a, so the rack header shows which of the two fields holds the mode.
  if (choice == 192 || choice == 193) {
    header.dsp_mode_a = choice;
    OutDsp(choice);
  } else {
    header.dsp_mode_a = -1;
    header.dsp_mode_b = SysCfg_Get(3);
    OutDsp(SysCfg_Get(3) & 0xFF);
  }
}

void Dsp_SetSourcePair(int a, int b) {
  // Numbers outside 64 to 143 pass unchanged, which keeps 255 as none. Pass model numbers, not
  // mapped ones, as some mapped numbers would be moved a second time.
  const auto map = [](int s) { return s >= 64 && s < 144 ? Dsp_MapModelSource(s) : s; };
  g_source_pair = {map(a), map(b)};
}
int Dsp_GetSourceA() { return g_source_pair[0]; }
int Dsp_GetSourceB() { return g_source_pair[1]; }
void Dsp_ResetSourcePair() { g_source_pair = {kMonitorPairNone, kMonitorPairNone}; }

void Dsp_SendMonitorPair(int a, int b, int gain) {
  RoutingMessage(kDspMonitorInputA, a, gain);
  RoutingMessage(kDspMonitorInputB, b, gain);
  Dsp_SendMonitorRegister(a, b);
}

void Dsp_SendMonitorRegister(int a, int b) {
  // The added 128 marks the first source; the second goes to the same port without it.
  OutPort((a & 0xFF) + 128, 6);
  OutPort(b & 0xFF, 6);
}

void Dsp_SendFourBytes(const std::array<std::uint8_t, 4>& bytes) {
  Bytes({0xFA, bytes[0], bytes[1], bytes[2], bytes[3]});
}

// Clears rather than restores: every bus half and output is routed to no source at gain 0. The
// page's own routes are not sent from here.
void Dsp_ResendAll() {
  for (int bus = 0; bus < 32; ++bus) {
    Dsp_SendRouting(bus, kDspSourceNone, 0, 0);
    Dsp_SendRouting(bus, kDspSourceNone, 0, 1);
  }
  // Exactly the 80 outputs; the patches are sent off without touching the page.
  for (int output = 0; output < 80; ++output) Dsp_SendOutputRouting(output, kDspSourceNone, 0, 1);
  for (int channel = 0; channel < 80; ++channel) Dsp_SendOutputPatchOff(channel);
}

namespace {
// The model sends monitoring's patches and sources through its hardware port.
const bool g_model_port_here = [] {
  // Runs during static initialisation, and the flag exists only to trigger it. Just these two
  // hooks are set; the port's other entries are left as they are.
  HardwarePort& port = Hardware_Port();
  port.send_output_patch = Dsp_SendOutputPatch;
  port.set_source_pair = Dsp_SetSourcePair;
  return true;
}();
}  // namespace
