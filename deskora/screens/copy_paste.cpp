/*
 * Copies a strip's settings and objects onto selected strips of the current page, and copies
 * chosen strips, buses and mixes from the current page onto marked pages. Copying records a
 * descriptor and a source table; pasting builds a target table, toggles change the selection in
 * both, and the apply step edits a work page that replaces the real one once every step has
 * succeeded. The second operation also assembles each page in the work buffer. Both screens share
 * one state object and one options panel, so a screen's enter routine must run before its run
 * routine.
 */
#include "deskora/screens/copy_paste.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "deskora/engine/desk_output.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/lock.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_copy.h"
#include "deskora/model/page_defaults.h"
#include "deskora/model/page_record.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_file.h"
#include "deskora/model/system_config.h"
#include "deskora/model/system_config_file.h"
#include "deskora/model/topology.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/frames.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/screens.h"
#include "deskora/screens/strips.h"
#include "deskora/screens/widgets.h"
#include "deskora/windows/patch_window.h"

namespace {

// Stands for "none" in the byte-sized descriptor and entry fields, because 0 is a valid strip,
// object and resource number. The options panel also writes it over greyed options, and the redraw
// caches use it to force a redraw.
constexpr int kNone = 255;
constexpr int kCodeLeftPress = 146;
constexpr int kRootShows = 2;
constexpr int kMixFeed = 14;

// Descriptor bytes.
enum : int { kDStrip, kDKind, kDControlled, kDObject, kDLevelSection, kDIndex, kDClass, kDUsers, kDOwnLevel,
             kDFollower, kDSelected, kDMixType };
// Entry bytes.
enum : int { kESel, kEOwner, kESub, kEResource, kEFeeds, kECreated = 5, kEReset = 6 };

// The options panel as last set up. The record pointer is borrowed and edited in place; while it
// is null the panel neither draws nor changes anything.
struct Panel {
  int x = 0, y = 0, w = 0, h = 0;
  std::uint8_t* record = nullptr;
  int show_deployment = 0;
};

// One instance holds the state of both screens. The clip and over members keep their contents
// between passes, while options and error describe the apply that is running or ran last.
struct State {
  ClipboardState clip;
  OverramSelection over;
  Panel panel;
  // The page order the OVERRAM list was drawn under.
  unsigned over_order = 0;
  // Starts at -1, which no strip number equals, so the first pass counts as a change of strip and
  // redraws the buttons.
  int over_last_current = -1;
  // The state each of the 80 strip buttons was last drawn with. Filling it with 255, which is
  // neither on nor off, makes the next pass redraw them.
  std::array<std::uint8_t, 80> over_shown{};
  bool force = true;
  // The options in force during an apply.
  std::array<std::uint8_t, 20> options{};
  // 0 is success, 1 means no ownerless object was left, 2 means no free resource was left.
  // Paste_Apply returns this number and the screen picks its message from it.
  int error = 0;
};
State g;

int Page() { return Sel_GetPage(); }
int Current() { return State_Get(StateKey::CurrentStrip); }
// The upper bound lets callers pass a descriptor byte of 255 and get false instead of an
// out-of-range read.
bool FaderFree(int strip) { return strip < 84 && State_GetAt(StateKey::FaderFree, strip, 0, 0) == 1; }
int PageGroupOf(int page) {
  const PageRecord* r = PageBuf_Get(page);
  return r != nullptr ? r->bytes[page::kPageGroup] : kNone;
}
// Any section other than 2 reads as buses, so code that must skip strips without objects has to
// test clip.section itself, as the copy does.
PageSection Section() { return g.clip.section == 2 ? PageSection::Mixes : PageSection::Buses; }
const StripDescriptor& Copied() { return g.clip.copied; }
int C(int byte) { return Copied().b[static_cast<std::size_t>(byte)]; }
// A follower byte of 0 means a channel was copied; anything else is a deployment, which stands for
// one object of the strip that controls it.
bool CopiedIsChannel() { return C(kDFollower) == 0; }
// The object index is 255 when the copied strip has no single object of its own. It may still own
// objects, which kDUsers tells.
bool CopiedHasObject() { return C(kDIndex) != kNone; }
// T reads and writes the target table, the objects as they will be after the paste. S does the
// same for the copied objects and D for the 84 destination strips. None of them checks its index.
std::uint8_t& T(int j, int byte) { return g.clip.target[static_cast<std::size_t>(j)].b[static_cast<std::size_t>(byte)]; }
std::uint8_t& S(int j, int byte) { return g.clip.source[static_cast<std::size_t>(j)].b[static_cast<std::size_t>(byte)]; }
std::uint8_t& D(int strip, int byte) {
  return g.clip.destinations[static_cast<std::size_t>(strip)].b[static_cast<std::size_t>(byte)];
}
CopyOptions Options() {
  CopyOptions o;
  std::copy(g.options.begin(), g.options.end(), o.flags.begin());
  return o;
}
// Bounds the loops over the target table to its 105 entries, whatever capacity the copy recorded.
int Count() { return std::clamp(g.clip.count, 0, 105); }
bool InRect(int x, int y, int x1, int y1, int x2, int y2) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
bool LeftIn(int x1, int y1, int x2, int y2) {
  return InputEvent_GetCode() == kCodeLeftPress && InRect(Mouse_GetX(), Mouse_GetY(), x1, y1, x2, y2);
}

// ---- Descriptors ----

StripDescriptor Paste_DescribeStrip(int page, int strip) {
  StripDescriptor d;
  // Each answer is cut to its low byte to fit the descriptor, so an answer of -1 is stored as 255,
  // the same value as "none".
  auto q = [&](int question) { return static_cast<std::uint8_t>(Topology_Query(page, strip, question) & 0xFF); };
  d.b[kDStrip] = static_cast<std::uint8_t>(strip);
  d.b[kDKind] = q(stripq::kKind);
  d.b[kDControlled] = q(stripq::kControlled);
  d.b[kDObject] = q(stripq::kLevelElement);
  d.b[kDLevelSection] = q(stripq::kLevelSection);
  d.b[kDIndex] = q(stripq::kObject);
  d.b[kDClass] = q(stripq::kClass);
  d.b[kDUsers] = q(stripq::kObjectsOwned);
  d.b[kDOwnLevel] = q(stripq::kOwnLevel);
  d.b[kDFollower] = q(stripq::kFollower);
  d.b[kDSelected] = 0;
  // 1 for a strip that acts on a mix, 0 for an input, 255 for neither. Only strips with equal
  // values can be pasted onto each other.
  d.b[kDMixType] = Topology_Query(page, strip, stripq::kActsOnMix) == 1   ? 1
                   : Topology_Query(page, strip, stripq::kInputType) == 1 ? 0
                                                                           : kNone;
  return d;
}

// As a destination: the object index comes from the destination table.
StripDescriptor Paste_DescribeDestination(int page, int strip) {
  // Reads the target table, so Paste_Prepare must have filled it. After a toggle has claimed an
  // entry, the same strip is described with that entry as its object.
  StripDescriptor d = Paste_DescribeStrip(page, strip);
  const int owner = d.b[kDControlled];
  int found = kNone;
  if (d.b[kDFollower] == 0) {
    // A channel's own object is the entry it owns without a sub index. Entries with a sub index
    // belong to its followers and are passed over.
    for (int j = 0; j < Count() && found == kNone; ++j)
      if (T(j, kEOwner) == owner && T(j, kESub) == kNone) found = j;
    d.b[kDObject] = static_cast<std::uint8_t>(strip);
  } else {
    // A follower's object is owned by the controlling strip and carries the follower as sub index.
    // Strip 12 controlled by strip 3, for instance, looks for owner 3, sub 12, and gets 255 if
    // there is none.
    for (int j = 0; j < Count() && found == kNone; ++j)
      if (T(j, kEOwner) == owner && T(j, kESub) == strip) found = j;
    d.b[kDObject] = static_cast<std::uint8_t>(found);
  }
  d.b[kDIndex] = static_cast<std::uint8_t>(found);
  return d;
}

// Kinds 8 and 9 are refused, and the mix type must equal the copied strip's, so an input cannot be
// pasted onto a mix strip or the reverse.
bool Paste_IsDestination(const StripDescriptor& d) {
  return d.b[kDKind] != 8 && d.b[kDKind] != 9 && d.b[kDMixType] == C(kDMixType);
}

// ---- Object routines (work on the work page; set g.error) ----

int Paste_FirstFreeResource() {
  // Searches the target table and not the page, so resources handed out earlier in the same paste
  // count as used. With 0, 1 and 3 taken the answer is 2; 255 means all are taken.
  const int resources = std::min(SysCfg_Get(16), 256);
  const int entries = std::min(SysCfg_Get(17), 105);
  for (int r = 0; r < resources && r < 32; ++r) {
    bool used = false;
    for (int j = 0; j < entries && !used; ++j) used = T(j, kEResource) == r;
    if (!used) return r;
  }
  return kNone;
}

// Copies one clipboard object onto a work page object. It fails only when a resource is needed and
// none is free.
bool Paste_CopyObject(int src, int dst) {
  // An index out of range, 255 included, means there is nothing to copy and counts as success, so
  // callers need not test for it first.
  if (src < 0 || src >= 105 || dst < 0 || dst >= 105) return true;
  const CopyOptions o = Options();
  // A resource is taken only when patches are copied, the source feeds a processing channel and
  // the target has no resource yet. An existing resource is kept.
  if (o[copyflag::kPatches] && S(src, kEFeeds) != 0 && T(dst, kEResource) == kNone) {
    const int r = Paste_FirstFreeResource();
    if (r == kNone) {
      g.error = 2;
      return false;
    }
    T(dst, kEResource) = static_cast<std::uint8_t>(r);
  }
  if (g.clip.section == 2) {
    // Marks even a mix that already existed, so that Paste_Apply writes its owner, sub index and
    // resource from the table, including a resource assigned just above.
    T(dst, kECreated) = 1;
    Page_CopyMixSet(g.clip.clipboard, g.clip.work, src, dst, o, 1);
  } else {
    Page_CopyBusSet(g.clip.clipboard, g.clip.work, src, dst, o, 1);
  }
  return true;
}

// Takes the first ownerless entry for the strip and copies the source object into it. The entry is
// claimed before the copy, so a failed copy leaves it claimed until Paste_Prepare rebuilds the
// table.
bool Paste_AllocateObject(int src, int strip, bool with_sub) {
  int c = kNone;
  for (int j = 0; j < Count() && c == kNone; ++j)
    if (T(j, kEOwner) == kNone) c = j;
  if (c == kNone) {
    g.error = 1;
    return false;
  }
  T(c, kECreated) = 1;
  T(c, kEOwner) = static_cast<std::uint8_t>(strip);
  // With the sub index kept, the new object serves the same follower as the source did. Without
  // it, the object becomes the strip's own one.
  T(c, kESub) = with_sub && src >= 0 && src < 105 ? S(src, kESub) : kNone;
  return Paste_CopyObject(src, c);
}

// Gives the destination a new object for each selected source object. It stops at the first
// failure with g.error set, and the entries already claimed are left for the caller to discard.
bool Paste_CopyAllObjects(int from_strip, int to_strip) {
  for (int k = 0; k < 105; ++k) {
    if (S(k, kESel) == 0 || S(k, kEOwner) != from_strip) continue;
    if (!Paste_AllocateObject(k, to_strip, true)) return false;
  }
  return true;
}

// Overwrites objects the destination already has, pairing them by sub index: the source object for
// sub 10 goes to the destination's object for sub 10. A source object without a partner is skipped
// and nothing is allocated.
bool Paste_CopyMatchingObjects(int from_strip, int to_strip) {
  for (int k = 0; k < 105; ++k) {
    if (S(k, kESel) == 0 || S(k, kEOwner) != from_strip) continue;
    for (int c = 0; c < Count(); ++c)
      if (T(c, kEOwner) == to_strip && T(c, kESub) == S(k, kESub) && !Paste_CopyObject(k, c)) return false;
  }
  return true;
}

void Paste_FreeStripObjects(int strip) {
  for (int j = 0; j < Count(); ++j) {
    if (T(j, kEOwner) != strip) continue;
    // Clearing the owner makes the entry available to Paste_AllocateObject at once. The reset flag
    // survives that reuse, so Paste_Apply clears the old object on the pages before it writes the
    // new owner.
    T(j, kEReset) = 1;
    T(j, kEOwner) = T(j, kESub) = T(j, kEResource) = kNone;
    if (g.clip.section == 2) {
      PageInit_MixDefaults(g.clip.work, j);
      PageInit_MixProcessDefaults(g.clip.work, j);
    } else {
      // The process number is read through the bus's patch before the bus gets its defaults, while
      // the patch still holds the old assignment.
      const int object = Page_Get(g.clip.work, PageSection::Buses, j, PageField::Patch);
      PageInit_BusDefaults(g.clip.work, j);
      PageInit_ProcessDefaults(g.clip.work, object);
    }
  }
}

// The copied objects for destination strip i; false on the first error.
bool PasteOntoStrip(int i) {
  const CopyOptions o = Options();
  const StripDescriptor& d = g.clip.destinations[static_cast<std::size_t>(i)];
  const int copied_strip = C(kDControlled);
  // If the copied strip, its controlling strip or the destination is fader free, no new object is
  // allocated; objects that already exist can still be overwritten.
  const bool either_free = FaderFree(copied_strip) || FaderFree(C(kDStrip)) || FaderFree(i);
  const bool dest_has_object = d.b[kDIndex] != kNone;
  // Existing objects may be replaced only with option 18, deployment, ticked. A destination that
  // owns none loses nothing, so it may receive one without the option.
  const bool may_allocate = (o[18] || d.b[kDUsers] == 0) && !either_free;
  // i's own objects go, then one takes the copied object's place.
  auto allocate = [&](int src) {
    Paste_FreeStripObjects(i);
    return Paste_AllocateObject(src, i, false);
  };
  if (CopiedIsChannel()) {
    // The strip's own settings are copied whatever happens to its objects below.
    Page_CopyStripSet(g.clip.clipboard, g.clip.work, copied_strip, i, o);
    if (!CopiedHasObject()) {
      // The copied channel has no object of its own, only those of its followers. They come along
      // only with deployment ticked, and without any there is nothing more to do.
      if (!o[18] || C(kDUsers) == 0) return true;
      // In these cases the destination keeps its objects and takes values for equal sub indexes.
      // Otherwise its objects are freed and rebuilt as copies of the source's, which can run out
      // of free entries.
      const bool matching = (d.b[kDKind] == stripkind::kMatrix && d.b[kDClass] != C(kDClass)) ||
                            i == copied_strip || either_free;
      if (matching) return Paste_CopyMatchingObjects(copied_strip, i);
      Paste_FreeStripObjects(i);
      return Paste_CopyAllObjects(copied_strip, i);
    }
    if (dest_has_object) return Paste_CopyObject(C(kDIndex), d.b[kDIndex]);
    if (may_allocate) return allocate(C(kDIndex));
    return true;
  }
  // A deployment was copied, so the source is an object in the given section, and its values go to
  // the strip's own fields.
  Page_CopyStripToStrip(g.clip.clipboard, g.clip.work, g.clip.section, C(kDObject), i, o);
  if (dest_has_object) return Paste_CopyObject(C(kDIndex), d.b[kDIndex]);
  if (may_allocate) {
    Paste_FreeStripObjects(i);
    for (int s = 0; s < 84; ++s) Page_Set(g.clip.work, PageSection::Strips, i, PageField::Route, s, route::kPan, 47);
    return Paste_AllocateObject(C(kDIndex), i, false);
  }
  return true;
}

void LedsOff() {
  for (int i = 0; i < 80; ++i) Desk_SetFaderLed(i, 0);
}

}  // namespace

// ---- Options panel ----

namespace {
// One check box: index is its byte in the 20-byte options record, and code is handed to the check
// box. The order of the tables sets the rows on screen, not the order of the bytes.
struct OptionBox {
  int index;
  const char* label;
  int code;
};
constexpr OptionBox kLeft[] = {{18, "Deployment", 0}, {4, "Patch", 0},   {0, "Phantom", 176}, {1, "Gain", 0},
                               {2, "Label", 0},        {3, "Delay", 173}, {7, "Phase", 171},   {9, "Gate", 168},
                               {10, "Compressor", 169}, {11, "Pequ", 170}};
constexpr OptionBox kRight[] = {{8, "Low Cut", 172}, {17, "Insert", 189}, {6, "Oscillator", 164}, {5, "Link", 0},
                                {12, "Mute", 0},     {13, "Fader Level", 0}, {15, "Routing", 0}, {14, "Pan", 0},
                                {16, "Send Level", 0}, {19, "Gequ", 0}};
}  // namespace

void CopyOptions_Setup(int x, int y, int w, int h, std::uint8_t* record, int show_deployment) {
  // Keeps the pointer itself, so each tick lands directly in the caller's record, which must
  // outlive the panel's use.
  g.panel = Panel{x, y, w, h, record, show_deployment};
  Draw_FramedLabel(x, y, w, h, 1, 226, "Preferences");
  CheckBox_InvalidateAll();
}

namespace {
// The options a grey mask greys out: shown unticked, and never applied.
std::array<bool, 20> Greyed(int grey_mask) {
  // The mask bits add up: mask 5 greys options 0, 6 and 18 from bit 1, and 14 and 18 from bit 4.
  std::array<bool, 20> greyed{};
  auto grey = [&](std::initializer_list<int> list) {
    for (int i : list) greyed[static_cast<std::size_t>(i)] = true;
  };
  if ((grey_mask & 1) != 0) grey({0, 6, 18});
  if ((grey_mask & 2) != 0) grey({9, 11, 10, 7, 3, 1, 2});
  if ((grey_mask & 4) != 0) grey({14, 18});
  return greyed;
}
}  // namespace

std::array<std::uint8_t, 20> CopyOptions_Shown(const std::uint8_t* record, int grey_mask) {
  // Works on a copy, so the operator's ticks stay in the record. A null record gives twenty
  // unticked options.
  std::array<std::uint8_t, 20> shown{};
  if (record == nullptr) return shown;
  const std::array<bool, 20> greyed = Greyed(grey_mask);
  for (std::size_t i = 0; i < shown.size(); ++i) shown[i] = greyed[i] ? 0 : record[i];
  return shown;
}

// Runs one pass of the panel and returns how many usable options are ticked. Callers treat 0 as no
// preference selected.
int CopyOptions_Run(int grey_mask) {
  std::uint8_t* rec = g.panel.record;
  if (rec == nullptr) return 0;
  std::array<std::uint8_t, 20> saved{};
  const std::array<bool, 20> greyed = Greyed(grey_mask);
  for (std::size_t i = 0; i < greyed.size(); ++i) {
    if (!greyed[i]) continue;
    // The real value is set aside and 255 takes its place for this pass, which also makes
    // CopyOptions_SetAll leave the option alone. An early return added below would leave 255 in
    // the record.
    saved[i] = rec[i];
    rec[i] = kNone;
  }
  // Ten rows share the height less a 20 pixel margin: a panel 304 high gives (304 - 20) / 10 = 28
  // pixels a row.
  const int a = (g.panel.h - 20) / 10;
  int count = 0;
  int row = 0;
  for (const OptionBox& b : kLeft) {
    // Skipping before the row is advanced moves the other boxes up, so a hidden deployment box
    // leaves no gap.
    if (b.index == 18 && g.panel.show_deployment == 0) continue;
    CheckBox_RunBound(b.index, g.panel.x + 20, g.panel.y + 20 + row * a, &rec[b.index], b.label, 3, b.code, 0, 0);
    ++row;
  }
  row = 0;
  for (const OptionBox& b : kRight) {
    CheckBox_RunBound(b.index, g.panel.x + g.panel.w / 2 + 20, g.panel.y + 20 + row * a, &rec[b.index], b.label, 3,
                      b.code, 0, 0);
    ++row;
  }
  const int by = g.panel.y + g.panel.h + 10;
  // The two 100-wide buttons split the remaining width into three gaps. A panel at 240 with width
  // 320 has gaps of 40 and puts them at 280 and 420.
  if (Button_Run(495, g.panel.x + (g.panel.w - 200) / 3, by, 100, 25, 0, "SELECT ALL", 0, 0, 0) != 0) {
    CopyOptions_SetAll(1);
    CheckBox_InvalidateAll();
  }
  if (Button_Run(494, g.panel.x + 2 * (g.panel.w - 200) / 3 + 100, by, 100, 25, 0, "UNSELECT ALL", 0, 0, 0) != 0) {
    CopyOptions_SetAll(0);
    CheckBox_InvalidateAll();
  }
  // Counted after the buttons have run, so a click on either one shows in this pass's result. A
  // hidden deployment option does not count even when its byte is set.
  for (int i = 0; i < 20; ++i) {
    if (greyed[static_cast<std::size_t>(i)] || (i == 18 && g.panel.show_deployment == 0)) continue;
    if (rec[i] != 0) ++count;
  }
  for (int i = 0; i < 20; ++i)
    if (greyed[static_cast<std::size_t>(i)]) rec[i] = saved[static_cast<std::size_t>(i)];
  return count;
}

void CopyOptions_SetAll(int value) {
  if (g.panel.record == nullptr) return;
  // Bytes of 255 are greyed for this pass and keep that mark. A hidden deployment option is not
  // marked this way and is set with the rest.
  for (int i = 0; i < 20; ++i)
    if (g.panel.record[i] != kNone) g.panel.record[i] = static_cast<std::uint8_t>(value);
}

// ---- Copy ----

void CopyPaste_Copy(int strip, int quiet) {
  // On the paste screen a new copy would replace the source under the current selection, so it is
  // ignored; a quiet value of 1 just requests the screen again.
  if (Screen_IsCurrent(kScreenPaste)) {
    if (quiet == 1) Screen_Request(kScreenPaste);
    return;
  }
  const int page = Page();
  if (strip < 0 || strip >= 84) {
    MsgBox_Ok("NO CHANNEL TO COPY", 0);
    return;
  }
  const StripDescriptor d = Paste_DescribeStrip(page, strip);
  // Kinds 8 and 9, unknown kinds and strips without a level element cannot be copied. The check
  // comes before any clipboard field is written, so an earlier copy survives a refusal.
  if (d.b[kDKind] == 8 || d.b[kDKind] == 9 || d.b[kDKind] == kNone || d.b[kDObject] == kNone) {
    MsgBox_Ok("NO CHANNEL TO COPY", 0);
    return;
  }
  ClipboardState& c = g.clip;
  c.copied = d;
  // The page's identifier is kept beside the clipboard so that Paste_Mark can tell whether the
  // page on show is the one copied from.
  c.source_page = PageBuf_IdOf(page);
  const std::string name = Page_GetText(page, PageSection::Header, 0, PageField::PageName);
  // At most eight characters of the page name are kept for the paste title.
  std::snprintf(c.source_name, sizeof c.source_name, "%.8s", name.c_str());
  c.clipboard = PageBuf_ChannelClipboard();
  c.work = PageBuf_PasteWork();
  // The page as recalled: a fade's values and the outputs lock's are no page's.
  PageBuf_Copy(PageBuf_StoredBuffer(page), c.clipboard);
  // 2 is the value that every paste routine tests for before it uses the clipboard.
  c.copied_flag = 2;
  if (quiet == 0) MsgBox_Flash("COPYING..", 2, 43);
  c.section = Topology_Query(page, strip, stripq::kSection);
  // The number of target entries a paste may use. A capacity of 255 means none and becomes 0,
  // which keeps the loops over the targets empty.
  c.count = SysCfg_Get(29) == 2 ? 104 : Topology_Query(page, strip, stripq::kCapacity);
  if (c.count == kNone) c.count = 0;
  for (auto& e : c.source) e.b.fill(0);
  const PageSection section = Section();
  if (d.b[kDFollower] == 0) {
    const int owner = d.b[kDControlled];
    // The section test sits in the loop condition, so a strip whose section is neither buses nor
    // mixes collects no objects.
    for (int i = 0; i < 105 && (c.section == 1 || c.section == 2); ++i) {
      if (Page_Get(page, section, i, PageField::Owner) != owner) continue;
      S(i, kESel) = 1;
      S(i, kEOwner) = static_cast<std::uint8_t>(owner);
      S(i, kESub) = static_cast<std::uint8_t>(Page_Get(page, section, i, PageField::SubIndex));
      S(i, kEResource) = static_cast<std::uint8_t>(Page_Get(page, section, i, PageField::Resource));
      int feeds = 0;
      // Records whether any of the 80 processing channels is patched from this mix, stopping at
      // the first. Paste_CopyObject gives a resource only to copies of such mixes.
      if (c.section == 2)
        for (int ch = 0; ch < 80 && feeds == 0; ++ch)
          feeds = Page_Get(page, PageSection::ProcChannels, ch, PageField::Patch) == i &&
                  Page_Get(page, PageSection::ProcChannels, ch, PageField::PatchKind) == kMixFeed;
      S(i, kEFeeds) = static_cast<std::uint8_t>(feeds);
    }
  } else if (d.b[kDIndex] < 105) {
    // A copied deployment selects just its own object. The feeds byte stays 0, so pasting it takes
    // no resource.
    S(d.b[kDIndex], kESel) = 1;
  }
  if (quiet != 0) CopyPaste_Paste();
}

// Builds the target table and the destinations from the current page. It clears every target and
// destination selection, so it runs when a paste starts and again after a failed one.
void Paste_Prepare() {
  const int page = Page();
  const PageSection section = Section();
  for (int j = 0; j < 105; ++j) {
    auto& e = g.clip.target[static_cast<std::size_t>(j)].b;
    e.fill(0);
    // Owner, sub index and resource need 255 as their empty value, since the 0 left by the fill
    // would mean strip 0 and resource 0. Entries past the count stay this way.
    e[kEOwner] = e[kESub] = e[kEResource] = kNone;
    if (j >= Count()) continue;
    int owner = Page_Get(page, section, j, PageField::Owner);
    // A flagged bus without an owner on this page may have one on another. The first owner found
    // is used, so the bus is not mistaken for a free one and handed out.
    if (owner == kNone && section == PageSection::Buses && State_GetAt(StateKey::BusFlag, j, 0, 0) != 0) {
      for (int p = 0; p < State_Get(StateKey::PageCount) && owner == kNone; ++p)
        owner = Page_Get(p, section, j, PageField::Owner);
    }
    e[kEOwner] = static_cast<std::uint8_t>(owner);
    e[kESub] = static_cast<std::uint8_t>(Page_Get(page, section, j, PageField::SubIndex));
    e[kEResource] = static_cast<std::uint8_t>(Page_Get(page, section, j, PageField::Resource));
  }
  // Must follow the loop above, because describing a destination looks up its object in the target
  // table.
  for (int s = 0; s < 84; ++s) g.clip.destinations[static_cast<std::size_t>(s)] = Paste_DescribeDestination(page, s);
}

void CopyPaste_Paste() {
  if (g.clip.copied_flag != 2) {
    MsgBox_Ok("NO CHANNEL TO COPY", 0);
    return;
  }
  // A copied fader free strip may be pasted only onto a page of the same group as the page held in
  // the clipboard.
  if (FaderFree(C(kDStrip)) && PageGroupOf(g.clip.clipboard) != PageGroupOf(Page())) {
    MsgBox_Ok("Fader Free can only be pasted on same page group", 0);
    return;
  }
  g.clip.work = PageBuf_PasteWork();
  Paste_Prepare();
  const int current = Current();
  // The current strip is selected in advance when it is a suitable channel other than the copied
  // strip. A follower has to be chosen by hand.
  if (current >= 0 && current < 84 && current != C(kDStrip)) {
    const StripDescriptor& d = g.clip.destinations[static_cast<std::size_t>(current)];
    if (d.b[kDFollower] == 0 && d.b[kDMixType] == C(kDMixType) && d.b[kDKind] != 8 && d.b[kDKind] != 9)
      Paste_ToggleDestination(current);
  }
  Screen_Request(kScreenPaste);
}

// Flips the selection that belongs to a strip. A channel selects itself with its objects, a
// follower of the copied channel picks which source objects come along, and other followers may
// pick a single target object.
void Paste_ToggleDestination(int a) {
  if (a < 0 || a >= 84 || g.clip.copied_flag != 2) return;
  const int page = Page();
  const StripDescriptor d = Paste_DescribeDestination(page, a);
  if (!Paste_IsDestination(d)) return;
  const int controlled = d.b[kDControlled];
  if (d.b[kDFollower] == 0) {
    std::uint8_t& sel = D(controlled, kDSelected);
    sel = sel != 0 ? 0 : 1;
    D(controlled, kDIndex) = d.b[kDIndex];
    // The channel's objects take the strip's new state instead of being flipped one by one, so
    // they agree with it afterwards.
    for (int j = 0; j < Count(); ++j)
      if (T(j, kEOwner) == controlled) T(j, kESel) = sel;
  }
  // Copying a channel selects all its objects. Switching one off here makes Paste_CopyAllObjects
  // and Paste_CopyMatchingObjects pass over it.
  if (d.b[kDFollower] != 0 && controlled == C(kDControlled) && d.b[kDObject] < 105 && CopiedIsChannel())
    S(d.b[kDObject], kESel) = S(d.b[kDObject], kESel) != 0 ? 0 : 1;
  // Reached when the copied strip has exactly one object and the destination's controlling strip
  // does not. The paste then goes to the object behind this follower.
  if (d.b[kDFollower] != 0 && CopiedHasObject() && C(kDUsers) == 1 &&
      Topology_Query(page, controlled, stripq::kObjectsOwned) != 1) {
    // Uses the follower's present object, or the first ownerless entry when it has none.
    int c = d.b[kDObject] < 105 ? d.b[kDObject] : kNone;
    if (c == kNone)
      for (int j = 0; j < Count() && c == kNone; ++j)
        if (T(j, kEOwner) == kNone) c = j;
    if (c == kNone) {
      MsgBox_Ok(g.clip.section == 2 ? "NOT ENOUGH MIX" : "NOT ENOUGH PROCESSING", 0);
      return;
    }
    T(c, kESel) = T(c, kESel) != 0 ? 0 : 1;
    // A free entry is claimed at once, with the follower as sub index, so the next description of
    // the strip finds it and a second follower cannot take it.
    if (T(c, kESel) != 0 && T(c, kECreated) == 0 && T(c, kEOwner) == kNone) {
      T(c, kECreated) = 1;
      T(c, kEOwner) = static_cast<std::uint8_t>(controlled);
      T(c, kESub) = static_cast<std::uint8_t>(a);
    } else if (T(c, kESel) == 0 && T(c, kECreated) != 0) {
      // Deselecting gives back an entry that was claimed by selecting it. Entries that came from
      // the page have no created mark here and keep their owner.
      T(c, kECreated) = 0;
      T(c, kEOwner) = T(c, kESub) = kNone;
    }
  }
}

void Paste_ToggleRange(int value1) {
  // The current strip is left out at either end, so a range extends from it. From strip 10, a
  // value of 14 toggles 11 to 14, 6 toggles 6 to 9, and 10 toggles nothing.
  const int current = Current();
  if (current < 0 || current >= 84) return;
  const int v = std::clamp(value1, 0, 83);
  if (v < current) {
    for (int s = v; s < current; ++s) Paste_ToggleDestination(s);
  } else {
    for (int s = current + 1; s <= v; ++s) Paste_ToggleDestination(s);
  }
}

// Returns 0 on success and also when there was nothing to do, else the error number. The selection
// is used up, so another attempt needs Paste_Prepare first.
int Paste_Apply(const std::uint8_t* options) {
  if (options == nullptr || g.clip.copied_flag != 2) return 0;
  const PageBuf_AsRecalled recalled;
  std::copy(options, options + 20, g.options.begin());
  // Deployment is switched off when a mix strip was copied, even if the caller passes it ticked.
  if (C(kDMixType) == 1) g.options[18] = 0;
  // Owners of flagged buses live in the show configuration: a failed paste puts it back too.
  const auto state_before = std::make_unique<ConsoleState>(State_Block());
  g.error = 0;
  const int page = Page();
  // All edits go to this copy, so stopping halfway leaves the page itself as it was.
  PageBuf_Copy(page, g.clip.work);
  // Strips go first because they can free and allocate objects. The loop after it then handles the
  // objects selected in the target table.
  for (int i = 0; i < 84 && g.error == 0; ++i)
    if (D(i, kDSelected) != 0) PasteOntoStrip(i);
  for (int j = 0; j < 105 && g.error == 0; ++j) {
    if (T(j, kESel) == 0) continue;
    // A channel with its own object also passes strip fields to the selected object. A copied
    // deployment has no strip fields, so its object alone is copied.
    if (CopiedIsChannel() && CopiedHasObject()) {
      if (Paste_CopyObject(C(kDIndex), j))
        Page_CopyStripFields(g.clip.clipboard, g.clip.work, g.clip.section, C(kDControlled), j, Options());
    } else if (!CopiedIsChannel()) {
      Paste_CopyObject(C(kDIndex), j);
    }
  }
  if (g.error != 0) {
    // The page was not yet written, so putting the console state back completes the undo.
    State_Block() = *state_before;
    return g.error;
  }
  // The outputs the lock holds stay as they are: a mix's copy takes its output channels.
  if (Lock_GetFlag(0) != 0) PageBuf_CopyLockedOutputs(page, g.clip.work);
  // The old contents are saved as the crossfade's source. This has to happen before the next line
  // overwrites them.
  PageBuf_Copy(page, PageBuf_XfadeSource());
  PageBuf_Copy(g.clip.work, page);
  const PageSection section = Section();
  // Resets come before the owners are written. An entry that was freed and taken again carries
  // both flags, and the other order would wipe its new owner.
  for (int j = 0; j < Count(); ++j) {
    if (T(j, kEReset) == 0) continue;
    if (section == PageSection::Mixes) {
      PageInit_ResetMixAllPages(j);
    } else {
      PageInit_ResetBusAllPages(j);
    }
  }
  for (int j = 0; j < Count(); ++j) {
    if (T(j, kECreated) == 0) continue;
    // An allocated bus loses its flag before its owner is written, since the owners of flagged
    // buses are kept in the show configuration and not in the page.
    if (section == PageSection::Buses) State_SetAt(StateKey::BusFlag, j, 0, 0, 0);
    Page_Set(page, section, j, PageField::Owner, 0, 0, T(j, kEOwner));
    Page_Set(page, section, j, PageField::SubIndex, 0, 0, T(j, kESub));
    Page_Set(page, section, j, PageField::Resource, 0, 0, T(j, kEResource));
  }
  PageBuf_Copy(g.clip.work, page);
  if (section == PageSection::Mixes)
    for (int m = 0; m < Count() && m < 50; ++m) Patch_RecheckMixBuses(m);
  // Set after the last whole-page copy, which would otherwise overwrite the header byte with the
  // work page's value.
  Page_Set(page, PageSection::Header, 0, PageField::Modified, 0, 0, 1);
  return 0;
}

// What a strip's button should show: 255 for no button, 0 unselected, 1 selected, 3 the copied
// source seen on its own page.
int Paste_Mark(int i) {
  if (i < 0 || i >= 84 || g.clip.copied_flag != 2) return kNone;
  const int page = Page();
  const StripDescriptor d = Paste_DescribeDestination(page, i);
  if (d.b[kDKind] == kNone || !Paste_IsDestination(d)) return kNone;
  const bool on_source = PageBuf_IdOf(page) == g.clip.source_page;
  const int controlled = d.b[kDControlled];
  const int object = d.b[kDIndex];
  // Followers of the copied channel show two things: whether their object is a target, and failing
  // that whether it is among the source objects. Being a target wins.
  if (d.b[kDFollower] != 0 && CopiedIsChannel() && controlled == C(kDControlled)) {
    if (object < 105 && T(object, kESel) != 0) return 1;
    if (object < 105 && S(object, kESel) != 0 && on_source) return 3;
    return 0;
  }
  if (i == C(kDStrip)) {
    // The copied strip can be its own destination, for instance on another page, so its selection
    // is tested before the source mark.
    if (D(i, kDSelected) != 0) return 1;
    return on_source ? 3 : 0;
  }
  if (d.b[kDFollower] == 0) return D(controlled, kDSelected) != 0 ? 1 : 0;
  if (object < 105) {
    // A follower lights up only when the copy has a single object to put there, which is the case
    // where toggling it selects a target.
    if (CopiedHasObject() && (!CopiedIsChannel() || controlled != C(kDControlled))) return T(object, kESel) != 0 ? 1 : 0;
    return 0;
  }
  return 0;
}

// ---- Paste screen ----

void PasteScreen_Enter() {
  Screen_DrawFrame("PASTE");
  CopyOptions_Setup(240, 85, 320, 304, SysCfg_GetRecord(1), 1);
  Strip_SetLayout(1, 494, 0, 80, 800);
  Desk_SetLed(36, 1);
  Desk_SetCustomLeds(1);
  // 254 differs from the marks 0, 1, 3 and 255 and from both LED states, so the first pass draws
  // every button and sets every LED.
  g.clip.mark.fill(kNone - 1);
  g.clip.led.fill(kNone - 1);
  g.clip.last_current = -1;
  // With nothing copied there is no title to build; the first run pass then goes to the mix
  // screen.
  if (g.clip.copied_flag != 2) return;
  const int clip = g.clip.clipboard;
  // Names are read from the clipboard page, so the title shows the strip as it was copied even if
  // its page has changed since.
  const std::string kind = Page_GetText(clip, PageSection::Strips, C(kDControlled), PageField::KindText);
  char title[64];
  std::snprintf(title, sizeof title, "Paste  %s  %s", CopiedIsChannel() ? "channel" : "deployment", kind.c_str());
  const std::string object = Page_GetText(clip, static_cast<PageSection>(C(kDLevelSection) <= 2 ? C(kDLevelSection) : 0),
                                          C(kDObject), PageField::ShortName);
  const std::string texts[4] = {std::string(title) + "  ", object + "  ", "from page  ", g.clip.source_name};
  const int fonts[4] = {4, 132, 4, 132};
  const int colours[4] = {226, 25, 226, 25};
  // Widths are summed first because the four texts use two fonts. The line is centred on x = 385,
  // so a total of 200 starts at 285.
  int total = 0;
  for (int k = 0; k < 4; ++k) total += Draw_TextWidth(fonts[k], texts[k]);
  int x = 385 - total / 2;
  for (int k = 0; k < 4; ++k) {
    Draw_Text(x, 50, 0, fonts[k], colours[k], kTransparent, texts[k]);
    x += Draw_TextWidth(fonts[k], texts[k]);
  }
}

namespace {
int MarkColour(int mark) { return mark == 1 ? 2 : mark == 3 ? 1 : 0; }

void RunMarks() {
  const int current = Current();
  // A change of current strip redraws all buttons, not just those whose mark changed.
  const bool all = current != g.clip.last_current;
  g.clip.last_current = current;
  for (int i = 0; i < 80; ++i) {
    const int mark = Paste_Mark(i);
    const int x = Strip_GetX(i);
    // A follower's button starts 6 pixels lower and is 6 shorter: 510 with height 10 against 504
    // with height 16. Both end at 520, and the click test relies on the same numbers.
    const int d = Topology_Query(Page(), i, stripq::kFollower) == 1 ? 6 : 0;
    const int led = mark == 1 ? 1 : 0;
    if (g.clip.led[static_cast<std::size_t>(i)] != led) {
      Desk_SetFaderLed(i, led);
      g.clip.led[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(led);
    }
    if (all || g.clip.mark[static_cast<std::size_t>(i)] != mark) {
      // Stored even when it is 255 and nothing is drawn, because the click test skips strips by
      // this value.
      g.clip.mark[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(mark);
      if (mark != kNone) Button_Draw(x - 1, 504 + d, 7, 16 - d, MarkColour(mark), mark == 1, "", -1);
    }
  }
}
}  // namespace

void PasteScreen_Run() {
  if (g.clip.copied_flag != 2) {
    Screen_Request(kScreenMix);
    return;
  }
  // Adds up the grey mask: 1 for a copied mix strip, 2 while the outputs lock is on, 4 for a
  // matrix. A matrix that is a mix strip under lock gives 7.
  const int grey = (C(kDMixType) == 1 ? 1 : 0) + (Lock_GetFlag(0) != 0 ? 2 : 0) + (C(kDKind) == stripkind::kMatrix ? 4 : 0);
  const int options = CopyOptions_Run(grey);
  // What is pasted is what the panel shows ticked: a greyed option stays in the record for
  // the next paste, unapplied.
  const std::array<std::uint8_t, 20> shown = CopyOptions_Shown(SysCfg_GetRecord(1), grey);
  Strip_DrawAll();
  const int code = InputEvent_GetCode();
  switch (code) {
    case 121:
    case 122: Strip_SelectChannel(0, code); break;
    case 127: Paste_ToggleDestination(Current()); break;
    case 192: {
      const int v = std::clamp(InputEvent_GetValue1(), 0, 83);
      // Selects the strip before toggling it, so a range event that follows starts from there.
      Strip_SelectChannel(v, 0);
      Paste_ToggleDestination(v);
      break;
    }
    case 193: Paste_ToggleRange(InputEvent_GetValue1()); break;
    default: break;
  }
  // Clicks are tested against the marks of the previous pass, which are the buttons on screen. One
  // click toggles one strip, as the loop ends at the first hit.
  for (int i = 0; i < 80; ++i) {
    if (g.clip.mark[static_cast<std::size_t>(i)] == kNone) continue;
    const int x = Strip_GetX(i);
    const int d = Topology_Query(Page(), i, stripq::kFollower) == 1 ? 6 : 0;
    if (LeftIn(x - 1, 504 + d, x + 6, 520)) {
      Paste_ToggleDestination(i);
      break;
    }
  }
  if (Button_Run(80, 206, 560, 90, 25, 0, "&CANCEL", 124, 3, 0) != 0) {
    Screen_Request(kScreenMix);
    return;
  }
  if (Button_Run(81, 502, 560, 90, 25, 0, "&PASTE", 125, 16, 0) != 0) {
    // Strips and single objects are separate selections, and either is enough to paste.
    bool any = false;
    for (int i = 0; i < 84 && !any; ++i) any = D(i, kDSelected) != 0;
    for (int j = 0; j < 105 && !any; ++j) any = T(j, kESel) != 0;
    if (options == 0) {
      MsgBox_Ok("NO PREFERENCE SELECTED", 0);
    } else if (!any) {
      MsgBox_Ok("NO CHANNEL SELECTED", 0);
    } else {
      int result = 0;
      {
        // The centred sends land on the page a fade leaves as recalled, as the paste does.
        const PageBuf_AsRecalled recalled;
        result = Paste_Apply(shown.data());
        if (result == 0)
          for (int s = 0; s < 84; ++s) PageInit_CentreSendPansAllPages(s);
      }
      if (result == 0) {
        Screen_Request(kScreenMix);
        return;
      }
      // The failed attempt has already claimed and freed entries in the table. Rebuilding it from
      // the page drops them, and with them the operator's selection.
      Paste_Prepare();
      if (result == 1) MsgBox_Ok(g.clip.section == 2 ? "NOT ENOUGH MIX" : "NOT ENOUGH PROCESSING", 0);
      if (result == 2) MsgBox_Ok("NOT ENOUGH BUS", 0);
      return;
    }
  }
  // Comes last so that toggles made in this pass are shown at once.
  RunMarks();
}

int PasteScreen_Leave() {
  Desk_SetLed(36, 0);
  LedsOff();
  Desk_SetCustomLeds(0);
  // The panel edits the configuration record in place, so leaving by CANCEL also saves the ticks.
  SysCfg_Save(kRootShows);
  return 1;
}

// ---- Overram ----

const OverramSelection& Overram_Selection() { return g.over; }
void Overram_ClearSelection() { g.over = OverramSelection{}; }
// The marks are the pages' own: the page buffers move them with their pages.
void Overram_SetPageMark(int page, int mark) {
  // Page numbers outside 0 to 499 are ignored, and any mark other than 0 is stored as 1.
  if (page >= 0 && page < 500) State_SetAt(StateKey::PageSelected, page, 0, 0, mark != 0 ? 1 : 0);
}
int Overram_GetPageMark(int page) {
  return page >= 0 && page < 500 && State_GetAt(StateKey::PageSelected, page, 0, 0) != 0 ? 1 : 0;
}

// With toggle 0 this reports the strip's state and refreshes its LED; otherwise it flips the state
// first. Strips that show a bus or a mix use that object's own flag.
int Overram_ToggleStrip(int s, int toggle) {
  if (s < 0 || s >= 84) return 0;
  const int page = Page();
  const int kind = Topology_Query(page, s, stripq::kKind);
  const int object = Topology_Query(page, s, stripq::kLevelElement);
  if (kind == 8 || kind == 9 || kind == kNone || object == kNone) return 0;
  int shown = 0;
  switch (Topology_Query(page, s, stripq::kLevelSection)) {
    case 1:
      if (object >= 105) return 0;
      if (toggle != 0) g.over.buses[static_cast<std::size_t>(object)] ^= 1;
      shown = g.over.buses[static_cast<std::size_t>(object)];
      break;
    case 2:
      if (object >= 50) return 0;
      if (toggle != 0) g.over.mixes[static_cast<std::size_t>(object)] ^= 1;
      shown = g.over.mixes[static_cast<std::size_t>(object)];
      break;
    default: {
      if (toggle != 0) {
        const std::uint8_t v = g.over.strips[static_cast<std::size_t>(s)] ^ 1;
        g.over.strips[static_cast<std::size_t>(s)] = v;
        const int section = Topology_Query(page, s, stripq::kSection);
        if (section == 1 || section == 2) {
          const PageSection ps = section == 2 ? PageSection::Mixes : PageSection::Buses;
          const int n = section == 2 ? 50 : 105;
          // Everything the strip owns takes the strip's new value instead of being flipped. With
          // bus 3 on and bus 4 off, switching the strip on leaves both on.
          for (int j = 0; j < n; ++j) {
            if (Page_Get(page, ps, j, PageField::Owner) != s) continue;
            (section == 2 ? g.over.mixes[static_cast<std::size_t>(j)] : g.over.buses[static_cast<std::size_t>(j)]) = v;
          }
        }
      }
      shown = g.over.strips[static_cast<std::size_t>(s)];
      break;
    }
  }
  if (s < 80) Desk_SetFaderLed(s, shown);
  // A toggle can change objects that other strips show, so all the buttons are drawn again and not
  // just this one.
  if (toggle != 0) g.over_shown.fill(kNone);
  return shown;
}

// 3 means ready; 2 no option, 0 no page and 1 no channel, tested in that order, so only the first
// problem is reported.
int Overram_Check(int option_count) {
  if (option_count == 0) return 2;
  const int pages = std::min(State_Get(StateKey::PageCount), 500);
  bool page = false;
  for (int p = 0; p < pages && !page; ++p) page = Overram_GetPageMark(p) != 0;
  if (!page) return 0;
  bool any = false;
  for (int s = 0; s < 84 && !any; ++s) any = g.over.strips[static_cast<std::size_t>(s)] != 0;
  for (int b = 0; b < std::min(SysCfg_Get(19), 105) && !any; ++b) any = g.over.buses[static_cast<std::size_t>(b)] != 0;
  for (int m = 0; m < 50 && !any; ++m) any = g.over.mixes[static_cast<std::size_t>(m)] != 0;
  return any ? 3 : 1;
}

void Overram_Apply() {
  const std::uint8_t* rec = SysCfg_GetRecord(0);
  if (rec == nullptr) return;
  CopyOptions o;
  std::copy(rec, rec + 20, o.flags.begin());
  const int current = Page();
  const int group = PageGroupOf(current);
  const int pages = std::min(State_Get(StateKey::PageCount), 500);
  const int work = PageBuf_PasteWork();
  // From and onto pages as recalled, the page a fade leaves too.
  const PageBuf_AsRecalled recalled;
  MsgBox_Progress("OVERRAM IN PROGRESS..", 2, 0);
  for (int p = 0; p < pages; ++p) {
    if (Overram_GetPageMark(p) != 0) {
      const bool same_group = PageGroupOf(p) == group;
      // Each page is assembled in the work buffer and written back in one copy. The source page
      // therefore stays whole until its own turn, even when it is marked too.
      PageBuf_Copy(p, work);
      Page_Set(work, PageSection::Header, 0, PageField::Modified, 0, 0, 1);
      for (int j = 0; j < 84; ++j)
        if (g.over.strips[static_cast<std::size_t>(j)] != 0 && (!FaderFree(j) || same_group))
          Page_CopyStripSet(current, work, j, j, o);
      for (int j = 0; j < 104; ++j)
        if (g.over.buses[static_cast<std::size_t>(j)] != 0 &&
            (State_GetAt(StateKey::BusFlag, j, 0, 0) == 0 || same_group))
          Page_CopyBusSet(current, work, j, j, o, 0);
      for (int j = 0; j < 50; ++j)
        if (g.over.mixes[static_cast<std::size_t>(j)] != 0) Page_CopyMixSet(current, work, j, j, o, 0);
      PageBuf_Copy(work, p);
    }
    // The share of pages done, in percent: with four pages 25, 50, 75, 100. It is kept at 1 or
    // more, since 0 is the value of the opening call and -1 that of the closing one.
    if (pages > 0) MsgBox_Progress("OVERRAM IN PROGRESS..", 2, std::max(1, (p + 1) * 100 / pages));
  }
  MsgBox_Progress("OVERRAM IN PROGRESS..", 2, -1);
}

namespace {
void OverramFillPages(int selection) {
  const int pages = std::min(State_Get(StateKey::PageCount), 500);
  List_Setup(0, 555, 80, std::max(selection, 0), pages, 20, 15, 100, 1, 1, 0);
  for (int p = 0; p < pages; ++p) {
    List_SetItemText(kListItemText, 0, p, Page_GetText(p, PageSection::Header, 0, PageField::PageName));
    List_SetMark(0, p, Overram_GetPageMark(p));
  }
  List_Redraw(0);
  // Remembers the order these rows stand for. Row numbers are page numbers, so the run routine
  // refills the list when the order has changed.
  g.over_order = State_PageOrder();
}
}  // namespace

void OverramScreen_Enter() {
  Screen_DrawFrame("OVERRAM");
  // Uses record 0, where the paste screen uses record 1, so the two screens keep separate ticks.
  // The deployment box is hidden here.
  CopyOptions_Setup(115, 80, 320, 304, SysCfg_GetRecord(0), 0);
  Draw_Text(605, 65, kAlignCentreX, 2, 25, kTransparent, "PAGES ON RAM");
  OverramFillPages(Page());
  Strip_SetLayout(1, 509, 0, 80, 800);
  Desk_SetLed(10, 1);
  Desk_SetCustomLeds(1);
  // The strip selection starts empty on each entry, while the page marks live in the console state
  // and are still there.
  Overram_ClearSelection();
  LedsOff();
  g.over_shown.fill(kNone);
  g.over_last_current = -1;
}

namespace {
// The list and the console state each hold the marks. The run routine reads from the list on every
// pass, so code that changes the state must push it back with false or the next pass undoes it.
void SyncPageMarks(bool from_list) {
  const int pages = std::min(State_Get(StateKey::PageCount), 500);
  for (int p = 0; p < pages; ++p) {
    if (from_list) {
      Overram_SetPageMark(p, List_GetMark(0, p));
    } else {
      List_SetMark(0, p, Overram_GetPageMark(p));
    }
  }
}

// A selected fader-free strip keeps the marks inside the current page group.
void KeepMarksInGroup() {
  bool free_selected = false;
  for (int s = 0; s < 84 && !free_selected; ++s) free_selected = g.over.strips[static_cast<std::size_t>(s)] != 0 && FaderFree(s);
  // Without a selected fader free strip, pages of any group may be marked.
  if (!free_selected) return;
  const int group = PageGroupOf(Page());
  const int pages = std::min(State_Get(StateKey::PageCount), 500);
  bool any = false;
  for (int p = 0; p < pages; ++p) {
    if (Overram_GetPageMark(p) != 0 && PageGroupOf(p) != group) {
      Overram_SetPageMark(p, 0);
      any = true;
    }
  }
  if (any) {
    SyncPageMarks(false);
    List_Redraw(0);
    MsgBox_Ok("Only Pages Of PageGroup are selectables with fader free", 0);
  }
}

bool OverramRangeStrip(int s) {
  // A range takes channels, plus the followers controlled by strip 83. Other followers are toggled
  // one at a time.
  return Topology_Query(Page(), s, stripq::kFollower) == 0 || Topology_Query(Page(), s, stripq::kControlled) == 83;
}
}  // namespace

void OverramScreen_Run() {
  const int options = CopyOptions_Run(0);
  Strip_DrawAll();
  // Pages inserted, removed or moved since the list was drawn: its rows and marks are drawn
  // again before a click is read against them.
  if (g.over_order != State_PageOrder()) {
    // The cursor stays on the page it stood on, wherever that page went.
    const std::string selected = List_GetSelectedText(0);
    // If no page has the remembered name any more, the old row is kept, moved up to the last page
    // when the list has become shorter. Among equal names the last one wins.
    int row = std::min(List_GetProperty(kListSelection, 0), State_Get(StateKey::PageCount) - 1);
    for (int p = 0; p < State_Get(StateKey::PageCount); ++p)
      if (Page_GetText(p, PageSection::Header, 0, PageField::PageName) == selected) row = p;
    OverramFillPages(row);
  }
  // The list handles its click first and its marks are then taken over, so the checks below work
  // with this pass's page marks.
  List_Run(0, true, InputEvent_GetCode());
  SyncPageMarks(true);
  const int current = Current();
  if (current != g.over_last_current) {
    g.over_last_current = current;
    g.over_shown.fill(kNone);
  }
  const int page = Page();
  for (int s = 0; s < 80; ++s) {
    if (Topology_Query(page, s, stripq::kKind) == kNone) continue;
    const int d = Topology_Query(page, s, stripq::kFollower) == 1 ? 6 : 0;
    const int x = Strip_GetX(s);
    // A toggle of 0 leaves the selection alone but refreshes the strip's LED on each pass.
    const int shown = Overram_ToggleStrip(s, 0);
    if (g.over_shown[static_cast<std::size_t>(s)] != shown) {
      g.over_shown[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(shown);
      Button_Invalidate(s);
    }
    if (Button_Run(s, x - 1, 519 + d, 7, 16 - d, shown != 0 ? 1 : 0, "", 0, 0, 0) != 0) Overram_ToggleStrip(s, 1);
  }
  const int code = InputEvent_GetCode();
  switch (code) {
    case 121:
    case 122: Strip_SelectChannel(0, code); break;
    case 127: Overram_ToggleStrip(current, 1); break;
    case 192: {
      const int v = std::clamp(InputEvent_GetValue1(), 0, 83);
      Strip_SelectChannel(v, 0);
      Overram_ToggleStrip(v, 1);
      break;
    }
    case 193: {
      const int v = std::clamp(InputEvent_GetValue1(), 0, 83);
      if (current < 0 || current >= 84) break;
      // The range leaves out the current strip: from 10, a value of 14 gives 11 to 14 and 6 gives
      // 6 to 9. An equal value gives 11 to 10, an empty loop.
      const int from = v < current ? v : current + 1;
      const int to = v < current ? current - 1 : v;
      for (int s = from; s <= to; ++s)
        if (OverramRangeStrip(s)) Overram_ToggleStrip(s, 1);
      break;
    }
    default: break;
  }
  // Runs after the toggles, so selecting a fader free strip drops the foreign marks in the same
  // pass. Marks set by SELECT ALL below are trimmed on the next pass.
  KeepMarksInGroup();
  if (Button_Run(80, 555, 389, 100, 25, 0, "SELECT ALL", 0, 0, 0) != 0) {
    for (int p = 0; p < State_Get(StateKey::PageCount); ++p) Overram_SetPageMark(p, 1);
    SyncPageMarks(false);
    List_Redraw(0);
  }
  if (Button_Run(81, 555, 416, 100, 25, 0, "UNSELECT ALL", 0, 0, 0) != 0) {
    for (int p = 0; p < State_Get(StateKey::PageCount); ++p) Overram_SetPageMark(p, 0);
    SyncPageMarks(false);
    List_Redraw(0);
  }
  if (Button_Run(82, 200, 560, 100, 25, 0, "&CANCEL", 124, 3, 0) != 0) {
    Screen_Request(kScreenMix);
    return;
  }
  if (Button_Run(83, 500, 560, 100, 25, 0, "&OVERRAM", 125, 15, 0) != 0) {
    // The screen is left only after a copy was made. The refusals keep the selection, so the
    // operator can add what was lacking.
    switch (Overram_Check(options)) {
      case 3:
        Overram_Apply();
        Screen_Request(kScreenMix);
        break;
      case 0: MsgBox_Ok("NO PAGE SELECTED", 0); break;
      case 1: MsgBox_Ok("NO CHANNEL SELECTED", 0); break;
      default: MsgBox_Ok("NO PREFERENCE SELECTED", 0); break;
    }
  }
}

int OverramScreen_Leave() {
  Desk_SetLed(10, 0);
  LedsOff();
  Desk_SetCustomLeds(0);
  SysCfg_Save(kRootShows);
  // The page marks are part of the console state, so that is saved along with the option ticks.
  Show_SaveState(kRootShows);
  return 1;
}

void CopyPaste_Register() {
  Screen_Register(kScreenPaste, {PasteScreen_Enter, PasteScreen_Run, PasteScreen_Leave});
  Screen_Register(kScreenOverram, {OverramScreen_Enter, OverramScreen_Run, OverramScreen_Leave});
}

const ClipboardState& CopyPaste_State() { return g.clip; }

// Drops the clipboard, both selections and the panel's record pointer, so the options panel must
// be set up again before it is run.
void CopyPaste_ResetForTests() { g = State{}; }
