#pragma once
// The device boxes of the PATCH window's CONFIG tab: page 0 the racks, 1 the cores.
#include <array>

// Draws the boxes of the page at the screen's entry.
void DeviceBoxes_Draw(int page);
// Every pass while the CONFIG tab is shown.
void DeviceBoxes_Run(int page);

// Units 0 LOCAL, 1 DISTANT, 2..5 cores 1..4; ten slots each (A..H, 8 control, 9 DSP).
inline constexpr int kDeviceUnits = 6;
inline constexpr int kDeviceSlots = 10;

struct DeviceBoxesState {
  struct Drawn {
    int kind = -1, major = -1, minor = -1, dio_major = -1, dio_minor = -1;
  };
  int unit = 0, slot = 0;  // the selection, slot 0..7
  std::array<std::array<Drawn, kDeviceSlots>, kDeviceUnits> cache{};
  int kavi_status = -1;
  std::array<int, 4> core_state{-1, -1, -1, -1};  // of each core on the last pass
  std::array<int, 8> conflict{}, conflict_prev{};
};
DeviceBoxesState& DeviceBoxes_S();

// The board-kind label of a slot box ("" for none).
const char* DeviceBoxes_KindLabel(int kind, int unit);
// Whether the operator may change the board kinds of the unit (it is off line).
bool DeviceBoxes_UnitOffline(int unit);
