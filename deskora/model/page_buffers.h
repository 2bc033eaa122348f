#pragma once
// The page-buffer table: 500 user pages and 7 special buffers, the last being the live page.
#include <cstdint>

#include <string>

#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/page_copy.h"
#include "deskora/model/page_record.h"

uint16_t PageBuf_Count();          // 507
uint16_t PageBuf_UserPageCount();  // 500
uint16_t PageBuf_PageClipboard();  // 500
uint16_t PageBuf_XfadeSource();    // 501
uint16_t PageBuf_LockCopy();       // 502
uint16_t PageBuf_PasteWork();      // 503
uint16_t PageBuf_ChannelClipboard();  // 504
uint16_t PageBuf_DspWork();        // 505
uint16_t PageBuf_Live();           // 506

// The record of buffer n; null for an index outside the table or before allocation.
PageRecord* PageBuf_Get(int n);
// Gives every buffer its zero-filled record (all 507 at once; records are never moved), then
// the effect blocks their rule asks for.
void PageBuf_Allocate();
// Frees all page records and effect blocks (exit).
void PageBuf_Free();
// Copies a 135,839-byte image into buffer n, allocating first. Out-of-range n is ignored.
void PageBuf_Import(const uint8_t* image, int n);
// Copies buffer n's 135,839 bytes out; nothing for an out-of-range or missing buffer.
void PageBuf_Export(uint8_t* destination, int n);

// The whole record, the effect blocks of the racks on effects boards where both blocks
// exist, and the page-selected flag (console-state key 15). Nothing for an index outside
// the table.
void PageBuf_Copy(int from, int to);

// A page's identity, for whatever holds a page across main-loop passes: it is kept beside the
// buffers, never in the page's bytes, travels with the page through inserts, removals and row
// moves, and stays with its row through recalls and page loads. A show read or made anew
// brings pages of its own: they get new identities. A holder keeps the identity and finds
// its row when it acts; a page gone leaves it -1.
using PageId = uint32_t;
inline constexpr PageId kNoPageId = 0;
// The identity of row n of the show (given on first asking); kNoPageId past the last page.
PageId PageBuf_IdOf(int n);
// The row of the page, or -1 when it is no longer in the show.
int PageBuf_RowOf(PageId id);
// The pages of the show before are gone: a show was read or made.
void PageBuf_ForgetIds();

// Removes page n and closes the gap (the page files on disk stay). Nothing when the show
// has only one page or n is not below the page count. ask: first offers to save page n; the
// page asked about is removed wherever the question left it, and nothing when it is gone.
void PageBuf_DeletePage(int n, int ask);
// Moves page `from` to row `to`, the pages between closing up behind it: the show's order
// changes, nothing else. The page keeps its bytes, its effect blocks, its change state, its
// mark and its identity, and the page current stays current wherever its row goes; no page
// file is read or written (the show file records the new order). A fade ends on its target
// first. Nothing when either row is not a page of the show, or they are the same.
void PageBuf_MovePage(int from, int to);
// Opens a gap at n (n up to the page count) and fills it from the page file load_name of
// load_show, without its time code and program, then saves it as save_name of save_show.
// group -1 keeps the page group.
// Nothing at 500 pages, nor when that page file is there but cannot be read (the read
// error is shown).
void PageBuf_InsertPage(const std::string& load_show, const std::string& save_show,
                        const std::string& load_name, const std::string& save_name, int n, int group);

// The recall options of one strip, bus or mix from its isolation items (key 16, 17 or 18).
// All 20 flags start at 0; flag 19 (graphic equaliser) is never set here.
CopyOptions PageBuf_IsolationMask(int object, StateKey key);
// Copies the isolated parts of every strip, bus and mix from buffer from into buffer to,
// with change tracking suspended. With "Outputs locked", when to is the current page, every
// processing channel then takes the fields the lock refuses to the operator (gain, delay and
// delay on, phase, gate, compressor, equalisers, mute) from the lock copy: the board plays
// the current page, so the page's own values of those wait aside, and go back into it when
// another page is recalled and at UNLOCK (PageBuf_GiveBackOwnOutputs).
void PageBuf_Recall(int from, int to);
// The fields the outputs lock holds, of every processing channel, from buffer from into to.
void PageBuf_CopyLockedOutputs(int from, int to);
// The page holding the lock's outputs gets its own back (UNLOCK).
void PageBuf_GiveBackOwnOutputs();
// The outputs kept aside belong to no page any more (a show read replaces them all).
void PageBuf_ForgetOwnOutputs();
// Page n holds what a read or a paste brought in whole: whatever the lock set aside for it
// is forgotten, and on stage under the lock what it brought is set aside as its own while the
// board plays the lock's. recall: first the board's isolated parts go back into it, as at
// any recall (a read); else at once (a paste). Every whole read or paste into a page of the
// show goes through here.
void PageBuf_Refilled(int page, bool recall);
// Page n was made anew with the default outputs (PageInit_ResetPage): what the lock set aside
// for it was the page before's and is forgotten; on stage under the lock its defaults wait
// aside as its own while the board plays the lock's. A page made off stage holds its defaults.
void PageBuf_MadeAnew(int page);

// The buffer that holds page as it is stored, for whatever stores, copies or exports it (a
// save, a copy of the page or of a channel, the export file, the library): the page on stage
// plays values that are not its own while a fade mixes it or the outputs lock holds it, and
// for it this is the crossfade source, brought up to everything the page holds now with its
// own values in their place. Any other page is its own buffer. Good until the next call.
int PageBuf_StoredBuffer(int page);
// For a change made to pages as recalled in one go, with no pass between (a paste, an
// overram): while it stands, the page on stage holds its own values, those a running fade
// mixes from (Xfade_AsRecalled) and its own outputs under the lock, so that the change reads
// and writes those; at its end what it left in the locked fields waits aside as the page's
// own, and the board plays the lock's again. Only the outermost of nested ones acts.
class PageBuf_AsRecalled {
 public:
  PageBuf_AsRecalled();
  ~PageBuf_AsRecalled();
  PageBuf_AsRecalled(const PageBuf_AsRecalled&) = delete;
  PageBuf_AsRecalled& operator=(const PageBuf_AsRecalled&) = delete;

 private:
  Xfade_AsRecalled fade_;  // first in, last out: the lock's outputs go over the fade's
  int own_shown_ = -1;     // the row that shows its own outputs meanwhile
};
