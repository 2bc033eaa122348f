// Random surface events into the paste and overram screens, boxes answered by the box seam:
// nothing reads outside its tables, the current strip stays a strip.
#include "tests/screens/copy_paste/copy_paste_fixture.h"

#include <cstdlib>
#include <random>

namespace {

class CopyFuzz : public CopyPasteTest {
 protected:
  static int Rounds() {
    const char* v = std::getenv("DK_FUZZ_ROUNDS");
    return v != nullptr ? std::max(1, std::atoi(v)) : 1500;
  }
  void Fuzz(int screen, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::memset(SysCfg_GetRecord(0), 1, 20);
    std::memset(SysCfg_GetRecord(1), 1, 20);
    for (int i = 0; i < Rounds(); ++i) {
      if (!Screen_IsCurrent(screen)) {
        // A paste or overram that landed goes back to the mix screen: open it again.
        if (screen == kScreenPaste) CopyPaste_Copy(byte(rng) % 84 < 64 ? byte(rng) % 64 : 64 + byte(rng) % 6, 1);
        else Screen_Request(kScreenOverram);
        Screen_Run();
        Screen_Run();
        if (!Screen_IsCurrent(screen)) continue;
      }
      msgbox_seam::QueueAnswers({1, 0});
      Mouse_StoreCursorPos(byte(rng) * 800 / 255, byte(rng) * 600 / 255);
      InputEvent_Set(byte(rng), byte(rng), byte(rng));
      if (screen == kScreenPaste) PasteScreen_Run();
      else OverramScreen_Run();
      InputEvent_Clear();
      msgbox_seam::Reset();
      ASSERT_LT(Current(), 84);
    }
  }
};

TEST_F(CopyFuzz, PasteScreen) {
  CopyPaste_Copy(3, 1);
  Screen_Run();
  Fuzz(kScreenPaste, 7);
}

TEST_F(CopyFuzz, OverramScreen) { Fuzz(kScreenOverram, 11); }

}  // namespace
