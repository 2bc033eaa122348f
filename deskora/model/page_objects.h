#pragma once
// Keyed page-object accessor: page data by object group and index.

// Object groups used across the model.
namespace objgroup {
constexpr int kProcObjects = 22;
constexpr int kMixProcA = 23;
constexpr int kMixProcB = 24;
constexpr int kDelayLines = 32;
constexpr int kStrips = 74;
constexpr int kPageGroupNumber = 78;
}  // namespace objgroup

// Keyed fields of the strips group.
namespace objfield {
constexpr int kStripKind = 75;
constexpr int kStereoMember = 76;
}  // namespace objfield

// Mode get; page -2 is the current page. Answers 255 when nothing is addressed.
int PageObj_Get(int page, int group, int index, int field, int v = 0, int x1 = 0, int x2 = 0);

// Mode set; marks the page modified while change tracking is on.
int PageObj_Set(int page, int group, int index, int field, int v = 0, int x1 = 0, int x2 = 0);
