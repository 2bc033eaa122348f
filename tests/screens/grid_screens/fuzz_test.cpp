// Random surface and keyboard events through the four grids and the pan screen: every
// value 0..255 the surface can send, boxes answered by the seam.

#include <random>

#include "tests/screens/grid_screens/grid_screens_fixture.h"

namespace {

// Drives five screens through enter, run and leave for three rounds of 400 passes each, changing
// the selected strip now and then. The generator has a fixed seed, so one build replays the same
// events. Apart from the pan screen's row count, checked after every screen, nothing is compared.
class GridFuzzTest : public GridScreensTest {};

TEST_F(GridFuzzTest, RandomEventsStayInsideTheTables) {
  struct Screen {
    void (*enter)();
    void (*run)();
    int (*leave)();
  };
  const Screen screens[] = {{LinkScreen_Enter, LinkScreen_Run, LinkScreen_Leave},
                            {MuteMidiScreen_Enter, MuteMidiScreen_Run, nullptr},
                            {RelaxScreen_Enter, RelaxScreen_Run, RelaxScreen_Leave},
                            {FaderStartScreen_Enter, FaderStartScreen_Run, nullptr},
                            {PanScreen_Enter, PanScreen_Run, PanScreen_Leave}};
  std::mt19937 rng(20261213);
  std::uniform_int_distribution<int> byte(0, 255), strip(0, 83), pos(0, 799);
  for (int round = 0; round < 3; ++round)
    for (const auto& sc : screens) {
      SelectStrip(strip(rng));
      sc.enter();
      for (int i = 0; i < 400; ++i) {
        // Scales the second draw to a 600-line screen: 799 * 3 / 4 gives 599, the largest y.
        Mouse_StoreCursorPos(pos(rng), pos(rng) * 3 / 4);
        Pass(sc.run, byte(rng), byte(rng), byte(rng));
        if (byte(rng) < 8) SelectStrip(strip(rng));
      }
      if (sc.leave != nullptr) {
        // Masking leaves 0 or 1, so both box answers occur.
        msgbox_seam::QueueAnswers({byte(rng) & 1});
        sc.leave();
      }
      msgbox_seam::Reset();
      ASSERT_LE(PanScreen_State().row_count, kPanRows);
    }
}

}  // namespace
