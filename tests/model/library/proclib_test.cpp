// The processing library: LIBRARY.LIB in both layouts and against bad files, presets
// stored from and recalled into the selected channel, deleting and naming presets.
#include "deskora/model/proclib.h"

#include <gtest/gtest.h>

#include <optional>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "deskora/model/le_bytes.h"
#include "deskora/model/lock.h"
#include "deskora/model/page_buffers.h"
#include "deskora/screens/proclib_popups.h"
#include "deskora/model/page_copy.h"
#include "tests/support/text_entry_seam.h"
#include "tests/model/library/library_fixture.h"

namespace {

using namespace proclib;
using S = PageSection;
using F = PageField;
using Bytes = std::vector<std::uint8_t>;

// The banks lie back to back, each a header followed by its preset records, so a preset's offset
// is the banks before it, one header, then the records before it.
std::size_t PresetAt(int bank, int preset) {
  return static_cast<std::size_t>(bank * kBankSize + kHeaderSize + preset * kPresetSize);
}
// The gain records of all presets start right after the second bank, one per preset, and carry no
// header.
std::size_t GainAt(int preset) { return static_cast<std::size_t>(kBothBanks + preset * kGainRecordSize); }
// The graphic equaliser records start after the whole block of gain records, so the offset skips
// kPresets of those before counting its own.
std::size_t GeqAt(int preset) {
  return static_cast<std::size_t>(kBothBanks + kPresets * kGainRecordSize + preset * kGeqRecordSize);
}
// Resets the library in memory before taking its bytes, so a test that calls this loses presets
// added earlier. The result is a copy that the caller may alter.
Bytes DefaultFile() {
  ProcLib_Init();
  const auto bytes = ProcLib_FileBytes();
  return Bytes(bytes.begin(), bytes.end());
}

class Library : public LibraryTest {
 protected:
  // An empty path given to ProcLib_Load or ProcLib_Save stands for this file, so tests place their
  // input here and read the result back from here.
  std::filesystem::path DefaultFilePath() const { return root_ / "FILES12J" / "LIBRARY.LIB"; }
};

TEST_F(Library, AFreshLibraryHoldsTheDefaults) {
  const Bytes f = DefaultFile();
  ASSERT_EQ(f.size(), 64560u);
  for (int bank = 0; bank < 2; ++bank) {
    const std::size_t h = static_cast<std::size_t>(bank * kBankSize);
    EXPECT_EQ(dk::LoadI16(&f[h + kHdrCurrent]), 0);
    EXPECT_EQ(dk::LoadI16(&f[h + kHdrCount]), 1);
    for (int flag = 0; flag < kOptionCount; ++flag) EXPECT_EQ(f[h + kHdrOptions + flag], 1);
    const std::size_t p = PresetAt(bank, 0);
    // Built from a bare pointer, so the string ends at the first zero byte: the name must be
    // terminated inside its field for this to hold.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[p + kName])), "<MEMORY>");
    EXPECT_EQ(Bytes(&f[p + kGate], &f[p + kGate + 12]), (Bytes{42, 0, 24, 0, 33, 0, 42, 66, 24, 33, 0, 0}));
    EXPECT_EQ(Bytes(&f[p + kInBands], &f[p + kInBands + 12]), (Bytes{48, 48, 48, 48, 39, 79, 105, 157, 48, 48, 48, 48}));
    // These eight bytes are the default frequencies of the output bands. The last four, 105, 130,
    // 157 and 170, return when a four-band preset is recalled into an eight-band output.
    EXPECT_EQ(Bytes(&f[p + kOutBands + 8], &f[p + kOutBands + 16]), (Bytes{20, 39, 79, 95, 105, 130, 157, 170}));
    EXPECT_EQ(f[p + kOutBands], 48);
    EXPECT_EQ(f[p + kOutBands + 23], 48);
    EXPECT_EQ(f[p + kDelay], 0);
  }
  EXPECT_EQ(ProcLib_PresetName(1, 0), "<MEMORY>");
  // A graphic record has 67 bytes: 62 band bytes that rest at 127, then five bytes that rest at 0.
  // Preset 200 stands for an unused preset, whose side records must be filled in too.
  for (int i = 0; i < 62; ++i) ASSERT_EQ(f[GeqAt(200) + i], 127) << i;
  for (int i = 62; i < 67; ++i) EXPECT_EQ(f[GeqAt(200) + i], 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f[GainAt(9) + i], 0);
}

TEST_F(Library, LoadThenSaveGivesTheSameBytes) {
  Bytes f = DefaultFile();
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (auto& b : f) b = static_cast<std::uint8_t>(random());
  // Loading corrects a header out of range and a name without an end, which would make the saved
  // bytes differ. These fields therefore get valid values, and the rest stays random to show that
  // it passes through untouched.
  for (int bank = 0; bank < 2; ++bank) {
    const std::size_t h = static_cast<std::size_t>(bank * kBankSize);
    dk::StoreI16(&f[h + kHdrCount], static_cast<int16_t>(40 + bank));
    dk::StoreI16(&f[h + kHdrCurrent], 12);
    // The last byte of the name field must be zero, because loading puts a terminator there.
    for (int p = 0; p < kPresets; ++p) f[PresetAt(bank, p) + kName + kNameSize - 1] = 0;
  }
  WriteAll(DefaultFilePath(), f);
  ASSERT_EQ(ProcLib_Load(""), 1);
  // Bank 1 was given 40 + 1 presets; a count that differs per bank shows that the two headers are
  // not mixed up.
  EXPECT_EQ(ProcLib_PresetCount(1), 41);
  const auto out = root_ / "copy.lib";
  ASSERT_EQ(ProcLib_Save(out.string()), 1);
  EXPECT_EQ(ReadAll(out), f);
  ASSERT_EQ(ProcLib_Save(""), 1);
  EXPECT_EQ(ReadAll(DefaultFilePath()), f);
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(Library, TheOldLayoutLoadsWithTheTwoKeptBytes) {
  // The full old layout would take 2 * (28 + 256 * 90) = 46136 bytes; this file is two bytes
  // shorter. The 0xAB filling marks whatever is read from it.
  Bytes f(46134, 0xAB);
  for (int bank = 0; bank < 2; ++bank) {
    // The old header has 28 bytes, so bank 1 starts at 28 + 256 * 90 = 23068. The current preset
    // is at offset 0, the count at 4 and the twenty flags at 8 to 27.
    const std::size_t h = static_cast<std::size_t>(bank * (28 + kPresets * kPresetSize));
    dk::StoreI16(&f[h + 0], 3);
    dk::StoreI16(&f[h + 4], static_cast<int16_t>(7 + bank));
    // One flag gets 255 and the others 1, so a flag that lands in the wrong place when the header
    // is converted shows up.
    for (int flag = 0; flag < 20; ++flag) f[h + 8 + flag] = static_cast<std::uint8_t>(flag == 1 ? 255 : 1);
  }
  WriteAll(DefaultFilePath(), f);
  ASSERT_EQ(ProcLib_Load(""), 1);
  const ProcLibrary& lib = ProcLib_Library();
  for (int bank = 0; bank < 2; ++bank) {
    EXPECT_EQ(ProcLib_CurrentPreset(bank), 3);
    EXPECT_EQ(ProcLib_PresetCount(bank), 7 + bank);
    EXPECT_EQ(ProcLib_BankOptions(bank)[copyflag::kGain], 255);
    EXPECT_EQ(ProcLib_BankOptions(bank)[copyflag::kDelay], 1);
    EXPECT_EQ(ProcLib_PresetName(bank, 4), std::string(32, '\xAB')) << "terminated in its 33rd byte";
  }
  const ProcLibPreset& last = lib.banks[1].presets[255];
  // Byte 87 is the last one the file holds for this preset; bytes 88 and 89 lie past its end and
  // must read as zero, not as leftovers.
  EXPECT_EQ(last[87], 0xAB);
  EXPECT_EQ(last[88], 0) << "the file ends 2 bytes early";
  EXPECT_EQ(last[89], 0);
  EXPECT_EQ(lib.gains[0], (ProcLibGainRecord{0, 0, 0, 0, 0})) << "no side records in the old layout";
  EXPECT_EQ(lib.geqs[0][0], 127);
}

// A file that is not a library changes nothing and answers 0; a library read as far as it
// goes comes out safe to use.
TEST_F(Library, BadFilesNeverHurt) {
  std::mt19937 random(99);
  const auto noise = [&](std::size_t n) {
    Bytes f(n);
    for (auto& b : f) b = static_cast<std::uint8_t>(random());
    return f;
  };
  // Nothing has been written to the data folder yet, so this is the start without a library file:
  // it answers 0 and shows no message.
  ASSERT_EQ(ProcLib_Load(""), 0) << "missing";
  EXPECT_TRUE(ShownTexts().empty()) << "silent at start-up";
  // Kept for two uses: a refused file must leave exactly these bytes, and a file that is cut short
  // must be completed from them.
  const std::array<std::uint8_t, kFileSize> defaults = ProcLib_FileBytes();
  // The second size is one byte less than the two banks need, the largest file that is still too
  // short in this layout.
  for (const std::size_t n : {std::size_t{10}, std::size_t{kBothBanks - 1}}) {
    WriteAll(DefaultFilePath(), noise(n));
    EXPECT_EQ(ProcLib_Load(""), 0) << n;
    EXPECT_EQ(ProcLib_FileBytes(), defaults) << n;
  }
  // A folder can exist under the given path and still not be readable as a file; that must answer
  // 0 like a missing one.
  std::filesystem::create_directory(root_ / "folder.lib");
  EXPECT_EQ(ProcLib_Load((root_ / "folder.lib").string()), 0);

  // One file has the full size, one ends among the gain records, one among the graphic records,
  // and one is longer than the layout, whose surplus is ignored.
  for (const std::size_t n : {std::size_t{kFileSize}, std::size_t{47000}, std::size_t{50000}, std::size_t{70000}}) {
    SCOPED_TRACE(n);
    Bytes f = noise(n);
    // Four header values out of range. Count 30000 is brought down to 255 and count 0 up to 1; the
    // current presets -4 and 300 both become 0.
    dk::StoreI16(&f[kHdrCount], 30000);
    dk::StoreI16(&f[kHdrCurrent], -4);
    dk::StoreI16(&f[kBankSize + kHdrCount], 0);
    dk::StoreI16(&f[kBankSize + kHdrCurrent], 300);
    // Fills the whole name field, so no terminator is left. The name must come back as 32
    // characters, its last byte having been given up for the zero.
    for (int p = 0; p < kPresets; ++p) std::fill_n(&f[PresetAt(0, p) + kName], kNameSize, 'N');
    WriteAll(DefaultFilePath(), f);
    ASSERT_EQ(ProcLib_Load(""), 1);
    EXPECT_EQ(ProcLib_PresetCount(0), 255);
    EXPECT_EQ(ProcLib_CurrentPreset(0), 0);
    EXPECT_EQ(ProcLib_PresetCount(1), 1);
    EXPECT_EQ(ProcLib_CurrentPreset(1), 0);
    for (int p = 0; p < kPresets; ++p) ASSERT_EQ(ProcLib_PresetName(0, p), std::string(32, 'N'));
    const auto bytes = ProcLib_FileBytes();
    // Caps the compared length at the layout's size: for 70000 bytes the file covers everything
    // and the loop over the defaults has nothing to do.
    const std::size_t read = std::min(n, static_cast<std::size_t>(kFileSize));
    // Past the banks, the side records are the file's as far as it goes, then the defaults.
    for (std::size_t i = kBothBanks; i < read; ++i) ASSERT_EQ(bytes[i], f[i]) << i;
    for (std::size_t i = read; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], defaults[i]) << i;
    // The records hold random bytes, so values used as table indexes during a recall can be far
    // out of range; the recall has to cope with each of them.
    for (int p = 0; p < kPresets; ++p) ProcLib_Recall(0, p);  // every index stays inside
  }
}

TEST_F(Library, AFailedSaveKeepsThePreviousFileAndIsReported) {
  ASSERT_EQ(ProcLib_Save(""), 1);
  const Bytes before = ReadAll(DefaultFilePath());
  // Changes the library in memory, so a failed save that had touched the file would leave bytes
  // different from the ones kept above.
  ProcLib_AddPreset(0, "NEW");
  fileio::InjectWriteFault(1, fileio::WriteFault::NoSpace);
  EXPECT_EQ(ProcLib_Save(""), 0);
  EXPECT_EQ(ReadAll(DefaultFilePath()), before);
  // Reading the shown texts also empties the list, so each later check sees only the message of
  // its own failed save.
  EXPECT_FALSE(ShownTexts().empty());
  EXPECT_EQ(Entries(root_ / "FILES12J"), std::vector<std::string>{"LIBRARY.LIB"}) << "no temporary left";
  fileio::InjectWriteFault(1, fileio::WriteFault::FlushFails);
  EXPECT_EQ(ProcLib_Save(""), 0);
  EXPECT_EQ(ReadAll(DefaultFilePath()), before);
  EXPECT_FALSE(ShownTexts().empty());
  // Here the failure comes from the path itself, not from an injected fault, and it must be
  // reported in the same way.
  EXPECT_EQ(ProcLib_Save((root_ / "no_such_folder" / "x.lib").string()), 0);
  EXPECT_FALSE(ShownTexts().empty());
}

// ---- Presets ----

class Presets : public LibraryTest {
 protected:
  static int Obj(F f, int sub1 = 0, int sub2 = 0) { return Page_Get(0, S::ProcObjects, 0, f, sub1, sub2); }
  static void SetObj(F f, int sub1, int sub2, int v) { Page_Set(0, S::ProcObjects, 0, f, sub1, sub2, v); }
  static int Gain(int io) { return Page_Get(0, S::IoChannels, io, F::Gain); }
  static void SetGain(int io, int v) { Page_Set(0, S::IoChannels, io, F::Gain, 0, 0, v); }
  static int Chan(int c, F f, int sub1 = 0, int sub2 = 0) { return Page_Get(0, S::ProcChannels, c, f, sub1, sub2); }
  static void SetChan(int c, F f, int sub1, int sub2, int v) { Page_Set(0, S::ProcChannels, c, f, sub1, sub2, v); }
  // Clears all options of the bank before setting one, so a recall that follows may write a single
  // section. The bank must be 0 or 1, since other banks have no options and yield a null pointer.
  static void OnlyFlag(int bank, int flag, int value = 1) {
    std::fill_n(ProcLib_BankOptions(bank), kOptionCount, std::uint8_t{0});
    ProcLib_BankOptions(bank)[flag] = static_cast<std::uint8_t>(value);
  }
  // The input channel's processing in two recognisable states.
  static void InputState(int k) {
    // Each value grows with k: state 1 has delay 1000 and gain 30, state 3 has delay 3000 and gain
    // 90. Both are odd, so the switches are on in both and the values tell them apart.
    SetObj(F::Delay, 0, 0, 1000 * k);
    SetObj(F::DelayOn, 0, 0, k % 2);
    SetObj(F::LowCutFreq, 0, 0, 10 * k);
    SetObj(F::LowCutOn, 0, 0, k % 2);
    SetObj(F::Gate, 0, 3, 20 * k);
    SetObj(F::Compressor, 0, 3, 21 * k);
    SetObj(F::Eq, 2, eqcode::kFreq, 30 * k);
    SetObj(F::Eq, 0, eqcode::kOn, k % 2);
    SetGain(kInput, 30 * k);
  }
};

TEST_F(Presets, AnInputPresetCarriesItsGainRecord) {
  SetGain(kInput, 77);
  ProcLib_AddPreset(0, "VOX");
  // A fresh bank already counts <MEMORY> as preset 0, so the first one added makes two, takes
  // index 1 and becomes the current preset.
  EXPECT_EQ(ProcLib_PresetCount(0), 2);
  EXPECT_EQ(ProcLib_CurrentPreset(0), 1);
  EXPECT_EQ(ProcLib_PresetName(0, 1), "VOX");
  EXPECT_EQ(ProcLib_Library().gains[1], (ProcLibGainRecord{1, 0, 0, 0, 77})) << "PW8, gain 77";
  // Feeds the channel from another input, so the record written next must show that input's board
  // in its first byte and its gain in the last.
  FeedFrom(kDigitalInput);
  SetGain(kDigitalInput, 100);
  ProcLib_OverwritePreset(0, 0, "IGNORED");
  EXPECT_EQ(ProcLib_PresetName(0, 0), "<MEMORY>") << "preset 0 keeps its name";
  EXPECT_EQ(ProcLib_Library().gains[0], (ProcLibGainRecord{3, 0, 0, 0, 100})) << "QY8";
}

TEST_F(Presets, RecallWritesTheSectionsWhoseFlagsAreSet) {
  InputState(3);
  ProcLib_AddPreset(0, "A");
  const struct {
    const char* name;
    int flag, value;
    bool delay, low_cut, gate, comp, eq, gain;
  } cases[] = {
      {"delay", copyflag::kDelay, 1, true, false, false, false, false, false},
      {"low cut", copyflag::kLowCut, 1, false, true, false, false, false, false},
      {"gate", copyflag::kGate, 1, false, false, true, false, false, false},
      {"compressor", copyflag::kCompressor, 1, false, false, false, true, false, false},
      {"equalizer", copyflag::kEq, 1, false, false, false, false, true, false},
      {"gain", copyflag::kGain, 1, false, false, false, false, false, true},
      {"gain not offered", copyflag::kGain, 255, false, false, false, false, false, false},
      {"gain other than 1", copyflag::kGain, 2, false, false, false, false, false, false},
      {"a flag the banks do not use", copyflag::kMute, 1, false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Back to state 1 before each recall, while preset 1 holds state 3: a section that reads as
    // state 3 afterwards was written by this recall.
    InputState(1);
    OnlyFlag(0, c.flag, c.value);
    ProcLib_Recall(0, 1);
    const int k = 3;
    // Compared with the expected truth value, so it checks both directions. In the delay case 3000
    // must have arrived, while the low cut must still read 10 and not 30.
    EXPECT_EQ(Obj(F::Delay) == 1000 * k && Obj(F::DelayOn) == 1, c.delay);
    EXPECT_EQ(Obj(F::LowCutFreq) == 10 * k && Obj(F::LowCutOn) == 1, c.low_cut);
    EXPECT_EQ(Obj(F::Gate, 0, 3) == 20 * k, c.gate);
    EXPECT_EQ(Obj(F::Compressor, 0, 3) == 21 * k, c.comp);
    EXPECT_EQ(Obj(F::Eq, 2, eqcode::kFreq) == 30 * k && Obj(F::Eq, 0, eqcode::kOn) == 1, c.eq);
    EXPECT_EQ(Gain(kInput) == 30 * k, c.gain);
  }
  // The bank holds presets 0 and 1, so index 2 is the first one beyond the count; the next call
  // names a bank that does not exist.
  ProcLib_Recall(0, 2);  // beyond the count: nothing
  ProcLib_Recall(2, 0);
}

TEST_F(Presets, AnOutputPresetFromFourBandsGivesTheDefaultUpperBands) {
  SelectOutput(kQb8Output, 1);  // the mix-process record: 4 bands
  ASSERT_EQ(ProcLib_CurrentBank(), 1);
  // The selected output takes its equaliser from the mix-process record, so the frequencies 11 to
  // 14 go there and not into an output channel.
  for (int b = 0; b < 4; ++b) Page_Set(0, S::MixProcA, 0, F::Eq, b, eqcode::kFreq, 11 + b);
  ProcLib_AddPreset(1, "MIX4");
  SelectOutput(kKx8Output, 0);  // an 8-band output channel
  // Sets all eight bands to a value that neither the preset nor the defaults contain, so a band
  // the recall skipped would still read 1.
  for (int b = 0; b < 8; ++b) SetChan(kKx8Output, F::Eq, b, eqcode::kFreq, 1);
  OnlyFlag(1, copyflag::kEq);
  ProcLib_Recall(1, 1);
  // Bands 0 to 3 come from the stored record; bands 4 to 7 had no source and take the default
  // output frequencies.
  const int freq[8] = {11, 12, 13, 14, 105, 130, 157, 170};
  for (int b = 0; b < 8; ++b) {
    EXPECT_EQ(Chan(kKx8Output, F::Eq, b, eqcode::kFreq), freq[b]) << b;
    // The stored bands had Q 0, which is kept, while the upper bands take the default 48.
    EXPECT_EQ(Chan(kKx8Output, F::Eq, b, eqcode::kQ), b < 4 ? 0 : 48) << b;
  }
}

// Stored under the outputs lock, an output's preset takes the page's own equaliser, not the
// lock's that the board plays; recalled after UNLOCK into another output, it gives that.
TEST_F(Presets, AnOutputStoredUnderTheLockTakesThePagesOwn) {
  SelectOutput(kKx8Output);
  for (int b = 0; b < 8; ++b) SetChan(kKx8Output, F::Eq, b, eqcode::kFreq, 20 + b);
  // Copied after the page got its own frequencies 20 to 27, so the lock's copy differs from the
  // page only in the equaliser set on the next line.
  PageBuf_Copy(0, PageBuf_LockCopy());
  for (int b = 0; b < 8; ++b) Page_Set(PageBuf_LockCopy(), S::ProcChannels, kKx8Output, F::Eq, b, eqcode::kFreq, 100);
  Lock_State().bytes[lockstate::kFlags] = 1;
  // With the lock flag set, recalling page 0 puts the lock's outputs into the live buffer; the
  // check that follows makes sure the two equalisers really differ before storing.
  PageBuf_Recall(PageBuf_Live(), 0);
  ASSERT_EQ(Chan(kKx8Output, F::Eq, 0, eqcode::kFreq), 100) << "the board plays the lock's";
  ProcLib_AddPreset(1, "OWN");
  PageBuf_GiveBackOwnOutputs();
  Lock_Clear();
  // Recalled into a neighbouring output, which never held 20 to 27, so those values can only have
  // come from the preset.
  const int other = kKx8Output + 1;
  SelectOutput(other);
  OnlyFlag(1, copyflag::kEq);
  ProcLib_Recall(1, 1);
  for (int b = 0; b < 8; ++b) EXPECT_EQ(Chan(other, F::Eq, b, eqcode::kFreq), 20 + b) << b;
}

TEST_F(Presets, AQb8OutputCarriesItsGraphicRecord) {
  SelectOutput(kQb8Output);
  SetChan(kQb8Output, F::Eq, 0, eqcode::kGraphicRange, 1);
  SetChan(kQb8Output, F::Eq, 0, eqcode::kGraphicOn, 1);
  // A different value per band, 90 to 120, shows a shifted or swapped band; band 5 must therefore
  // be stored as 95.
  for (int b = 0; b < 31; ++b) SetChan(kQb8Output, F::Eq, b, eqcode::kGraphic1, 90 + b);
  // These two settings belong to the show configuration, not to the page, and are kept per output.
  // Storing has to collect them from there, and recalling has to put them back for the new output.
  ShowCfg_Set(ShowCfgKey::GeqWindow, kQb8Output, 1);
  ShowCfg_Set(ShowCfgKey::GeqOnFaders, kQb8Output, 2);
  ProcLib_AddPreset(1, "GEQ");
  const ProcLibGeqRecord& geq = ProcLib_Library().geqs[1];
  EXPECT_EQ(geq[kGeqBandsA + 5], 95);
  EXPECT_EQ(geq[kGeqFlags], 1);
  EXPECT_EQ(geq[kGeqWindow], 1);
  EXPECT_EQ(geq[kGeqOnFaders], 2);

  // Into another QB8 output whose range differs: the bands come back as stored.
  const int other = kQb8Output + 1;
  SelectOutput(other);
  OnlyFlag(1, copyflag::kEq);
  ProcLib_Recall(1, 1);
  for (int b = 0; b < 31; ++b) ASSERT_EQ(Chan(other, F::Eq, b, eqcode::kGraphic1), 90 + b) << b;
  EXPECT_EQ(Chan(other, F::Eq, 0, eqcode::kGraphicRange), 1);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::GeqWindow, other), 1);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::GeqOnFaders, other), 2);

  SelectOutput(kKx8Output);
  // Stored right after a preset with graphic values, so a record carried over from that one would
  // show here.
  ProcLib_AddPreset(1, "KX8");
  EXPECT_EQ(ProcLib_Library().geqs[2][kGeqBandsA + 5], 127) << "not a QB8: a reset record";
  EXPECT_EQ(ProcLib_Library().geqs[2][kGeqWindow], 0);
}

TEST_F(Presets, DeletingMovesTheLaterPresetsWithTheirSideRecords) {
  for (int i = 1; i <= 9; ++i) {
    // The gain 10 + i ties each side record to its preset: P4 has 14, wherever it moves.
    SetGain(kInput, 10 + i);
    ProcLib_AddPreset(0, "P" + std::to_string(i));
  }
  ASSERT_EQ(ProcLib_PresetCount(0), 10);
  ProcLib_DeleteAt(0, 0);
  ProcLib_DeleteAt(0, 10);
  EXPECT_EQ(ProcLib_PresetCount(0), 10) << "preset 0 and presets past the count stay";
  // Removes P3, so P4 moves from index 4 to 3 and brings its gain record along. The current preset
  // was 9, the last one; with nine left it must drop to 8.
  ProcLib_DeleteAt(0, 3);
  EXPECT_EQ(ProcLib_PresetCount(0), 9);
  EXPECT_EQ(ProcLib_CurrentPreset(0), 8) << "the current preset stays inside the count";
  const char* names[] = {"<MEMORY>", "P1", "P2", "P4", "P5", "P6", "P7", "P8", "P9"};
  for (int p = 0; p < 9; ++p) {
    EXPECT_EQ(ProcLib_PresetName(0, p), names[p]);
    // Preset 0 is left out because its name <MEMORY> holds no number to work the expected gain out
    // from.
    if (p > 0) {
      EXPECT_EQ(ProcLib_Library().gains[p][kGainValue], 10 + std::stoi(std::string(names[p]).substr(1)));
    }
  }

  SelectOutput(kQb8Output);
  for (int i = 1; i <= 3; ++i) {
    ShowCfg_Set(ShowCfgKey::GeqWindow, kQb8Output, i % 2);
    SetChan(kQb8Output, F::Eq, 0, eqcode::kGraphic1, 100 + i);
    ProcLib_AddPreset(1, "O" + std::to_string(i));
  }
  // O1 goes, so the graphic records of O2 and O3, with 102 and 103, must move down to indexes 1
  // and 2.
  ProcLib_DeleteAt(1, 1);
  EXPECT_EQ(ProcLib_PresetName(1, 1), "O2");
  EXPECT_EQ(ProcLib_Library().geqs[1][kGeqBandsA], 102);
  EXPECT_EQ(ProcLib_Library().geqs[2][kGeqBandsA], 103);
}

TEST_F(Presets, NamesAreAskedAndA256thIsRefusedInWordsWhileOverwritingStillWorks) {
  Page_SetText(0, S::IoChannels, kInput, F::ShortName, 0, 0, "KICK");
  text_entry_seam::QueueAnswers({"KICK"});
  ProcLib_StorePreset();
  EXPECT_EQ(text_entry_seam::CallsNamed("Popup_EnterText"), std::vector<std::string>{"Popup_EnterText Enter library name"});
  EXPECT_EQ(ProcLib_PresetName(0, 1), "KICK");
  // Adds 253 presets to the two already there, which fills the bank to its limit of 255.
  for (int i = 2; i < 255; ++i) ProcLib_AddPreset(0, "N" + std::to_string(i));
  ASSERT_EQ(ProcLib_PresetCount(0), 255);

  // The full bank says so and asks again, the name typed kept: Cancel stores nothing.
  text_entry_seam::QueueAnswers({"NEW", std::nullopt});
  EXPECT_EQ(ProcLib_StorePreset(), 0);
  EXPECT_EQ(ProcLib_PresetCount(0), 255);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"The processing library is full: delete a bank first"});
  // The seam keeps its calls across checks: one for KICK, then two for the full bank, the second
  // being the question asked again.
  EXPECT_EQ(text_entry_seam::CallsNamed("Popup_EnterText").size(), 3U);

  SetGain(kInput, 99);
  // Both names exist already, at indexes 7 and 8, so storing must ask before overwriting. The
  // message box answers 0 to the first, which cancels, and 1 to the second, which goes ahead.
  text_entry_seam::QueueAnswers({"N7", "N8"});
  msgbox_seam::QueueAnswers({0, 1});
  ProcLib_StorePreset();  // Cancel to the overwrite
  // Still the gain it was added with; 99 would mean that the cancelled overwrite had gone through.
  EXPECT_EQ(ProcLib_Library().gains[7][kGainValue], 0);
  ProcLib_StorePreset();
  EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"Overwrite processing", "Overwrite processing"}));
  EXPECT_EQ(ProcLib_CurrentPreset(0), 8);
  EXPECT_EQ(ProcLib_Library().gains[8][kGainValue], 99);

  text_entry_seam::QueueAnswers({std::nullopt});
  ProcLib_StorePreset();  // Cancel
  EXPECT_EQ(ProcLib_PresetCount(0), 255);
}

TEST_F(Presets, StoringNeedsAProcessingRecordAndTheLowCutTable) {
  Kind(0, 255);
  ProcLib_StorePreset();
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"No processing on channel"});
  // The missing processing is reported before a name is asked for, so the operator never types one
  // in vain.
  EXPECT_TRUE(text_entry_seam::CallsNamed("Popup_EnterText").empty());
  EXPECT_EQ(LowCut_FrequencyHz(0), 30);
  // Index 51 is the last entry of the table; 52 and -1 lie just outside and answer 0 instead of
  // reading past it.
  EXPECT_EQ(LowCut_FrequencyHz(51), 571);
  EXPECT_EQ(LowCut_FrequencyHz(52), 0);
  EXPECT_EQ(LowCut_FrequencyHz(-1), 0);
  EXPECT_EQ(ProcLib_BankName(0), "INPUT BANK");
  EXPECT_EQ(ProcLib_BankName(1), "OUTPUT BANK");
  EXPECT_EQ(ProcLib_BankName(2), "");
  // A null pointer is the answer for an unknown bank, so a caller must check the bank or the
  // pointer before touching a flag.
  EXPECT_EQ(ProcLib_BankOptions(2), nullptr);
  EXPECT_EQ(ProcLib_PresetCount(2), 0);
  EXPECT_EQ(ProcLib_PresetName(0, 256), "");
}

}  // namespace
