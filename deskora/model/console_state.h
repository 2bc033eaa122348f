#pragma once
// The show-wide console state: one flat block of 103,482 bytes, the first part of the show
// file, read and written through keyed accessors.
//
// Layout (offset, size, content); multi-byte values little-endian:
//       0      9  key 12 show name (8 characters and a terminator)
//       9    160  80 unsigned 16-bit slots, slot k for key k
//     169    208  reserved
//     377     80  key 14: 16 names of 5 bytes
//     457      4  key 13: timecode offset magnitude
//     461    500  key 15: one flag per page
//     961    168  key 16: 84 x 16-bit relax masks of the strips
//    1129    210  key 17: relax masks of the buses (104 used)
//    1339    100  key 18: 50 relax masks of the mixes
//    1439    462  key 20: 6 x 77 flags
//    1901     80  key 21: 2 x 40 flags
//    1981    240  key 22: 6 x 40 flags
//    2221     84  key 23          2305     84  key 24
//    2389      3  keys 0, 1, 2    2392      3  key 7 per circuit
//    2395      2  key 8           2397      3  key 9
//    2400    239  key 42: buses 105, mixes 50, strips 84
//    2639    239  key 43: buses, mixes, strips
//    2878      7  keys 4, 6, 5, 3, 44, 45, 10
//    2885      1  reserved
//    2886      3  keys 46, 47, 48
//    2889   1584  show configuration insert tables 0, 1, 2
//    4473      2  show configuration: the group-38 capacity word
//    4475    104  reserved
//    4579     96  show configuration key 32 items 8 and 9
//    4675      8  show configuration keys 39, 41, 43, 44
//    4683    252  key 52: 3 talkback sets x 84 strips
//    4935     15  keys 53, 55, 56, 57, 58: one byte per talkback set each
//    4950      2  keys 54, 59
//    4952    189  key 62: strips 84, buses 105
//    5141    134  key 63: strips 84, mixes 50
//    5275      3  keys 64, 65, 66
//    5278  19120  key 67: buses 80 x 105, strips 80 x 84 (13678), mixes 80 x 50 (20398)
//   24398      4  keys 70, 71, 73, 72
//   24402  19120  key 69: as key 67 (strips at 32802, mixes at 39522)
//   43522      2  key 68, signed
//   43524     40  reserved
//   43564      2  keys 74, 75
//   43566      1  show configuration key 45
//   43567    256  key 76: 16 names of 16 bytes
//   43823     16  key 77
//   43839      1  show configuration key 46
//   43840     50  key 78, one byte per mix
//   43890      3  key 79
//   43893    161  show configuration keys 48, 49, 50, 47, 51, 52
//   44054      2  reserved
//   44056    120  key 11: board table [rack 0..5][slot 0..9], 16-bit
//   44176     24  MAC words of the four EtherSound cores
//   44200  49693  show configuration key 73 (unit names) and key 78 (101 page groups)
//   93893      3  show configuration keys 77, 82, 83
//   93896     84  key 80          93980    105  key 81
//   94085     52  show configuration key 32 item 77, keys 40 and 42
//   94137      1  key 82
//   94138    800  show configuration keys 84 and 85
//   94938   8448  effect slot table: 64 racks x 4 slots x 33 bytes
//  103386     32  mono flags per channel pair
//  103418     64  insert resource table
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "deskora/model/param.h"

// Console-state keys 0..82 (a key space of its own).
enum class StateKey : int {
  MonitorSelection = 0,
  PflAfl = 1,
  MonitorMode = 2,
  MonoMonitoring = 3,
  MonitorPriority = 4,
  Solo = 5,
  MasterIfNoCue = 6,
  MonitorLevel = 7,
  CueLevelByState = 8,
  CueLevelByMode = 9,
  MonitorLevelNone = 10,
  BoardTable = 11,
  ShowName = 12,
  TimecodeOffset = 13,
  ShortNames = 14,
  PageSelected = 15,
  RelaxStrips = 16,
  RelaxBuses = 17,
  RelaxMixes = 18,
  StripLinkOptions = 20,
  IoLinkOptions = 21,
  ProcLinkOptions = 22,
  CrossfadeTime = 25,
  HeadphoneSource = 26,
  MonitorSources = 27,
  CurrentPage = 28,
  PageCount = 29,
  LastInputStrip = 30,
  LastAuxGroupStrip = 31,
  LastMasterStrip = 32,
  LastMonitorStrip = 33,
  CurrentStrip = 34,
  ProcColumn = 35,
  TimecodeMode = 36,
  TimecodeSign = 37,
  CrossfadeOn = 38,
  MidiIn = 39,
  MidiOut = 40,
  VcaCombination = 41,
  CueFlags = 42,
  MonitorCircuit = 43,
  InputCued = 44,
  MixCued = 45,
  RelaxStripsWork = 49,
  RelaxBusesWork = 50,
  RelaxMixesWork = 51,
  TalkbackFlags = 52,
  TalkbackLevel = 53,
  TalkbackSet = 54,
  TalkbackPreFader = 55,
  TalkbackDim = 56,
  TalkbackStatic = 57,
  TalkbackPreMute = 58,
  MonitoringAsTalkback = 59,
  SoloInPlace = 62,
  ObjectSource = 63,
  SendInputToMonitoring = 64,
  SoloFollowSelect = 65,
  FaderStartOn = 66,
  FaderStartMatrix = 67,
  SignalThreshold = 68,
  MidiMuteMatrix = 69,
  MidiMuteIn = 70,
  MidiMuteOn = 71,
  MidiMuteChannel = 72,
  MidiMuteInChannel = 73,
  PanStripA = 74,
  PanStripB = 75,
  Names16 = 76,
  Name77 = 77,
  MixAltResource = 78,
  MeterTimes = 79,
  FaderFree = 80,
  BusFlag = 81,
  ClockSource = 82,
};

namespace cs {
constexpr int kShowName = 0;
constexpr int kSlots = 9;
constexpr int kShortNames = 377;
constexpr int kTimecodeOffset = 457;
constexpr int kPageSelected = 461;
constexpr int kRelaxStrips = 961;
constexpr int kRelaxBuses = 1129;
constexpr int kRelaxMixes = 1339;
constexpr int kStripLink = 1439;
constexpr int kIoLink = 1901;
constexpr int kProcLink = 1981;
constexpr int kTable23 = 2221;
constexpr int kTable24 = 2305;
constexpr int kKeys012 = 2389;
constexpr int kKey7 = 2392;
constexpr int kKey8 = 2395;
constexpr int kKey9 = 2397;
constexpr int kCueFlags = 2400;  // buses, then mixes at +105, strips at +155
constexpr int kMonitorCircuit = 2639;
constexpr int kKeys4To10 = 2878;  // keys 4, 6, 5, 3, 44, 45, 10
constexpr int kKeys46To48 = 2886;
constexpr int kInsertTables = 2889;
constexpr int kInsertTable1 = 3593;
constexpr int kInsertTable2 = 3769;
constexpr int kGroup38Word = 4473;
constexpr int kDelayOwnersShowWide = 4579;
constexpr int kPatchScreenWords = 4675;  // show configuration keys 39, 41, 43, 44
constexpr int kTalkbackFlags = 4683;
constexpr int kTalkbackSets = 4935;  // keys 53, 55, 56, 57, 58, three bytes each
constexpr int kKey54 = 4950;
constexpr int kKey59 = 4951;
constexpr int kSoloInPlace = 4952;  // strips, then buses at +84
constexpr int kObjectSource = 5141;  // strips, then mixes at +84
constexpr int kKeys64To66 = 5275;
constexpr int kFaderStart = 5278;
constexpr int kFaderStartStrips = 13678;
constexpr int kFaderStartMixes = 20398;
constexpr int kMidiKeys = 24398;  // keys 70, 71, 73, 72
constexpr int kMidiMute = 24402;
constexpr int kMidiMuteStrips = 32802;
constexpr int kMidiMuteMixes = 39522;
constexpr int kSignalThreshold = 43522;
constexpr int kPanStrips = 43564;
constexpr int kShowCfg45 = 43566;
constexpr int kNames76 = 43567;
constexpr int kName77 = 43823;
constexpr int kShowCfg46 = 43839;
constexpr int kAltResource = 43840;
constexpr int kMeterTimes = 43890;
constexpr int kPlaylist = 43893;  // show configuration keys 48, 49, 50, 47, 51, 52
constexpr int kBoardTable = 44056;
constexpr int kCoreMacs = 44176;
constexpr int kUnitNames = 44200;
constexpr int kPageGroups = 44302;
constexpr int kShowCfg77 = 93893;  // keys 77, 82, 83
constexpr int kFaderFree = 93896;
constexpr int kBusFlag = 93980;
constexpr int kDelayLineFlags = 94085;  // 48 bytes, then show configuration keys 40 and 42
constexpr int kClockSource = 94137;
constexpr int kGeqOptions = 94138;  // show configuration keys 84, 85 (400 bytes each)
constexpr int kEffectSlots = 94938;
constexpr int kMonoFlags = 103386;
constexpr int kInsertResources = 103418;
constexpr int kSize = 103482;

static_assert(kSlots == kShowName + 9 && kShortNames == kSlots + 160 + 208);
static_assert(kTimecodeOffset == kShortNames + 80 && kPageSelected == kTimecodeOffset + 4);
static_assert(kRelaxStrips == kPageSelected + 500 && kRelaxBuses == kRelaxStrips + 168);
static_assert(kRelaxMixes == kRelaxBuses + 210 && kStripLink == kRelaxMixes + 100);
static_assert(kIoLink == kStripLink + 6 * 77 && kProcLink == kIoLink + 2 * 40);
static_assert(kTable23 == kProcLink + 6 * 40 && kTable24 == kTable23 + 84);
static_assert(kKeys012 == kTable24 + 84 && kKey7 == kKeys012 + 3 && kKey8 == kKey7 + 3);
static_assert(kKey9 == kKey8 + 2 && kCueFlags == kKey9 + 3);
static_assert(kMonitorCircuit == kCueFlags + 239 && kKeys4To10 == kMonitorCircuit + 239);
static_assert(kKeys46To48 == kKeys4To10 + 8 && kInsertTables == kKeys46To48 + 3);
static_assert(kInsertTable1 == kInsertTables + 64 * 11 && kInsertTable2 == kInsertTable1 + 16 * 11);
static_assert(kGroup38Word == kInsertTable2 + 64 * 11);
static_assert(kDelayOwnersShowWide == kGroup38Word + 2 + 104);
static_assert(kPatchScreenWords == kDelayOwnersShowWide + 96 && kTalkbackFlags == kPatchScreenWords + 8);
static_assert(kTalkbackSets == kTalkbackFlags + 252 && kKey54 == kTalkbackSets + 15);
static_assert(kSoloInPlace == kKey54 + 2 && kObjectSource == kSoloInPlace + 84 + 105);
static_assert(kKeys64To66 == kObjectSource + 84 + 50 && kFaderStart == kKeys64To66 + 3);
static_assert(kFaderStartStrips == kFaderStart + 80 * 105 && kFaderStartMixes == kFaderStartStrips + 80 * 84);
static_assert(kMidiKeys == kFaderStartMixes + 80 * 50 && kMidiMute == kMidiKeys + 4);
static_assert(kMidiMuteStrips == kMidiMute + 80 * 105 && kMidiMuteMixes == kMidiMuteStrips + 80 * 84);
static_assert(kSignalThreshold == kMidiMuteMixes + 80 * 50 && kPanStrips == kSignalThreshold + 2 + 40);
static_assert(kShowCfg45 == kPanStrips + 2 && kNames76 == kShowCfg45 + 1 && kName77 == kNames76 + 256);
static_assert(kShowCfg46 == kName77 + 16 && kAltResource == kShowCfg46 + 1);
static_assert(kMeterTimes == kAltResource + 50 && kPlaylist == kMeterTimes + 3);
static_assert(kBoardTable == kPlaylist + 161 + 2 && kCoreMacs == kBoardTable + 120);
static_assert(kUnitNames == kCoreMacs + 24 && kPageGroups == kUnitNames + 6 * 17);
static_assert(kShowCfg77 == kPageGroups + 101 * 491 && kFaderFree == kShowCfg77 + 3);
static_assert(kBusFlag == kFaderFree + 84 && kDelayLineFlags == kBusFlag + 105);
static_assert(kClockSource == kDelayLineFlags + 52 && kGeqOptions == kClockSource + 1);
static_assert(kEffectSlots == kGeqOptions + 800 && kMonoFlags == kEffectSlots + 64 * 4 * 33);
static_assert(kInsertResources == kMonoFlags + 32 && kSize == kInsertResources + 64);
}  // namespace cs

struct ConsoleState {
  std::array<uint8_t, cs::kSize> bytes{};
  uint8_t* at(int offset) { return bytes.data() + offset; }
};
static_assert(sizeof(ConsoleState) == 103482);

// Kept beside the block, not saved with the show: the relax screen's working masks
// (keys 49, 50, 51), the two monitor sources of key 27 and the board-table reference copy.
struct ConsoleStateAside {
  std::array<uint8_t, 2 * 84> relax_strips{};
  std::array<uint8_t, 2 * 105> relax_buses{};
  std::array<uint8_t, 2 * 50> relax_mixes{};
  std::array<uint8_t, 2 * 4> monitor_sources{};  // two 32-bit words
  std::array<uint8_t, 120> board_table_ref{};
};

// The one console state of the program, zero at start.
ConsoleState& State_Block();
ConsoleStateAside& State_Aside();

// A count raised by every write of the page count (and of the whole block): pages inserted,
// removed or moved, or another show read. Whatever shows pages across main-loop passes
// compares it with the count it drew under.
unsigned State_PageOrder();
void State_NotePageOrder();

// mode Set runs the monitoring hooks of keys 42 and 62 (and the meter threshold of key 68)
// after the store; Init stores without them. Answers the stored value, 255 when nothing was
// addressed.
int State_Access(AccessMode mode, StateKey key, int a, int b, int c, int value);
int State_Get(StateKey key);
int State_Set(StateKey key, int value);
int State_GetAt(StateKey key, int a, int b, int c);
int State_SetAt(StateKey key, int a, int b, int c, int value);

// Names: key 12 (8 characters), 14 (index < 16, 4 characters), 76 (index < 16, 15
// characters), 77 (15 characters). A set truncates to the slot and always terminates.
std::string State_GetName(StateKey key, int index);
void State_SetName(StateKey key, int index, std::string_view text);

// Key 13, the timecode offset magnitude; 0 for any other key.
int32_t State_GetLong(StateKey key, int ignored);
void State_SetLong(StateKey key, int ignored, int32_t value);

// Direct views for hot loops.
uint8_t* State_Ptr0();
uint8_t* State_PtrPanelLabels();
uint8_t* State_PtrTable42();
uint8_t* State_PtrTable42Bus();
uint8_t* State_PtrTable62();
uint8_t* State_PtrTable62Bus();
