#pragma once
// Strip topology: strip kinds, the objects strips own, and the numbering of I/O channels.

// Kinds of strips (one byte per strip in a page group).
namespace stripkind {
constexpr int kInput = 0;
constexpr int kInputFollower = 1;
constexpr int kMaster = 2;
constexpr int kAux = 3;
constexpr int kGroup = 4;
constexpr int kMatrix = 5;
constexpr int kAuxGroupFollower = 6;
constexpr int kMasterFollower = 7;
constexpr int kSpeed = 8;
constexpr int kMonitor = 9;
constexpr int kMonitorFollower = 10;
constexpr int kVca = 15;
constexpr int kNone = 255;
}  // namespace stripkind

// A channel of the page: section 3 (I/O channels) or 4 (processing channels) and its
// number 0..399. Not a channel group: section 255, channel 400.
struct ChannelRef {
  int section = 255;
  int channel = 400;
};

// A channel group and the index in it; group 255 when the number maps to no group.
struct GroupIndex {
  int group = 255;
  int index = 0;
};

// Channel group and index -> section and channel number.
ChannelRef Topology_ProcChannel(int group, int index);
// Channel number -> group and index; side 3 maps into the input groups, any other side
// into the output groups.
GroupIndex Topology_MapOutput(int side, int channel);

// Answers a question 0..16 about a strip (255 for a kind or question outside the table).
int Topology_Query(int page, int strip, int question);
// The processing channel of a mix (mix field 27).
int Topology_MixChannel(int page, int mix);
