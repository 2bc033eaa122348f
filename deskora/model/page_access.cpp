/*
 * Reads, writes and resets the fields of page records held as raw bytes, behind one entry point
 * for numbers, one for texts and one for 32-bit header values. An access names a mode, page,
 * section, index and field; the section picks an accessor that finds the byte or bit and limits
 * the value. For channels and processing records a store reads the old value first, so that linked
 * records can move by the same amount. A Set then normally marks the page modified and stamps the
 * change. The stamps tell PageAnswers which pages to ask about again.
 */
#include "deskora/model/page_access.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/io_names.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/lock.h"
#include "deskora/model/page_answers.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/strip_fields.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"

using namespace dk;
using namespace page;

namespace {

uint8_t g_tracking = 1;
uint8_t g_tracking_nesting = 0;
uint8_t g_text_written = 0;
// Count of living PageMadeAnew objects; above zero, an Init passes the output lock.
int g_made_anew = 0;

// An access's answer and whether it addressed anything: 255 is also a real value of many
// fields, so link propagation asks the second member.
struct Answer {
  int value = kNotAddressed;
  bool addressed = false;
};
constexpr Answer kNo{};
Answer Yes(int v) { return {v, true}; }

// Null for a page without a buffer. Most helpers below use the result unchecked, so the public
// entry points test the page before calling them.
PageRecord* Rec(int page) { return PageBuf_Get(page); }
bool HasPage(int page) { return Rec(page) != nullptr; }
PageRecord* Live() { return PageBuf_Get(PageBuf_Live()); }

// Takes a new change stamp even when the flag already stands, so that an answer given about the
// page before this write no longer counts.
void MarkModified(int page) {
  if (PageRecord* r = Rec(page)) {
    r->bytes[kHdrModified] = 1;
    Page_NoteChange(page);
  }
}

int Bit(AccessMode mode, int value, uint8_t* byte, uint8_t mask) { return Param_Byte(mode, value, byte, mask, 1); }
int Byte(AccessMode mode, int value, uint8_t* byte, int max = 255) {
  return Param_Byte(mode, value, byte, 0, static_cast<uint8_t>(max));
}

// The five bytes stand in the order of codes 3 to 7, as DynBlock stores them.
constexpr uint8_t kGateDefaults[5] = {42, 0, 54, 0, 33};
constexpr uint8_t kCompressorDefaults[5] = {42, 66, 24, 33, 0};
constexpr uint8_t kEq4Freq[4] = {39, 79, 105, 157};
constexpr uint8_t kEq8Freq[8] = {20, 39, 79, 95, 105, 130, 157, 170};

// ---- Block accessors ----

Answer DynBlock(AccessMode mode, int value, uint8_t* block, int code, int which) {
  // Init ignores code and resets the five settings together. Value 0 also clears the 0/1 byte
  // behind them; any other value leaves that byte alone. There is no single value to report, yet
  // the answer counts as addressed so that linked records get the reset too.
  if (mode == AccessMode::Init) {
    const uint8_t* defaults = which == 20 ? kGateDefaults : which == 21 ? kCompressorDefaults : nullptr;
    if (defaults == nullptr) return kNo;
    std::memcpy(block, defaults, 5);
    if (value == 0) block[5] = 0;
    return {kNotAddressed, true};
  }
  if (code >= 3 && code <= 7) return Yes(Byte(mode, value, block + code - 3, 95));
  if (code == 9) return Yes(Byte(mode, value, block + 5, 1));
  return kNo;
}

// The block is 13 bytes: a 0/1 switch at 0, then one byte per band for code 0 at 1 to 4, code 1 at
// 5 to 8 and code 2 at 9 to 12. Code 2 of band 3 is therefore byte 12.
Answer Eq4Block(AccessMode mode, int value, uint8_t* block, int band, int code) {
  if (!InRange(band, 4)) return kNo;
  // Resets all four bands whichever one was named. Value 0 clears the switch as well.
  if (mode == AccessMode::Init) {
    for (int b = 0; b < 4; ++b) {
      block[1 + b] = 48;
      block[5 + b] = kEq4Freq[b];
      block[9 + b] = 48;
    }
    if (value == 0) {
      block[0] = 0;
      return Yes(0);
    }
    return {kNotAddressed, true};
  }
  switch (code) {
    case 0: return Yes(Byte(mode, value, block + 1 + band, 95));
    case 1: return Yes(Byte(mode, value, block + 5 + band, 190));
    case 2: return Yes(Byte(mode, value, block + 9 + band, 95));
    case 9: return Yes(Byte(mode, value, block + 0, 1));
    default: return kNo;
  }
}

// Switches the graphic range and keeps the bands in step with it. Only a Set rescales them; an
// Init stores the range and leaves the bands as they are.
Answer GeqRange(AccessMode mode, int value, uint8_t* block) {
  const int old = block[kEqGraphicRange];
  if (mode == AccessMode::Set) {
    const int next = std::clamp(value, 0, 3);
    // Bands are rescaled only when the range really switches, so a repeated or
    // propagated write never compresses them twice.
    if ((next != 0) != (old != 0)) {
      // The 62 bytes are both sets of 31 bands, which counts on the second set directly following
      // the first. Going to a nonzero range, 48 becomes 48 / 3 + 84 = 100, and going back 3 * 100
      // - 252 = 48. The division drops the remainder, so 50 also becomes 100 and returns as 48.
      for (int i = 0; i < 62; ++i) {
        uint8_t* v = block + kEqGraphic1 + i;
        const int scaled = next == 0 ? 3 * *v - 252 : *v / 3 + 84;
        Byte(AccessMode::Set, scaled, v);
      }
    }
  }
  return Yes(Byte(mode, value, block + kEqGraphicRange, 3));
}

// The band limit depends on code: 31 for the two graphic sets, 8 for the rest. The switches and
// the graphic range belong to no band, but still need a band from 0 to 7 to get past the check.
Answer EqBlock(AccessMode mode, int value, uint8_t* block, int band, int code) {
  if (code == eqcode::kGraphic1 || code == eqcode::kGraphic2) {
    if (!InRange(band, 31)) return kNo;
    uint8_t* set = block + (code == eqcode::kGraphic1 ? kEqGraphic1 : kEqGraphic2);
    if (mode == AccessMode::Init) {
      std::fill(set, set + 31, static_cast<uint8_t>(std::clamp(value, 0, 127)));
      return {kNotAddressed, true};
    }
    return Yes(Byte(mode, value, set + band));
  }
  if (!InRange(band, 8)) return kNo;
  // Beyond the two graphic sets Init does not look at code: it resets the eight bands, and value 0
  // clears the on byte too. The graphic bytes stay as they are.
  if (mode == AccessMode::Init) {
    for (int b = 0; b < 8; ++b) {
      block[kEqQ + b] = 48;
      block[kEqFreq + b] = kEq8Freq[b];
      block[kEqGain + b] = 48;
    }
    if (value == 0) {
      block[kEqOn] = 0;
      return Yes(0);
    }
    return {kNotAddressed, true};
  }
  switch (code) {
    case eqcode::kQ: return Yes(Byte(mode, value, block + kEqQ + band, 95));
    case eqcode::kFreq: return Yes(Byte(mode, value, block + kEqFreq + band, 190));
    case eqcode::kGain: return Yes(Byte(mode, value, block + kEqGain + band, 95));
    case eqcode::kOn: return Yes(Byte(mode, value, block + kEqOn, 1));
    case eqcode::kGraphicOn: return Yes(Byte(mode, value, block + kEqGraphicOn, 1));
    case eqcode::kGraphicSet: return Yes(Byte(mode, value, block + kEqGraphicSet, 1));
    case eqcode::kGraphicRange: return GeqRange(mode, value, block);
    default: return kNo;
  }
}

// For Eq, sub1 is the band and sub2 the code. Gate and Compressor take their code from sub2 and
// ignore sub1.
Answer ProcessFields(AccessMode mode, uint8_t* block, PageField field, int sub1, int sub2, int value) {
  switch (field) {
    case PageField::DelayOn: return Yes(Bit(mode, value, block + kPbFlags, 0x08));
    case PageField::Delay: return Yes(Param_Long(mode, value, block + kPbDelay, -1));
    case PageField::Phase: return Yes(Bit(mode, value, block + kPbFlags, 0x01));
    case PageField::TestSignal: return Yes(Bit(mode, value, block + kPbFlags, 0x04));
    case PageField::LowCutFreq: return Yes(Byte(mode, value, block + kPbLowCut, 51));
    case PageField::Eq: return Eq4Block(mode, value, block + kPbEq4, sub1, sub2);
    case PageField::Gate: return DynBlock(mode, value, block + kPbGate, sub2, 20);
    case PageField::Compressor: return DynBlock(mode, value, block + kPbCompressor, sub2, 21);
    case PageField::LowCutOn: return Yes(Bit(mode, value, block + kPbFlags, 0x10));
    default: return kNo;
  }
}

// ---- Sections 3 and 4 ----

// A mode-Set write of a patch field is repeated on the same record of the live page.
void MirrorLive(int offset, PageField field, int value) {
  // Writes the bytes directly, so the repeat neither follows links nor marks the live page. One
  // offset serves both pages because their records share a layout. If the addressed page is the
  // live one, the same value is simply stored twice.
  PageRecord* live = Live();
  if (live == nullptr) return;
  if (field == PageField::Patch)
    Param_Level(AccessMode::Set, value, live->at(offset), 400);
  else
    Byte(AccessMode::Set, value, live->at(offset));
}

Answer IoChannel(AccessMode mode, int page, int index, PageField field, int value) {
  if (!InRange(index, kIoChannelCount)) return kNo;
  uint8_t* r = Rec(page)->at(IoChannelOffset(index));
  // Get and Set are refused where the board lacks the feature. An Init skips that test, so
  // defaults can be stored whatever board is fitted.
  const bool tested = mode != AccessMode::Init;
  switch (field) {
    case PageField::Patch: {
      const int v = Param_Level(mode, value, r + kIoPatch, 400);
      if (mode == AccessMode::Set) MirrorLive(IoChannelOffset(index) + kIoPatch, field, value);
      return Yes(v);
    }
    case PageField::PatchKind: {
      const int v = Byte(mode, value, r + kIoPatchKind);
      if (mode == AccessMode::Set) MirrorLive(IoChannelOffset(index) + kIoPatchKind, field, value);
      return Yes(v);
    }
    case PageField::Phantom:
      if (tested && IoName_InputKindOfInput(index) != boardkind::kPw8d) return kNo;
      return Yes(Bit(mode, value, r + kIoFlags, 0x01));
    case PageField::Gain: {
      const int board = IoName_InputKindOfInput(index);
      if (tested && board != boardkind::kPw8d && board != boardkind::kQy8) return kNo;
      // The upper limit follows the board: 127 for kQy8 and 124 otherwise, which is also what an
      // Init gets on other boards.
      return Yes(Byte(mode, value, r + kIoGain, board == boardkind::kQy8 ? 127 : 124));
    }
    case PageField::DelayOn:
      if (tested && IoName_InputKindOfInput(index) != boardkind::kQy8) return kNo;
      return Yes(Bit(mode, value, r + kIoFlags, 0x02));
    case PageField::LinkGroup: return Yes(Byte(mode, value, r + kIoLink));
    default: return kNo;
  }
}

// Fields that the output lock freezes. Patch, patch kind, link group and engine are not among them
// and stay writable.
bool LockedOutputField(PageField f) {
  switch (f) {
    case PageField::Gain: case PageField::DelayOn: case PageField::Delay: case PageField::Phase:
    case PageField::Eq: case PageField::Gate: case PageField::Compressor: case PageField::Mute:
      return true;
    default: return false;
  }
}

Answer ProcChannel(AccessMode mode, int page, int index, PageField field, int sub1, int sub2, int value) {
  if (!InRange(index, kProcChannelCount)) return kNo;
  const bool made_anew = g_made_anew > 0 && mode == AccessMode::Init;
  // Under the lock a store turns into a read: the caller gets the stored value, and a linked
  // change measured as a difference comes to 0. Writes carried to linked channels pass here too
  // and are held the same way. Only an Init under a PageMadeAnew gets through; a Set does not. The
  // board test below uses the changed mode, so a locked Init is tested like a read.
  if (Lock_GetFlag(0) != 0 && LockedOutputField(field) && !made_anew) mode = AccessMode::Get;
  uint8_t* r = Rec(page)->at(ProcChannelOffset(index));
  const bool tested = mode != AccessMode::Init;
  // Only the board-bound fields look the board up; mutes and patches are on every board.
  const auto board = [&] { return tested ? IoName_OutputKindOfOutput(index) : 0; };
  // True refuses the access, because the board is neither of the two kinds accepted for processing
  // fields. During an Init tested is false and nothing is refused.
  const auto unprocessed = [&] {
    const int b = board();
    return tested && b != boardkind::kKx8d && b != boardkind::kQb8;
  };
  switch (field) {
    case PageField::Patch: {
      const int v = Param_Level(mode, value, r + kPcPatch, 400);
      if (mode == AccessMode::Set) MirrorLive(ProcChannelOffset(index) + kPcPatch, field, value);
      return Yes(v);
    }
    case PageField::PatchKind: {
      const int v = Byte(mode, value, r + kPcPatchKind);
      if (mode == AccessMode::Set) MirrorLive(ProcChannelOffset(index) + kPcPatchKind, field, value);
      return Yes(v);
    }
    case PageField::Gain: {
      const int b = board();
      if (tested && b != boardkind::kKx8d && b != boardkind::kQb8 && b != boardkind::kLineOutput &&
          b != boardkind::kDio)
        return kNo;
      return Yes(Byte(mode, value, r + kPcGain, 127));
    }
    case PageField::DelayOn:
      if (unprocessed()) return kNo;
      // The bits differ from those of a process block: here 0x01 is mute, 0x02 phase and 0x04
      // delay, while there 0x01 is phase and 0x08 delay. A flag byte cannot be copied from one to
      // the other.
      return Yes(Bit(mode, value, r + kPcFlags, 0x04));
    case PageField::Phase:
      if (unprocessed()) return kNo;
      return Yes(Bit(mode, value, r + kPcFlags, 0x02));
    case PageField::Delay:
      if (unprocessed()) return kNo;
      return Yes(Param_Long(mode, value, r + kPcDelay, -1));
    case PageField::Eq:
      if (unprocessed()) return kNo;
      return EqBlock(mode, value, r + kPcEq, sub1, sub2);
    case PageField::Gate:
      if (unprocessed()) return kNo;
      return DynBlock(mode, value, r + kPcGate, sub2, 20);
    case PageField::Compressor:
      if (unprocessed()) return kNo;
      return DynBlock(mode, value, r + kPcCompressor, sub2, 21);
    case PageField::Mute: return Yes(Bit(mode, value, r + kPcFlags, 0x01));
    case PageField::LinkGroup: return Yes(Byte(mode, value, r + kPcLink));
    case PageField::Engine: return Yes(Byte(mode, value, r + kPcEngine));
    default: return kNo;
  }
}

// The class is the index of the link option to ask; -1 means the field is not carried to linked
// channels.
int IoLinkClass(PageField f) {
  switch (f) {
    case PageField::Gain: return 0;
    case PageField::Phantom: return 1;
    case PageField::DelayOn: return 2;
    default: return -1;
  }
}

int ProcLinkClass(PageField f) {
  switch (f) {
    case PageField::Gain: return 0;
    case PageField::DelayOn: case PageField::Delay: return 1;
    case PageField::Gate: return 2;
    case PageField::Compressor: return 3;
    case PageField::Eq: return 4;
    case PageField::Mute: return 5;
    default: return -1;
  }
}

// Numbered apart from ProcLinkClass: delay is 0 here and 1 there, so a class fits only its own
// option key. The low cut goes with the equaliser.
int ObjectLinkClass(PageField f) {
  switch (f) {
    case PageField::DelayOn: case PageField::Delay: return 0;
    case PageField::Gate: return 1;
    case PageField::Compressor: return 2;
    case PageField::LowCutFreq: case PageField::Eq: case PageField::LowCutOn: return 3;
    default: return -1;
  }
}

// Block writes in mode Init store defaults rather than a value; the graphic range is a
// state (0 or 1), not an amount. Both carry the value itself to linked records.
bool PropagatesValue(AccessMode mode, PageField field, int sub2) {
  // A difference would mean nothing here: the Init of a block mostly answers kNotAddressed instead
  // of an amount.
  if (mode == AccessMode::Init &&
      (field == PageField::Eq || field == PageField::Gate || field == PageField::Compressor))
    return true;
  return field == PageField::Eq && sub2 == eqcode::kGraphicRange;
}

// The value a linked record gets: its own stored value moved by the addressed record's
// change, or the value itself for state-like writes. False when there is nothing to carry.
struct Carry {
  bool by_value = false;
  int amount = 0;
};

bool CarryOf(AccessMode mode, PageField field, int sub2, int value, const Answer& old, const Answer& now,
             Carry* carry) {
  if (!now.addressed) return false;  // a refused write moves nothing
  carry->by_value = PropagatesValue(mode, field, sub2);
  if (carry->by_value) {
    // The range is passed on as stored, after limiting. An Init passes the caller's value, because
    // the blocks use it to decide whether their switch is cleared or what a graphic set is filled
    // with.
    carry->amount = field == PageField::Eq && sub2 == eqcode::kGraphicRange ? now.value : value;
    return true;
  }
  if (!old.addressed) return false;
  // An output gain at 120 set to 130 stops at 127, so the amount is 7 and a linked channel at 50
  // goes to 57. Setting a value that already stands carries 0.
  carry->amount = now.value - old.value;  // what the record really moved, after clamping
  return true;
}

void PropagateChannels(AccessMode mode, int page, PageSection section, int index, PageField field, int sub1,
                       int sub2, int value, const Answer& old, const Answer& now) {
  if (mode == AccessMode::Get || Hardware_Port().is_fader_grab_active()) return;
  const bool io = section == PageSection::IoChannels;
  const int cls = io ? IoLinkClass(field) : ProcLinkClass(field);
  if (cls < 0) return;
  // Linked channels go through the plain accessors, not Page_Access, so they do not propagate in
  // turn and a group cannot set itself off in a loop. Board tests, limits and the lock still apply
  // to each of them.
  const auto access = [&](AccessMode m, int i, int v) {
    return io ? IoChannel(m, page, i, field, v) : ProcChannel(m, page, i, field, sub1, sub2, v);
  };
  const auto link_of = [&](int i) {
    return io ? Rec(page)->bytes[IoChannelOffset(i) + kIoLink] : Rec(page)->bytes[ProcChannelOffset(i) + kPcLink];
  };
  const int g = link_of(index);
  // 255 is no group; without this test the ungrouped channels would count as linked to one
  // another.
  if (g == 255) return;
  const StateKey key = io ? StateKey::IoLinkOptions : StateKey::ProcLinkOptions;
  if (State_GetAt(key, cls, static_cast<int>(key), g) != 1) return;
  Carry carry;
  if (!CarryOf(mode, field, sub2, value, old, now, &carry)) return;
  for (int i = 0; i < 400; ++i) {
    if (i == index || link_of(i) != g) continue;
    if (carry.by_value) {
      access(mode, i, carry.amount);
    } else {
      // A channel whose board lacks the field is skipped, since its answer is no amount to add to.
      // One near its limit stops there, so distances within a group can shrink: an output gain of
      // 125 moved by 7 ends at 127.
      const Answer stored = access(AccessMode::Get, i, 0);
      if (stored.addressed) access(mode, i, stored.value + carry.amount);
    }
  }
}

// ---- Processing objects and mix-process records ----

uint8_t* ProcessBlock(int page, PageSection section, int index) {
  if (section == PageSection::ProcObjects) return Rec(page)->at(ProcObjectOffset(index) + kPoBlock);
  return Rec(page)->at(MixProcOffset(section, index) + kMpBlock);
}

Answer ProcObject(int page, AccessMode mode, uint8_t* block, PageSection section, int index, PageField field,
                  int sub1, int sub2, int value) {
  // Read before the write, which changes the block in place; otherwise the difference for the
  // linked records would be 0.
  const Answer old = ProcessFields(AccessMode::Get, block, field, sub1, sub2, 0);
  const Answer now = ProcessFields(mode, block, field, sub1, sub2, value);
  if (mode == AccessMode::Get || Hardware_Port().is_fader_grab_active()) return now;
  const int cls = ObjectLinkClass(field);
  if (cls < 0) return now;
  Carry carry;
  if (!CarryOf(mode, field, sub2, value, old, now, &carry)) return now;

  // The link group is not looked up in the processing record. Record i is taken to belong to bus
  // i, or to mix i for either mix section, and the group is found there or through its owner
  // strip.
  const bool buses = section == PageSection::ProcObjects;
  const PageSection owner_section = buses ? PageSection::Buses : PageSection::Mixes;
  const int count = buses ? kProcObjectCount : kMixCount;
  const auto sub_index = [&](int i) { return Page_Get(page, owner_section, i, PageField::SubIndex); };
  const auto link = [&](int i) { return Page_Get(page, owner_section, i, PageField::LinkGroup); };
  const auto owner = [&](int i) { return Page_Get(page, owner_section, i, PageField::Owner); };
  const auto strip_link = [&](int s) { return Page_Get(page, PageSection::Strips, s, PageField::LinkGroup); };
  const auto apply = [&](int i) {
    uint8_t* other = ProcessBlock(page, section, i);
    if (carry.by_value) {
      ProcessFields(mode, other, field, sub1, sub2, carry.amount);
    } else {
      const Answer stored = ProcessFields(AccessMode::Get, other, field, sub1, sub2, 0);
      if (stored.addressed) ProcessFields(mode, other, field, sub1, sub2, stored.value + carry.amount);
    }
  };

  // With a sub-index the object's own link group decides. With 255 it stands for its owner strip,
  // so the strip's group decides, and only objects that also have no sub-index and belong to
  // another strip follow.
  if (sub_index(index) != 255) {
    const int g = link(index);
    if (State_GetAt(StateKey::StripLinkOptions, cls, 20, g) != 1) return now;
    for (int i = 0; i < count; ++i)
      if (i != index && link(i) == g) apply(i);
  } else {
    const int s = owner(index);
    if (!InRange(s, kStripCount)) return now;
    const int g = strip_link(s);
    if (State_GetAt(StateKey::StripLinkOptions, cls, 20, g) != 1) return now;
    for (int i = 0; i < count; ++i) {
      if (i == index || sub_index(i) != 255) continue;
      const int t = owner(i);
      if (InRange(t, kStripCount) && t != s && strip_link(t) == g) apply(i);
    }
  }
  return now;
}

// ---- Header ----

int Header(AccessMode mode, int page, PageField field, int sub1, int value) {
  uint8_t* h = Rec(page)->at(kHeader);
  switch (field) {
    case PageField::MidiBank: return Byte(mode, value, h + kHdrMidiBank);
    case PageField::MidiProgram: return Byte(mode, value, h + kHdrMidiProgram);
    case PageField::MidiOutByte: return InRange(sub1, 16) ? Byte(mode, value, h + kHdrMidiOut + sub1) : kNotAddressed;
    case PageField::Modified:
      // Setting the flag takes a change stamp but clearing it does not, so a cleared flag is not
      // mistaken for a new change.
      if (IsStore(mode) && value != 0) Page_NoteChange(page);
      return Byte(mode, value, h + kHdrModified, 1);
    case PageField::ModifiedShown: return Byte(mode, value, h + kHdrModifiedShown, 1);
    case PageField::ChainOff: return Byte(mode, value, h + kHdrChainOff, 1);
    default: return kNotAddressed;
  }
}

}  // namespace

// ---- Public accessors ----

int Page_AccessDynBlock(AccessMode mode, int value, uint8_t* block, int code, int which) {
  return DynBlock(mode, value, block, code, which).value;
}
int Page_AccessEq4Block(AccessMode mode, int value, uint8_t* block, int band, int code) {
  return Eq4Block(mode, value, block, band, code).value;
}
int Page_AccessEqBlock(AccessMode mode, int value, uint8_t* block, int band, int code) {
  return EqBlock(mode, value, block, band, code).value;
}
int Page_AccessGeqRange(AccessMode mode, int value, uint8_t* block) { return GeqRange(mode, value, block).value; }
int Page_AccessProcessFields(AccessMode mode, uint8_t* block, PageField field, int sub1, int sub2, int value) {
  return ProcessFields(mode, block, field, sub1, sub2, value).value;
}
// Follows links as Page_Access does, but does not mark the page. The block must be the record of
// section and index, because the change measured on it is what that index's links carry.
int Page_AccessProcObject(int page, AccessMode mode, uint8_t* block, PageSection section, int index,
                          PageField field, int sub1, int sub2, int value) {
  if (!HasPage(page)) return kNotAddressed;
  return ProcObject(page, mode, block, section, index, field, sub1, sub2, value).value;
}
int Page_AccessHeader(AccessMode mode, int page, PageField field, int sub1, int value) {
  if (!HasPage(page)) return kNotAddressed;
  return Header(mode, page, field, sub1, value);
}
// A plain channel access, without links or the modified mark, though a Set of a patch field is
// still repeated on the live page. The same holds for Page_AccessProcChannel.
int Page_AccessIoChannel(AccessMode mode, int page, int index, PageField field, int value) {
  if (!HasPage(page)) return kNotAddressed;
  return IoChannel(mode, page, index, field, value).value;
}
int Page_AccessProcChannel(AccessMode mode, int page, int index, PageField field, int sub1, int sub2, int value) {
  if (!HasPage(page)) return kNotAddressed;
  return ProcChannel(mode, page, index, field, sub1, sub2, value).value;
}

// A page without a buffer answers kNotAddressed and changes nothing. For channels, a store is
// framed by a read before and the link propagation after; the result is what the addressed channel
// answered, which after limiting may differ from the value asked for.
int Page_Access(AccessMode mode, int page, PageSection section, int index, PageField field, int sub1, int sub2,
                int value) {
  if (!HasPage(page)) return kNotAddressed;
  int result = kNotAddressed;
  switch (section) {
    case PageSection::Strips: result = Page_AccessStrip(mode, page, index, field, sub1, sub2, value); break;
    case PageSection::Buses: result = Page_AccessBus(mode, page, index, field, sub1, sub2, value); break;
    case PageSection::Mixes: result = Page_AccessMix(mode, page, index, field, sub1, sub2, value); break;
    case PageSection::IoChannels: {
      if (mode == AccessMode::Get) {
        result = IoChannel(mode, page, index, field, value).value;
        break;
      }
      const Answer old = IoChannel(AccessMode::Get, page, index, field, 0);
      const Answer now = IoChannel(mode, page, index, field, value);
      PropagateChannels(mode, page, section, index, field, sub1, sub2, value, old, now);
      result = now.value;
      break;
    }
    case PageSection::ProcChannels: {
      if (mode == AccessMode::Get) {
        result = ProcChannel(mode, page, index, field, sub1, sub2, value).value;
        break;
      }
      const Answer old = ProcChannel(AccessMode::Get, page, index, field, sub1, sub2, 0);
      const Answer now = ProcChannel(mode, page, index, field, sub1, sub2, value);
      PropagateChannels(mode, page, section, index, field, sub1, sub2, value, old, now);
      result = now.value;
      break;
    }
    case PageSection::ProcObjects:
      if (!InRange(index, kProcObjectCount)) break;
      if (field == PageField::Patch) {
        // The patch is handled apart from the process block, so it never reaches ProcObject and
        // its links.
        result = Param_Level(mode, value, Rec(page)->at(ProcObjectOffset(index) + kPoPatch), 400);
        if (mode == AccessMode::Set) MirrorLive(ProcObjectOffset(index) + kPoPatch, field, value);
      } else {
        result = ProcObject(page, mode, ProcessBlock(page, section, index), section, index, field, sub1, sub2,
                            value).value;
      }
      break;
    case PageSection::Header: result = Header(mode, page, field, sub1, value) & 0xFF; break;
    case PageSection::MixProcA:
    case PageSection::MixProcB:
      if (!InRange(index, kMixCount)) break;
      // For this field the page matters only in an Init. Reads and Sets go to the live record
      // whichever page is named, while an Init of another page is ignored, so resetting that page
      // leaves the show's value alone.
      if (field == PageField::InternalProcess) {
        // Show-wide: kept in the live page alone.
        if (mode == AccessMode::Init && page != PageBuf_Live()) break;
        result = Byte(mode, value, Live()->at(MixProcOffset(section, index) + kMpInternalProcess));
      } else {
        result = ProcObject(page, mode, ProcessBlock(page, section, index), section, index, field, sub1, sub2,
                            value).value;
      }
      break;
    default: break;
  }
  // The mark depends on mode and field, not on whether the value moved. The two flag fields are
  // left out, or clearing Modified would set it again at once.
  if (mode == AccessMode::Set && field != PageField::Modified && field != PageField::ModifiedShown &&
      g_tracking != 0)
    MarkModified(page);
  return result;
}

int Page_Set(int page, PageSection section, int index, PageField field, int sub1, int sub2, int value) {
  return Page_Access(AccessMode::Set, page, section, index, field, sub1, sub2, value);
}
int Page_Get(int page, PageSection section, int index, PageField field, int sub1, int sub2) {
  return Page_Access(AccessMode::Get, page, section, index, field, sub1, sub2, 0);
}
int Page_Init(int page, PageSection section, int index, PageField field, int sub1, int sub2, int value) {
  return Page_Access(AccessMode::Init, page, section, index, field, sub1, sub2, value);
}
// The sum is not limited here but by the Set, and linked channels then move by the step that was
// really made.
int Page_Add(int page, PageSection section, int index, PageField field, int sub1, int sub2, int delta) {
  const int v = Page_Get(page, section, index, field, sub1, sub2);
  return Page_Set(page, section, index, field, sub1, sub2, v + delta);
}

// ---- Texts ----

std::string PageText_Var(AccessMode mode, std::string_view text, uint8_t* destination, int length) {
  // The text must not point into destination, which is zeroed before the copy. Zeroing the whole
  // field leaves no tail of a longer old text. A text that fills the field has no terminator:
  // Drums in four bytes is kept as Drum, and the read below stops at the length.
  if (IsStore(mode)) {
    const size_t n = std::min(strnlen(text.data(), text.size()), static_cast<size_t>(length));
    std::memset(destination, 0, length);
    std::memcpy(destination, text.data(), n);
    g_text_written = 1;
  }
  const char* p = reinterpret_cast<const char*>(destination);
  return std::string(p, strnlen(p, length));
}

std::string PageText_Fixed4(AccessMode mode, std::string_view text, uint8_t* destination) {
  return PageText_Var(mode, text, destination, 4);
}
std::string PageText_Fixed16(AccessMode mode, std::string_view text, uint8_t* destination) {
  return PageText_Var(mode, text, destination, 16);
}

namespace {

char SubKindLetter(int sub_kind) {
  static constexpr char kLetters[4] = {'L', 'R', 'C', 'M'};
  return InRange(sub_kind, 4) ? kLetters[sub_kind] : ' ';
}

// The three output followers answer with their letter alone, or with nothing when the member is
// outside 0 to 3. Kinds without a case, the input follower among them, give an empty text.
std::string KindText(int page, int strip) {
  const int kind = PageObj_Get(page, objgroup::kStrips, strip, objfield::kStripKind);
  switch (kind) {
    case stripkind::kInput: return "INPUT";
    case stripkind::kMaster: return "MASTER";
    case stripkind::kAux: return "AUX";
    case stripkind::kGroup: return "GROUP";
    case stripkind::kMatrix: return "MATRIX";
    case stripkind::kSpeed: return "SPEED";
    case stripkind::kMonitor: return "MONITOR";
    case stripkind::kVca: return "VCA";
    case stripkind::kAuxGroupFollower:
    case stripkind::kMasterFollower:
    case stripkind::kMonitorFollower: {
      const int sub = PageObj_Get(page, objgroup::kStrips, strip, objfield::kStereoMember);
      return InRange(sub, 4) ? std::string(1, SubKindLetter(sub)) : std::string();
    }
    default: return {};
  }
}

// The text access proper; *stored tells whether a text was written.
std::string Text(AccessMode mode, int page, PageSection section, int index, PageField field,
                 std::string_view text, bool* stored) {
  PageRecord& r = *Rec(page);
  const bool store = IsStore(mode);
  switch (section) {
    case PageSection::Strips: {
      if (!InRange(index, kStripCount)) return {};
      uint8_t* s = r.at(StripOffset(index));
      if (field == PageField::ShortName) {
        // A speed strip shows its current factor, padded to four characters, in place of a name.
        // The access returns before stored is set, so a Set neither changes the stored name nor
        // marks the page.
        if (PageObj_Get(page, objgroup::kStrips, index, objfield::kStripKind) == stripkind::kSpeed) {
          char buf[32];
          std::snprintf(buf, sizeof buf, "%4.1f", Xfade_GetSpeedFactor());
          return buf;
        }
        *stored = store;
        return PageText_Fixed4(mode, text, s + kStShortName);
      }
      if (field == PageField::KindText) return KindText(page, index);
      if (field == PageField::LongName) {
        *stored = store;
        return PageText_Fixed16(mode, text, s + kStLongName);
      }
      return {};
    }
    case PageSection::Buses: {
      if (!InRange(index, SysCfg_Get(19)) || index >= kBusCount) return {};
      uint8_t* b = r.at(BusOffset(index));
      if (field == PageField::LongName) {
        *stored = store;
        return PageText_Fixed16(mode, text, b + kBuLongName);
      }
      if (field != PageField::ShortName) return {};
      *stored = store;
      std::string result = PageText_Fixed4(mode, text, b + kBuShortName);
      // A store answers with the text as kept. A Get derives a name instead, and later matches
      // replace earlier ones: the fixed word, then the owner strip, then the input channel the bus
      // is patched to.
      if (mode != AccessMode::Get) return result;
      result = "Brsk";
      const int owner = Page_Get(page, PageSection::Buses, index, PageField::Owner);
      if (Page_Get(page, PageSection::Buses, index, PageField::SubIndex) == 255 && InRange(owner, kStripCount))
        result = Page_GetText(page, PageSection::Strips, owner, PageField::ShortName);
      const int object = Page_Get(page, PageSection::Buses, index, PageField::Patch);
      if (InRange(object, std::min(SysCfg_Get(18), kProcObjectCount))) {
        // The input is found in two steps. If the bus has patch 5 and processing object 5 has
        // patch 12, the bus shows the name of input channel 12.
        const int patch = Page_Get(page, PageSection::ProcObjects, object, PageField::Patch);
        if (InRange(patch, 144)) result = Page_GetText(page, PageSection::IoChannels, patch, PageField::ShortName);
      }
      return result;
    }
    case PageSection::Mixes: {
      if (!InRange(index, kMixCount)) return {};
      uint8_t* m = r.at(MixOffset(index));
      if (field == PageField::LongName) {
        *stored = store;
        return PageText_Fixed16(mode, text, m + kMxLongName);
      }
      if (field != PageField::ShortName) return {};
      *stored = store;
      std::string result = PageText_Fixed4(mode, text, m + kMxShortName);
      // Unlike a bus, a mix keeps its stored name when none of the sources below applies. Of those
      // that do, the last one wins, so an output channel's name beats the strip's.
      if (mode != AccessMode::Get) return result;
      const int owner = Page_Get(page, PageSection::Mixes, index, PageField::Owner);
      const int sub = Page_Get(page, PageSection::Mixes, index, PageField::SubIndex);
      const int kind = PageObj_Get(page, objgroup::kStrips, owner, objfield::kStripKind);
      const char* prefix = kind == stripkind::kMaster ? "Mas"
                           : kind == stripkind::kAux  ? "Aux"
                           : kind == stripkind::kGroup ? "Grp"
                                                       : nullptr;
      // The letter belongs to the strip named by the sub-index: an owner of kind kMaster and a
      // stereo member of 1 give MasR.
      if (prefix != nullptr)
        result = std::string(prefix) +
                 SubKindLetter(PageObj_Get(page, objgroup::kStrips, sub, objfield::kStereoMember));
      if (sub == 255 && InRange(owner, kStripCount))
        result = Page_GetText(page, PageSection::Strips, owner, PageField::ShortName);
      const int channel = Topology_MixChannel(page, index);
      if (InRange(channel, kProcChannelCount))
        result = Page_GetText(page, PageSection::ProcChannels, channel, PageField::ShortName);
      return result;
    }
    case PageSection::IoChannels:
    case PageSection::ProcChannels: {
      // Both channel sections hold the same two names at their own offsets, so one branch serves
      // them. Neither the output lock nor the board is asked, so names can change on all channels.
      if (!InRange(index, 400)) return {};
      const bool io = section == PageSection::IoChannels;
      uint8_t* c = r.at(io ? IoChannelOffset(index) : ProcChannelOffset(index));
      if (field == PageField::ShortName) {
        *stored = store;
        return PageText_Fixed4(mode, text, c + (io ? kIoShortName : kPcShortName));
      }
      if (field == PageField::LongName) {
        *stored = store;
        return PageText_Fixed16(mode, text, c + (io ? kIoLongName : kPcLongName));
      }
      return {};
    }
    case PageSection::Header:
      if (field == PageField::PageName) {
        *stored = store;
        return PageText_Var(mode, text, r.at(kHdrName), 8);
      }
      if (field == PageField::Note) {
        *stored = store;
        return PageText_Var(mode, text, r.at(kNote), 255);
      }
      if (field == PageField::PageText && InRange(index, 3)) {
        *stored = store;
        return PageText_Var(mode, text, r.at(kTexts + kTextSlot * index), 250);
      }
      return {};
    case PageSection::LiveLabels:
      // The labels are kept in the live page alone, so an Init of another page must not reach
      // them.
      if (!InRange(index, 80)) return {};
      if (mode == AccessMode::Init && page != PageBuf_Live()) return {};
      *stored = store;
      return PageText_Var(mode, text, Live()->at(ProcChannelOffset(index) + kPcLiveLabel), 4);
    default: return {};
  }
}

}  // namespace

// The stored flag is set only where a text field is really reached, so a bad index or a speed
// strip's factor does not mark the page. An Init stores without marking.
std::string Page_AccessText(AccessMode mode, int page, PageSection section, int index, PageField field,
                            std::string_view text) {
  if (!HasPage(page)) return {};
  bool stored = false;
  std::string result = Text(mode, page, section, index, field, text, &stored);
  // A stored text marks the page; an access that stores nothing never clears the flag.
  if (mode == AccessMode::Set && stored) MarkModified(page);
  return result;
}

std::string Page_GetText(int page, PageSection section, int index, PageField field) {
  return Page_AccessText(AccessMode::Get, page, section, index, field, {});
}
std::string Page_SetText(int page, PageSection section, int index, PageField field, int, int, std::string_view text) {
  return Page_AccessText(AccessMode::Set, page, section, index, field, text);
}
std::string Page_InitText(int page, PageSection section, int index, PageField field, int, int, std::string_view text) {
  return Page_AccessText(AccessMode::Init, page, section, index, field, text);
}

// ---- 32-bit header fields ----

int32_t Page_AccessHeaderLong(AccessMode mode, int page, PageSection section, int, PageField field, int32_t value) {
  // Only user pages answer here, so a page may have a record and still be refused. A refusal gives
  // 0, not kNotAddressed, and looks the same as a stored 0.
  if (!InRange(page, PageBuf_UserPageCount()) || Rec(page) == nullptr) return 0;
  int32_t result = 0;
  uint8_t* h = Rec(page)->at(kHeader);
  if (section == PageSection::Header && field == PageField::TimecodeTrigger) {
    if (IsStore(mode)) StoreI32(h + kHdrTimecode, value);
    result = LoadI32(h + kHdrTimecode);
  } else if (section == PageSection::Header && field == PageField::FadeTime) {
    result = Param_Long(mode, value, h + kHdrFadeTime, 9999);
  }
  if (mode == AccessMode::Set) MarkModified(page);
  return result;
}

int32_t Page_GetHeaderLong(int page, PageSection section, int index, PageField field) {
  return Page_AccessHeaderLong(AccessMode::Get, page, section, index, field, 0);
}
int32_t Page_SetHeaderLong(int page, PageSection section, int index, PageField field, int, int, int32_t value) {
  return Page_AccessHeaderLong(AccessMode::Set, page, section, index, field, value);
}
int32_t Page_InitHeaderLong(int page, PageSection section, int index, PageField field, int, int, int32_t value) {
  return Page_AccessHeaderLong(AccessMode::Init, page, section, index, field, value);
}

// ---- Change tracking ----

void Page_TrackChanges(int resume) {
  // Pauses nest: after two of them the first resume changes nothing and the second switches
  // tracking on. A resume too many is ignored. Only Page_Access asks this switch; stored texts and
  // 32-bit header values mark their page regardless.
  if (resume == 0) {
    ++g_tracking_nesting;
    g_tracking = 0;
  } else if (g_tracking_nesting > 0 && --g_tracking_nesting == 0) {
    g_tracking = 1;
  }
}

bool Page_IsTrackingChanges() { return g_tracking != 0; }

// While such an object lives, an Init passes the output lock. Counting lets them nest: the
// exemption ends when the last one is gone.
PageMadeAnew::PageMadeAnew() { ++g_made_anew; }
PageMadeAnew::~PageMadeAnew() { --g_made_anew; }

void Page_ResetTrackingForTests() {
  g_tracking = 1;
  g_tracking_nesting = 0;
  g_text_written = 0;
}

// ---- Changes and the answers about them ----

namespace {
// One stamp per page, taken from a counter shared by all pages, so a page's stamp grows with each
// change noted. 0 means that none has been.
std::vector<std::uint64_t> g_change_stamps;
std::uint64_t g_last_change = 0;
}  // namespace

std::uint64_t Page_ChangeStamp(int page) {
  return page >= 0 && static_cast<std::size_t>(page) < g_change_stamps.size()
             ? g_change_stamps[static_cast<std::size_t>(page)]
             : 0;
}

void Page_NoteChange(int page) {
  if (!InRange(page, PageBuf_Count())) return;
  if (g_change_stamps.size() < PageBuf_Count()) g_change_stamps.resize(PageBuf_Count());
  g_change_stamps[static_cast<std::size_t>(page)] = ++g_last_change;
}

// Finds the lowest page that is modified and not settled by an earlier answer, or -1 when none is
// left. Until Answered is called for a page, the same one is returned again.
int PageAnswers::Next() {
  const int count = State_Get(StateKey::PageCount);
  // Answers are kept by position, so a new page order or count would attach them to the wrong
  // pages; all are dropped.
  if (State_PageOrder() != order_ || at_.size() != static_cast<std::size_t>(count)) {
    order_ = State_PageOrder();
    at_.assign(static_cast<std::size_t>(std::max(count, 0)), Answer{});
  }
  for (int page = 0; page < count; ++page) {
    if (Page_Get(page, PageSection::Header, 0, PageField::Modified) == 0) continue;
    // Saved when answered and modified since, or changed since a No.
    const Answer& a = at_[static_cast<std::size_t>(page)];
    // After a No at stamp 7 the page is still modified but is skipped; the next edit brings stamp
    // 8 and it is asked about again. After a save the answer holds modified as false, so the flag
    // standing again is enough to ask.
    if (!a.given || !a.modified || a.stamp != Page_ChangeStamp(page)) return page;
  }
  return -1;
}

// Call this once the operator's choice has been carried out: the flag is read now, and finding it
// cleared is what tells a save from a No. Next must have run before, since it sizes the table; a
// page outside it is ignored.
void PageAnswers::Answered(int page) {
  if (page < 0 || static_cast<std::size_t>(page) >= at_.size()) return;
  at_[static_cast<std::size_t>(page)] =
      Answer{true, Page_Get(page, PageSection::Header, 0, PageField::Modified) != 0, Page_ChangeStamp(page)};
}
