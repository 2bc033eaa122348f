#pragma once
// The field accessors of the page record: the only path to page data. Every accessor clamps
// what it stores to the field's range and answers 255 for an address that does not exist.
// GUI thread only.
#include <cstdint>
#include <string>
#include <string_view>

#include "deskora/model/page_record.h"
#include "deskora/model/param.h"

constexpr int kNotAddressed = 255;

// The dispatcher. page is a page-buffer index 0..506; sub1 and sub2 are the sub-addresses a
// field needs (band and parameter code, strip and routing code, MIDI-out byte). Answers the
// stored value, 255 when nothing is addressed (-9999 for some level accesses).
int Page_Access(AccessMode mode, int page, PageSection section, int index, PageField field, int sub1,
                int sub2, int value);
int Page_Set(int page, PageSection section, int index, PageField field, int sub1, int sub2, int value);
int Page_Get(int page, PageSection section, int index, PageField field, int sub1 = 0, int sub2 = 0);
int Page_Init(int page, PageSection section, int index, PageField field, int sub1, int sub2, int value);
// A get, then a full set of that value plus delta; answers the set's result.
int Page_Add(int page, PageSection section, int index, PageField field, int sub1, int sub2, int delta);

// Section accessors, reached through Page_Access.
int Page_AccessHeader(AccessMode mode, int page, PageField field, int sub1, int value);
int Page_AccessIoChannel(AccessMode mode, int page, int index, PageField field, int value);
int Page_AccessProcChannel(AccessMode mode, int page, int index, PageField field, int sub1, int sub2, int value);
int Page_AccessProcObject(int page, AccessMode mode, uint8_t* block, PageSection section, int index,
                          PageField field, int sub1, int sub2, int value);
int Page_AccessProcessFields(AccessMode mode, uint8_t* block, PageField field, int sub1, int sub2, int value);
// Block accessors. which = 20 gate, 21 compressor.
int Page_AccessDynBlock(AccessMode mode, int value, uint8_t* block, int code, int which);
int Page_AccessEq4Block(AccessMode mode, int value, uint8_t* block, int band, int code);
int Page_AccessEqBlock(AccessMode mode, int value, uint8_t* block, int band, int code);
int Page_AccessGeqRange(AccessMode mode, int value, uint8_t* block);

// Texts. A store cuts the text to its field; a read never runs past the field.
std::string Page_AccessText(AccessMode mode, int page, PageSection section, int index, PageField field,
                            std::string_view text);
std::string Page_GetText(int page, PageSection section, int index, PageField field);
std::string Page_SetText(int page, PageSection section, int index, PageField field, int, int, std::string_view text);
std::string Page_InitText(int page, PageSection section, int index, PageField field, int, int, std::string_view text);
// Up to length characters, the rest of the field zero-filled; no terminator when the text
// fills the field.
std::string PageText_Var(AccessMode mode, std::string_view text, uint8_t* destination, int length);
// Up to 4 or 16 characters, zero-padded; no terminator in the record.
std::string PageText_Fixed4(AccessMode mode, std::string_view text, uint8_t* destination);
std::string PageText_Fixed16(AccessMode mode, std::string_view text, uint8_t* destination);

// The two 32-bit header fields (1 timecode trigger, 7 fade time) of user pages 0..499;
// any other page, section or field answers 0.
int32_t Page_AccessHeaderLong(AccessMode mode, int page, PageSection section, int index, PageField field,
                              int32_t value);
int32_t Page_GetHeaderLong(int page, PageSection section, int index, PageField field);
int32_t Page_SetHeaderLong(int page, PageSection section, int index, PageField field, int, int, int32_t value);
int32_t Page_InitHeaderLong(int page, PageSection section, int index, PageField field, int, int, int32_t value);

// resume 0 suspends change tracking (nesting), non-zero resumes it.
void Page_TrackChanges(int resume);
// True while change tracking is on (no suspension pending).
bool Page_IsTrackingChanges();

// Change tracking suspended for the life of the guard, whichever way the scope ends.
struct PageTrackingSuspended {
  PageTrackingSuspended() { Page_TrackChanges(0); }
  ~PageTrackingSuspended() { Page_TrackChanges(1); }
  PageTrackingSuspended(const PageTrackingSuspended&) = delete;
  PageTrackingSuspended& operator=(const PageTrackingSuspended&) = delete;
};

// While one stands, the outputs lock refuses no default to Page_Init: a page being made
// (PageInit_ResetPage) takes the default outputs, never those its buffer held before. A set
// is still refused.
struct PageMadeAnew {
  PageMadeAnew();
  ~PageMadeAnew();
  PageMadeAnew(const PageMadeAnew&) = delete;
  PageMadeAnew& operator=(const PageMadeAnew&) = delete;
};

// Change tracking on, nesting 0, text-written flag 0: the state at program start.
void Page_ResetTrackingForTests();
