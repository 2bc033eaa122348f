#pragma once
// A clean model for every test: zeroed console state, system configuration and lock, all
// page buffers zero, change tracking on.
#include <gtest/gtest.h>

#include <cstring>

#include "deskora/engine/boards.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/console_state.h"
#include "deskora/model/lock.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    State_Block() = ConsoleState{};
    State_Aside() = ConsoleStateAside{};
    SysCfg_Block() = SystemConfig{};
    Lock_State() = LockState{};
    // Fresh zero records: only the pages a test uses are ever touched.
    PageBuf_Free();
    PageBuf_Allocate();
    Page_ResetTrackingForTests();
    // No kavi bound, engine and board slots as at start.
    Kavi_SystemRecord() = Kavi_System_Record{};
    HwSync_ResetForTest();
    Boards_ResetForTest();
  }

  static PageRecord& Rec(int page) { return *PageBuf_Get(page); }
  static uint8_t Byte(int page, int offset) { return Rec(page).bytes[offset]; }
  static uint8_t StateByte(int offset) { return State_Block().bytes[offset]; }
  // Strip kinds and stereo members of the common page-group entry, which every page reads
  // while no FADER FREE flag is set.
  static void SetKind(int strip, int kind) { ShowCfg_Set(ShowCfgKey::PageGroups, 100, pgitem::kStripKind, strip, kind); }
  static void SetMember(int strip, int member) {
    ShowCfg_Set(ShowCfgKey::PageGroups, 100, pgitem::kStereoMember, strip, member);
  }
};
