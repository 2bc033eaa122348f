#pragma once
// One page (scene) of the show: a flat record of 135,839 bytes, the page file's payload.
//
// Layout (offset, size, content):
//        0          38  page header (section 6)
//       38    400 x 26  I/O channels (section 3)
//    10438   400 x 143  processing channels (section 4)
//    67638    104 x 35  processing objects (section 5)
//    71278     84 x 27  strips (section 0)
//    73546    105 x 30  buses (section 1)
//    76696     50 x 31  mixes (section 2)
//    78246 105 x 84 x 3 bus routing cells [bus][strip]
//   104706  50 x 84 x 3 mix routing cells [mix][strip]
//   117306  84 x 84 x 2 strip routing cells [from][to]
//   131418     50 x 34  mix-process records A (section 8)
//   133118     50 x 34  mix-process records B (section 9)
//   134818         255  page note
//   135073     3 x 255  three page texts (250 characters each)
//   135838           1  page-group number of the page
#include <array>
#include <cstdint>

enum class PageSection : int {
  Strips = 0,
  Buses = 1,
  Mixes = 2,
  IoChannels = 3,
  ProcChannels = 4,
  ProcObjects = 5,
  Header = 6,
  LiveLabels = 7,
  MixProcA = 8,
  MixProcB = 9,
};

// Field codes of the page accessors; a code means the same thing wherever it is valid.
enum class PageField : int {
  PageName = 0,
  TimecodeTrigger = 1,
  MidiBank = 2,
  MidiProgram = 3,
  MidiOutByte = 4,
  Modified = 5,
  ModifiedShown = 6,
  FadeTime = 7,
  ChainOff = 8,
  Patch = 9,  // for a bus: its processing object
  PatchKind = 10,  // for a bus: the second bus byte
  Phantom = 11,
  Gain = 12,
  DelayOn = 13,  // digital-input flag in section 3
  Delay = 14,
  Phase = 15,
  ShortName = 16,
  TestSignal = 17,
  LowCutFreq = 18,
  Eq = 19,
  Gate = 20,
  Compressor = 21,
  Level = 22,
  Route = 23,
  Mute = 26,
  MixChannel = 27,
  LinkGroup = 28,
  Owner = 29,
  BackLink = 33,
  LowCutOn = 35,
  ObjectFlag = 36,
  Resource = 39,
  SubIndex = 40,
  KindText = 41,
  Engine = 42,
  InternalProcess = 45,
  Note = 47,
  PageText = 48,
  LongName = 49,
};

// Routing codes (sub2 of the routing-cell field).
namespace route {
constexpr int kOn = 10;
constexpr int kSend = 11;
constexpr int kPan = 12;
constexpr int kIndependentPan = 13;
constexpr int kPreFader = 14;
}  // namespace route

// Parameter codes of the equaliser and dynamics blocks (sub2).
namespace eqcode {
constexpr int kQ = 0;
constexpr int kFreq = 1;
constexpr int kGain = 2;
constexpr int kOn = 9;
constexpr int kGraphic1 = 18;
constexpr int kGraphic2 = 19;
constexpr int kGraphicOn = 20;
constexpr int kGraphicSet = 21;
constexpr int kGraphicRange = 22;
}  // namespace eqcode

namespace page {
constexpr int kHeader = 0;
constexpr int kHeaderSize = 38;
constexpr int kIoChannels = 38;
constexpr int kIoChannelSize = 26;
constexpr int kProcChannels = 10438;
constexpr int kProcChannelSize = 143;
constexpr int kProcObjects = 67638;
constexpr int kProcObjectSize = 35;
constexpr int kStrips = 71278;
constexpr int kStripSize = 27;
constexpr int kBuses = 73546;
constexpr int kBusSize = 30;
constexpr int kMixes = 76696;
constexpr int kMixSize = 31;
constexpr int kBusRoutes = 78246;
constexpr int kMixRoutes = 104706;
constexpr int kStripRoutes = 117306;
constexpr int kMixProcA = 131418;
constexpr int kMixProcB = 133118;
constexpr int kMixProcSize = 34;
constexpr int kNote = 134818;
constexpr int kTexts = 135073;
constexpr int kTextSlot = 255;
constexpr int kPageGroup = 135838;
constexpr int kSize = 135839;

constexpr int kIoChannelCount = 400;
constexpr int kProcChannelCount = 400;
constexpr int kProcObjectCount = 104;
constexpr int kStripCount = 84;
constexpr int kBusCount = 105;
constexpr int kMixCount = 50;

static_assert(kIoChannels == kHeader + kHeaderSize);
static_assert(kProcChannels == kIoChannels + kIoChannelCount * kIoChannelSize);
static_assert(kProcObjects == kProcChannels + kProcChannelCount * kProcChannelSize);
static_assert(kStrips == kProcObjects + kProcObjectCount * kProcObjectSize);
static_assert(kBuses == kStrips + kStripCount * kStripSize);
static_assert(kMixes == kBuses + kBusCount * kBusSize);
static_assert(kBusRoutes == kMixes + kMixCount * kMixSize);
static_assert(kMixRoutes == kBusRoutes + kBusCount * kStripCount * 3);
static_assert(kStripRoutes == kMixRoutes + kMixCount * kStripCount * 3);
static_assert(kMixProcA == kStripRoutes + kStripCount * kStripCount * 2);
static_assert(kMixProcB == kMixProcA + kMixCount * kMixProcSize);
static_assert(kNote == kMixProcB + kMixCount * kMixProcSize);
static_assert(kTexts == kNote + 255 && kPageGroup == kTexts + 3 * kTextSlot);
static_assert(kSize == kPageGroup + 1 && kSize == 135839);

// Header bytes.
constexpr int kHdrName = 0;
constexpr int kHdrMidiOut = 9;
constexpr int kHdrMidiBank = 25;
constexpr int kHdrMidiProgram = 26;
constexpr int kHdrChainOff = 27;
constexpr int kHdrFadeTime = 28;
constexpr int kHdrTimecode = 32;
constexpr int kHdrModifiedShown = 36;
constexpr int kHdrModified = 37;
static_assert(kHdrMidiBank == kHdrMidiOut + 16 && kHdrModified + 1 == kHeaderSize);

// I/O channel record.
constexpr int kIoShortName = 0;
constexpr int kIoGain = 4;
constexpr int kIoFlags = 5;  // bit 0 phantom, bit 1 digital input
constexpr int kIoLink = 6;
constexpr int kIoPatch = 7;
constexpr int kIoPatchKind = 9;
constexpr int kIoLongName = 10;
static_assert(kIoLongName + 16 == kIoChannelSize);

// Processing channel record.
constexpr int kPcPatch = 0;
constexpr int kPcPatchKind = 2;
constexpr int kPcEngine = 3;
constexpr int kPcShortName = 5;
constexpr int kPcGain = 9;
constexpr int kPcDelay = 10;
constexpr int kPcLiveLabel = 15;
constexpr int kPcFlags = 23;  // bit 0 mute, bit 1 phase, bit 2 delay on
constexpr int kPcGate = 24;
constexpr int kPcCompressor = 30;
constexpr int kPcEq = 36;
constexpr int kPcLink = 126;
constexpr int kPcLongName = 127;
static_assert(kPcEq + 90 == kPcLink && kPcLongName + 16 == kProcChannelSize);

// Process block (33 bytes at offset 2 of a processing object, 1 of a mix-process record).
constexpr int kProcessBlockSize = 33;
constexpr int kPbLowCut = 2;
constexpr int kPbGate = 3;
constexpr int kPbCompressor = 9;
constexpr int kPbEq4 = 15;
constexpr int kPbFlags = 28;  // bit 0 phase, 1 insert on, 2 test signal, 3 delay on, 4 low cut on
constexpr int kPbDelay = 29;
static_assert(kPbDelay + 4 == kProcessBlockSize);
constexpr int kPoPatch = 0;
constexpr int kPoBlock = 2;
static_assert(kPoBlock + kProcessBlockSize == kProcObjectSize);
constexpr int kMpInternalProcess = 0;
constexpr int kMpBlock = 1;
static_assert(kMpBlock + kProcessBlockSize == kMixProcSize);

// Equaliser block of a processing channel (90 bytes).
constexpr int kEqOn = 0;
constexpr int kEqQ = 1;
constexpr int kEqFreq = 9;
constexpr int kEqGain = 17;
constexpr int kEqGraphic1 = 25;
constexpr int kEqGraphic2 = 56;
constexpr int kEqGraphicOn = 87;
constexpr int kEqGraphicSet = 88;
constexpr int kEqGraphicRange = 89;

// Strip record.
constexpr int kStMute = 1;
constexpr int kStShortName = 2;
constexpr int kStBackLink = 6;
constexpr int kStLink = 7;
constexpr int kStLevel = 8;
constexpr int kStLongName = 10;
static_assert(kStLongName + 16 + 1 == kStripSize);

// Bus record.
constexpr int kBuShortName = 0;
constexpr int kBuFlags = 6;  // bit 0 mute, bit 2 bus flag
constexpr int kBuProcObject = 7;
constexpr int kBuSecond = 8;
constexpr int kBuLink = 10;
constexpr int kBuLevel = 11;
constexpr int kBuLongName = 13;
static_assert(kBuLongName + 16 + 1 == kBusSize);

// Mix record.
constexpr int kMxShortName = 0;
constexpr int kMxSubIndex = 4;
constexpr int kMxOwner = 5;
constexpr int kMxFlags = 6;  // bit 0 mute, bit 2 mix flag
constexpr int kMxChannel = 7;
constexpr int kMxResource = 10;
constexpr int kMxLink = 11;
constexpr int kMxLevel = 12;
constexpr int kMxLongName = 14;
static_assert(kMxLongName + 16 + 1 == kMixSize);

constexpr int StripOffset(int strip) { return kStrips + strip * kStripSize; }
constexpr int BusOffset(int bus) { return kBuses + bus * kBusSize; }
constexpr int MixOffset(int mix) { return kMixes + mix * kMixSize; }
constexpr int IoChannelOffset(int ch) { return kIoChannels + ch * kIoChannelSize; }
constexpr int ProcChannelOffset(int ch) { return kProcChannels + ch * kProcChannelSize; }
constexpr int ProcObjectOffset(int obj) { return kProcObjects + obj * kProcObjectSize; }
constexpr int MixProcOffset(PageSection s, int rec) {
  return (s == PageSection::MixProcA ? kMixProcA : kMixProcB) + rec * kMixProcSize;
}
constexpr int BusCellOffset(int bus, int strip) { return kBusRoutes + (bus * kStripCount + strip) * 3; }
constexpr int MixCellOffset(int mix, int strip) { return kMixRoutes + (mix * kStripCount + strip) * 3; }
constexpr int StripCellOffset(int from, int to) { return kStripRoutes + (from * kStripCount + to) * 2; }
}  // namespace page

struct PageRecord {
  std::array<uint8_t, page::kSize> bytes{};
  uint8_t* at(int offset) { return bytes.data() + offset; }
  const uint8_t* at(int offset) const { return bytes.data() + offset; }
};
static_assert(sizeof(PageRecord) == 135839);
