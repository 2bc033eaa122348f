// Hand-run fuzzing of the LIBRARY.LIB reader.
//
//   library_fuzz [seconds] [seed]
//
// Each round takes a valid library file (new or old layout), mutates it (random bytes, then
// the counts, current presets and names), often cuts or lengthens it around the two
// layouts' sizes, loads it, then uses every preset the way the console does: names, recalls
// into a processing channel, deletes, and a save. Build with the sanitizers; a crash, a
// sanitizer report or a library left unsafe is a finding. Not part of CI.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/model/files.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/proclib.h"
#include "platform/ui/message_box_script.h"

namespace {

using namespace proclib;

// The random choices all come from this one generator, seeded once in main, so the same seed gives
// the same sequence of choices. The number of rounds still depends on the clock.
std::mt19937 rng;

// Gives 0 to n - 1. n must be above zero, since it is the divisor.
int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

// The places that index tables or end texts.
std::vector<int> HotOffsets(bool old_layout) {
  std::vector<int> hot;
  const int header = old_layout ? kOldHeaderSize : kHeaderSize;
  for (int bank = 0; bank < 2; ++bank) {
    // Banks follow each other without a gap, so the second starts one header and kPresets presets
    // after the first, with the header size of the chosen layout.
    const int base = bank * (header + kPresets * kPresetSize);
    for (int i = 0; i < header; ++i) hot.push_back(base + i);
    for (int p = 0; p < kPresets; p += 17) {
      // The last byte of the name field, where the ending zero of a full-length name stands.
      // Taking presets 0, 17, 34 and so on samples the bank without flooding the list.
      hot.push_back(base + header + p * kPresetSize + kName + kNameSize - 1);
      hot.push_back(base + header + p * kPresetSize + kDelay + 3);
    }
  }
  return hot;
}

void Mutate(std::vector<std::uint8_t>& f, const std::vector<int>& hot) {
  const int rounds = 1 + Pick(24);
  for (int i = 0; i < rounds && !f.empty(); ++i) {
    // Half of the hits go to the hot offsets, because picks spread evenly over the whole file
    // would reach the headers far less often.
    const bool at_hot = Pick(2) == 0;
    std::size_t at = at_hot ? static_cast<std::size_t>(hot[static_cast<std::size_t>(Pick(static_cast<int>(hot.size())))])
                            : static_cast<std::size_t>(Pick(static_cast<int>(f.size())));
    // A hot offset can lie past the end of the file; that hit is then dropped and still counts as
    // one of the 1 to 24 rounds.
    if (at >= f.size()) continue;
    switch (Pick(5)) {
      case 0: f[at] = static_cast<std::uint8_t>(rng()); break;
      case 1: f[at] = 0xFF; break;
      case 2: f[at] = 0; break;
      case 3: f[at] = 0x80; break;
      default: f[at] ^= static_cast<std::uint8_t>(1u << Pick(8)); break;
    }
  }
  // A name without its zero now and then.
  if (Pick(4) == 0) {
    const std::size_t at = static_cast<std::size_t>(kHeaderSize + Pick(kPresets) * kPresetSize + kName);
    // Writing one letter over the full kNameSize bytes leaves no zero in that stretch. The size
    // test keeps the memset inside the file.
    if (at + kNameSize <= f.size()) std::memset(&f[at], 'A' + Pick(26), kNameSize);
  }
}

// Lengths around the two layouts and their parts.
std::size_t Length(std::size_t valid) {
  static const std::size_t marks[] = {0, 1, kHeaderSize, kBankSize, kBothBanks - 1, kBothBanks, kOldFileSize - 1,
                                      kOldFileSize, kOldFileSize + 1, kBothBanks + kPresets * kGainRecordSize,
                                      kFileSize - 1, kFileSize, kFileSize + 1, kFileSize + 4096};
  // Four equally likely choices: the length unchanged, exactly a mark, any length up to just past
  // a full file, or a mark moved by -4 to 4 bytes.
  switch (Pick(4)) {
    case 0: return valid;
    case 1: return marks[Pick(static_cast<int>(sizeof marks / sizeof marks[0]))];
    case 2: return static_cast<std::size_t>(Pick(kFileSize + 200));
    default: {
      const std::size_t mark = marks[Pick(static_cast<int>(sizeof marks / sizeof marks[0]))];
      // Computed as signed and held at 0, because mark 1 with a shift of -4 gives -3, which as an
      // unsigned size would be enormous.
      return static_cast<std::size_t>(std::max<long>(0, static_cast<long>(mark) + Pick(9) - 4));
    }
  }
}

// The rules a library must keep after any load: each bank has 1 to kMaxCount presets, the current
// one lies below the count, and each name leaves room for its zero. Names are checked in all
// kPresets slots, also those beyond the count.
bool Safe() {
  for (int bank = 0; bank < 2; ++bank) {
    const int count = ProcLib_PresetCount(bank);
    const int current = ProcLib_CurrentPreset(bank);
    if (count < 1 || count > kMaxCount || current < 0 || current >= count) return false;
    for (int p = 0; p < kPresets; ++p)
      if (ProcLib_PresetName(bank, p).size() > static_cast<std::size_t>(kNameSize - 1)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  rng.seed(argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1u);

  // The process id keeps two runs at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("dklibfuzz." + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  Files_CreateDataFolder();
  PageBuf_Allocate();
  State_Set(StateKey::PageCount, 1);
  State_Set(StateKey::CurrentPage, 0);

  ProcLib_Init();
  ProcLib_AddPreset(0, "KICK");
  ProcLib_AddPreset(1, "MAIN");
  const auto bytes = ProcLib_FileBytes();
  const std::vector<std::uint8_t> valid(bytes.begin(), bytes.end());
  // Starts as the front part of the new file; the loop below then lays both banks over it at their
  // old offsets.
  std::vector<std::uint8_t> old_valid(valid.begin(), valid.begin() + kOldFileSize);
  for (int bank = 0; bank < 2; ++bank) {  // the same banks in the 28-byte-header layout
    const std::size_t o = static_cast<std::size_t>(bank * (kOldHeaderSize + kPresets * kPresetSize));
    const std::size_t n = static_cast<std::size_t>(bank * kBankSize);
    std::vector<std::uint8_t> header(kOldHeaderSize, 0);
    // Only the current preset, the count and the options are carried over; the other bytes of the
    // old header stay zero.
    std::memcpy(&header[kOldCurrent], &valid[n + kHdrCurrent], 2);
    std::memcpy(&header[kOldCount], &valid[n + kHdrCount], 2);
    std::memcpy(&header[kOldOptions], &valid[n + kHdrOptions], kOptionCount);
    std::memcpy(&old_valid[o], header.data(), kOldHeaderSize);
    // Limits the copy to what is left of the old file after this bank's header, so that the second
    // bank cannot write past its end.
    const std::size_t presets = std::min<std::size_t>(kPresets * kPresetSize, old_valid.size() - o - kOldHeaderSize);
    std::memcpy(&old_valid[o + kOldHeaderSize], &valid[n + kHeaderSize], presets);
  }
  const std::vector<int> hot = HotOffsets(false);
  const std::vector<int> old_hot = HotOffsets(true);
  const std::string path = Files_BuildPath(kRootProgram, kDataFolderArg, "LIBRARY", "LIB");

  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  long rounds = 0, loaded = 0;
  while (std::chrono::steady_clock::now() < end) {
    const bool old_layout = Pick(3) == 0;
    // A fresh copy each round, so damage does not add up from one file to the next.
    std::vector<std::uint8_t> f = old_layout ? old_valid : valid;
    Mutate(f, old_layout ? old_hot : hot);
    f.resize(Length(f.size()), static_cast<std::uint8_t>(rng()));
    {
      // The inner block closes the stream, which puts the buffered bytes into the file before the
      // load opens it.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
    }
    // Taken before the load because a refused file, answered with 0, must leave the library byte
    // for byte as it was. The library itself is not reset between rounds, so each load meets what
    // the earlier rounds left.
    const auto before = ProcLib_FileBytes();
    const int result = ProcLib_Load("");
    if (result == 0 && ProcLib_FileBytes() != before) {
      std::fprintf(stderr, "a refused file changed the library (%zu bytes)\n", f.size());
      return 1;
    }
    loaded += result;
    if (!Safe()) {
      std::fprintf(stderr, "an unsafe library after a %zu-byte file\n", f.size());
      return 1;
    }
    for (int bank = 0; bank < 2; ++bank) {
      const int count = ProcLib_PresetCount(bank);
      for (int p = 0; p < count; p += 1 + Pick(8)) ProcLib_Recall(bank, p);
      // Gives -1 to kPresets, so the delete also gets an index just below and just above the valid
      // ones.
      ProcLib_DeleteAt(bank, Pick(kPresets + 2) - 1);
      ProcLib_AddPreset(bank, "FUZZ");
    }
    if (Pick(50) == 0) ProcLib_Save("");
    // Taking the boxes each round keeps them from piling up over a long run.
    plat::ui::TakeShownMessageBoxes();
    ++rounds;
  }
  // Leaves the folder before removing it. The two early returns skip this, so after a finding the
  // folder stays on disk.
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  std::printf("%ld rounds (%ld libraries read) in %d s, no finding\n", rounds, loaded, seconds);
  return 0;
}
