#pragma once
// The copy-and-paste and overram screens on the 84-strip console, with the main window up
// and passes run as the main loop runs them.

#include <cstring>
#include <vector>

#include "deskora/model/page_buffers.h"
#include "deskora/model/page_record.h"
#include "deskora/model/system_config_file.h"
#include "deskora/screens/app_message.h"
#include "deskora/screens/copy_paste.h"
#include "platform/ui/ui_types.h"
#include "tests/screens/mix/mix_screen_fixture.h"
#include "tests/support/screen_passes.h"

class CopyPasteTest : public MixScreenTest {
 protected:
  void SetUp() override {
    MixScreenTest::SetUp();
    CopyPaste_ResetForTests();
    plat::ui::SetMessageHook(AppMessage);
    MixScreen_Register();
    CopyPaste_Register();
    std::memset(SysCfg_GetRecord(0), 0, 20);
    std::memset(SysCfg_GetRecord(1), 0, 20);
    // Every page a copy of the console page, so copies between pages are meaningful.
    for (int p = 0; p < 10; ++p)
      if (p != kPage) PageBuf_Copy(kPage, p);
  }
  void TearDown() override {
    Screen_Register(kScreenPaste, {});
    Screen_Register(kScreenOverram, {});
    Screen_Register(kScreenMix, {});
    Screen_Register(kScreenKavi, {});
    CopyPaste_ResetForTests();
    MixScreenTest::TearDown();
  }
  static void Run(int passes) { screen_passes::Run(passes); }
  static plat::ui::Point Screen(int x, int y) { return screen_passes::OnMain(x, y); }
  static void Click(int x, int y) { screen_passes::Click(x, y); }
  // One surface event, read by the next pass.
  static void Surface(int code, int value1) {
    InputEvent_Set(code, value1, 255);
    Screen_Run();
  }
  static std::vector<std::uint8_t> Bytes(int page) {
    const PageRecord* r = PageBuf_Get(page);
    return {r->bytes.begin(), r->bytes.end()};
  }
  static void SetOptions(int record, std::initializer_list<int> flags) {
    std::uint8_t* rec = SysCfg_GetRecord(record);
    std::memset(rec, 0, 20);
    for (int f : flags) rec[f] = 1;
  }
  static bool Selected(int strip) { return CopyPaste_State().destinations[static_cast<std::size_t>(strip)].b[10] != 0; }
  static std::vector<std::string> Oks() { return msgbox_seam::CallsNamed("MsgBox_Ok"); }
};
