#pragma once
// The pan screen: for one focus strip, its routes to the strips of the other side, each with
// its on, prefader and independent switches and its send pan. GUI thread only.
#include <array>
#include <cstdint>
#include <string>

inline constexpr int kPanRows = 105;

struct PanRow {
  std::int32_t x = 0, y = 0;
  std::uint8_t selected = 0;
  std::string name;         // up to 15 characters
  std::string source_name;  // up to 15 characters
  std::uint8_t top_line = 0, bottom_line = 0;
  std::uint8_t source_strip = 255;
  std::uint8_t route_strip = 255;
  std::uint8_t object = 255;
  std::int32_t badge_kind = 0;
  std::uint8_t bus_pan = 255;
  std::uint8_t on = 255, prefader = 255, independent = 255;
  std::uint8_t row_dirty = 0, pan_dirty = 0;
};

struct PanScreenState {
  std::int32_t face = 0;  // 0 destination list, 1 source list
  std::int32_t row_count = 0;
  std::int32_t x_offset = 10;
  std::int32_t route_mode = 1;  // 0 ON, 1 PREFADER, 2 INDEPENDENT
  std::uint8_t drawn_route_mode = 3;
  std::uint8_t focus_object = 255;
  std::uint8_t focus_strip = 255;
  std::uint8_t selected_row = 0;
  std::uint8_t header_dirty = 0;
  std::array<PanRow, kPanRows> rows{};
};

// 1 when the screen has something to show for the current strip.
std::uint8_t PanScreen_IsAvailable();
void PanScreen_Enter();
void PanScreen_Run();
int PanScreen_Leave();
void PanScreen_Register();

// The pan part of a row at x (after the offset) for a strip-route pan v: the bar's ends
// and the x of the drawn line (-1 when the pan is central and no line is drawn).
struct PanBar {
  int left = 0, right = 0, line = -1;
};
PanBar PanScreen_Bar(int x, int v);

const PanScreenState& PanScreen_State();
void PanScreen_ResetForTests();
