#pragma once

// A clean show model in a fresh data folder: zeroed console state, system configuration
// and lock, every page buffer zero, the tick timers expired, no screen shown, and the
// pending answers at their defaults.

#include "data_folder_fixture.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/engine/tick_timers.h"
#include "deskora/model/console_state.h"
#include "deskora/model/damaged_files.h"
#include "deskora/model/files.h"
#include "deskora/model/lock.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/system_config.h"
#include "deskora/screens/screens.h"
#include "tests/engine/kavi_link/recording_kavi.h"
#include "tests/support/call_record.h"

class ShowModelTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    State_Block() = ConsoleState{};
    State_Aside() = ConsoleStateAside{};
    SysCfg_Block() = SystemConfig{};
    Lock_State() = LockState{};
    DamagedFile_ResetForTests();
    // Fresh zero records: only the pages a test uses are ever touched.
    PageBuf_Free();
    PageBuf_Allocate();
    Page_ResetTrackingForTests();
    call_record::Reset();
    recording_kavi::Install();
    // Countdowns and the link watch as at start: an earlier test's link check left them armed.
    for (int t = 0; t < kTimerEntries; ++t) Timer_Set(t, 0);
    KaviLink_ResetForTest();
    Screen_SetStateForTests(ScreenState{});  // no screen shown: no screen's selection applies
    ASSERT_TRUE(Files_CreateDataFolder());
  }
  void TearDown() override {
    call_record::Reset();
    DataFolderTest::TearDown();
  }

  static int Slot(const std::vector<std::uint8_t>& file, StateKey key) {
    const int at = 9 + 2 * static_cast<int>(key);
    return file[at] | (file[at + 1] << 8);
  }
};
