/*
 * Keeps the stored settings of effect plug-ins in step with the running plug-ins. Names and
 * page-independent flags sit in the console state, while the settings sit in heap blocks created
 * one rack at a time for each page buffer. A store or apply first finds the running instance, then
 * picks the block from the slot's flag and the current page, then copies the context between the
 * plug-in and the block's active half. The blocks have to be allocated beforehand, since a slot
 * without one is neither stored nor applied. As the current page decides the block, settings must
 * be stored before the page changes and applied after it.
 */
#include "deskora/model/effect_blocks.h"

#include "deskora/model/console_state.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/model_startup.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/selection.h"
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <type_traits>
#include "kavi/kavi_api.h"
#include "plugins/framework/fxgui_api.h"

using namespace fxblock;

// kavi stores the context entry points with its own types; they must be the interface's.
static_assert(std::is_same_v<Plug_Handle_Fn, FXGUI_Handle_Fn>);
static_assert(std::is_same_v<Plug_GetContext_Fn, FXGUI_GetContext_Fn>);
static_assert(std::is_same_v<Plug_SetContext_Fn, FXGUI_SetContext_Fn>);
static_assert(std::is_same_v<Plug_ResetContext_Fn, FXGUI_ResetContext_Fn>);
// Ties the work buffers and block halves here to the interface's own limit, so a context of the
// greatest permitted size still fits.
static_assert(FXGUI_HOST_CONTEXT_MAX == kContextMax);
static_assert(static_cast<int>(KAVI_PLUG_INFO_SIZE) == static_cast<int>(FXGUI_INFO_SIZE));

namespace {

constexpr int kBuffers = 507;
constexpr int kBoardRk8 = 7;

// The 4 blocks of one rack of one buffer, created together.
using RackBlocks = std::array<std::array<uint8_t, kSize>, kSlots>;
// Null until EffectBlocks_Allocate reaches that rack. Each rack's blocks have their own heap
// object, so a pointer from EffectBlock_Get holds until EffectBlocks_Free.
std::unique_ptr<RackBlocks> g_blocks[kBuffers][kRacks];

bool SlotInRange(int rack, int slot) { return dk::InRange(rack, kRacks) && dk::InRange(slot, kSlots); }

// Does no range check, so callers test the address first. Rack 9, slot 2 is entry 9 * 4 + 2 = 38,
// at byte 38 * 33 = 1254 of the table.
uint8_t* Entry(int rack, int slot) {
  return State_Block().at(cs::kEffectSlots + (rack * kSlots + slot) * fxslot::kEntrySize);
}

bool BoardIsEffects(int board_slot) {
  return State_GetAt(StateKey::BoardTable, board_slot, 0, 0) == kBoardRk8;
}

bool BoardSlotHasNames(int board_slot) {
  for (int rack = board_slot * 8; rack < board_slot * 8 + 8; ++rack)
    for (int slot = 0; slot < kSlots; ++slot)
      if (FxSlot_HasName(rack, slot)) return true;
  return false;
}

// ---- The instance of a slot and its context functions ----

struct Plugin {
  void* handle = nullptr;
  const Plug_Library_Record* library = nullptr;
};

// Only a complete instance is usable: a kind entry with a bound library and an open object.
bool FindPlugin(int rack, int slot, Plugin& out) {
  // Has to come first, because rack and slot index the system record's arrays below. Rack 9 reads
  // board slot 1, position 1.
  if (!SlotInRange(rack, slot)) return false;
  const Slot_Record& board = Hardware_Port().system_record().racks[0].slots[rack / 8];
  const Plug_Instance_Record* instance = board.instances[rack % 8][slot];
  if (instance == nullptr || instance->kind == nullptr || instance->handle == nullptr) return false;
  const Plug_Library_Record* library = instance->kind->library;
  if (library == nullptr || library->GetContextSize == nullptr || library->GetContext == nullptr ||
      library->SetContext == nullptr || library->ResetContext == nullptr)
    return false;
  out = {instance->handle, library};
  return true;
}

// The plug-in's context size, 0 when it cannot be held in a block half.
int HoldableSize(const Plugin& p) {
  // A context of 500 bytes is accepted; one of 501 gives 0, which callers take as nothing to copy.
  const int32_t size = p.library->GetContextSize(p.handle);
  return size > 0 && size <= kContextMax ? size : 0;
}

// Reads the context into a 500-byte work buffer; false when the plug-in refuses.
bool ReadContext(const Plugin& p, int size, std::array<uint8_t, kContextMax>& work) {
  // The size is tested before the call, so a plug-in whose context exceeds the work buffer is
  // never asked to write into it.
  return size > 0 && p.library->GetContext(p.handle, work.data()) == FXGUI_OK;
}

uint8_t* ActiveHalf(uint8_t* block) {
  return block + (dk::LoadI32(block + kActive) == 0 ? kContextA : kContextB);
}
uint8_t* ActiveSize(uint8_t* block) {
  return block + (dk::LoadI32(block + kActive) == 0 ? kSizeA : kSizeB);
}

// Compares a limited prefix, so two names that differ only after it count as the same plug-in.
bool NameMatches(int rack, int slot, const Plug_Library_Record& library) {
  return std::strncmp(reinterpret_cast<const char*>(Entry(rack, slot)),
                      reinterpret_cast<const char*>(library.information + FXGUI_INFO_NAME),
                      FXGUI_INFO_KIND_NAME_SIZE) == 0;
}

}  // namespace

// ---- EffectSlotTable ----

std::string FxSlot_GetName(int rack, int slot) {
  if (!SlotInRange(rack, slot)) return {};
  const char* name = reinterpret_cast<const char*>(Entry(rack, slot));
  return std::string(name, strnlen(name, fxslot::kNameMax));
}

void FxSlot_SetName(int rack, int slot, std::string_view name) {
  if (!SlotInRange(rack, slot)) return;
  uint8_t* e = Entry(rack, slot);
  // Clears the whole name field but not the flag behind it. At most 31 characters are then copied,
  // so a terminating zero remains even after a 40-character name.
  std::memset(e, 0, fxslot::kNameSize);
  std::memcpy(e, name.data(), std::min<std::size_t>(name.size(), fxslot::kNameMax));
}

bool FxSlot_HasName(int rack, int slot) { return SlotInRange(rack, slot) && Entry(rack, slot)[0] != 0; }

bool FxSlot_IsPageIndependent(int rack, int slot) {
  return SlotInRange(rack, slot) && Entry(rack, slot)[fxslot::kFlag] != 0;
}

// Changes only the flag: later lookups go to another buffer's block, and no settings are copied
// between the two.
void FxSlot_SetPageIndependent(int rack, int slot, bool on) {
  if (SlotInRange(rack, slot)) Entry(rack, slot)[fxslot::kFlag] = on ? 1 : 0;
}

bool FxPair_IsStereo(int pair) {
  return dk::InRange(pair, kRacks / 2) && *State_Block().at(cs::kMonoFlags + pair) != 0;
}

void FxPair_SetStereo(int pair, bool on) {
  if (dk::InRange(pair, kRacks / 2)) *State_Block().at(cs::kMonoFlags + pair) = on ? 1 : 0;
}

// ---- Blocks ----

uint8_t* EffectBlock_Get(int buffer, int rack, int slot) {
  if (!dk::InRange(buffer, kBuffers) || !SlotInRange(rack, slot)) return nullptr;
  auto& blocks = g_blocks[buffer][rack];
  return blocks ? (*blocks)[slot].data() : nullptr;
}

int EffectBlock_BufferOfSlot(int rack, int slot) { return EffectBlock_BufferFor(rack, slot, Sel_GetPage()); }

int EffectBlock_BufferFor(int rack, int slot, int page) {
  return FxSlot_IsPageIndependent(rack, slot) ? PageBuf_Live() : page;
}

// Creates only the blocks that are missing, so a repeated call leaves stored settings alone. A
// board slot with names but no effects board gets blocks too, which gives its settings a place to
// be held.
void EffectBlocks_Allocate() {
  for (int board_slot = 0; board_slot < kRacks / 8; ++board_slot) {
    if (!BoardIsEffects(board_slot) && !BoardSlotHasNames(board_slot)) continue;
    for (int buffer = 0; buffer < kBuffers; ++buffer) {
      if (PageBuf_Get(buffer) == nullptr) continue;
      for (int rack = board_slot * 8; rack < board_slot * 8 + 8; ++rack)
        if (!g_blocks[buffer][rack]) g_blocks[buffer][rack] = Model_New<RackBlocks>();
    }
  }
}

void EffectBlocks_Free() {
  for (auto& buffer : g_blocks)
    for (auto& rack : buffer) rack.reset();
}

// ---- Host side ----

int PageFx_Compare(int rack, int slot) {
  Plugin p;
  if (!FindPlugin(rack, slot, p)) return 0;
  const int size = HoldableSize(p);
  uint8_t* block = EffectBlock_Get(EffectBlock_BufferOfSlot(rack, slot), rack, slot);
  std::array<uint8_t, kContextMax> work{};
  if (block == nullptr || !ReadContext(p, size, work)) return 0;
  // Compares as many bytes as the plug-in reports now; older bytes beyond that in the half don't
  // count.
  return std::memcmp(work.data(), ActiveHalf(block), size) != 0 ? 1 : 0;
}

void PageFx_Store(int rack, int slot) {
  Plugin p;
  if (!FindPlugin(rack, slot, p)) return;
  const int size = HoldableSize(p);
  uint8_t* block = EffectBlock_Get(EffectBlock_BufferOfSlot(rack, slot), rack, slot);
  std::array<uint8_t, kContextMax> work{};
  // Through a work buffer, so that a refused read leaves the stored half as it was.
  if (block == nullptr || !ReadContext(p, size, work)) return;
  std::memcpy(ActiveHalf(block), work.data(), size);
  // The size goes with the bytes because PageFx_Apply checks it before handing them back.
  dk::StoreI32(ActiveSize(block), size);
}

void PageFx_Apply(int rack, int slot) {
  Plugin p;
  if (!FindPlugin(rack, slot, p)) return;
  const bool name_agrees = NameMatches(rack, slot, *p.library);
  const int size = HoldableSize(p);
  uint8_t* block = EffectBlock_Get(EffectBlock_BufferOfSlot(rack, slot), rack, slot);
  if (block == nullptr) return;
  // A newly created block has size 0, which never equals a size above 0, so its plug-in gets the
  // defaults. The same happens when 120 bytes are stored and the plug-in now wants 200.
  if (size > 0 && name_agrees && dk::LoadI32(ActiveSize(block)) == size) {
    std::array<uint8_t, kContextMax> work{};
    const bool equal = ReadContext(p, size, work) && std::memcmp(work.data(), ActiveHalf(block), size) == 0;
    // A plug-in that already holds these settings is not set again. A failed read counts as
    // different, so the stored bytes are still offered.
    if (equal) return;
    if (p.library->SetContext(p.handle, ActiveHalf(block), size) == FXGUI_OK) return;
  }
  // Stored bytes that do not belong to this plug-in, or that it refused: its defaults
  // rather than the previous page's settings.
  p.library->ResetContext(p.handle, 1);
}

void PageFx_Reset(int rack, int slot) {
  Plugin p;
  if (FindPlugin(rack, slot, p)) p.library->ResetContext(p.handle, 1);
}

void PageFx_ForNamedSlots(void (*fn)(int rack, int slot)) {
  for (int rack = 0; rack < kRacks; ++rack)
    for (int slot = 0; slot < fxblock::kSlots; ++slot)
      if (FxSlot_HasName(rack, slot)) fn(rack, slot);
}

// With page 3 current and `change` selecting page 4, page-bound slots are stored into buffer 3 and
// applied from buffer 4, while page-independent ones use the live buffer both times. The named
// slots are also looked up anew for the second pass.
void PageFx_ChangePage(const std::function<void()>& change) {
  PageFx_ForNamedSlots(PageFx_Store);
  change();
  PageFx_ForNamedSlots(PageFx_Apply);
}

bool PageFx_ShowTurned() {
  for (int rack = 0; rack < kRacks; ++rack)
    for (int slot = 0; slot < fxblock::kSlots; ++slot)
      if (FxSlot_HasName(rack, slot) && FxSlot_IsPageIndependent(rack, slot) && PageFx_Compare(rack, slot) != 0)
        return true;
  return false;
}

void PageFx_MarkPageModified() { Page_Set(Sel_GetPage(), PageSection::Header, 0, PageField::Modified, 0, 0, 1); }
