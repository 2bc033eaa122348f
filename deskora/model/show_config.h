#pragma once
// The show configuration: the installation and layout data of the show, kept inside the
// console-state block at fixed offsets and reached by key.
#include <string>
#include <string_view>

#include "deskora/model/param.h"

// Show-configuration keys (a key space of their own).
enum class ShowCfgKey : int {
  InsertTable0 = 0,
  InsertTable1 = 1,
  InsertTable2 = 2,
  InsertOfChannel4 = 4,
  InsertOfChannel5 = 5,
  InsertOfChannel6 = 6,
  InsertOfChannel7 = 7,
  ResourceSource = 15,
  MixProcDelayA = 23,
  MixProcDelayB = 24,
  DelayLines = 32,
  PatchScreen39 = 39,
  PatchScreen40 = 40,
  PatchScreen41 = 41,
  PatchScreen42 = 42,
  PatchScreen43 = 43,
  PatchScreen44 = 44,
  PlaylistAutoHide = 45,
  PlaylistAutoHide2 = 46,
  PlaylistBounds = 47,
  PlaylistColumnShown = 48,
  PlaylistColumnWidth = 49,
  PlaylistColumnPosition = 50,
  PlaylistState = 51,
  PlaylistShow = 52,
  PageCount = 53,
  ShowName = 54,
  UnitNames = 73,
  FaderFreeGroups = 77,
  PageGroups = 78,
  CrossfadeAll = 82,
  NeutralSource = 83,
  GeqWindow = 84,
  GeqOnFaders = 85,
  Capacity = 86,
};

// Items of a page-group entry (key 78).
namespace pgitem {
constexpr int kDelayOwners = 32;
constexpr int kName = 54;
constexpr int kStripKind = 75;
constexpr int kStereoMember = 76;
constexpr int kConfigured = 79;
constexpr int kBusOwner = 80;
constexpr int kBusSubIndex = 81;
}  // namespace pgitem

// Modes Set and Init store (both alike), Get reads. Answers 255 when nothing is addressed;
// read-only keys answer their value in every mode and store nothing. Text items answer 255
// here: they go through ShowCfg_AccessText.
int ShowCfg_Access(AccessMode mode, ShowCfgKey key, int a, int b = 0, int c = 0, int d = 0, int e = 0);
int ShowCfg_Get(ShowCfgKey key, int a = 0, int b = 0, int c = 0, int d = 0);
int ShowCfg_Set(ShowCfgKey key, int a, int b = 0, int c = 0, int d = 0, int e = 0);

// Text items: insert-table names (keys 0..2, entry a, item 12; 8 characters), unit names
// (key 73, unit a; 16), page-group names (key 78, entry a, item 54; 16), and the show name
// (key 54, read only). A store cuts the text to its width. Answers the stored text; the
// empty text when nothing is addressed.
std::string ShowCfg_AccessText(AccessMode mode, ShowCfgKey key, int a, int item, std::string_view text);
