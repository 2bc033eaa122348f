/*
 * Keeps a library of channel presets in memory, one bank for inputs and one for outputs, and moves
 * settings between presets, channel records and a library file. Gain records run parallel to the
 * input presets and graphic equaliser records to the output presets, so the same preset number
 * must address both. Storing copies a channel into a preset; recall writes back only the parts
 * whose options are on in the bank's header. Loading builds a complete library aside and then
 * replaces the live one, while saving writes one flat byte image in the order that loading
 * expects.
 */
#include "deskora/model/proclib.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/file_io.h"
#include "deskora/model/files.h"
#include "deskora/model/io_names.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/operator.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_copy.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/topology.h"

using namespace dk;
using namespace proclib;

namespace {

// Byte k of a preset's six dynamics bytes belongs to parameter kDynCodes[k], so byte 5 holds code
// 9. Reading and writing share this table; a new order would give the bytes of saved presets
// another meaning.
constexpr int kDynCodes[kDynSize] = {3, 4, 5, 6, 7, 9};
constexpr int kInBandCount = 4;
constexpr int kOutBandCount = 8;
constexpr int kGeqBands = 31;
constexpr int kDefaultQ = 48;
constexpr int kDefaultGain = 48;
constexpr int kInFreq[kInBandCount] = {39, 79, 105, 157};
constexpr int kOutFreq[kOutBandCount] = {20, 39, 79, 95, 105, 130, 157, 170};
// Bands 4..7 of an output preset taken from a 4-band channel.
constexpr int kUpperFreq[4] = {105, 130, 157, 170};
constexpr int kQb8 = 6;

constexpr int kLowCutHz[52] = {30,  32,  34,  36,  38,  40,  42,  45,  48,  50,  53,  57,  60,  64,  67,  71,  76, 80,
                               85,  90,  95,  101, 107, 113, 120, 127, 135, 143, 151, 160, 170, 180, 190, 202, 214, 227,
                               240, 254, 269, 285, 302, 320, 339, 360, 381, 404, 428, 453, 480, 509, 539, 571};

uint8_t U8(int v) { return static_cast<uint8_t>(v); }

// Bands are stored by parameter: all Q bytes, then all frequencies, then all gains. Input band 2
// thus has its Q at offset 2, its frequency (105) at offset 6 and its gain at offset 10 from
// kInBands.
void DefaultPreset(ProcLibPreset& p) {
  p.fill(0);
  constexpr uint8_t kGateDefaults[kDynSize] = {42, 0, 24, 0, 33, 0};
  constexpr uint8_t kCompDefaults[kDynSize] = {42, 66, 24, 33, 0, 0};
  std::copy(std::begin(kGateDefaults), std::end(kGateDefaults), p.begin() + kGate);
  std::copy(std::begin(kCompDefaults), std::end(kCompDefaults), p.begin() + kCompressor);
  for (int b = 0; b < kInBandCount; ++b) {
    p[kInBands + b] = kDefaultQ;
    p[kInBands + kInBandCount + b] = U8(kInFreq[b]);
    p[kInBands + 2 * kInBandCount + b] = kDefaultGain;
  }
  for (int b = 0; b < kOutBandCount; ++b) {
    p[kOutBands + b] = kDefaultQ;
    p[kOutBands + kOutBandCount + b] = U8(kOutFreq[b]);
    p[kOutBands + 2 * kOutBandCount + b] = kDefaultGain;
  }
}

void DefaultLibrary(ProcLibrary& lib) {
  for (ProcLibBank& bank : lib.banks) {
    bank.header.fill(0);
    StoreI16(bank.header.data() + kHdrCurrent, 0);
    // The count includes preset 0, the memory slot, so a bank without any named preset still
    // counts 1.
    StoreI16(bank.header.data() + kHdrCount, 1);
    std::fill_n(bank.header.begin() + kHdrOptions, kOptionCount, uint8_t{1});
    for (ProcLibPreset& p : bank.presets) DefaultPreset(p);
    std::memcpy(bank.presets[0].data() + kName, "<MEMORY>", 8);
  }
  for (ProcLibGainRecord& g : lib.gains) g.fill(0);
  for (ProcLibGeqRecord& g : lib.geqs) ProcLib_ResetGeqRecord(g);
}

// The library holds the defaults from its first use on.
ProcLibrary& Lib() {
  static ProcLibrary lib = [] {
    ProcLibrary fresh;
    DefaultLibrary(fresh);
    return fresh;
  }();
  return lib;
}

bool ValidBank(int bank) { return InRange(bank, kBanks); }
int Count(const ProcLibBank& bank) { return LoadI16(bank.header.data() + kHdrCount); }
int Current(const ProcLibBank& bank) { return LoadI16(bank.header.data() + kHdrCurrent); }
uint8_t Option(const ProcLibBank& bank, int flag) { return bank.header[kHdrOptions + flag]; }

// Whatever a file held: counts 1..255, current presets inside the count, names terminated.
void MakeSafe(ProcLibrary& lib) {
  for (ProcLibBank& bank : lib.banks) {
    // The count is corrected first because the current preset is limited by it. A file with count
    // 300 and current 280 ends up with 255 and 254.
    const int count = std::clamp(Count(bank), 1, kMaxCount);
    StoreI16(bank.header.data() + kHdrCount, static_cast<int16_t>(count));
    StoreI16(bank.header.data() + kHdrCurrent, static_cast<int16_t>(std::clamp(Current(bank), 0, count - 1)));
    for (ProcLibPreset& p : bank.presets) p[kName + kNameSize - 1] = 0;
  }
}

// Copies up to n bytes from the file image, as far as it goes; answers the bytes taken.
std::size_t Take(const std::vector<uint8_t>& file, std::size_t& at, void* to, std::size_t n) {
  // At the end of the file the copy is cut short and the rest of the destination keeps what it
  // held. With 10 bytes left and 16 wanted, 10 are copied and at stops at the file's end.
  const std::size_t k = at < file.size() ? std::min(n, file.size() - at) : 0;
  if (k > 0) std::memcpy(to, file.data() + at, k);
  at += k;
  return k;
}

// The old layout has a header of its own, from which three fields are moved to their present
// places. It carries no gain or graphic equaliser records, so those keep the defaults the caller
// put in.
void ReadOldLayout(const std::vector<uint8_t>& file, ProcLibrary& lib) {
  std::size_t at = 0;
  for (ProcLibBank& bank : lib.banks) {
    uint8_t header[kOldHeaderSize];
    Take(file, at, header, sizeof header);
    std::memcpy(bank.header.data() + kHdrCurrent, header + kOldCurrent, 2);
    std::memcpy(bank.header.data() + kHdrCount, header + kOldCount, 2);
    std::memcpy(bank.header.data() + kHdrOptions, header + kOldOptions, kOptionCount);
    for (ProcLibPreset& p : bank.presets) Take(file, at, p.data(), p.size());
  }
}

void ReadNewLayout(const std::vector<uint8_t>& file, ProcLibrary& lib) {
  // The order of the pieces must match ProcLib_FileBytes: each bank's header and presets, then the
  // gains, then the graphic equaliser records.
  std::size_t at = 0;
  for (ProcLibBank& bank : lib.banks) {
    Take(file, at, bank.header.data(), bank.header.size());
    for (ProcLibPreset& p : bank.presets) Take(file, at, p.data(), p.size());
  }
  for (ProcLibGainRecord& g : lib.gains) Take(file, at, g.data(), g.size());
  for (ProcLibGeqRecord& g : lib.geqs) Take(file, at, g.data(), g.size());
}

std::string DefaultPath(const std::string& path) {
  return path.empty() ? Files_BuildPath(kRootProgram, kDataFolderArg, "LIBRARY", "LIB") : path;
}

// ---- The selected channel ----

// The record the channel panels edit, on the current page.
struct Target {
  int page = 0;
  PageSection section = PageSection{255};
  int index = 400;

  int Get(PageField f, int sub1 = 0, int sub2 = 0) const { return Page_Get(page, section, index, f, sub1, sub2); }
  void Set(PageField f, int sub1, int sub2, int value) const { Page_Set(page, section, index, f, sub1, sub2, value); }
};

Target Selected() {
  return {Sel_GetPage(), static_cast<PageSection>(Sel_GetTarget(0)), Sel_GetTarget(1)};
}

// The record to store from: its page as recalled, not as a running fade mixes it nor with the
// outputs the lock plays on it.
Target AsRecalled(const ProcLibSource& from) { return {PageBuf_StoredBuffer(from.page), from.section, from.index}; }

// The section is tested first, because only for a ProcChannels record is the index used as an
// output number.
bool IsQb8Output(const Target& t) {
  return t.section == PageSection::ProcChannels && IoName_OutputKindOfOutput(t.index) == kQb8;
}

// stride is the number of bands the preset has room for, bands the number the channel has. Four
// bands read with stride 8 put band 1 at offsets 1, 9 and 17, and leave the places of bands 4 to 7
// for the caller to fill.
void ReadBands(const Target& t, uint8_t* at, int bands, int stride) {
  for (int b = 0; b < bands; ++b) {
    at[b] = U8(t.Get(PageField::Eq, b, eqcode::kQ));
    at[stride + b] = U8(t.Get(PageField::Eq, b, eqcode::kFreq));
    at[2 * stride + b] = U8(t.Get(PageField::Eq, b, eqcode::kGain));
  }
}

void WriteBands(const Target& t, const uint8_t* at, int bands, int stride) {
  for (int b = 0; b < bands; ++b) {
    t.Set(PageField::Eq, b, eqcode::kQ, at[b]);
    t.Set(PageField::Eq, b, eqcode::kFreq, at[stride + b]);
    t.Set(PageField::Eq, b, eqcode::kGain, at[2 * stride + b]);
  }
}

void StoreCommon(const Target& t, ProcLibPreset& p) {
  ProcLib_ReadDynamics(t.page, static_cast<int>(t.section), t.index, 20, p.data() + kGate);
  ProcLib_ReadDynamics(t.page, static_cast<int>(t.section), t.index, 21, p.data() + kCompressor);
  StoreI32(p.data() + kDelay, t.Get(PageField::Delay));
  p[kDelayOn] = U8(t.Get(PageField::DelayOn));
}

void StoreInput(const Target& t, int input, ProcLibPreset& p, ProcLibGainRecord& gain) {
  StoreCommon(t, p);
  p[kInEqOn] = U8(t.Get(PageField::Eq, 0, eqcode::kOn));
  ReadBands(t, p.data() + kInBands, kInBandCount, kInBandCount);
  p[kLowCutFreq] = U8(t.Get(PageField::LowCutFreq));
  p[kLowCutOn] = U8(t.Get(PageField::LowCutOn));
  StoreI32(gain.data() + kGainBoardType, IoName_InputKindOfInput(input));
  // The gain is read from the input's IoChannels record on the same page, not from the channel
  // record the other values come from.
  gain[kGainValue] = U8(Page_Get(t.page, PageSection::IoChannels, input, PageField::Gain));
}

void StoreOutput(const Target& t, ProcLibPreset& p, ProcLibGeqRecord& geq) {
  StoreCommon(t, p);
  p[kOutEqOn] = U8(t.Get(PageField::Eq, 0, eqcode::kOn));
  uint8_t* bands = p.data() + kOutBands;
  if (t.section == PageSection::ProcChannels) {
    ReadBands(t, bands, kOutBandCount, kOutBandCount);
  } else {
    // A record outside ProcChannels gives four bands, and the upper four get neutral settings. The
    // preset is then complete and can be recalled onto an eight-band output without leftovers of
    // an earlier store.
    ReadBands(t, bands, kInBandCount, kOutBandCount);
    for (int b = kInBandCount; b < kOutBandCount; ++b) {
      bands[b] = kDefaultQ;
      bands[kOutBandCount + b] = U8(kUpperFreq[b - kInBandCount]);
      bands[2 * kOutBandCount + b] = kDefaultGain;
    }
  }
  // Reset before the early return, so that overwriting a preset from an output without the graphic
  // equaliser does not leave the earlier preset's curves in the record.
  ProcLib_ResetGeqRecord(geq);
  if (!IsQb8Output(t)) return;
  for (int b = 0; b < kGeqBands; ++b) {
    geq[kGeqBandsA + b] = U8(t.Get(PageField::Eq, b, eqcode::kGraphic1));
    geq[kGeqBandsB + b] = U8(t.Get(PageField::Eq, b, eqcode::kGraphic2));
  }
  geq[kGeqFlags + 0] = U8(t.Get(PageField::Eq, 0, eqcode::kGraphicOn));
  geq[kGeqFlags + 1] = U8(t.Get(PageField::Eq, 0, eqcode::kGraphicSet));
  geq[kGeqFlags + 2] = U8(t.Get(PageField::Eq, 0, eqcode::kGraphicRange));
  geq[kGeqWindow] = U8(ShowCfg_Get(ShowCfgKey::GeqWindow, t.index));
  geq[kGeqOnFaders] = U8(ShowCfg_Get(ShowCfgKey::GeqOnFaders, t.index));
}

}  // namespace

// ---- Library and file ----

const ProcLibrary& ProcLib_Library() { return Lib(); }

void ProcLib_Init() { DefaultLibrary(Lib()); }

// Answers 1 when the library was replaced and 0 otherwise, with the reason in refusal if that is
// not null. Every refusal comes before the live library is touched.
int ProcLib_Load(const std::string& path, std::string* refusal) {
  const auto refuse = [refusal](std::string why) {
    if (refusal != nullptr) *refusal = std::move(why);
    return 0;
  };
  const std::string file_path = DefaultPath(path);
  if (file_path.empty()) return refuse("no data folder");
  // One byte more than the layout tells a longer file from one of exactly that length.
  const std::optional<std::vector<uint8_t>> file = fileio::ReadUpTo(file_path, kFileSize + 1);
  if (!file) return refuse("the file cannot be read");
  // Both banks must be present. The records behind them may be missing or cut short, and then keep
  // their defaults.
  if (file->size() < static_cast<std::size_t>(kBothBanks))
    return refuse("the file holds " + std::to_string(file->size()) + " bytes, too few for the two banks of a library");
  ProcLibrary staged;  // 64 KB, read in full before the library changes
  // The defaults go in before reading, since the readers leave alone whatever the file does not
  // reach.
  DefaultLibrary(staged);
  // The size alone tells the layouts apart: exactly kOldFileSize bytes is the old one, any other
  // accepted size the new one.
  if (file->size() == static_cast<std::size_t>(kOldFileSize))
    ReadOldLayout(*file, staged);
  else
    ReadNewLayout(*file, staged);
  MakeSafe(staged);
  Lib() = staged;
  return 1;
}

// kFileSize must equal the sum of the pieces put here, as the copying goes forward through out
// without checking for its end. A change to a record's size has to be carried into that constant
// and into ReadNewLayout.
std::array<uint8_t, kFileSize> ProcLib_FileBytes() {
  const ProcLibrary& lib = ProcLib_Library();
  std::array<uint8_t, kFileSize> out{};
  uint8_t* at = out.data();
  const auto put = [&at](const auto& bytes) {
    std::memcpy(at, bytes.data(), bytes.size());
    at += bytes.size();
  };
  for (const ProcLibBank& bank : lib.banks) {
    put(bank.header);
    for (const ProcLibPreset& p : bank.presets) put(p);
  }
  for (const ProcLibGainRecord& g : lib.gains) put(g);
  for (const ProcLibGeqRecord& g : lib.geqs) put(g);
  return out;
}

int ProcLib_Save(const std::string& path) {
  fileio::Operation op(fileio::Op::Library);
  const std::string file_path = DefaultPath(path);
  const std::array<uint8_t, kFileSize> bytes = ProcLib_FileBytes();
  FileHandle handle;
  if (!File_Open(handle, file_path, false)) {
    // Without a data folder the path is empty, so the report falls back to the bare file name.
    Files_ReportWriteError((file_path.empty() ? std::string("LIBRARY.LIB") : file_path));
    return 0;
  }
  if (!File_WriteChecked(handle, bytes.data(), bytes.size(), file_path)) return 0;
  // A close that fails makes the save count as failed too, even though the write went through.
  return File_Close(handle, file_path) ? 1 : 0;
}

// ---- Banks and presets ----

int ProcLib_CurrentBank() {
  // On this screen the output bank is used whatever the current strip is; elsewhere the strip
  // decides by whether it acts on a mix.
  if (Screen_Port().is_current(kScreenKavi)) return kOutputBank;
  const int strip = State_Get(StateKey::CurrentStrip);
  return Topology_Query(Sel_GetPage(), strip, stripq::kActsOnMix) == 1 ? kOutputBank : kInputBank;
}

std::string ProcLib_BankName(int bank) {
  if (bank == kInputBank) return "INPUT BANK";
  if (bank == kOutputBank) return "OUTPUT BANK";
  return {};
}

// Gives direct access to the bank's option bytes: a write through the pointer changes at once what
// the next recall copies. The answer is null for an invalid bank.
uint8_t* ProcLib_BankOptions(int bank) {
  return ValidBank(bank) ? Lib().banks[bank].header.data() + kHdrOptions : nullptr;
}

int ProcLib_PresetCount(int bank) { return ValidBank(bank) ? Count(ProcLib_Library().banks[bank]) : 0; }
int ProcLib_CurrentPreset(int bank) { return ValidBank(bank) ? Current(ProcLib_Library().banks[bank]) : 0; }

std::string ProcLib_PresetName(int bank, int preset) {
  if (!ValidBank(bank) || !InRange(preset, kPresets)) return {};
  const char* name = reinterpret_cast<const char*>(ProcLib_Library().banks[bank].presets[preset].data() + kName);
  // The length is bounded by the field, so a name that fills it without a closing zero is still
  // read correctly.
  return std::string(name, strnlen(name, kNameSize));
}

ProcLibSource ProcLib_SelectedSource() {
  const Target t = Selected();
  return {t.page, t.section, t.index, Sel_GetOutput()};
}

// The preset number is checked against the size of the array and not against the bank's count.
// Values are stored first; the name is replaced only from preset 1 on, so the memory slot keeps
// its own.
void ProcLib_StoreInto(int bank, int preset, const std::string& name, const ProcLibSource& from) {
  if (!ValidBank(bank) || !InRange(preset, kPresets)) return;
  ProcLibPreset& p = Lib().banks[bank].presets[preset];
  const Target t = AsRecalled(from);
  if (bank == kInputBank)
    StoreInput(t, from.input, p, Lib().gains[preset]);
  else
    StoreOutput(t, p, Lib().geqs[preset]);
  if (preset == 0) return;
  std::fill_n(p.begin() + kName, kNameSize, uint8_t{0});
  // The field was just zeroed and at most kNameSize - 1 bytes are copied, so a long name is cut
  // and still ends in a zero.
  std::memcpy(p.data() + kName, name.data(), std::min<std::size_t>(name.size(), kNameSize - 1));
}

void ProcLib_AddPreset(int bank, const std::string& name, const ProcLibSource& from) {
  if (!ValidBank(bank)) return;
  ProcLibBank& b = Lib().banks[bank];
  const int count = Count(b);
  // A full bank is left unchanged, and the caller gets no sign of it.
  if (count >= kMaxCount) return;
  StoreI16(b.header.data() + kHdrCount, static_cast<int16_t>(count + 1));
  // The old count is the index of the new preset: with three presets (0 to 2) the new one becomes
  // number 3, the count 4 and the current preset 3.
  StoreI16(b.header.data() + kHdrCurrent, static_cast<int16_t>(count));
  ProcLib_StoreInto(bank, count, name, from);
}

void ProcLib_OverwritePreset(int bank, int preset, const std::string& name, const ProcLibSource& from) {
  if (!ValidBank(bank) || !InRange(preset, kPresets)) return;
  StoreI16(Lib().banks[bank].header.data() + kHdrCurrent, static_cast<int16_t>(preset));
  ProcLib_StoreInto(bank, preset, name, from);
}

void ProcLib_Recall(int bank, int preset, const ProcLibSource& into) {
  // Stricter than storing: a slot beyond the bank's count is not recalled, although the array has
  // it.
  if (!ValidBank(bank) || !InRange(preset, Count(Lib().banks[bank]))) return;
  const ProcLibBank& b = Lib().banks[bank];
  const ProcLibPreset& p = b.presets[preset];
  // Recall writes to the given page itself, whereas storing reads from that page's stored buffer.
  const Target t{into.page, into.section, into.index};
  const int section = static_cast<int>(t.section);
  if (Option(b, copyflag::kEq) != 0) {
    if (bank == kInputBank) {
      t.Set(PageField::Eq, 0, eqcode::kOn, p[kInEqOn]);
      WriteBands(t, p.data() + kInBands, kInBandCount, kInBandCount);
    } else {
      t.Set(PageField::Eq, 0, eqcode::kOn, p[kOutEqOn]);
      const bool eight = t.section == PageSection::ProcChannels;
      // The stride stays at 8 even when only four bands are written, because an output preset is
      // laid out for eight. The upper four are then simply not used.
      WriteBands(t, p.data() + kOutBands, eight ? kOutBandCount : kInBandCount, kOutBandCount);
      if (IsQb8Output(t)) {
        const ProcLibGeqRecord& geq = Lib().geqs[preset];
        // The range first: changing it rescales the bands, which were stored in this range.
        t.Set(PageField::Eq, 0, eqcode::kGraphicOn, geq[kGeqFlags + 0]);
        t.Set(PageField::Eq, 0, eqcode::kGraphicSet, geq[kGeqFlags + 1]);
        t.Set(PageField::Eq, 0, eqcode::kGraphicRange, geq[kGeqFlags + 2]);
        for (int band = 0; band < kGeqBands; ++band) {
          t.Set(PageField::Eq, band, eqcode::kGraphic1, geq[kGeqBandsA + band]);
          t.Set(PageField::Eq, band, eqcode::kGraphic2, geq[kGeqBandsB + band]);
        }
        ShowCfg_Set(ShowCfgKey::GeqWindow, t.index, geq[kGeqWindow]);
        ShowCfg_Set(ShowCfgKey::GeqOnFaders, t.index, geq[kGeqOnFaders]);
      }
    }
  }
  if (bank == kInputBank && Option(b, copyflag::kLowCut) != 0) {
    t.Set(PageField::LowCutOn, 0, 0, p[kLowCutOn]);
    t.Set(PageField::LowCutFreq, 0, 0, p[kLowCutFreq]);
  }
  if (Option(b, copyflag::kDelay) != 0) {
    const int32_t delay = LoadI32(p.data() + kDelay);
    if (bank == kInputBank) {
      t.Set(PageField::Delay, 0, 0, delay);
      t.Set(PageField::DelayOn, 0, 0, p[kDelayOn]);
    } else {
      t.Set(PageField::DelayOn, 0, 0, p[kDelayOn]);
      t.Set(PageField::Delay, 0, 0, delay);
    }
  }
  // Not offered (255) or unset: only an explicit 1 carries the gain.
  if (bank == kInputBank && Option(b, copyflag::kGain) == 1)
    Page_Set(t.page, PageSection::IoChannels, into.input, PageField::Gain, 0, 0, Lib().gains[preset][kGainValue]);
  if (Option(b, copyflag::kGate) != 0) ProcLib_WriteDynamics(t.page, section, t.index, 20, p.data() + kGate);
  if (Option(b, copyflag::kCompressor) != 0)
    ProcLib_WriteDynamics(t.page, section, t.index, 21, p.data() + kCompressor);
}

void ProcLib_DeleteAt(int bank, int preset) {
  if (!ValidBank(bank)) return;
  ProcLibBank& b = Lib().banks[bank];
  const int count = Count(b);
  // Preset 0 cannot be deleted, so at least two presets exist past this point and count - 2 below
  // is never negative.
  if (preset <= 0 || preset >= count) return;
  // The gain or graphic equaliser records move along with the presets, or each later preset would
  // be paired with its neighbour's record. The loop stops one short of the array's end because it
  // reads slot i + 1.
  for (int i = preset; i < kPresets - 1; ++i) {
    b.presets[i] = b.presets[i + 1];
    if (bank == kInputBank)
      Lib().gains[i] = Lib().gains[i + 1];
    else
      Lib().geqs[i] = Lib().geqs[i + 1];
  }
  StoreI16(b.header.data() + kHdrCount, static_cast<int16_t>(count - 1));
  // With count 5 and preset 4 current, deleting preset 2 leaves count 4 and makes preset 3
  // current, which is the same preset in its new place. A current number still inside the new
  // count is kept as it is.
  if (Current(b) >= count - 1) StoreI16(b.header.data() + kHdrCurrent, static_cast<int16_t>(count - 2));
}

// Field 20 is the gate and 21 the compressor; for any other field the six bytes are left as they
// were.
void ProcLib_ReadDynamics(int page, int section, int index, int field, uint8_t* six) {
  if (field != 20 && field != 21) return;
  const PageField f = field == 20 ? PageField::Gate : PageField::Compressor;
  for (int k = 0; k < kDynSize; ++k) six[k] = U8(Page_Get(page, static_cast<PageSection>(section), index, f, 0, kDynCodes[k]));
}

// The counterpart of ProcLib_ReadDynamics: both go through kDynCodes, so six bytes read from one
// record can be written to another unchanged.
void ProcLib_WriteDynamics(int page, int section, int index, int field, const uint8_t* six) {
  if (field != 20 && field != 21) return;
  const PageField f = field == 20 ? PageField::Gate : PageField::Compressor;
  for (int k = 0; k < kDynSize; ++k) Page_Set(page, static_cast<PageSection>(section), index, f, 0, kDynCodes[k], six[k]);
}

void ProcLib_ResetGeqRecord(ProcLibGeqRecord& record) {
  // The two sets of 31 bands take the first 62 bytes, each set to 127; the flags and the remaining
  // bytes become 0.
  std::fill_n(record.begin(), 2 * kGeqBands, uint8_t{127});
  std::fill(record.begin() + 2 * kGeqBands, record.end(), uint8_t{0});
}

// Step 0 gives 30 Hz and step 51 gives 571 Hz; a step outside the table gives 0, which is not one
// of its frequencies.
int LowCut_FrequencyHz(int step) { return InRange(step, 52) ? kLowCutHz[step] : 0; }
