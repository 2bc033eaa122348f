#pragma once
// Effect files made by hand for the tests: blocks marked for a slot or unmarked, as files
// written before the mark hold them.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "deskora/model/effect_blocks.h"
#include "deskora/model/effect_file.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/sum_file.h"

namespace fxfiles {

// A block of an effect file: marked for (rack, slot, plug-in name), or unmarked without a name.
struct Spec {
  int rack = 0;
  int slot = 0;
  const char* name = nullptr;
};

inline std::vector<uint8_t> Mark(int rack, int slot, const char* name) {
  std::vector<uint8_t> mark = {fxfile::kMarkTag, static_cast<uint8_t>(rack), static_cast<uint8_t>(slot), 0, 0, 0, 0, 0};
  dk::StoreU32(mark.data() + fxfile::kMarkCode, EffectFile_NameCode(name));
  return mark;
}

inline void Seal(std::vector<uint8_t>& file, std::size_t blocks) {
  file.resize(blocks * fxblock::kSize + 4);
  dk::StoreU32(file.data() + blocks * fxblock::kSize, SumFile_ByteSum(file.data(), blocks * fxblock::kSize));
}

// An effect file of these blocks, the n-th holding context A of 20 bytes of n + 1.
inline std::vector<uint8_t> FxFile(const std::vector<Spec>& blocks) {
  std::vector<uint8_t> file;
  for (std::size_t n = 0; n < blocks.size(); ++n) {
    std::vector<uint8_t> block(fxblock::kSize, 0);
    if (blocks[n].name != nullptr) {
      const auto mark = Mark(blocks[n].rack, blocks[n].slot, blocks[n].name);
      std::copy(mark.begin(), mark.end(), block.begin());
    }
    dk::StoreI32(block.data() + fxblock::kSizeA, 20);
    std::fill_n(block.begin() + fxblock::kContextA, 20, static_cast<uint8_t>(n + 1));
    file.insert(file.end(), block.begin(), block.end());
  }
  Seal(file, blocks.size());
  return file;
}

// The same file with its blocks marked for these slots, as the marking writes it.
inline std::vector<uint8_t> Marked(std::vector<uint8_t> file, const std::vector<Spec>& slots) {
  for (std::size_t n = 0; n < slots.size(); ++n) {
    const auto mark = Mark(slots[n].rack, slots[n].slot, slots[n].name);
    std::copy(mark.begin(), mark.end(), file.begin() + static_cast<std::ptrdiff_t>(n * fxblock::kSize));
  }
  Seal(file, slots.size());
  return file;
}

}  // namespace fxfiles
