/*
 * Gives keyed access (group, index, field) to the values of a page and routes each key to the
 * accessor or the raw record byte that holds it. PageObj_Access counts the call, turns the page
 * argument into a page-buffer index and picks a handler by group; a key that no handler knows
 * answers kNotAddressed. Delay lines and strips are not kept in the page itself but in a
 * page-group entry of the show configuration. Set and Init run the access first and then mark the
 * page modified. Text fields take a separate path with the same page resolution and marking.
 */
#include "deskora/model/page_answers.h"
#include "deskora/model/page_objects.h"

#include <algorithm>

#include "deskora/model/console_state.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"

using namespace dk;
using namespace objfield;

namespace {

// Entries 0 to 99 belong to the named page groups; this one is shared by the pages for items not
// stored per page group.
constexpr int kCommonEntry = 100;
// Grows with each PageObj_Access call, also when nothing is addressed; the text accessor does not
// count.
uint64_t g_accesses = 0;

// The page-buffer index a keyed access works on; -1 when there is none.
int Resolve(int page) {
  // The selected page goes through the same buffer check as an explicit index, so a selection
  // without a buffer also gives -1.
  if (page == -2) page = Sel_GetPage();
  return PageBuf_Get(page) != nullptr ? page : -1;
}

// Probes channel 0 of the group: the topology answers section 255 for a group without channels.
bool IsChannelGroup(int group) { return Topology_ProcChannel(group, 0).section != 255; }

// The limit is the configured capacity of the group, not the 400 channel records that the page can
// hold.
bool InChannelGroup(int group, int index) {
  return InRange(index, ShowCfg_Get(ShowCfgKey::Capacity, group));
}

int Byte(AccessMode mode, int value, uint8_t* byte) { return Param_Byte(mode, value, byte, 0, 255); }

// Channel groups: input groups on section 3, output groups on section 4.
int Channel(AccessMode mode, int page, int group, int index, int field, int v) {
  // Must come before the topology lookup: ref.channel is used below to compute record offsets.
  if (!InChannelGroup(group, index)) return kNotAddressed;
  const ChannelRef ref = Topology_ProcChannel(group, index);
  const bool input = ref.section == 3;
  const PageSection section = input ? PageSection::IoChannels : PageSection::ProcChannels;
  // Channel fields need no sub-addresses, so both are 0 and v is the value to store.
  const auto access = [&](PageField f) { return Page_Access(mode, page, section, ref.channel, f, 0, 0, v); };
  switch (field) {
    case kPatch:
    case kPatchKind:
      // The dio inputs answer from the core-input patch map, in every mode.
      if (group == 6) return Topology_GetPatchMapA(0, index, field == kPatchKind ? 9 : 8);
      return access(field == kPatch ? PageField::Patch : PageField::PatchKind);
    // The processing channel record has a gain byte too, but this key reaches gain on input
    // channels only.
    case kGain: return input ? access(PageField::Gain) : kNotAddressed;
    case kPhantom: return input ? access(PageField::Phantom) : kNotAddressed;
    // The flag lives inside the two-byte patch word, so the word is addressed directly in the
    // record. For I/O channel 2 it starts at 38 + 2 * 26 + 7 = 97.
    case kPatchFlag: {
      PageRecord& r = *PageBuf_Get(page);
      uint8_t* word = input ? r.at(page::IoChannelOffset(ref.channel) + page::kIoPatch)
                            : r.at(page::ProcChannelOffset(ref.channel) + page::kPcPatch);
      return Param_Flag15(mode, v, word);
    }
    case kLinkGroup: return access(PageField::LinkGroup);
    case kMute: return input ? kNotAddressed : access(PageField::Mute);
    default: return kNotAddressed;
  }
}

// Processing objects (group 22) and mix-process records (23, 24).
int ProcessObject(AccessMode mode, int page, int group, int index, int field, int v, int x1, int x2) {
  const bool object = group == objgroup::kProcObjects;
  // The configured number of objects is capped at the 104 the record holds; without the cap a
  // larger setting would let the offsets below run into the strips.
  const int count = object ? std::min(SysCfg_Get(18), page::kProcObjectCount) : page::kMixCount;
  if (!InRange(index, count)) return kNotAddressed;
  const PageSection section =
      object ? PageSection::ProcObjects : group == objgroup::kMixProcA ? PageSection::MixProcA : PageSection::MixProcB;
  const auto access = [&](PageField f, int sub1, int sub2, int value) {
    return Page_Access(mode, page, section, index, f, sub1, sub2, value);
  };
  PageRecord& r = *PageBuf_Get(page);
  // The process block has one layout in both record kinds but starts at byte 2 of a processing
  // object and byte 1 of a mix-process record. Once block is set, the cases below can share
  // offsets: for object 3 the record is at 67743, the block at 67745 and its flags byte at 67773.
  uint8_t* record = object ? r.at(page::ProcObjectOffset(index)) : r.at(page::MixProcOffset(section, index));
  uint8_t* block = record + (object ? page::kPoBlock : page::kMpBlock);
  switch (field) {
    case kPatch: return object ? access(PageField::Patch, 0, 0, v) : kNotAddressed;
    // A get passes 1 and a store passes 0, which lets the delay-line lookup tell reading from
    // storing.
    case kDelayLine: return Delay_FindOrAssign(page, mode == AccessMode::Get ? 1 : 0, group, index, v);
    // In the dynamics and equaliser cases v is not the value. Setting gate code 3 to 40 arrives as
    // v = 3, x1 = 40; the equaliser needs a band as well, which moves its value on to x2.
    case kCompressor: return access(PageField::Compressor, 0, v, x1);
    case kGate: return access(PageField::Gate, 0, v, x1);
    case kEq: return access(PageField::Eq, v, x1, x2);
    case kPhase: return access(PageField::Phase, 0, 0, v);
    case kTestSignal: return access(PageField::TestSignal, 0, 0, v);
    case kLowCutOn: return access(PageField::LowCutOn, 0, 0, v);
    case kLowCutFreq: return access(PageField::LowCutFreq, 0, 0, v);
    case kDelay: return access(PageField::Delay, 0, 0, v);
    case kDelayOn: return access(PageField::DelayOn, 0, 0, v);
    case kInsertEntry: return Byte(mode, v, block + 1);
    case kInsertTable: return Byte(mode, v, block + 0);
    // 0x02 selects bit 1 of the shared flags byte; the phase, test signal, delay and low cut bits
    // sit in the same byte.
    case kInsertOn: return Param_Byte(mode, v, block + page::kPbFlags, 0x02, 1);
    // Only mix-process records have this byte, and only processing objects have the patch word of
    // the next case.
    case kInternalProcess: return object ? kNotAddressed : access(PageField::InternalProcess, 0, 0, v);
    case kPatchFlag: return object ? Param_Flag15(mode, v, record + page::kPoPatch) : kNotAddressed;
    default: return kNotAddressed;
  }
}

// The page-group entry that a per-page-group item uses: the page's own when the item is
// stored per page group (or in mode init), else the common entry.
int Entry(AccessMode mode, int page, bool per_group) {
  // Init uses the page's own entry even for a common item. On a page of page group 7, a get of a
  // common item uses entry 100, an init entry 7.
  if (mode == AccessMode::Init || per_group) return PageBuf_Get(page)->bytes[page::kPageGroup];
  return kCommonEntry;
}

int DelayLine(AccessMode mode, int page, int line, int field, int v) {
  if (!InRange(line, 48) || (field != kPatch && field != kPatchKind)) return kNotAddressed;
  // Configuration item 77 of the line decides where its owner is kept. A store to a common line is
  // therefore seen by every page that reads the common entry.
  const bool per_group = ShowCfg_Get(ShowCfgKey::DelayLines, line, 77) != 0;
  return ShowCfg_Access(mode, ShowCfgKey::PageGroups, Entry(mode, page, per_group), pgitem::kDelayOwners, line, field,
                        v);
}

int Strip(AccessMode mode, int page, int strip, int field, int v) {
  if (!InRange(strip, page::kStripCount) || (field != kStripKind && field != kStereoMember)) return kNotAddressed;
  const bool per_group = State_GetAt(StateKey::FaderFree, strip, 0, 0) != 0;
  // The field number itself serves as the item here and the strip comes second, whereas a delay
  // line passes a fixed item, then line and field.
  return ShowCfg_Access(mode, ShowCfgKey::PageGroups, Entry(mode, page, per_group), field, strip, v);
}

// The monitor inputs' processing: constants, nothing stored.
int Neutral(int field, int code) {
  switch (field) {
    case kCompressor: return 0;
    case kGate:
      switch (code) {
        case 3: return 78;
        case 4: return 18;
        case 5: return 39;
        case 6: return 9;
        case 7: return 0;
        case 9: return 1;
        default: return kNotAddressed;
      }
    case kEq: case kPhase: case kLowCutOn: case kLowCutFreq: return 0;
    default: return kNotAddressed;
  }
}

// Takes the caller's page argument, which may still be -2, and resolves it again. Without a buffer
// or with tracking off it does nothing.
void MarkModified(int page) {
  const int p = Resolve(page);
  if (p >= 0 && Page_IsTrackingChanges()) {
    PageBuf_Get(p)->bytes[page::kHdrModified] = 1;
    Page_NoteChange(p);
  }
}

}  // namespace

uint64_t PageObj_AccessCount() { return g_accesses; }

int PageObj_Access(AccessMode mode, int page_arg, int group, int index, int field, int v, int x1, int x2) {
  ++g_accesses;
  // Answered before the page is resolved, so the constants are available even when the page has no
  // buffer.
  if (group == objgroup::kNeutral) return Neutral(field, v);
  const int page = Resolve(page_arg);
  if (page < 0) return kNotAddressed;
  switch (group) {
    case objgroup::kProcObjects:
    case objgroup::kMixProcA:
    case objgroup::kMixProcB: return ProcessObject(mode, page, group, index, field, v, x1, x2);
    case objgroup::kDelayLines: return DelayLine(mode, page, index, field, v);
    case objgroup::kStrips: return Strip(mode, page, index, field, v);
    // The value to store travels in index here, not in v: setting the page to page group 7 means
    // index 7.
    case objgroup::kPageGroupNumber:
      // A page group beyond the 100 named ones and the common entry does not exist.
      return Param_Byte(mode, index, PageBuf_Get(page)->at(page::kPageGroup), 0, 100);
    default: return IsChannelGroup(group) ? Channel(mode, page, group, index, field, v) : kNotAddressed;
  }
}

int PageObj_Get(int page, int group, int index, int field, int v, int x1, int x2) {
  return PageObj_Access(AccessMode::Get, page, group, index, field, v, x1, x2);
}

int PageObj_Set(int page, int group, int index, int field, int v, int x1, int x2) {
  // The access comes first, so the page is marked once the new value is in place, and the store's
  // own answer is what the caller gets.
  const int result = PageObj_Access(AccessMode::Set, page, group, index, field, v, x1, x2);
  MarkModified(page);
  return result;
}

int PageObj_Init(int page, int group, int index, int field, int v, int x1, int x2) {
  const int result = PageObj_Access(AccessMode::Init, page, group, index, field, v, x1, x2);
  MarkModified(page);
  return result;
}

std::string PageObj_AccessText(AccessMode mode, int page_arg, int group, int index, int field, std::string_view text) {
  const int page = Resolve(page_arg);
  std::string result;
  if (page >= 0) {
    // The page name is addressed by the group alone; index and field are ignored.
    if (group == objgroup::kHeaderText) {
      result = Page_AccessText(mode, page, PageSection::Header, 0, PageField::PageName, text);
    } else if (IsChannelGroup(group) && InChannelGroup(group, index) && (field == kShortName || field == kLongName)) {
      const ChannelRef ref = Topology_ProcChannel(group, index);
      const PageSection section = ref.section == 3 ? PageSection::IoChannels : PageSection::ProcChannels;
      result = Page_AccessText(mode, page, section, ref.channel,
                               field == kShortName ? PageField::ShortName : PageField::LongName, text);
    }
  }
  // Runs for stores even if no text was addressed, but a get never marks the page.
  if (IsStore(mode)) MarkModified(page_arg);
  return result;
}

std::string PageObj_GetText(int page, int group, int index, int field) {
  return PageObj_AccessText(AccessMode::Get, page, group, index, field, {});
}

std::string PageObj_SetText(int page, int group, int index, int field, std::string_view text) {
  return PageObj_AccessText(AccessMode::Set, page, group, index, field, text);
}
