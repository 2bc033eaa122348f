#pragma once
// Strip topology: strip kinds, the objects strips own, and the numbering of I/O channels.
#include "deskora/model/param.h"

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

// Questions of Topology_Query.
namespace stripq {
constexpr int kKind = 0;
constexpr int kControlled = 1;     // the strip a follower acts for, else the strip itself
constexpr int kClass = 2;
constexpr int kObject = 3;         // the object index
constexpr int kFollowerKind = 4;   // the follower kind of the family
constexpr int kSection = 5;        // the object section (1 buses, 2 mixes)
constexpr int kCapacity = 6;       // the object capacity
constexpr int kLevelSection = 7;   // the section of the level the fader moves
constexpr int kLevelElement = 8;   // the element of that level
constexpr int kSendsByLevel = 9;
constexpr int kActsOnMix = 10;
constexpr int kFollower = 11;
constexpr int kOwnLevel = 12;
constexpr int kInputFollower = 13;
constexpr int kMixFollower = 14;
constexpr int kInputType = 15;
constexpr int kObjectsOwned = 16;
}  // namespace stripq

// Answers a question 0..16 about a strip (255 for a kind or question outside the table).
int Topology_Query(int page, int strip, int question);
// The first object owned by owner with side strip side: buses 0..103 for an INPUT owner,
// mixes 0..49 for the mix kinds; 255 when none.
int Topology_FindObject(int page, int owner, int side);
// The object a strip shows: a follower's object in its family, else the back-link when the
// strip still owns that object; 255 when none.
int Topology_StripObject(int page, int strip);

// The two patch maps of the core channels patched with kind 6, rebuilt from the current page
// on every pass: A the inputs (groups 56, 57, 60, 61), B the outputs (58, 59, 62, 63).
// field 9 answers the group, any other field the channel in the group; 255 for an empty
// entry or an index outside 0..63. The first argument is not used.
void Topology_RebuildPatchMaps();
int Topology_GetPatchMapA(int ignored, int index, int field);
int Topology_GetPatchMapB(int ignored, int index, int field);

// Keeps insert table g (0, 1, 2) and the patches of processing-channel group g consistent on
// the current page: one object per insert entry, channel e patched from the object that
// claims entry e.
void Topology_CheckInputPatch(int g);
// The per-pass form: groups 0, 1 and 2.
void Topology_CheckInputPatches();
// Clears back-links to objects a strip no longer owns, then points every strip left without
// one at its first object. Current page, per pass.
void Topology_RepairBackLinks();
// Steps a strip's back-link to its next object.
void Topology_RelinkStrip(int page, int strip);

int Topology_CountBuses(int page);
int Topology_CountMixResources(int page, int set);
int Topology_FirstFreeResource(int page, int set);
// The mix feeding a processing channel (patch kind 14), 255 when none.
int Topology_MixOfProcChannel(int page, int channel);
// A free bus: with prefer, the highest free bus flagged in console-state key 81; otherwise,
// or when there is none, the lowest free unflagged bus; 255 when none.
int Topology_FreeBus(int page, int prefer);
// The first object without an owner among the 104 buses (section 1) or 50 mixes (2).
int Topology_FirstFreeObject(int page, int section);
// The number of objects below count owned by strip.
int Topology_CountObjectUsers(int page, int strip, int section, int count);

// The processing channel of a mix (mix field 27).
int Topology_MixChannel(int page, int mix);
// Steps the strip's shown monitor mix to its next output channel.
void Topology_NextMixChannel(int page, int strip);
// Gives mix m the next of its own output channels that its engine rule allows (400 none).
void Topology_CheckMixEngine(int page, int mix);
// Keeps every mix's output channel one that carries the mix. Current page, per pass.
void Topology_CheckMixChannels();

// Spreads a fader move of the strip to the other elements of its link group.
void Topology_ApplyLinkedLevel(int page, int strip, int level);

// Writes one routing cell between strips a and b (field 23, cell code f) with the followed
// strips f30..f33 (console-state keys 30..33); answers the access's result, 255 when
// refused.
int Route_SetCrosspoint(AccessMode mode, int page, int f, int a, int b, int f30, int f31, int f32, int f33,
                        int value);
