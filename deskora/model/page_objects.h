#pragma once
// Keyed page-object accessor: page data by object group and index, so that screens and the
// engine can loop over a group without knowing the page layout. GUI thread only.
//
// Groups: channel groups (input 4, 5, 6, 56, 57, 60, 61 on the I/O channels; output 0, 1,
// 2, 58, 59, 62, 63 on the processing channels), 22 processing objects, 23 and 24 the two
// mix-process records of each mix, 32 delay lines and 74 strips of the page's page group,
// 54 the page name, 78 the page's page-group number, 83 the neutral processing (constants).
// Every other group answers 255 and stores nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include "deskora/model/param.h"

// Object groups used across the model.
namespace objgroup {
constexpr int kProcObjects = 22;
constexpr int kMixProcA = 23;
constexpr int kMixProcB = 24;
constexpr int kDelayLines = 32;
constexpr int kHeaderText = 54;
constexpr int kStrips = 74;
constexpr int kPageGroupNumber = 78;
constexpr int kNeutral = 83;
}  // namespace objgroup

// Keyed fields (a numbering of their own, distinct from PageField).
namespace objfield {
constexpr int kPatch = 8;       // channel patch index; delay-line owner index
constexpr int kPatchKind = 9;   // channel patch kind; delay-line owner group
constexpr int kGain = 10;
constexpr int kPhantom = 11;
constexpr int kShortName = 12;  // text
constexpr int kDelayLine = 16;
constexpr int kCompressor = 25;  // v = parameter code, x1 = value
constexpr int kGate = 26;        // v = parameter code, x1 = value
constexpr int kEq = 27;          // v = band, x1 = parameter code, x2 = value
constexpr int kPhase = 28;
constexpr int kTestSignal = 29;
constexpr int kLowCutOn = 30;
constexpr int kLowCutFreq = 31;
constexpr int kDelay = 32;
constexpr int kDelayOn = 33;
constexpr int kInsertEntry = 34;
constexpr int kInsertTable = 35;
constexpr int kInsertOn = 36;
constexpr int kInternalProcess = 37;
constexpr int kPatchFlag = 64;
constexpr int kLinkGroup = 65;
constexpr int kMute = 71;
constexpr int kLongName = 73;  // text
constexpr int kStripKind = 75;
constexpr int kStereoMember = 76;
}  // namespace objfield

// page -2 is the current page, any other page a page-buffer index. v, x1, x2 are the value
// and the extra sub-addresses a field needs. Answers what the underlying accessor answers,
// 255 when nothing is addressed. Text fields (12, 73, group 54) answer 255 here: they go
// through the text accessor below.
int PageObj_Access(AccessMode mode, int page, int group, int index, int field, int v, int x1, int x2);

// The number of keyed accesses made since the program started (read by the benchmarks).
uint64_t PageObj_AccessCount();

// Mode get.
int PageObj_Get(int page, int group, int index, int field, int v = 0, int x1 = 0, int x2 = 0);
// Mode set; then the page is marked modified while change tracking is on, whatever the field
// and even when nothing was addressed.
int PageObj_Set(int page, int group, int index, int field, int v = 0, int x1 = 0, int x2 = 0);
// Mode init (no side effects, the page's own page-group entry); marked like a set.
int PageObj_Init(int page, int group, int index, int field, int v = 0, int x1 = 0, int x2 = 0);

// Text fields: short name (12) and long name (73) of a channel, the page name (group 54).
// Answers the stored text, empty when nothing is addressed. Stores mark the page like
// PageObj_Set and PageObj_Init.
std::string PageObj_AccessText(AccessMode mode, int page, int group, int index, int field, std::string_view text);
std::string PageObj_GetText(int page, int group, int index, int field);
std::string PageObj_SetText(int page, int group, int index, int field, std::string_view text);
