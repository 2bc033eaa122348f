#pragma once
// A model with one page, a recording kavi table and the engine as at start.
#include <vector>

#include "deskora/engine/boards.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_objects.h"
#include "deskora/toolkit/message_box_seam.h"
#include "tests/engine/kavi_link/recording_kavi.h"
#include "tests/model/model_fixture.h"
#include "tests/support/call_record.h"

class DspTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    call_record::Reset();
    msgbox_seam::Reset();
    State_Set(StateKey::PageCount, 1);
    State_Set(StateKey::CurrentPage, 0);
    recording_kavi::Install(kKaviLocal);
  }
  // A DSP board of version 4 and a control board of version 7: nothing blocks sending.
  static void GoodBoards() {
    Kavi_SystemRecord().racks[0].slots[KAVI_SLOT_DSP].board_type = BOARD_DSP;
    Boards_SetVersion(KAVI_SLOT_DSP, 0, 0, 4);
    Boards_SetVersion(KAVI_SLOT_CONTROL, 0, 0, 7);
  }
  static int Pc(int ch, PageField f, int sub1, int sub2, int v) {
    return Page_Set(0, PageSection::ProcChannels, ch, f, sub1, sub2, v);
  }
  static std::vector<int> Bytes() {
    return {recording_kavi::dsp_bytes.begin(), recording_kavi::dsp_bytes.end()};
  }
};
