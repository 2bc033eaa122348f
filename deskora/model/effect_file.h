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
//                      the same plug-in (a block at its own slot's place first, then in
//                      file order). A block whose slot is gone, taken or holds another
//                      plug-in goes to the slot named at its place in the file when that
//                      slot holds its plug-in and has no block of its own (a block copied
//                      whole onto another insert keeps the mark of its first one); else it
//                      is skipped, and a named slot without a block takes its plug-in's
//                      defaults. A file of no blocks is read this way.
//   unmarked, as many  blocks by position, as they were written
//   blocks as slots
//   unmarked, fewer    by position as well: the slots past the file's blocks take their
//   or more blocks     defaults, blocks past the slots are skipped.
//   unmarked, of the   after the open show's first change of slots (its pass not done: a
//   open show's folder locked show, a folder that cannot be written), as the pass would
//                      have marked it, for the slots the show had before that change.
//   anything else      (a wrong sum or length, blocks partly marked, a mark outside 64 x
//                      4): "File read error", nothing applied.
// A file whose blocks were put by position where they may not belong - unmarked with
// another count of blocks, unmarked from elsewhere while the open show's slots differ from
// those it had at its first change this session, or a marked block read at its place - is
// listed in the report below, so that the operator checks its effects. Its next save marks
// it.
//
// Marking: before the first plug-in is placed in or taken out of a slot of the open show,
// every unmarked effect file of that show is written again, whole, block i marked for slot
// i of the slots the show had then; blocks past those slots are dropped, and slots past
// the file's blocks take their defaults when read (EffectFile_MarkShow). One box names the
// files whose count of blocks differs from those slots. A later change of slots then
// never moves a block.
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
// Reads the whole file, checks it, then stores its blocks into page as the table above says
// and applies them to the plug-ins. The page-independent blocks are the show's: read into the
// live buffer from the show's file (page PageBuf_Live()); a page's file leaves them alone,
// unless the show's file held none for the slot (a show saved before it was made page free):
// the first page read that holds one gives it. A missing file: 0 silently, nothing applied; a
// damaged one: every slot reset to its defaults, the file handed to DamagedFile_Found
// (deskora/model/damaged_files.h), and 0. 1 applied.
int PageFile_ReadFx(const std::string& path, int page);

// The files read by position where their blocks may not belong are told in one box per
// load: while a report is open (reports nest; the outermost one shows the box when it ends)
// they are collected, else each read shows its own box.
void EffectFile_BeginReport();
void EffectFile_EndReport();
struct EffectFileReport {
  EffectFileReport() { EffectFile_BeginReport(); }
  ~EffectFileReport() { EffectFile_EndReport(); }
  EffectFileReport(const EffectFileReport&) = delete;
  EffectFileReport& operator=(const EffectFileReport&) = delete;
};

// ---- Marking the open show's files before its slots change ----

// A plug-in placed in (rack, slot), or taken out with an empty name: when the name changes,
// the open show's unmarked effect files are marked first (EffectFile_MarkShow), then the
// slot takes the name.
void FxSlot_Change(int rack, int slot, std::string_view name);

// Marks every unmarked effect file of the open show - the .FX files of its folder and its
// own .CFX - for the slots the show had before its first change this session, each written
// whole through a temporary; the files of another count of blocks are named in one box
// first. Done once per show; until it is done the pass runs again at each change of slots
// and before each save of the show's state (EffectFile_BeforeShowSave), always with those
// first slots. A locked show and a read-only show folder are not written; a file that
// cannot be written is reported and ends the pass. 1 when the show's files are all marked.
int EffectFile_MarkShow();
// Before the show's state is written: a pass of the open show left undone runs now. false
// while it stays undone: the show file must then keep naming the slots its unmarked effect
// files were written for.
bool EffectFile_BeforeShowSave();
// Forgets the pass (tests: a new process).
void EffectFile_ResetForTests();
