#pragma once
// The page-buffer table: 500 user pages and 7 special buffers, the last being the live page.
#include <cstdint>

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
// Gives every buffer its zero-filled record (all 507 at once); records are never moved.
void PageBuf_Allocate();
// Frees all page records (exit).
void PageBuf_Free();
// Copies a 135,839-byte image into buffer n, allocating first. Out-of-range n is ignored.
void PageBuf_Import(const uint8_t* image, int n);
// Copies buffer n's 135,839 bytes out; nothing for an out-of-range or missing buffer.
void PageBuf_Export(uint8_t* destination, int n);

// Buffer from onto buffer to: the whole record, the effect blocks and the page-selected
// flag. Nothing for an index outside the table.
void PageBuf_Copy(int from, int to);
// The isolated parts of every object from buffer from into buffer to.
void PageBuf_Recall(int from, int to);
