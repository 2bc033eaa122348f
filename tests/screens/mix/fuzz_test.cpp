// Random surface events into both screens: nothing reads outside its data, every field the
// events can reach stays in its range. Boxes are answered by the box seam, popups that an
// event opens are closed with Escape, naming dialogs cancelled.
#include "tests/screens/mix/mix_screen_fixture.h"

#include <cstdlib>
#include <random>

#include "deskora/engine/boards.h"
#include "deskora/model/io_names.h"
#include "deskora/screens/popups.h"
#include "platform/sys/clock.h"

namespace {

class ScreenFuzz : public MixScreenTest {
 protected:
  // Rounds from DK_FUZZ_ROUNDS (a longer run by hand), else a short fixed run.
  static int Rounds() {
    const char* v = std::getenv("DK_FUZZ_ROUNDS");
    return v != nullptr ? std::max(1, std::atoi(v)) : 1500;
  }
  void One(bool kavi, int code, int v1, int v2) {
    // Whatever opens a popup meets an Escape on the modal loop's first idle pass.
    steps_.clear();
    ThenEscape();
    ThenEscape();
    const int dialogs = code == 42 || code == 93 ? 2 : 0;
    for (int i = 0; i < dialogs; ++i)
      plat::ui::PushModalScript([](plat::ui::ModalContext& m) { m.Click("BtnCancel"); });
    msgbox_seam::QueueAnswers({0, 1});
    InputEvent_Set(code, v1, v2);
    if (kavi) KaviScreen_Run();
    else MixScreen_Run();
    InputEvent_Clear();
    while (Popup_Stack().depth > 0) Popup_Close();
    // Dialogs the event did not open are used up by a harmless rename of strip 0.
    while (plat::ui::PendingModalScripts() > 0) {
      Sel_SetStrip(0, 1);
      ChannelInfo_RenameSelected(0);
    }
    steps_.clear();
    msgbox_seam::Reset();
  }
  void CheckRanges() {
    ASSERT_GE(MixScreen_GetPanelMode(), 0);
    ASSERT_LE(MixScreen_GetPanelMode(), 2);
    ASSERT_LT(Current(), 84);
    ASSERT_LT(State_Get(StateKey::ProcColumn), 64);
    // 255: the input has no board to hold a gain.
    for (int i = 0; i < 64; ++i) {
      const int gain = Page_Get(kPage, PageSection::IoChannels, i, PageField::Gain);
      ASSERT_TRUE(gain <= 127 || gain == 255) << i << " " << gain;
    }
    if (Sel_GetDelayTarget(3) == 1) {
      const int kind = Sel_GetDelayTarget(0), index = Sel_GetDelayTarget(2);
      ASSERT_LE(Page_Get(kPage, static_cast<PageSection>(kind), index, PageField::Delay),
                Boards_GetMaxDelay(0, index, kind));
    }
    ASSERT_LE(State_Get(StateKey::MonitorLevel), 127);
    ASSERT_LE(State_Get(StateKey::CueLevelByState), 127);
    ASSERT_LE(State_Get(StateKey::CueLevelByMode), 127);
  }
};

TEST_F(ScreenFuzz, RandomEventsOnBothScreens) {
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time{clock};
  std::mt19937 random(20261213);
  std::uniform_int_distribution<int> byte(0, 255);
  Page_Set(kPage, PageSection::Buses, 7, PageField::Patch, 0, 0, 7);
  State_SetAt(StateKey::BoardTable, 0, 0, 0, boardkind::kPw8d);
  State_SetAt(StateKey::BoardTable, 1, 0, 0, boardkind::kQy8);
  MixScreen_Enter();
  const int rounds = Rounds();
  for (int n = 0; n < rounds; ++n) {
    const bool kavi = n >= rounds / 2;
    if (n == rounds / 2) {
      Screen_SetStateForTests({kScreenKavi, 1, kScreenKavi});
      KaviScreen_Enter();
    }
    const int code = byte(random), v1 = byte(random), v2 = byte(random);
    // The pointer somewhere on the screen for the mouse codes.
    Mouse_StoreCursorPos(byte(random) * 800 / 256, byte(random) * 600 / 256);
    One(kavi, code, v1, v2);
    if (HasFatalFailure()) return;
    CheckRanges();
    if (HasFatalFailure()) {
      ADD_FAILURE() << "after event " << code << " " << v1 << " " << v2 << " on round " << n;
      return;
    }
  }
}

}  // namespace
