// The pending page presses of the control-surface input state.
#include <cstdint>

#include "deskora/engine/desk_input.h"

namespace {
std::uint8_t g_page_up = 0;
std::uint8_t g_page_down = 0;

// A byte that stops at its top rather than wrapping to no press at all.
void Count(std::uint8_t& c) {
  if (c < 255) ++c;
}
void Take(std::uint8_t& c) {
  if (c > 0) --c;
}
}  // namespace

int Desk_GetPageUpCount() { return g_page_up; }
int Desk_GetPageDownCount() { return g_page_down; }
void Desk_TakePageUp(int) { Take(g_page_up); }
void Desk_TakePageDown(int) { Take(g_page_down); }
void Desk_CountPageUp() { Count(g_page_up); }
void Desk_CountPageDown() { Count(g_page_down); }
