#pragma once
// The effect file of a page (<show folder>/<page>.FX) and of a show (<show>.CFX): the
// effect blocks of the named effect slots. GUI thread only.
//
//   for rack 0..63, slot 0..3, each slot whose name is set:
//        0  1,021  the slot's block (the live buffer's for a page-independent slot)
//   last       4  u32 byte sum of every block byte written
//
// No header and no count. The first 8 bytes of a block are zero in memory; in the file
// they mark the block with the slot it was written for, so that a reader whose slots were
// named since (a plug-in placed or taken out) finds each block's own slot:
//        0  1  kMarkTag
//        1  1  rack 0..63
//        2  1  slot 0..3
//        3  1  zero
//        4  4  u32 code of the slot's plug-in name (EffectFile_NameCode)
// Files written before the mark existed hold zeros there.
//
// Reading (the sum and a length of 4 + 1,021 x blocks, at most 256 blocks, checked first):
//   marked file        each block goes to the slot it names while that slot still holds
//                      the same plug-in; other blocks are skipped; a named slot without a
//                      block takes its plug-in's defaults. No box. A file of no blocks is
//                      read this way.
//   unmarked, as many  blocks by position, as they were written
//   blocks as slots
//   unmarked, fewer    by position as well: the slots past the file's blocks take their
//   or more blocks     defaults, blocks past the slots are skipped; the file is listed in
//                      the report below so that the operator checks its effects. Its next
//                      save marks it.
//   anything else      (a wrong sum or length, blocks partly marked, a mark outside 64 x
//                      4 or named twice): "File read error", nothing applied.
#include <cstdint>
#include <string>
#include <string_view>

namespace fxfile {
constexpr int kMark = 0;
constexpr int kMarkRack = 1;
constexpr int kMarkSlot = 2;
constexpr int kMarkZero = 3;
constexpr int kMarkCode = 4;
constexpr int kMarkSize = 8;
constexpr std::uint8_t kMarkTag = 0xFB;
constexpr int kMaxBlocks = 64 * 4;
}  // namespace fxfile

// The code of a plug-in name in a block's mark (FNV-1a of its characters).
std::uint32_t EffectFile_NameCode(std::string_view name);

// The effect file of page (the live buffer's blocks for page-independent slots), each
// block marked. 1 written; 0 on failure (reported, the previous file kept).
int PageFile_WriteFx(const std::string& path, int page);
// Reads the whole file, checks it, then stores its blocks into page (the live buffer for
// page-independent slots) as the table above says and applies them to the plug-ins. A
// missing file: 0 silently; a damaged one: "File read error" and 0, nothing applied.
// 1 applied.
int PageFile_ReadFx(const std::string& path, int page);

// The files read by position with another count of blocks are told in one box per load:
// while a report is open (reports nest; the outermost one shows the box when it ends) they
// are collected, else each read shows its own box.
void EffectFile_BeginReport();
void EffectFile_EndReport();
struct EffectFileReport {
  EffectFileReport() { EffectFile_BeginReport(); }
  ~EffectFileReport() { EffectFile_EndReport(); }
  EffectFileReport(const EffectFileReport&) = delete;
  EffectFileReport& operator=(const EffectFileReport&) = delete;
};
