#include "deskora/model/page_answers.h"
#include "deskora/model/page_buffers.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "deskora/model/crossfade.h"
#include "deskora/model/effect_blocks.h"
#include "deskora/model/files.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/lock.h"
#include "deskora/model/model_startup.h"
#include "deskora/model/operator.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_files.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_file.h"
#include "deskora/model/timecode.h"

namespace {
constexpr int kCount = 507;
constexpr int kMaxPages = 500;
constexpr int kBoardRk8 = 7;
// All records in one block from calloc: a block this large comes straight from the system,
// zeroed and untouched until a page is used, so a short run never touches most of its 69 MB.
struct FreeRecords {
  void operator()(PageRecord* r) const { std::free(r); }
};
std::unique_ptr<PageRecord, FreeRecords> g_records;
// The identities of the user pages' rows (0: none asked for yet), and the last one given:
// never given twice in a run, so a page gone never answers for a new one.
PageId g_ids[kMaxPages] = {};
PageId g_last_id = 0;

// Isolation item -> the CopyOptions flags it sets.
struct ItemFlags {
  int item;
  std::initializer_list<int> flags;
};
const ItemFlags kIsolationItems[] = {
    {2, {0, 1, 2, 4}}, {3, {6}}, {4, {17}}, {5, {3}}, {6, {7}}, {7, {8}}, {8, {9}}, {9, {10}},
    {10, {11}}, {11, {12}}, {12, {13}}, {13, {5}}, {14, {14}}, {15, {15}}, {16, {16}},
};

// What the outputs lock holds, as it refuses it to the operator on every processing
// channel: gain, delay, gate, compressor and both equalisers (bytes), and mute, phase and
// delay on (flag bits).
struct ByteRun {
  int at;
  int size;
};
constexpr ByteRun kLockedRuns[] = {{page::kPcGain, 1}, {page::kPcDelay, 4}, {page::kPcGate, 6},
                                   {page::kPcCompressor, 6}, {page::kPcEq, 90}};
constexpr uint8_t kLockedFlagBits = 0x07;
constexpr int kLockedOutputs = page::kProcChannelCount;

// Each locked field of every output, from one record into another.
void CopyLockedOutputs(const PageRecord& from, PageRecord& to) {
  for (int ch = 0; ch < kLockedOutputs; ++ch) {
    const int at = page::ProcChannelOffset(ch);
    for (const ByteRun& run : kLockedRuns)
      std::memcpy(to.bytes.data() + at + run.at, from.bytes.data() + at + run.at, static_cast<std::size_t>(run.size));
    const auto flags = static_cast<std::size_t>(at + page::kPcFlags);
    const int kept = to.bytes[flags] & ~kLockedFlagBits;
    to.bytes[flags] = static_cast<uint8_t>(kept | (from.bytes[flags] & kLockedFlagBits));
  }
}

// While the outputs are locked the page the board plays - the current page - holds the lock
// copy's values in the locked fields; its own values wait here, and go back into it when
// another page is recalled, at UNLOCK and into whatever stores it. The page is held by its
// identity, wherever inserts, removals and row moves take it.
struct OwnOutputs {
  PageId id = kNoPageId;
  std::unique_ptr<PageRecord> own;
};
OwnOutputs g_own;
// The row that shows its own outputs under a PageBuf_AsRecalled; -1 none.
int g_own_shown = -1;

int PageCount() { return State_Get(StateKey::PageCount); }

// The row of the page whose own outputs are kept aside; -1 none. The page's identity says
// it, never its bytes: a page read or pasted again may bring the very values the lock plays,
// and what it brought is its own (PageBuf_Refilled).
int HolderOfOwnOutputs() { return PageBuf_RowOf(g_own.id); }

// The lock's values into the current page `to`, its own kept aside first.
void PlayLockedOutputs(int to) {
  PageRecord* page = PageBuf_Get(to);
  const PageRecord* lock = PageBuf_Get(PageBuf_LockCopy());
  if (page == nullptr || lock == nullptr) return;
  // Recalled again, the page keeps what was kept aside; another page recalled, the page left
  // gets its own back.
  const int holder = HolderOfOwnOutputs();
  const bool keep = holder == to;
  if (holder != -1 && !keep) CopyLockedOutputs(*g_own.own, *PageBuf_Get(holder));
  if (!keep) {
    if (!g_own.own) g_own.own = std::make_unique<PageRecord>();
    *g_own.own = *page;
  }
  g_own.id = PageBuf_IdOf(to);
  CopyLockedOutputs(*lock, *page);
  // Recalled while it showed its own, the page plays the lock's from here.
  g_own_shown = -1;
}

}  // namespace

uint16_t PageBuf_Count() { return kCount; }
uint16_t PageBuf_UserPageCount() { return kCount - 7; }
uint16_t PageBuf_PageClipboard() { return kCount - 7; }
uint16_t PageBuf_XfadeSource() { return kCount - 6; }
uint16_t PageBuf_LockCopy() { return kCount - 5; }
uint16_t PageBuf_PasteWork() { return kCount - 4; }
uint16_t PageBuf_ChannelClipboard() { return kCount - 3; }
uint16_t PageBuf_DspWork() { return kCount - 2; }
uint16_t PageBuf_Live() { return kCount - 1; }

PageRecord* PageBuf_Get(int n) { return dk::InRange(n, kCount) && g_records ? g_records.get() + n : nullptr; }

void PageBuf_Allocate() {
  // Every buffer gets its record at once (about 69 MB), so that no page index inside the
  // table can ever address a missing record.
  if (!g_records) {
    if (Model_AllocationAllowed(kCount * sizeof(PageRecord)))
      g_records.reset(static_cast<PageRecord*>(std::calloc(kCount, sizeof(PageRecord))));
    if (!g_records) Fatal_OutOfMemory();
  }
  EffectBlocks_Allocate();
}

void PageBuf_Free() {
  g_records.reset();
  g_own = {};
  g_own_shown = -1;
  EffectBlocks_Free();
}

void PageBuf_Import(const uint8_t* image, int n) {
  if (!dk::InRange(n, kCount) || image == nullptr) return;
  PageBuf_Allocate();
  std::memcpy(PageBuf_Get(n)->bytes.data(), image, page::kSize);
}

void PageBuf_Export(uint8_t* destination, int n) {
  const PageRecord* r = PageBuf_Get(n);
  if (r == nullptr || destination == nullptr) return;
  std::memcpy(destination, r->bytes.data(), page::kSize);
}

PageId PageBuf_IdOf(int n) {
  if (!dk::InRange(n, PageCount()) || n >= kMaxPages) return kNoPageId;
  if (g_ids[n] == kNoPageId) g_ids[n] = ++g_last_id;
  return g_ids[n];
}

int PageBuf_RowOf(PageId id) {
  if (id == kNoPageId) return -1;
  const int count = std::min(PageCount(), kMaxPages);
  for (int n = 0; n < count; ++n)
    if (g_ids[n] == id) return n;
  return -1;
}

void PageBuf_ForgetIds() { std::fill(std::begin(g_ids), std::end(g_ids), kNoPageId); }

void PageBuf_Copy(int from, int to) {
  PageRecord* source = PageBuf_Get(from);
  PageRecord* target = PageBuf_Get(to);
  if (source == nullptr || target == nullptr || from == to) return;
  target->bytes = source->bytes;
  if (target->bytes[page::kHdrModified] != 0) Page_NoteChange(to);
  for (int rack = 0; rack < fxblock::kRacks; ++rack) {
    if (State_GetAt(StateKey::BoardTable, rack / 8, 0, 0) != kBoardRk8) continue;
    for (int slot = 0; slot < fxblock::kSlots; ++slot) {
      const uint8_t* a = EffectBlock_Get(from, rack, slot);
      uint8_t* b = EffectBlock_Get(to, rack, slot);
      if (a != nullptr && b != nullptr) std::memcpy(b, a, fxblock::kSize);
    }
  }
  if (from < kMaxPages && to < kMaxPages)
    State_SetAt(StateKey::PageSelected, to, 0, 0, State_GetAt(StateKey::PageSelected, from, 0, 0));
}

void PageBuf_DeletePage(int n, int ask) {
  if (PageCount() <= 1 || !dk::InRange(n, PageCount())) return;
  // The pages move under a fade's numbers: it ends on its target first.
  Xfade_EndAtTarget();
  if (ask != 0) {
    const std::string name = Page_GetText(n, PageSection::Header, 0, PageField::PageName);
    const PageId asked = PageBuf_IdOf(n);
    if (!PageFile_AskSave(n, "nothing is removed")) return;
    // The question ran passes: a program change may have started another fade, and the
    // pages may have moved under the row asked about. The page asked about goes.
    Xfade_EndAtTarget();
    n = PageBuf_RowOf(asked);
    if (n < 0 || PageCount() <= 1) {
      Operator_Ok(name + " left the show while the question stood: nothing is removed", kMsgIconWarning);
      return;
    }
  }
  const int count = PageCount();

  const bool was_current = n == Sel_GetPage();
  if (was_current) PageBuf_Recall(n, PageBuf_Live());
  const auto close_gap = [n, count] {
    for (int i = n; i < count - 1; ++i) {
      PageBuf_Copy(i + 1, i);
      g_ids[i] = g_ids[i + 1];
    }
    g_ids[count - 1] = kNoPageId;
    State_Set(StateKey::PageCount, count - 1);
    const int current = State_Get(StateKey::CurrentPage);
    if (current >= n && current != 0) State_Set(StateKey::CurrentPage, current - 1);
  };
  if (was_current) {
    // The page that takes the removed one's place brings its own effect settings: the
    // plug-ins still hold the removed page's, which a save would write into it. What they
    // play of a page-free slot is the show's, and stays.
    PageFx_ChangePage(close_gap);
    PageBuf_Recall(PageBuf_Live(), Sel_GetPage());
  } else {
    close_gap();
  }
  Show_SaveState(kRootProgram);
}

void PageBuf_InsertPage(const std::string& load_show, const std::string& save_show, const std::string& load_name,
                        const std::string& save_name, int n, int group) {
  const int count = PageCount();
  // A gap beyond the last page would leave a hole of stale pages.
  if (count >= kMaxPages || n < 0 || n > count) return;
  // A page file that cannot be read refuses the insert: the save below would replace it
  // with a default page.
  if (!PageFile_CanLoad(kRootProgram, load_show, load_name)) return;
  // The pages move under a fade's numbers: it ends on its target first.
  Xfade_EndAtTarget();
  PageBuf_Allocate();
  for (int i = count - 1; i >= n; --i) {
    PageBuf_Copy(i, i + 1);
    g_ids[i + 1] = g_ids[i];
  }
  // The new page is a page of its own, and takes no mark of the page it pushes on.
  g_ids[n] = kNoPageId;
  State_SetAt(StateKey::PageSelected, n, 0, 0, 0);
  State_Set(StateKey::PageCount, count + 1);
  if (group != -1) PageObj_Set(n, objgroup::kPageGroupNumber, group, 0);
  // The current page moves with its record before the new page is read and saved: it acts
  // on the console as it runs when its row is the current one, and the operator stays on the
  // page he was on.
  const int current = State_Get(StateKey::CurrentPage);
  if (current >= n) State_Set(StateKey::CurrentPage, current + 1);

  if (PageFile_Load(n, kRootProgram, load_show, load_name) == 0) {
    // Damaged since the check: the gap closes again.
    for (int i = n; i < count; ++i) {
      PageBuf_Copy(i + 1, i);
      g_ids[i] = g_ids[i + 1];
    }
    g_ids[count] = kNoPageId;
    State_Set(StateKey::PageCount, count);
    State_Set(StateKey::CurrentPage, current);
    return;
  }
  // The new page answers no cue: the page it was read from may answer the same time code or
  // program change in this show.
  Page_SetHeaderLong(n, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, Timecode_None());
  Page_Set(n, PageSection::Header, 0, PageField::MidiBank, 0, 0, 255);
  Page_Set(n, PageSection::Header, 0, PageField::MidiProgram, 0, 0, 255);
  PageFile_Save(n, kRootProgram, save_show, save_name);
  Show_SaveState(kRootProgram);
}

void PageBuf_MovePage(int from, int to) {
  const int count = std::min(PageCount(), kMaxPages);
  if (!dk::InRange(from, count) || !dk::InRange(to, count) || from == to) return;
  // The pages move under a fade's numbers: it ends on its target first.
  Xfade_EndAtTarget();
  // The page waits in the paste's work buffer, which every act that uses it fills first.
  const int held = PageBuf_PasteWork();
  const PageId id = g_ids[from];
  const int mark = State_GetAt(StateKey::PageSelected, from, 0, 0);
  PageBuf_Copy(from, held);
  const int step = from < to ? 1 : -1;
  for (int i = from; i != to; i += step) {
    PageBuf_Copy(i + step, i);
    g_ids[i] = g_ids[i + step];
  }
  PageBuf_Copy(held, to);
  g_ids[to] = id;
  State_SetAt(StateKey::PageSelected, to, 0, 0, mark);
  // The page on stage is the same page at its new number: nothing is recalled, and the board
  // goes on as it plays.
  const int current = State_Get(StateKey::CurrentPage);
  if (current == from) State_Set(StateKey::CurrentPage, to);
  else if (from < current && current <= to) State_Set(StateKey::CurrentPage, current - 1);
  else if (to <= current && current < from) State_Set(StateKey::CurrentPage, current + 1);
  State_NotePageOrder();
  Show_SaveState(kRootProgram);
}

CopyOptions PageBuf_IsolationMask(int object, StateKey key) {
  CopyOptions options;
  for (const ItemFlags& item : kIsolationItems) {
    if (State_GetAt(key, object, item.item, 0) != 1) continue;
    for (int f : item.flags) options.flags[f] = 1;
  }
  return options;
}

void PageBuf_Recall(int from, int to) {
  // Change tracking stays suspended for the whole recall.
  const PageTrackingSuspended suspended;
  if (PageBuf_Get(from) == nullptr || PageBuf_Get(to) == nullptr) return;

  IsolationMasks masks;
  for (int strip = 0; strip < page::kStripCount; ++strip)
    masks.strips[strip] = PageBuf_IsolationMask(strip, StateKey::RelaxStrips);
  for (int bus = 0; bus < page::kBusCount; ++bus) masks.buses[bus] = PageBuf_IsolationMask(bus, StateKey::RelaxBuses);
  for (int mix = 0; mix < page::kMixCount; ++mix) masks.mixes[mix] = PageBuf_IsolationMask(mix, StateKey::RelaxMixes);
  Page_CopyIsolated(from, to, masks);

  // Only the page the board plays takes the lock's outputs; every recall of it ends here.
  if (Lock_GetFlag(0) != 0 && to == Sel_GetPage()) PlayLockedOutputs(to);
}

void PageBuf_GiveBackOwnOutputs() {
  const int holder = HolderOfOwnOutputs();
  if (holder != -1) CopyLockedOutputs(*g_own.own, *PageBuf_Get(holder));
  PageBuf_ForgetOwnOutputs();
}

void PageBuf_ForgetOwnOutputs() { g_own.id = kNoPageId; }

void PageBuf_Refilled(int page, bool recall) {
  if (page >= 0 && HolderOfOwnOutputs() == page) {
    PageBuf_ForgetOwnOutputs();
    if (g_own_shown == page) g_own_shown = -1;
  }
  if (recall) {
    PageBuf_Recall(PageBuf_Live(), page);
  } else if (Lock_GetFlag(0) != 0 && page == Sel_GetPage() && PageBuf_Get(page) != nullptr) {
    PlayLockedOutputs(page);
  }
}

void PageBuf_MadeAnew(int page) {
  if (PageBuf_Get(page) == nullptr) return;
  if (HolderOfOwnOutputs() == page) {
    // Showing its own meanwhile (PageBuf_AsRecalled), it holds the defaults, which the
    // change's end sets aside.
    if (g_own_shown == page) return;
    PageBuf_ForgetOwnOutputs();
  }
  if (Lock_GetFlag(0) != 0 && page == Sel_GetPage()) PlayLockedOutputs(page);
}

void PageBuf_CopyLockedOutputs(int from, int to) {
  const PageRecord* a = PageBuf_Get(from);
  PageRecord* b = PageBuf_Get(to);
  if (a != nullptr && b != nullptr && a != b) CopyLockedOutputs(*a, *b);
}

int PageBuf_StoredBuffer(int page) {
  const int stored = Xfade_StoredBuffer(page);
  if (Lock_GetFlag(0) == 0 || page != Sel_GetPage() || page == g_own_shown) return stored;
  const int holder = HolderOfOwnOutputs();
  if (holder != page) return stored;
  const int scratch = PageBuf_XfadeSource();
  if (stored != scratch) {
    // A fade's source holds the page a change is made to meanwhile (Xfade_AsRecalled): it is
    // not free then. Without a fade it takes the page as it plays.
    if (Xfade_IsRunning() != 0) return stored;
    PageBuf_Copy(page, scratch);
  }
  CopyLockedOutputs(*g_own.own, *PageBuf_Get(scratch));
  return scratch;
}

PageBuf_AsRecalled::PageBuf_AsRecalled() {
  if (g_own_shown != -1 || Lock_GetFlag(0) == 0) return;
  const int holder = HolderOfOwnOutputs();
  if (holder == -1 || holder != Sel_GetPage()) return;
  own_shown_ = g_own_shown = holder;
  CopyLockedOutputs(*g_own.own, *PageBuf_Get(holder));
}

PageBuf_AsRecalled::~PageBuf_AsRecalled() {
  if (own_shown_ == -1 || g_own_shown != own_shown_) return;
  g_own_shown = -1;
  PageRecord* page = PageBuf_Get(own_shown_);
  const PageRecord* lock = PageBuf_Get(PageBuf_LockCopy());
  if (page == nullptr || lock == nullptr) return;
  // What the change left there is the page's own; the board goes on with the lock's.
  CopyLockedOutputs(*page, *g_own.own);
  CopyLockedOutputs(*lock, *page);
}
