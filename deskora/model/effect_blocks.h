#pragma once
// The saved settings of the effect plug-ins on the local rack's effects boards: the show's
// table of wanted plug-in names (EffectSlotTable) and one EffectBlock per page buffer,
// effect position and insert. GUI thread only.
//
// Effects are addressed by (rack, slot): rack 0..63 is board slot rack / 8 (A..H) of the
// local rack and position rack mod 8 on that board; slot 0..3 is the insert.
//
// EffectSlotTable entry (33 bytes, in the console state at 94938, [rack][slot]):
//    0  32  plug-in name, zero-terminated (31 characters at most); empty: no effect
//   32   1  page-independent flag: the slot's settings live in the live buffer's block
//
// EffectBlock (1,021 bytes, little-endian), zero when created, never moved:
//      0     8  reserved, zero
//      8     4  active context: 0 = A, anything else = B
//     12     4  size of context A
//     16     4  size of context B
//     20   500  context A: the plug-in's context bytes
//    520   500  context B
//   1020     1  hold flag (the effect window's Hold button)
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace fxblock {
constexpr int kActive = 8;
constexpr int kSizeA = 12;
constexpr int kSizeB = 16;
constexpr int kContextA = 20;
constexpr int kContextB = 520;
constexpr int kContextMax = 500;
constexpr int kHold = 1020;
constexpr int kSize = 1021;
static_assert(kContextB == kContextA + kContextMax && kHold == kContextB + kContextMax);
static_assert(kSize == kHold + 1);

constexpr int kRacks = 64;
constexpr int kSlots = 4;
}  // namespace fxblock

namespace fxslot {
constexpr int kNameSize = 32;
constexpr int kNameMax = kNameSize - 1;
constexpr int kFlag = 32;
constexpr int kEntrySize = 33;
static_assert(kEntrySize * fxblock::kRacks * fxblock::kSlots == 8448);
}  // namespace fxslot

// ---- EffectSlotTable ----

// The slot's wanted plug-in name; "" for an empty slot or an address outside 64 x 4.
std::string FxSlot_GetName(int rack, int slot);
// Cut to 31 characters; the rest of the field is zero-filled.
void FxSlot_SetName(int rack, int slot, std::string_view name);
bool FxSlot_HasName(int rack, int slot);
bool FxSlot_IsPageIndependent(int rack, int slot);
void FxSlot_SetPageIndependent(int rack, int slot, bool on);

// ---- Stereo flags (32 bytes after the slot table, one per pair of racks 2k, 2k + 1) ----
// Set: the even rack runs its plug-ins in stereo and the odd one holds nothing of its own.
// A pair outside 0..31 reads unset and is not written.
bool FxPair_IsStereo(int pair);
void FxPair_SetStereo(int pair, bool on);

// ---- Blocks ----

// The 1,021 bytes of (buffer, rack, slot); null when that block does not exist.
uint8_t* EffectBlock_Get(int buffer, int rack, int slot);
// The buffer whose block is the slot's: the live buffer for a page-independent slot,
// else the current page.
int EffectBlock_BufferOfSlot(int rack, int slot);
// The same for page `page` in place of the current page.
int EffectBlock_BufferFor(int rack, int slot, int page);

// The block rule of the page-buffer allocation: every buffer that has a record gets the 4
// blocks of rack r when board slot r / 8 of the local rack holds an effects board (board
// table, RK8) or any name of that board slot is set.
void EffectBlocks_Allocate();
// Drops every block (exit, and tests).
void EffectBlocks_Free();

// ---- Host side of the plug-in interface ----
// Each looks up the plug-in instance of (rack, slot) in kavi's system record and does
// nothing (result 0) when there is none, when it has no kind entry, library or handle.
// A context is only copied when the plug-in's size is within 1..500 bytes.

// Non-zero when the plug-in's context differs from the active half of the slot's block.
// 0 as well when the context cannot be read or held (nothing could be stored anyway).
int PageFx_Compare(int rack, int slot);
// The plug-in's context into the active half of the slot's block, with its size.
void PageFx_Store(int rack, int slot);
// The slot's block into the plug-in. When the plug-in's name (first 16 bytes) or its
// context size differ from what was stored, or the stored bytes are refused, the plug-in
// goes to its default context instead.
void PageFx_Apply(int rack, int slot);
// The plug-in to its default context.
void PageFx_Reset(int rack, int slot);
// One of the above for every slot that names a plug-in.
void PageFx_ForNamedSlots(void (*fn)(int rack, int slot));
// The plug-ins leave the page on stage for the one `change` puts there: what they play goes
// into the blocks first (a turn lives in the plug-in alone until a store, and a page-free
// slot's block is the show's, which outlives the page), then the blocks of the page arrived
// at go into them. Every act that applies every slot's block goes through here
// (tests/model/pages/effect_blocks_applied_sites.py).
void PageFx_ChangePage(const std::function<void()>& change);
// True when a page-free slot's plug-in plays other settings than the show's block holds: a
// turn the show's effect file does not have yet.
bool PageFx_ShowTurned();
// The current page is marked modified: its effect settings changed where the pass's
// comparison cannot see it (A/B, Hold, a preset or bay file loaded leave the plug-in
// agreeing with its block), and a quit saves only the pages marked.
void PageFx_MarkPageModified();
