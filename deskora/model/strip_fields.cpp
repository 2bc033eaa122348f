/*
 * Reads, sets and initialises the strip, bus and mix fields held in a page's byte record: a
 * function per object kind finds the byte or bit, and a Param_ helper applies the access mode.
 * Route fields pass on to a matrix function that works on one cell. Connections travel both ways:
 * a strip's goes to the buses or mixes that name it as owner, and theirs goes back to the owner
 * through Page_Set, which enters these functions again. Monitor and speed levels live in the
 * console state instead of the page, and a mix's owner comes from the live page whichever page is
 * addressed.
 */
#include "deskora/model/strip_fields.h"

#include <algorithm>

#include "deskora/model/console_state.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"

using namespace dk;
using namespace page;

namespace {

// Dereferences the buffer unchecked, so the page must have one; the access functions test the
// addressed page with HasPage before they come here.
PageRecord& Rec(int page) { return *PageBuf_Get(page); }
bool HasPage(int page) { return PageBuf_Get(page) != nullptr; }

int Kind(int page, int strip) { return PageObj_Get(page, objgroup::kStrips, strip, objfield::kStripKind); }

bool IsAuxOrMatrix(int kind) { return kind == stripkind::kAux || kind == stripkind::kMatrix; }

// The limit is cut to 8 bits, so it must not exceed 255: a level limit of 1058 would arrive as 34,
// which is why levels go through Param_Short.
int Byte(AccessMode mode, int value, uint8_t* byte, int max = 255) {
  return Param_Byte(mode, value, byte, 0, static_cast<uint8_t>(max));
}
int Bit(AccessMode mode, int value, uint8_t* byte, uint8_t mask) { return Param_Byte(mode, value, byte, mask, 1); }

// Init counts as a write here, so it spreads to linked objects too; while a fader is grabbed
// nothing spreads.
bool Propagates(AccessMode mode) { return mode != AccessMode::Get && !Hardware_Port().is_fader_grab_active(); }

bool MuteLinked(int group) { return State_GetAt(StateKey::StripLinkOptions, 5, 20, group) == 1; }

// A fader level kept in the console state as a fader step (MONITOR and SPEED strips).
int StateLevel(AccessMode mode, StateKey key, int value) {
  switch (mode) {
    case AccessMode::Get: return Gain_StepToDb(State_Get(key));
    // The state holds a one-byte step while callers deal in level values, so Set converts one way
    // and Get the other. A Set answers kNoLevel, and the remaining modes leave the state alone, so
    // initialising a page does not disturb these two levels.
    case AccessMode::Set: State_Set(key, Gain_DbToStep(value) & 0xFF); return kNoLevel;
    default: return kNoLevel;
  }
}

}  // namespace

int Page_AccessStrip(AccessMode mode, int page, int strip, PageField field, int sub1, int sub2, int value) {
  if (!InRange(strip, kStripCount) || !HasPage(page)) return kNotAddressed;
  uint8_t* s = Rec(page).at(StripOffset(strip));
  switch (field) {
    case PageField::Level: {
      const int kind = Kind(page, strip);
      if (kind == stripkind::kMonitor) return StateLevel(mode, StateKey::MonitorLevel, value);
      if (kind == stripkind::kSpeed) return StateLevel(mode, StateKey::CrossfadeTime, value);
      return Param_Short(mode, value, s + kStLevel, 1058);
    }
    case PageField::Route: return Page_AccessStripRoute(mode, page, strip, sub1, sub2, value);
    case PageField::Mute: {
      int result = Bit(mode, value, s + kStMute, 0x01);
      const int g = s[kStLink];
      // The strip's own bit is already written at this point. A sibling follows only when it has
      // the same link group and the same answer to topology query 10, so one group number can
      // serve strips of different answers without their mutes mixing.
      if (Propagates(mode) && MuteLinked(g)) {
        const int answer = Topology_Query(page, strip, 10);
        for (int i = 0; i < kStripCount; ++i) {
          uint8_t* other = Rec(page).at(StripOffset(i));
          // Siblings take the value straight, so that they do not propagate again.
          if (i != strip && other[kStLink] == g && Topology_Query(page, i, 10) == answer)
            Bit(mode, result, other + kStMute, 0x01);
        }
      }
      // The bit is stored and spread as for other strips, but these two kinds report 0 whatever it
      // holds.
      const int kind = Kind(page, strip);
      if (kind == stripkind::kMonitor || kind == stripkind::kSpeed) result = 0;
      return result;
    }
    case PageField::LinkGroup: return Byte(mode, value, s + kStLink);
    case PageField::BackLink: return Byte(mode, value, s + kStBackLink);
    default: return kNotAddressed;
  }
}

int Page_AccessBus(AccessMode mode, int page, int bus, PageField field, int sub1, int sub2, int value) {
  const int none = field == PageField::Level ? kNoLevel : kNotAddressed;
  if (!InRange(bus, kBusCount) || !HasPage(page)) return none;
  uint8_t* b = Rec(page).at(BusOffset(bus));
  int group = 100;
  // Owner and SubIndex are kept in the show's page groups, not in the page. Group 100 is used
  // until the bus has its flag set, and from then on the page's own group; Init goes to the page's
  // own group in either case.
  if (State_GetAt(StateKey::BusFlag, bus, 0, 0) != 0 || mode == AccessMode::Init) group = Rec(page).bytes[kPageGroup];
  switch (field) {
    case PageField::Patch: return Byte(mode, value, b + kBuProcObject);
    case PageField::PatchKind: return Byte(mode, value, b + kBuSecond);
    case PageField::LinkGroup: return Byte(mode, value, b + kBuLink);
    case PageField::Level: return Param_Short(mode, value, b + kBuLevel, 1058);
    case PageField::Route: return Page_AccessBusRoute(mode, page, bus, sub1, sub2, value);
    case PageField::Mute: {
      const int result = Bit(mode, value, b + kBuFlags, 0x01);
      const int g = b[kBuLink];
      if (Propagates(mode) && MuteLinked(g)) {
        for (int i = 0; i < kBusCount; ++i) {
          uint8_t* other = Rec(page).at(BusOffset(i));
          if (i != bus && other[kBuLink] == g) Bit(mode, result, other + kBuFlags, 0x01);
        }
      }
      return result;
    }
    case PageField::Owner: return ShowCfg_Access(mode, ShowCfgKey::PageGroups, group, pgitem::kBusOwner, bus, value);
    case PageField::ObjectFlag: return Bit(mode, value, b + kBuFlags, 0x04);
    case PageField::SubIndex:
      return ShowCfg_Access(mode, ShowCfgKey::PageGroups, group, pgitem::kBusSubIndex, bus, value);
    default: return kNotAddressed;
  }
}

int Page_AccessMix(AccessMode mode, int page, int mix, PageField field, int sub1, int sub2, int value) {
  const int none = field == PageField::Level ? kNoLevel : kNotAddressed;
  if (!InRange(mix, kMixCount) || !HasPage(page)) return none;
  uint8_t* m = Rec(page).at(MixOffset(mix));
  uint8_t* live = Rec(PageBuf_Live()).at(MixOffset(mix));
  // Ownership is the same for the whole show, so it is read from the live page even when another
  // page is addressed. The kind of that owner is then looked up in the addressed page.
  const auto owner = [&] { return live[kMxOwner]; };
  switch (field) {
    case PageField::Level: {
      const int o = owner();
      if (Kind(page, o) != stripkind::kMonitor) return Param_Short(mode, value, m + kMxLevel, 1058);
      // Monitor selection 3 has a level of its own, but only for a mix owned by strip 82; mixes of
      // other monitor strips stay on the common monitor level.
      const bool no_circuit = o == 82 && State_Get(StateKey::MonitorSelection) == 3;
      return StateLevel(mode, no_circuit ? StateKey::MonitorLevelNone : StateKey::MonitorLevel, value);
    }
    case PageField::Route: return Page_AccessMixRoute(mode, page, mix, sub1, sub2, value);
    case PageField::Mute: {
      int result = Bit(mode, value, m + kMxFlags, 0x01);
      const int g = m[kMxLink];
      if (Propagates(mode) && MuteLinked(g)) {
        for (int i = 0; i < kMixCount; ++i) {
          uint8_t* other = Rec(page).at(MixOffset(i));
          if (i != mix && other[kMxLink] == g) Bit(mode, result, other + kMxFlags, 0x01);
        }
      }
      if (Kind(page, owner()) == stripkind::kMonitor) result = 0;
      return result;
    }
    case PageField::MixChannel: return Param_Short(mode, value, m + kMxChannel, 400);
    case PageField::LinkGroup: return Byte(mode, value, m + kMxLink);
    case PageField::Owner:
    case PageField::Resource:
    case PageField::SubIndex: {
      // The alternative resource is one value per mix in the console state, so it must branch off
      // before the test for the live page.
      if (field == PageField::Resource && sub1 == 1)
        return State_Access(mode, StateKey::MixAltResource, mix, 0, 0, value);
      // Show-wide: kept in the live page alone.
      if (mode == AccessMode::Init && page != PageBuf_Live()) return kNotAddressed;
      // The write lands in the live record whatever page was passed. Init of another page has been
      // turned away above; otherwise preparing a stored page would reset the owners in use.
      const int offset = field == PageField::Owner ? kMxOwner : field == PageField::SubIndex ? kMxSubIndex : kMxResource;
      return Byte(mode, value, live + offset);
    }
    case PageField::ObjectFlag: return Bit(mode, value, m + kMxFlags, 0x04);
    default: return kNotAddressed;
  }
}

uint8_t Page_AccessStripRoute(AccessMode mode, int page, int from, int to, int code, int value) {
  if (!InRange(from, kStripCount) || !InRange(to, kStripCount) || !HasPage(page)) return kNotAddressed;
  uint8_t* cell = Rec(page).at(StripCellOffset(from, to));
  switch (code) {
    case route::kOn: {
      // Byte 1 of a strip cell is shared: the top bit is the connection and the low seven bits are
      // the pan, so each access must keep to its mask.
      const int on = Param_Byte(mode, value, cell + 1, 0x80, 1);
      if (mode == AccessMode::Set) {
        // With setting 34 at 2, connecting an input strip to an aux also puts the strip's send at
        // 102. This touches the strip cell only; the sends of its buses are set along with their
        // own connections, where any value of setting 34 other than 0 is enough.
        if (value != 0 && SysCfg_Get(34) == 2 && Kind(page, from) == stripkind::kInput &&
            Kind(page, to) == stripkind::kAux)
          Page_Set(page, PageSection::Strips, from, PageField::Route, to, route::kSend, 102);
        Route_SyncOwnedObjects(page, from, to, value);
      }
      return static_cast<uint8_t>(on);
    }
    case route::kSend: {
      const int kind_to = Kind(page, to);
      if (!IsAuxOrMatrix(kind_to)) return kNotAddressed;
      const int v = Param_MaskedValue(mode, value, cell + 0, 0x7F, 127);
      // The stored send is still accessed first, so a Set reaches the cell, but strip 83 as a
      // master feeding a matrix answers 102 regardless.
      if (from == 83 && Kind(page, from) == stripkind::kMaster && kind_to == stripkind::kMatrix) return 102;
      return static_cast<uint8_t>(v);
    }
    case route::kPan: {
      // All master columns share one pan, kept in the cell of column 83; other columns have their
      // own.
      const int column = Kind(page, to) == stripkind::kMaster ? 83 : to;
      return static_cast<uint8_t>(
          Param_MaskedValue(mode, value, Rec(page).at(StripCellOffset(from, column)) + 1, 0x7F, 95));
    }
    case route::kIndependentPan:
    case route::kPreFader: {
      uint8_t r = Route_StripObjectFlags(mode, page, from, to, value, code);
      // A strip cell has no flag of its own to report, so the answer follows from the column: 0
      // for a master, 1 for the rest. The OR gathered from the objects is dropped here.
      if (mode == AccessMode::Get && code == route::kIndependentPan) r = Kind(page, to) == stripkind::kMaster ? 0 : 1;
      return r;
    }
    default: return kNotAddressed;
  }
}

uint8_t Route_StripObjectFlags(AccessMode mode, int page, int strip, int to, int value, int code) {
  const int section = Topology_Query(page, strip, 5);
  if (section != 1 && section != 2) return 0;
  // The count given by the topology is capped by the size of the page's table, so the loops stay
  // inside it.
  const int count = std::min(Topology_Query(page, strip, 6), section == 1 ? kBusCount : kMixCount);
  const PageSection s = static_cast<PageSection>(section);
  uint8_t r = 0;
  // Reading is finished before the first write, so the answer is the state from before a Set.
  for (int i = 0; i < count; ++i)
    if (Page_Get(page, s, i, PageField::Owner) == strip) r |= Page_Get(page, s, i, PageField::Route, to, code);
  if (mode == AccessMode::Set)
    for (int i = 0; i < count; ++i)
      if (Page_Get(page, s, i, PageField::Owner) == strip) Page_Set(page, s, i, PageField::Route, to, code, value);
  return r;
}

void Route_SyncOwnedObjects(int page, int strip, int to, int value) {
  // The exchange with Route_SyncOwnerStrip ends when an object already holds the value;
  // the guard keeps a malformed page from recursing further.
  static int depth = 0;
  if (depth > 0) return;
  const int on = value != 0 ? 1 : 0;
  const int kind = Kind(page, strip);
  PageSection section;
  int count;
  if (kind == stripkind::kInput) {
    section = PageSection::Buses;
    count = std::min(SysCfg_Get(19), kBusCount);
  } else if (kind == stripkind::kMaster || kind == stripkind::kAux || kind == stripkind::kGroup) {
    section = PageSection::Mixes;
    count = kMixCount;
  } else {
    return;
  }
  const auto owned = [&](int i) { return Page_Get(page, section, i, PageField::Owner) == strip; };
  // One owned object already at the value stops the carry. Say a strip owns buses 4 and 5, both
  // off: switching bus 4 on switches the strip on, which leads here, and because bus 4 is already
  // on, bus 5 stays off. It relies on the bus cell being written before the owner is told.
  for (int i = 0; i < count; ++i)
    if (owned(i) && Page_Get(page, section, i, PageField::Route, to, route::kOn) == on) return;
  ++depth;
  for (int i = 0; i < count; ++i) {
    if (!owned(i)) continue;
    Page_Set(page, section, i, PageField::Route, to, route::kOn, on);
    // A mix connection does not set its send by itself, so it is done here. The send code refuses
    // columns that are neither aux nor matrix, so with matrices excluded only aux columns receive
    // the 102.
    if (on != 0 && SysCfg_Get(34) != 0 && Kind(page, to) != stripkind::kMatrix)
      Page_Set(page, section, i, PageField::Route, to, route::kSend, 102);
  }
  --depth;
}

void Route_SyncOwnerStrip(int page, int object, int section, int count, int strip, int value) {
  const PageSection s = static_cast<PageSection>(section);
  const int o = Page_Get(page, s, object, PageField::Owner);
  // An owner number outside the strip range means that there is no strip to inform.
  if (!InRange(o, kStripCount)) return;
  // The strip stays connected as long as one of its objects is. With buses 4 and 5 both on,
  // switching 4 off ends here because 5 is still on; switching 5 off afterwards finds no other and
  // clears the strip's connection.
  for (int i = 0; i < count; ++i)
    if (i != object && Page_Get(page, s, i, PageField::Owner) == o &&
        Page_Get(page, s, i, PageField::Route, strip, route::kOn) == 1)
      return;
  Page_Set(page, PageSection::Strips, o, PageField::Route, strip, route::kOn, value);
}

uint8_t Page_AccessBusRoute(AccessMode mode, int page, int bus, int strip, int code, int value) {
  if (!InRange(bus, kBusCount) || !InRange(strip, kStripCount) || !HasPage(page)) return kNotAddressed;
  uint8_t* cell = Rec(page).at(BusCellOffset(bus, strip));
  switch (code) {
    case route::kOn: {
      const int on = Param_Byte(mode, value, cell + 1, 0x80, 1);
      if (mode == AccessMode::Set) {
        // The byte is written directly, not through the send code, so columns that would refuse a
        // send, such as masters, get the 102 as well.
        if (SysCfg_Get(34) != 0 && value == 1 && Kind(page, strip) != stripkind::kMatrix) cell[0] = 102;
        Route_SyncOwnerStrip(page, bus, 1, std::min(SysCfg_Get(19), kBusCount), strip, value);
      }
      return static_cast<uint8_t>(on);
    }
    case route::kSend:
      // Init reaches the send byte of every column, while other modes are answered for aux and
      // matrix columns only.
      if (mode != AccessMode::Init && !IsAuxOrMatrix(Kind(page, strip))) return kNotAddressed;
      return static_cast<uint8_t>(Byte(mode, value, cell + 0, 127));
    case route::kPan:
      // Without the independent flag (0x20) a column reads and writes the common pan in column 83.
      // Init goes to the cell itself, so that each column's own pan gets a starting value too.
      if (mode == AccessMode::Init || (cell[1] & 0x20) != 0) return static_cast<uint8_t>(Byte(mode, value, cell + 2, 95));
      return static_cast<uint8_t>(Byte(mode, value, Rec(page).at(BusCellOffset(bus, 83)) + 2, 95));
    case route::kIndependentPan:
      // The common pan is copied in as the column becomes independent, so its pan does not jump:
      // with 60 in column 83 and an old 10 in the cell, it continues from 60.
      if (mode == AccessMode::Set && value == 1) cell[2] = Rec(page).bytes[BusCellOffset(bus, 83) + 2];
      return static_cast<uint8_t>(Bit(mode, value, cell + 1, 0x20));
    case route::kPreFader: return static_cast<uint8_t>(Bit(mode, value, cell + 1, 0x40));
    default: return kNotAddressed;
  }
}

uint8_t Page_AccessMixRoute(AccessMode mode, int page, int mix, int strip, int code, int value) {
  if (!InRange(mix, kMixCount) || !InRange(strip, kStripCount) || !HasPage(page)) return kNotAddressed;
  uint8_t* cell = Rec(page).at(MixCellOffset(mix, strip));
  switch (code) {
    case route::kOn: {
      const int on = Param_Byte(mode, value, cell + 1, 0x80, 1);
      // The cell must be written before this call, since the way back through the strip looks for
      // an object that already holds the value.
      if (mode == AccessMode::Set) Route_SyncOwnerStrip(page, mix, 2, kMixCount, strip, value);
      return static_cast<uint8_t>(on);
    }
    case route::kSend:
      if (!IsAuxOrMatrix(Kind(page, strip))) return kNotAddressed;
      return static_cast<uint8_t>(Byte(mode, value, cell + 0, 127));
    case route::kPan:
      // A mix has a single pan for all masters, stored in column 83, and none for other columns.
      if (Kind(page, strip) != stripkind::kMaster) return kNotAddressed;
      return static_cast<uint8_t>(Byte(mode, value, Rec(page).at(MixCellOffset(mix, 83)) + 2, 95));
    default: return kNotAddressed;
  }
}
