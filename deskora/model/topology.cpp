#include "deskora/model/topology.h"

namespace {
// The channel table: rows of channel numbers with their input and output group.
struct ChannelRow {
  int first;
  int capacity;
  int input_group;
  int output_group;
};
constexpr ChannelRow kRows[] = {
    {0, 64, 4, 0},     {64, 16, 5, 1},    {80, 64, 6, 2},    {144, 64, 56, 58},
    {208, 64, 57, 59}, {272, 64, 60, 62}, {336, 64, 61, 63},
};
}  // namespace

ChannelRef Topology_ProcChannel(int group, int index) {
  for (const ChannelRow& row : kRows) {
    if (group == row.input_group) return {3, row.first + index};
    if (group == row.output_group) return {4, row.first + index};
  }
  return {};
}

GroupIndex Topology_MapOutput(int side, int channel) {
  const bool input = side == 3;
  if (channel < 0) return {};
  if (channel >= 64 && channel < 80) return {input ? 5 : 1, channel - 64};
  int row = 0;
  int index = channel;
  if (channel >= 80) {
    row = (channel - 16) / 64;
    index = (channel - 16) % 64;
  }
  static constexpr int kInputGroups[6] = {4, 6, 56, 57, 60, 61};
  static constexpr int kOutputGroups[6] = {0, 2, 58, 59, 62, 63};
  if (row >= 6) return {255, index};
  return {input ? kInputGroups[row] : kOutputGroups[row], index};
}
