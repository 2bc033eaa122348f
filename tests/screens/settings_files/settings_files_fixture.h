#pragma once
// The settings popups and file screens on the 84-strip console: the mix-screen fixture with
// the popup under test pushed, its routines called pass by pass by the test.

#include "deskora/model/page_buffers.h"
#include "deskora/screens/settings_popups.h"
#include "tests/screens/mix/mix_screen_fixture.h"

class SettingsFilesTest : public MixScreenTest {
 protected:
  static constexpr int kLeftPress = 146;
  static constexpr int kOk = 125;  // the OK button's key code
  // A left press at (x, y) of the popup, then one pass of `run`.
  static void ClickAt(int x, int y, void (*run)()) {
    At(kLeftPress, x, y);
    run();
    InputEvent_Clear();
  }
  // One pass of `run` with event `code`.
  static void Event(int code, void (*run)(), int value1 = 255) {
    InputEvent_Set(code, value1);
    run();
    InputEvent_Clear();
  }
  static std::vector<std::uint8_t> PageBytes(int page) {
    std::vector<std::uint8_t> bytes(sizeof(PageRecord));
    PageBuf_Export(bytes.data(), page);
    return bytes;
  }
  static int Led(int led) { return Desk_OutputState().leds[static_cast<std::size_t>(led)]; }
};
