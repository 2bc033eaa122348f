#pragma once
// A clean show model in a fresh data folder, with the crossfade idle, the monitor sources
// forgotten, the pan pair untracked and the call record cleared, plus helpers that lay out strips, buses and mixes on a page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deskora/engine/input_event.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/gain_senders.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/pan_law.h"
#include "deskora/model/system_info.h"
#include "deskora/model/topology.h"
#include "deskora/windows/playlist.h"
#include "tests/model/files/show_fixture.h"
#include "tests/support/call_record.h"

class ConsoleTest : public ShowModelTest {
 protected:
  void SetUp() override {
    ShowModelTest::SetUp();
    Playlist_DestroyForm();
    Xfade_Reset();
    Gain_ResetMonitorSources();
    Pan_ResetPairTracking();
    InputEvent_Clear();
    Disk_SetSpaceQuery(nullptr);
    State_Set(StateKey::PageCount, 3);
    // No object has an owner until a test gives it one.
    for (int m = 0; m < 50; ++m) Page_Set(PageBuf_Live(), PageSection::Mixes, m, PageField::Owner, 0, 0, 255);
    for (int m = 0; m < 50; ++m) Page_Set(PageBuf_Live(), PageSection::Mixes, m, PageField::SubIndex, 0, 0, 255);
    for (int b = 0; b < 105; ++b) Page_Set(0, PageSection::Buses, b, PageField::Owner, 0, 0, 255);
    for (int b = 0; b < 105; ++b) Page_Set(0, PageSection::Buses, b, PageField::SubIndex, 0, 0, 255);
    call_record::calls.clear();
  }
  void TearDown() override {
    Disk_SetSpaceQuery(nullptr);
    Playlist_DestroyForm();
    Xfade_Reset();
    ShowModelTest::TearDown();
  }

  // The play list's MTC cell of a page; MarkPlaylistMtcCell puts there a text no fill
  // writes, so that a fill of the row shows.
  static std::string PlaylistMtcCell(int page) {
    return FFormPlaylist().StringGrid1->Cell(Playlist_ColumnPosition(plcol::kMtc), page + 2);
  }
  static void MarkPlaylistMtcCell(int page) {
    Playlist_CreateForm();
    Playlist_Refresh();
    FFormPlaylist().StringGrid1->SetCellText(Playlist_ColumnPosition(plcol::kMtc), page + 2, "?");
  }

  static void Kind(int strip, int kind, int member = 0) {
    PageObj_Set(0, objgroup::kStrips, strip, objfield::kStripKind, kind);
    PageObj_Set(0, objgroup::kStrips, strip, objfield::kStereoMember, member);
  }
  static void OwnMix(int mix, int owner, int side = 255) {
    Page_Set(PageBuf_Live(), PageSection::Mixes, mix, PageField::Owner, 0, 0, owner);
    Page_Set(PageBuf_Live(), PageSection::Mixes, mix, PageField::SubIndex, 0, 0, side);
  }
  static void OwnBus(int bus, int owner, int side = 255) {
    Page_Set(0, PageSection::Buses, bus, PageField::Owner, 0, 0, owner);
    Page_Set(0, PageSection::Buses, bus, PageField::SubIndex, 0, 0, side);
  }
  // A field stored without side effects (no link, no routing follow-up, no modified flag).
  static void Put(int page, PageSection s, int index, PageField field, int sub1, int sub2, int value) {
    Page_Init(page, s, index, field, sub1, sub2, value);
  }
  static void Level(int page, PageSection s, int index, int level) { Put(page, s, index, PageField::Level, 0, 0, level); }
  static void Route(PageSection s, int index, int strip, int code, int value) {
    Put(0, s, index, PageField::Route, strip, code, value);
  }

  static std::vector<int> Dsp() {
    std::vector<int> bytes(recording_kavi::dsp_bytes.begin(), recording_kavi::dsp_bytes.end());
    recording_kavi::dsp_bytes.clear();
    return bytes;
  }
  static std::vector<std::string> Calls() {
    std::vector<std::string> c = call_record::calls;
    call_record::calls.clear();
    return c;
  }
  static bool Called(const std::vector<std::string>& calls, const std::string& call) {
    for (const auto& c : calls)
      if (c == call) return true;
    return false;
  }
};
