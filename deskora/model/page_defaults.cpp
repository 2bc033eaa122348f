/*
 * Writes the starting values of a page's channels, processing objects, strips, buses, mixes and
 * routing cells. PageInit_ResetPage runs the per-object writers over a whole page buffer; the
 * show-wide resets run the same writers for single objects over the pages from 0 to PageCount() -
 * 1. Those resets also update state kept beside the page records: bus flags, assignments and the
 * owners of delay lines. The order inside a reset matters, because the writers overwrite owner and
 * patch fields that the reset still has to read or copy.
 */
#include "deskora/model/page_defaults.h"

#include <cstdio>
#include <string_view>

#include "deskora/model/assign.h"
#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/io_names.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_copy.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/timecode.h"
#include "deskora/model/topology.h"

namespace {

using S = PageSection;
using F = PageField;

// Marks an empty owner, link group, patch kind or insert reference. It lies above the 84 strips,
// so the test Owner < page::kStripCount is false for a bus without an owner.
constexpr int kNone = 255;
// One past the last channel index: the channel sections hold 400 entries, 0 to 399.
constexpr int kNoPatch = 400;
constexpr int kLevelOff = -960;  // minus infinity
constexpr int kPanCentre = 47;
constexpr int kDelayLines = 48;
constexpr int kGraphicBands = 31;
constexpr int kMixFeed = 14;  // patch kind of a processing channel fed by a mix

// Keyed fields of the processing objects' insert.
constexpr int kInsertEntry = 34;
constexpr int kInsertTable = 35;
constexpr int kInsertOn = 36;
// Owner fields of a delay line (keyed group 32).
constexpr int kLineOwnerIndex = 8;
// The index alone does not identify an owner, since a processing object and a mix-process record
// can have the same number. Group and index are compared, written and cleared as a pair.
constexpr int kLineOwnerGroup = 9;

// Results longer than 63 characters are cut to fit the buffer. The returned string is a copy, so
// it outlives the local array. Arguments go through C varargs and must match the format's
// specifiers.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  char text[64];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// The value comes before the two sub-indices here, while Page_Init takes it last; this lets calls
// for fields without sub-indices leave them out.
void Init(int page, S section, int n, F field, int value, int sub1 = 0, int sub2 = 0) {
  Page_Init(page, section, n, field, sub1, sub2, value);
}
void InitText(int page, S section, int n, F field, std::string_view text) {
  Page_InitText(page, section, n, field, 0, 0, text);
}

// A page without a buffer reports 255, so all such pages compare as members of one group.
int PageGroupOf(int page) {
  const PageRecord* r = PageBuf_Get(page);
  return r != nullptr ? r->bytes[page::kPageGroup] : kNone;
}
bool GroupConfigured(int page) { return ShowCfg_Get(ShowCfgKey::PageGroups, PageGroupOf(page), pgitem::kConfigured) != 0; }

int PageCount() { return State_Get(StateKey::PageCount); }

// Number of PageInit_ScreenHold objects alive. A counter rather than a flag lets holds nest: the
// builder screen is requested again only after the last one is gone.
int g_screen_holds = 0;

// The three blocks of a processing record to their defaults (off).
void BlocksToDefaults(int page, S section, int n) {
  Init(page, section, n, F::Compressor, 0);
  Init(page, section, n, F::Gate, 0);
  Init(page, section, n, F::Eq, 0);
}

// The group must be the one that belongs to the record's section, because n repeats across the
// groups. The insert is switched off before its table and entry are cleared.
void ReleaseInsert(int page, int group, int n) {
  PageObj_Init(page, group, n, kInsertOn, 0);
  PageObj_Init(page, group, n, kInsertTable, kNone);
  PageObj_Init(page, group, n, kInsertEntry, kNone);
}

// The routing cells of a bus or mix to the 84 strips.
void ObjectCellsToDefaults(int page, S section, int n) {
  // Five cells for each of 84 strips, 420 writes per object. Pan is the one whose default is not
  // zero.
  for (int strip = 0; strip < page::kStripCount; ++strip) {
    Init(page, section, n, F::Route, 0, strip, route::kOn);
    Init(page, section, n, F::Route, 0, strip, route::kSend);
    Init(page, section, n, F::Route, 0, strip, route::kPreFader);
    Init(page, section, n, F::Route, 0, strip, route::kIndependentPan);
    Init(page, section, n, F::Route, kPanCentre, strip, route::kPan);
  }
}

// The part shared by both bus writers. The long name and the owner are left to the callers, which
// treat them differently.
void BusCommon(int page, int n) {
  InitText(page, S::Buses, n, F::ShortName, Format("<%02d>", n + 1));
  // Points the bus at the processing object of its own number. Whoever needs the previous patch
  // must read it before this call.
  Init(page, S::Buses, n, F::Patch, n);
  Init(page, S::Buses, n, F::PatchKind, 5);
  Init(page, S::Buses, n, F::LinkGroup, kNone);
  Init(page, S::Buses, n, F::Level, kLevelOff);
  Init(page, S::Buses, n, F::Mute, 1);
  ObjectCellsToDefaults(page, S::Buses, n);
}

void BusOwnerToNone(int page, int n) {
  Init(page, S::Buses, n, F::SubIndex, kNone);
  Init(page, S::Buses, n, F::Owner, kNone);
}

// Every page of the same page group as `page`.
template <typename Fn>
void ForPagesOfGroup(int page, Fn fn) {
  // Read once, before fn can change any page. The page itself is visited too, provided its number
  // is below PageCount().
  const int group = PageGroupOf(page);
  for (int p = 0; p < PageCount(); ++p)
    if (PageGroupOf(p) == group) fn(p);
}

template <typename Fn>
void ForEveryPage(Fn fn) {
  for (int p = 0; p < PageCount(); ++p) fn(p);
}

}  // namespace

// ---- Channels ----

void PageInit_InputDefaults(int page, int n, const std::string& short_name, const std::string& long_name) {
  Init(page, S::IoChannels, n, F::LinkGroup, kNone);
  InitText(page, S::IoChannels, n, F::ShortName, short_name);
  InitText(page, S::IoChannels, n, F::LongName, long_name);
  Init(page, S::IoChannels, n, F::Gain, 37);
  Init(page, S::IoChannels, n, F::DelayOn, 0);  // the digital-input flag in this section
  Init(page, S::IoChannels, n, F::Phantom, 0);
  // Number and kind are cleared together, since a patch number has a meaning only along with its
  // kind.
  Init(page, S::IoChannels, n, F::Patch, kNoPatch);
  Init(page, S::IoChannels, n, F::PatchKind, kNone);
}

void PageInit_OutputDefaults(int page, int n, const std::string& short_name, const std::string& long_name) {
  Init(page, S::ProcChannels, n, F::LinkGroup, kNone);
  InitText(page, S::ProcChannels, n, F::ShortName, short_name);
  InitText(page, S::ProcChannels, n, F::LongName, long_name);
  Init(page, S::ProcChannels, n, F::Gain, 127);
  Init(page, S::ProcChannels, n, F::Delay, 0);
  Init(page, S::ProcChannels, n, F::DelayOn, 0);
  Init(page, S::ProcChannels, n, F::Mute, 0);
  Init(page, S::ProcChannels, n, F::Phase, 0);
  Init(page, S::ProcChannels, n, F::Engine, kNone);
  BlocksToDefaults(page, S::ProcChannels, n);
  Init(page, S::ProcChannels, n, F::Patch, kNoPatch);
  Init(page, S::ProcChannels, n, F::PatchKind, kNone);
  // Flat; the accessor keeps 127 as the highest stored band value.
  for (int band = 0; band < kGraphicBands; ++band) {
    // The first sub-index is the band and the second picks one of the two graphic equalizers, so
    // the loop makes 62 writes per channel.
    Init(page, S::ProcChannels, n, F::Eq, 128, band, eqcode::kGraphic1);
    Init(page, S::ProcChannels, n, F::Eq, 128, band, eqcode::kGraphic2);
  }
}

// Fills all 400 channels in blocks: 0 to 63 kavi, 64 to 79 line, 80 to 143 dio, then four cores of
// 64 from 144. Line and dio names carry the overall channel number, so index 64 becomes "Li65" and
// index 80 "Ei81". Core names restart in each block: c = 2, i = 5 is index 277 and begins with
// "i3".
void PageInit_AllInputs(int page) {
  for (int i = 0; i < 64; ++i)
    PageInit_InputDefaults(page, i, "in" + IoName_Number(i), "Input kavi " + IoName_Number(i));
  for (int i = 64; i < 80; ++i)
    PageInit_InputDefaults(page, i, Format("Li%02d", i + 1), Format("Input line %02d", i + 1));
  for (int i = 80; i < 144; ++i) {
    PageInit_InputDefaults(page, i, Format("Ei%02d", i + 1), Format("Input dio %02d", i + 1));
    // These objects are numbered 0 to 63 within their group, hence the 80 taken off the channel
    // index.
    PageObj_Init(page, 6, i - 80, 64, 1);  // the dio inputs' patch flag
  }
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 64; ++i)
      PageInit_InputDefaults(page, 144 + 64 * c + i, Format("i%d", c + 1) + IoName_Number(i),
                             "input " + IoName_Number(i) + Format(" core %d", c + 1));
}

// Uses the same block boundaries as the inputs, so an index falls in the same kind of block in
// both sections. No patch flag is written for the dio block here.
void PageInit_AllOutputs(int page) {
  for (int i = 0; i < 64; ++i)
    PageInit_OutputDefaults(page, i, "ou" + IoName_Number(i), "Output kavi " + IoName_Number(i));
  for (int i = 64; i < 80; ++i)
    PageInit_OutputDefaults(page, i, Format("Lo%02d", i + 1), Format("Output line %02d", i + 1));
  for (int i = 80; i < 144; ++i)
    PageInit_OutputDefaults(page, i, Format("Eo%02d", i + 1), Format("Output dio %02d", i + 1));
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 64; ++i)
      PageInit_OutputDefaults(page, 144 + 64 * c + i, Format("o%d", c + 1) + IoName_Number(i),
                              "Output " + IoName_Number(i) + Format(" core %d", c + 1));
}

// ---- Processing records ----

void PageInit_ProcessDefaults(int page, int n) {
  Init(page, S::ProcObjects, n, F::Patch, kNoPatch);
  for (F f : {F::Phase, F::TestSignal, F::LowCutFreq, F::LowCutOn, F::Delay, F::DelayOn}) Init(page, S::ProcObjects, n, f, 0);
  BlocksToDefaults(page, S::ProcObjects, n);
  ReleaseInsert(page, objgroup::kProcObjects, n);
}

// A mix has two processing records, one in each section under the same index n, and both get the
// same defaults.
void PageInit_MixProcessDefaults(int page, int n) {
  for (S s : {S::MixProcA, S::MixProcB}) {
    for (F f : {F::Phase, F::LowCutFreq, F::LowCutOn}) Init(page, s, n, f, 0);
    BlocksToDefaults(page, s, n);
    Init(page, s, n, F::InternalProcess, kNone);
    Init(page, s, n, F::Delay, 0);
    Init(page, s, n, F::DelayOn, 0);
    ReleaseInsert(page, s == S::MixProcA ? objgroup::kMixProcA : objgroup::kMixProcB, n);
  }
}

// ---- Strips, buses, mixes ----

void PageInit_ChannelDefaults(int page, int n) {
  std::string short_name;
  if (page == PageBuf_Live()) {
    short_name = Format("Ch%02d", n + 1);
  } else {
    // Strip kind and stereo member are read here and not reset, so the name follows the strip's
    // present role: kind 7 with member 0 gives "MstL".
    short_name = PageInit_StripKindName(n, PageObj_Get(page, objgroup::kStrips, n, objfield::kStripKind),
                                        PageObj_Get(page, objgroup::kStrips, n, objfield::kStereoMember));
  }
  InitText(page, S::Strips, n, F::ShortName, short_name);
  InitText(page, S::Strips, n, F::LongName, Format("Channel %02d", n + 1));
  Init(page, S::Strips, n, F::BackLink, kNone);
  Init(page, S::Strips, n, F::LinkGroup, kNone);
  // Strips 0 to 79 start muted at minus infinity; strips 80 to 83 start open at level 0.
  Init(page, S::Strips, n, F::Mute, n < 80 ? 1 : 0);
  Init(page, S::Strips, n, F::Level, n < 80 ? kLevelOff : 0);
  for (int i = 0; i < page::kStripCount; ++i) {
    // The cell of the strip to itself is left as it is.
    if (i == n) continue;
    Init(page, S::Strips, n, F::Route, 0, i, route::kOn);
    Init(page, S::Strips, n, F::Route, 0, i, route::kSend);
    // The same cells with the indices swapped: the other strips' routing to n is cleared as well.
    // Resetting one strip therefore changes records of all the others, though their pan cells
    // stay.
    Init(page, S::Strips, i, F::Route, 0, n, route::kOn);
    Init(page, S::Strips, i, F::Route, 0, n, route::kSend);
    Init(page, S::Strips, n, F::Route, kPanCentre, i, route::kPan);
  }
  for (int bus = 0; bus < page::kBusCount; ++bus) {
    // Only these two cells are cleared here. In a whole-page reset PageInit_PageBusDefaults runs
    // later and writes the bus's full set.
    Init(page, S::Buses, bus, F::Route, 0, n, route::kPreFader);
    Init(page, S::Buses, bus, F::Route, 0, n, route::kSend);
  }
}

void PageInit_PageBusDefaults(int page, int n) {
  BusCommon(page, n);
  InitText(page, S::Buses, n, F::LongName, "processing");
  // Owners of a page group that the builder has configured stay.
  if (!GroupConfigured(page)) BusOwnerToNone(page, n);
}

void PageInit_BusDefaults(int page, int n) {
  BusCommon(page, n);
  // The long name counts down while the short name counts up: bus 0 is "<01>" and "processing
  // 104", bus 103 is "<104>" and "processing 01".
  InitText(page, S::Buses, n, F::LongName, Format("processing %02d", 104 - n));
  BusOwnerToNone(page, n);
}

void PageInit_MixDefaults(int page, int n) {
  InitText(page, S::Mixes, n, F::ShortName, Format("<%02d>", n + 1));
  InitText(page, S::Mixes, n, F::LongName, "mix");
  Init(page, S::Mixes, n, F::SubIndex, kNone);
  Init(page, S::Mixes, n, F::Owner, kNone);
  Init(page, S::Mixes, n, F::MixChannel, kNoPatch);
  Init(page, S::Mixes, n, F::Resource, kNone, 0);
  Init(page, S::Mixes, n, F::Resource, kNone, 1);
  Init(page, S::Mixes, n, F::LinkGroup, kNone);
  Init(page, S::Mixes, n, F::Level, kLevelOff);
  Init(page, S::Mixes, n, F::Mute, 1);
  ObjectCellsToDefaults(page, S::Mixes, n);
}

std::string PageInit_StripKindName(int strip, int kind, int side) {
  // Four characters and the terminator. The blanks are what an unlisted kind or a strip outside 0
  // to 83 returns.
  char label[5] = "    ";
  if (strip < 0 || strip > 83) return label;
  const char letter = side == 0 ? 'L' : side == 1 ? 'R' : side == 2 ? 'C' : side == 3 ? 'M' : ' ';
  switch (kind) {
    case 0: return "IN";
    case 1: return "Brsk";
    case 2: return "MST";
    case 3: return "AUX";
    case 4: return "GRP";
    case 5: return "MTX";
    case 6: std::snprintf(label, sizeof label, "Grx%c", letter); break;
    case 7: std::snprintf(label, sizeof label, "Mst%c", letter); break;
    // The width of 4 pads 1.0 to " 1.0". A factor of 100.0 would need five characters and is cut
    // to "100.".
    case 8: std::snprintf(label, sizeof label, "%4.1f", Xfade_GetSpeedFactor()); break;
    case 9: return "MON";
    case 10: std::snprintf(label, sizeof label, "Mon%c", letter); break;
    case 15: return "VCA";
    default: break;
  }
  return label;
}

// ---- The whole page ----

void PageInit_ResetPage(int page, const std::string& name) {
  if (PageBuf_Get(page) == nullptr) return;
  // A page made under the outputs lock takes no outputs of the page its buffer held.
  const PageMadeAnew made;
  InitText(page, S::Header, 0, F::Note, "");
  for (int t = 0; t < 3; ++t) InitText(page, S::Header, t, F::PageText, "");
  InitText(page, S::Header, 0, F::PageName, name);

  Page_InitHeaderLong(page, S::Header, 0, F::FadeTime, 0, 0, 0);
  // The unset trigger comes from the timecode module and is not assumed to be 0, unlike the fade
  // time above.
  Page_InitHeaderLong(page, S::Header, 0, F::TimecodeTrigger, 0, 0, Timecode_None());
  Init(page, S::Header, 0, F::ChainOff, 1);
  Init(page, S::Header, 0, F::MidiBank, kNone);
  Init(page, S::Header, 0, F::MidiProgram, kNone);
  for (int b = 0; b < 16; ++b) Init(page, S::Header, 0, F::MidiOutByte, kNone, b);

  PageInit_AllInputs(page);
  PageInit_AllOutputs(page);
  for (int n = 0; n < page::kProcObjectCount; ++n) PageInit_ProcessDefaults(page, n);
  for (int n = 0; n < page::kStripCount; ++n) PageInit_ChannelDefaults(page, n);
  // Runs after the strips, whose defaults already touch some bus cells; here every bus gets its
  // complete routing row.
  for (int n = 0; n < page::kBusCount; ++n) PageInit_PageBusDefaults(page, n);
  for (int n = 0; n < page::kMixCount; ++n) PageInit_MixDefaults(page, n);
  for (int n = 0; n < page::kMixCount; ++n) PageInit_MixProcessDefaults(page, n);

  if (!GroupConfigured(page) && !Screen_Port().is_current(kScreenNone)) {
    // A hold suppresses only the request for the builder screen; the delay lines below are
    // released either way.
    if (g_screen_holds == 0) Screen_Port().request(kScreenBuilder);
    // Through the same entry that the owners are read from.
    for (int line = 0; line < kDelayLines; ++line) {
      PageObj_Set(page, objgroup::kDelayLines, line, kLineOwnerIndex, kNone);
      PageObj_Set(page, objgroup::kDelayLines, line, kLineOwnerGroup, kNone);
    }
  }
  // Comes last, when all records are written. The PageMadeAnew object above is still alive at this
  // point, as it is destroyed on return.
  PageBuf_MadeAnew(page);
}

PageInit_ScreenHold::PageInit_ScreenHold() { ++g_screen_holds; }
PageInit_ScreenHold::~PageInit_ScreenHold() { --g_screen_holds; }

// ---- Delay lines and show-wide resets ----

void PageInit_FreeDelayLine(int page, int group, int index) {
  // Does not stop at the first match, so an object that owns several lines loses all of them.
  for (int line = 0; line < kDelayLines; ++line) {
    if (PageObj_Get(page, objgroup::kDelayLines, line, kLineOwnerGroup) != group ||
        PageObj_Get(page, objgroup::kDelayLines, line, kLineOwnerIndex) != index)
      continue;
    PageObj_Set(page, objgroup::kDelayLines, line, kLineOwnerGroup, kNone);
    PageObj_Set(page, objgroup::kDelayLines, line, kLineOwnerIndex, kNone);
  }
}

void PageInit_MoveFlaggedBus(int page, int a) {
  // Takes the lowest flagged bus: with flags on 12 and 40, c becomes 12. It stays -1 when no flag
  // is set.
  int c = -1;
  for (int bus = 0; bus < page::kBusCount && c < 0; ++bus)
    if (State_GetAt(StateKey::BusFlag, bus, 0, 0) != 0) c = bus;
  // Without a flagged bus there is nothing to move; copying a onto itself and resetting it
  // would wipe bus a on every page of the group.
  if (c < 0 || c == a || !dk::InRange(a, page::kBusCount)) return;

  // Owner and sub-index must be read while bus c still has them, since PageInit_BusDefaults sets
  // both to 255 below.
  Page_Set(page, S::Buses, a, F::Owner, 0, 0, Page_Get(page, S::Buses, c, F::Owner));
  Page_Set(page, S::Buses, a, F::SubIndex, 0, 0, Page_Get(page, S::Buses, c, F::SubIndex));
  for (int item = 0; item < 17; ++item) {
    if (item == 1) continue;  // item 1 has no flag of its own
    State_SetAt(StateKey::RelaxBuses, a, item, 0, State_GetAt(StateKey::RelaxBuses, c, item, 0));
  }
  PageObj_Set(page, objgroup::kProcObjects, a, objfield::kDelayLine,
              PageObj_Get(page, objgroup::kProcObjects, c, objfield::kDelayLine));

  CopyOptions all;
  // Sets all 20 flags, including the graphic EQ flag 19 that CopyOptions_Fill leaves alone.
  all.flags.fill(1);
  ForPagesOfGroup(page, [&](int p) {
    // The copy has to come before the three resets of c, or bus a would receive defaults.
    // PageInit_BusDefaults is used because it clears the owner even in a configured page group.
    Page_CopyBusSet(p, p, c, a, all, 1);
    PageInit_BusDefaults(p, c);
    PageInit_ProcessDefaults(p, c);
    PageInit_FreeDelayLine(p, objgroup::kProcObjects, c);
  });

  Assign_ClearBus(c);
  // Only pages of one group were changed, so a strip may still own bus c on a page of another
  // group. One owner below 84 on any page keeps the flag set.
  bool owned = false;
  ForEveryPage([&](int p) { owned = owned || Page_Get(p, S::Buses, c, F::Owner) < page::kStripCount; });
  State_SetAt(StateKey::BusFlag, c, 0, 0, owned ? 1 : 0);
}

void PageInit_ResetBusAllPages(int n) {
  if (!dk::InRange(n, page::kBusCount)) return;
  ForEveryPage([&](int p) {
    // Read first, because PageInit_BusDefaults overwrites the patch with n. For bus 5 patched to
    // object 9, the patch becomes 5 and object 9 is the one reset.
    const int object = Page_Get(p, S::Buses, n, F::Patch);
    PageInit_BusDefaults(p, n);
    PageInit_ProcessDefaults(p, object);
  });
  PageInit_FreeDelayLine(Sel_GetPage(), objgroup::kProcObjects, n);
  Assign_ClearBus(n);
  // Written by its own call, so the result does not depend on the live buffer's number being below
  // PageCount().
  PageInit_BusDefaults(PageBuf_Live(), n);
  // The defaults reach the pages' own page groups; a bus without its flag is owned through
  // the common entry, which a show-wide reset frees as well.
  ShowCfg_Set(ShowCfgKey::PageGroups, 100, pgitem::kBusOwner, n, kNone);
  ShowCfg_Set(ShowCfgKey::PageGroups, 100, pgitem::kBusSubIndex, n, kNone);
  // Cleared without a search for owners, unlike in PageInit_MoveFlaggedBus, because the owner has
  // just been removed on every page.
  State_SetAt(StateKey::BusFlag, n, 0, 0, 0);
}

void PageInit_ResetMixAllPages(int n) {
  if (!dk::InRange(n, page::kMixCount)) return;
  ForEveryPage([&](int p) {
    // Only channels that this mix feeds: a channel patched to input n is another patch.
    for (int ch = 0; ch < 144; ++ch) {
      // The scan covers the kavi, line and dio outputs; core outputs from 144 up are not visited.
      if (Page_Get(p, S::ProcChannels, ch, F::Patch) == n && Page_Get(p, S::ProcChannels, ch, F::PatchKind) == kMixFeed)
        Page_Set(p, S::ProcChannels, ch, F::Patch, 0, 0, kNone);
    }
    PageInit_MixDefaults(p, n);
    PageInit_MixProcessDefaults(p, n);
    Init(p, S::MixProcA, n, F::InternalProcess, kNone);
    Init(p, S::MixProcB, n, F::InternalProcess, kNone);
  });
  // Each of the two processing records can own lines under its own group, so both groups are
  // searched.
  PageInit_FreeDelayLine(Sel_GetPage(), objgroup::kMixProcA, n);
  PageInit_FreeDelayLine(Sel_GetPage(), objgroup::kMixProcB, n);
  Assign_ClearMix(n);
  PageInit_MixDefaults(PageBuf_Live(), n);
}

void PageInit_ResetAllFreeFaders() {
  for (int strip = 0; strip < page::kStripCount; ++strip) {
    if (State_GetAt(StateKey::FaderFree, strip, 0, 0) == 0) continue;
    ForEveryPage([&](int p) {
      for (int bus = 0; bus < page::kBusCount; ++bus) {
        // Ownership is tested page by page, so the same bus can be reset on one page and kept on
        // another where a different strip owns it.
        if (Page_Get(p, S::Buses, bus, F::Owner) != strip) continue;
        PageInit_BusDefaults(p, bus);
        PageInit_ProcessDefaults(p, bus);
        PageInit_FreeDelayLine(p, objgroup::kProcObjects, bus);
      }
    });
    // Kind and side are read before the flag is cleared and written back afterwards, so the strip
    // keeps both whatever clearing the flag does to them.
    const int kind = PageObj_Get(-2, objgroup::kStrips, strip, objfield::kStripKind);
    const int side = PageObj_Get(-2, objgroup::kStrips, strip, objfield::kStereoMember);
    State_SetAt(StateKey::FaderFree, strip, 0, 0, 0);
    PageObj_Set(-2, objgroup::kStrips, strip, objfield::kStripKind, kind);
    PageObj_Set(-2, objgroup::kStrips, strip, objfield::kStereoMember, side);
  }
  // Clears the flags of all buses, including those that no free strip owned.
  for (int bus = 0; bus < page::kBusCount; ++bus) State_SetAt(StateKey::BusFlag, bus, 0, 0, 0);
}

void PageInit_CentreSendPansAllPages(int a) {
  if (!dk::InRange(a, page::kStripCount)) return;
  ForEveryPage([&](int p) {
    // Read on each page, since a strip can be an input on one page and an aux on another. Inputs
    // are matched against bus owners, auxes and groups against mix owners.
    const int kind = PageObj_Get(p, objgroup::kStrips, a, objfield::kStripKind);
    S section;
    int count;
    if (kind == stripkind::kInput) {
      section = S::Buses;
      count = page::kBusCount;
    } else if (kind == stripkind::kAux || kind == stripkind::kGroup) {
      section = S::Mixes;
      count = page::kMixCount;
    } else {
      // Leaves only the lambda: this page is skipped and the loop goes on with the next one.
      return;
    }
    // True once the strip owns an object whose sub-index is 255. If all its objects have a
    // sub-index, or it owns none, the page's pans stay as they are.
    bool unpaired = false;
    for (int o = 0; o < count && !unpaired; ++o)
      unpaired = Page_Get(p, section, o, F::Owner) == a && Page_Get(p, section, o, F::SubIndex) == kNone;
    if (!unpaired) return;
    // Unlike PageInit_ChannelDefaults, this includes the strip's cell to itself.
    for (int i = 0; i < page::kStripCount; ++i) Init(p, S::Strips, a, F::Route, kPanCentre, i, route::kPan);
  });
}
