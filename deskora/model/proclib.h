#pragma once
// The processing library: two banks of named processing presets (0 INPUT BANK for the
// processing of input strips, 1 OUTPUT BANK for the rest), stored from and recalled into
// the selected channel, kept in LIBRARY.LIB. Also the low-cut frequency table. GUI thread.
//
// LIBRARY.LIB (no sum), 64,560 bytes:
//   offset      size   content
//        0        24   bank 0 header
//       24    23,040   bank 0 presets 0..255, 90 bytes each
//   23,064        24   bank 1 header
//   23,088    23,040   bank 1 presets
//   46,128     1,280   256 gain records, 5 bytes (input-bank presets)
//   47,408    17,152   256 graphic-equaliser records, 67 bytes (output-bank presets)
//
// Bank header: i16 current preset at 0, i16 preset count at 2 (1..255; preset 0 is
// "<MEMORY>"), 19 section flags at 4 (the flags of CopyOptions: 1 Gain, 3 Delay, 8 Low Cut,
// 9 Gate, 10 Compressor, 11 Equalizer; 255 = not offered), 1 spare byte at 23.
//
// Preset: gate at 0 and compressor at 6 (codes 3, 4, 5, 6, 7, 9 of fields 20 and 21);
// input bank: equaliser on at 12, bands 0..3 at 13 (Q 13..16, frequency 17..20, gain
// 21..24); output bank: equaliser on at 25, bands 0..7 at 26 (Q 26..33, frequency 34..41,
// gain 42..49); name at 50 (33 bytes, zero-terminated); i32 delay at 83 (unaligned); delay
// on at 87; input bank: low-cut step at 88, low cut on at 89.
//
// Gain record: i32 Board_Type of the input stored from at 0, its input gain at 4.
// Graphic record: 31 band values of set A at 0 and of set B at 31, the equaliser's graphic
// on, set and range at 62..64, show-configuration keys 84 and 85 of the channel at 65, 66.
//
// An older layout of exactly 46,134 bytes holds the two banks only, with 28-byte headers
// (current at 0, count at 4, 20 flags at 8); it is 2 bytes short of two such banks, so the
// last preset of bank 1 keeps its last two bytes from the defaults.
#include <array>
#include <cstdint>
#include <string>

#include "deskora/model/page_record.h"

namespace proclib {
constexpr int kBanks = 2;
constexpr int kInputBank = 0;
constexpr int kOutputBank = 1;
constexpr int kPresets = 256;
constexpr int kMaxCount = 255;

constexpr int kHeaderSize = 24;
constexpr int kHdrCurrent = 0;
constexpr int kHdrCount = 2;
constexpr int kHdrOptions = 4;
constexpr int kOptionCount = 19;
constexpr int kNotOffered = 255;

constexpr int kPresetSize = 90;
constexpr int kGate = 0;
constexpr int kCompressor = 6;
constexpr int kDynSize = 6;
constexpr int kInEqOn = 12;
constexpr int kInBands = 13;  // Q, then frequency, then gain, 4 bands each
constexpr int kOutEqOn = 25;
constexpr int kOutBands = 26;  // Q, then frequency, then gain, 8 bands each
constexpr int kName = 50;
constexpr int kNameSize = 33;
constexpr int kDelay = 83;
constexpr int kDelayOn = 87;
constexpr int kLowCutFreq = 88;
constexpr int kLowCutOn = 89;

constexpr int kGainRecordSize = 5;
constexpr int kGainBoardType = 0;
constexpr int kGainValue = 4;

constexpr int kGeqRecordSize = 67;
constexpr int kGeqBandsA = 0;
constexpr int kGeqBandsB = 31;
constexpr int kGeqFlags = 62;  // equaliser codes 20, 21, 22
constexpr int kGeqWindow = 65;
constexpr int kGeqOnFaders = 66;

constexpr int kBankSize = kHeaderSize + kPresets * kPresetSize;
constexpr int kBothBanks = kBanks * kBankSize;
constexpr int kFileSize = kBothBanks + kPresets * (kGainRecordSize + kGeqRecordSize);

constexpr int kOldHeaderSize = 28;
constexpr int kOldCurrent = 0;
constexpr int kOldCount = 4;
constexpr int kOldOptions = 8;
constexpr int kOldFileSize = 2 * (kOldHeaderSize + kPresets * kPresetSize) - 2;

static_assert(kName + kNameSize == kDelay && kDelayOn == kDelay + 4 && kLowCutOn + 1 == kPresetSize);
static_assert(kOutBands + 24 == kName && kInBands + 12 == kOutEqOn);
static_assert(kHdrOptions + kOptionCount + 1 == kHeaderSize);
static_assert(kGeqOnFaders + 1 == kGeqRecordSize);
static_assert(kFileSize == 64560 && kOldFileSize == 46134 && kBothBanks == 46128);
}  // namespace proclib

using ProcLibPreset = std::array<std::uint8_t, proclib::kPresetSize>;
using ProcLibGainRecord = std::array<std::uint8_t, proclib::kGainRecordSize>;
using ProcLibGeqRecord = std::array<std::uint8_t, proclib::kGeqRecordSize>;

struct ProcLibBank {
  std::array<std::uint8_t, proclib::kHeaderSize> header{};
  std::array<ProcLibPreset, proclib::kPresets> presets{};
};

struct ProcLibrary {
  std::array<ProcLibBank, proclib::kBanks> banks{};
  std::array<ProcLibGainRecord, proclib::kPresets> gains{};
  std::array<ProcLibGeqRecord, proclib::kPresets> geqs{};
};

static_assert(sizeof(ProcLibPreset) == 90 && sizeof(ProcLibGainRecord) == 5 && sizeof(ProcLibGeqRecord) == 67);
static_assert(sizeof(ProcLibBank) == proclib::kBankSize);

// The library in memory (it holds the defaults until a file is read).
const ProcLibrary& ProcLib_Library();
// Both banks to their defaults: one preset "<MEMORY>", every section offered.
void ProcLib_Init();

// Reads path (empty: LIBRARY.LIB in the data folder). The whole file is read first; the
// library changes only when the file holds at least both banks, and then every count,
// current preset and name is made safe to use. 1 when a library was read, else 0, with the
// cause in refusal when one is given.
int ProcLib_Load(const std::string& path, std::string* refusal = nullptr);
// Writes the whole library to path (empty: the default file) through a temporary file;
// 0 (reported) when that fails, the previous file then untouched.
int ProcLib_Save(const std::string& path);
// The whole file as ProcLib_Save writes it.
std::array<std::uint8_t, proclib::kFileSize> ProcLib_FileBytes();

// 1 on the Kavi screen or when the current strip drives a mix, else 0.
int ProcLib_CurrentBank();
// "INPUT BANK", "OUTPUT BANK"; empty for other banks.
std::string ProcLib_BankName(int bank);
// The bank's 19 section flags (writable: the preferences popup binds to them); null for
// banks above 1.
std::uint8_t* ProcLib_BankOptions(int bank);
int ProcLib_PresetCount(int bank);
int ProcLib_CurrentPreset(int bank);
// Empty for a bank above 1 or a preset outside 0..255.
std::string ProcLib_PresetName(int bank, int preset);

// The channel a store reads: a page's record of a selection, and the input tied to it (its
// gain record).
struct ProcLibSource {
  int page = 0;
  PageSection section = PageSection{255};
  int index = 400;
  int input = 400;
};
// The selected channel of the current page.
ProcLibSource ProcLib_SelectedSource();
// A channel's processing (by default the selected one's) into preset (bank below 2, preset
// below 256); preset 0 keeps its name.
void ProcLib_StoreInto(int bank, int preset, const std::string& name,
                       const ProcLibSource& from = ProcLib_SelectedSource());
// A new preset at the end (refused silently when the bank holds 255).
void ProcLib_AddPreset(int bank, const std::string& name, const ProcLibSource& from = ProcLib_SelectedSource());
void ProcLib_OverwritePreset(int bank, int preset, const std::string& name,
                             const ProcLibSource& from = ProcLib_SelectedSource());
// Writes the sections whose flags are set into a channel: by default the selected channel of
// the current page.
void ProcLib_Recall(int bank, int preset, const ProcLibSource& into = ProcLib_SelectedSource());
// Removes preset (never 0) and its side record; later presets move down.
void ProcLib_DeleteAt(int bank, int preset);

// Codes 3, 4, 5, 6, 7, 9 of field 20 (gate) or 21 (compressor) of a processing record;
// the write has side effects.
void ProcLib_ReadDynamics(int page, int section, int index, int field, std::uint8_t* six);
void ProcLib_WriteDynamics(int page, int section, int index, int field, const std::uint8_t* six);
void ProcLib_ResetGeqRecord(ProcLibGeqRecord& record);

// The frequency in Hz of low-cut step 0..51; 0 outside.
int LowCut_FrequencyHz(int step);
