#pragma once
// Page copy: one object set of a page (a strip, a bus with its processing, a mix with its
// records and output channels) copied onto an object of another page or the same page,
// part by part as a CopyOptions record chooses. Used by the page recall, copy and paste and
// the page defaults. Most copies write the records directly (no modified flag, no link
// propagation); the strip/object cross-copies go through Page_Get and Page_Set. GUI thread.
#include <array>
#include <cstdint>

// 20 byte flags, 0 = leave that part of the destination, non-zero = copy it.
struct CopyOptions {
  std::array<uint8_t, 20> flags{};
  bool operator[](int flag) const { return flags[flag] != 0; }
};
static_assert(sizeof(CopyOptions) == 20);

namespace copyflag {
constexpr int kPhantom = 0;
constexpr int kGain = 1;
constexpr int kNames = 2;
constexpr int kDelay = 3;
constexpr int kPatches = 4;
constexpr int kLink = 5;
constexpr int kTestSignal = 6;
constexpr int kPhase = 7;
constexpr int kLowCut = 8;
constexpr int kGate = 9;
constexpr int kCompressor = 10;
constexpr int kEq = 11;
constexpr int kMute = 12;
constexpr int kLevel = 13;
constexpr int kPan = 14;
constexpr int kRouting = 15;
constexpr int kSends = 16;
constexpr int kInsert = 17;
constexpr int kGraphicEq = 19;  // never set by the fill
}  // namespace copyflag

// Sets flags 0..18 to value; flag 19 is left as it is.
void CopyOptions_Fill(CopyOptions* options, int value);

// Each copy returns without copying when a page is not a page buffer or an object index is
// outside its section (400 channels, 104 buses, 50 mixes, 84 strips).
void Page_CopyIoChannel(int from, int to, int c1, int c2, const CopyOptions& options);
void Page_CopyProcChannel(int from, int to, int c1, int c2, const CopyOptions& options);
// The bus, its routing cells and, unless either processing object is beyond 103, its
// processing object and I/O channel (the channel only when both resolve to the same one or
// with_processing is set).
void Page_CopyBusSet(int from, int to, int b1, int b2, const CopyOptions& options, int with_processing);
// The mix feeding core output channel ch through the dio output it is patched to; 255 when
// none.
int Page_DirectOutSource(int page, int channel);
// The mix, its routing cells, its two mix-process records, its output channels and their
// processing (single: only the channel of each mix).
void Page_CopyMixSet(int from, int to, int m1, int m2, const CopyOptions& options, int single);
// The strip and its routing in the three matrices.
void Page_CopyStripSet(int from, int to, int s1, int s2, const CopyOptions& options);
// The options of every strip, bus and mix for a recall.
struct IsolationMasks {
  CopyOptions strips[84];
  CopyOptions buses[105];
  CopyOptions mixes[50];
};
// The recall's copies, each object onto itself from page from to page to, as its options
// choose: every strip (with the object it owns without a side strip: its bus with
// processing, or its mix), then every bus with processing, then every mix. An object
// without an option is skipped; what the copies ask of the source page is read once.
void Page_CopyIsolated(int from, int to, const IsolationMasks& masks);
// Level, mute, link and routing of any object (section 0, 1 or 2) onto a strip.
void Page_CopyStripToStrip(int from, int to, int from_section, int from_index, int to_strip,
                           const CopyOptions& options);
// The reverse: a strip's level, mute, link and routing onto an object of section 0, 1 or 2.
void Page_CopyStripFields(int from, int to, int to_section, int from_strip, int to_index, const CopyOptions& options);
