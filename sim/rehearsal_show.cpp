// Lays out deskora's data for a rehearsal through the model's own writers:
//   rehearsal_show DESKORA_FOLDER
// a system configuration naming the surface on COM1 (setting 10 = 0) and the parallel port
// (setting 40 = 0), everything else at its defaults, the MAC addresses of the four EtherSound
// cores of the simulated network, and a show "REHEARSE" of two pages with eight named INPUT
// strips on buses 0..7 from inputs 0..6 and 24 (the effects board's first channel, so that
// VOX shows the effect bay), routed to the MASTER's mix, which feeds outputs 0 and 1.
#include <unistd.h>

#include <cstdio>

#include "deskora/model/console_state.h"
#include "deskora/model/files.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/model_startup.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/show_build.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/model/system_config_file.h"
#include "deskora/model/topology.h"
#include "deskora/windows/playlist.h"

int main(int argc, char** argv) {
  if (argc != 2 || ::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: rehearsal_show DESKORA_FOLDER\n");
    return 2;
  }
  if (!Files_CreateDataFolder()) {
    std::fprintf(stderr, "rehearsal_show: cannot create the data folder\n");
    return 1;
  }
  Model_Startup();
  SysCfg_Defaults();
  SysCfg_Set(10, 0);
  SysCfg_Set(40, 0);
  Show_NewFromName("REHEARSE", "PAGE1");
  // A new show keeps the console's play-list layout; there is none here yet.
  Playlist_ResetLayout();
  // Core c: 0050.C21A.0101 + c, word w at 8w + 2c.
  for (int core = 0; core < 4; ++core) {
    const int mac[3] = {0x0050, 0xC21A, 0x0101 + core};
    for (int w = 0; w < 3; ++w)
      dk::StoreU16(State_Block().bytes.data() + cs::kCoreMacs + 8 * w + 2 * core, static_cast<std::uint16_t>(mac[w]));
  }

  static const char* kNames[] = {"KICK", "SNAR", "HATS", "TOM1", "TOM2", "BASS", "GTR", "VOX"};
  static const int kLevels[] = {0, -50, -100, -150, -150, 0, -30, 30};
  const int page = State_Get(StateKey::CurrentPage);
  for (int s = 0; s < 84; ++s) ShowCfg_Set(ShowCfgKey::PageGroups, 100, pgitem::kStripKind, s, stripkind::kNone);
  for (int s = 0; s < 8; ++s) {
    ShowCfg_Set(ShowCfgKey::PageGroups, 100, pgitem::kStripKind, s, stripkind::kInput);
    Page_SetText(page, PageSection::Strips, s, PageField::ShortName, 0, 0, kNames[s]);
    Page_Set(page, PageSection::Strips, s, PageField::Level, 0, 0, kLevels[s]);
  }
  ShowCfg_Set(ShowCfgKey::PageGroups, 100, pgitem::kStripKind, 83, stripkind::kMaster);
  Page_SetText(page, PageSection::Strips, 83, PageField::ShortName, 0, 0, "MAIN");
  // Each input strip owns its bus, fed from the input of the same number (VOX from D1 on the
  // effects board), and is routed to mix 0, the MASTER's, on the first mix resource; outputs
  // 0 and 1 take that mix.
  for (int s = 0; s < 8; ++s) {
    Page_Set(page, PageSection::Buses, s, PageField::Owner, 0, 0, s);
    Page_Set(page, PageSection::Buses, s, PageField::SubIndex, 0, 0, 255);
    Page_Set(page, PageSection::Strips, s, PageField::BackLink, 0, 0, s);
    Page_Set(page, PageSection::ProcObjects, s, PageField::Patch, 0, 0, s == 7 ? 24 : s);
    Page_Set(page, PageSection::Strips, s, PageField::Route, 83, route::kOn, 1);
    Page_Set(page, PageSection::Strips, s, PageField::Mute, 0, 0, 0);
  }
  Page_Set(page, PageSection::Strips, 83, PageField::Level, 0, 0, 0);
  Page_Set(page, PageSection::Strips, 83, PageField::Mute, 0, 0, 0);
  Page_Set(page, PageSection::Mixes, 0, PageField::Owner, 0, 0, 83);
  Page_Set(page, PageSection::Mixes, 0, PageField::SubIndex, 0, 0, 255);
  Page_Set(page, PageSection::Mixes, 0, PageField::Resource, 0, 0, 0);
  Page_Set(page, PageSection::Strips, 83, PageField::BackLink, 0, 0, 0);
  for (int n : {0, 1}) {
    Page_Set(page, PageSection::ProcChannels, 64 + n, PageField::PatchKind, 0, 0, 14);
    Page_Set(page, PageSection::ProcChannels, 64 + n, PageField::Patch, 0, 0, 0);
    Page_Set(page, PageSection::ProcChannels, 64 + n, PageField::Gain, 0, 0, 127);
  }
  State_Set(StateKey::CurrentStrip, 0);
  // A second page, the same strips 6 dB lower.
  State_Set(StateKey::PageCount, 2);
  PageBuf_Copy(page, 1);
  Page_SetText(1, PageSection::Header, 0, PageField::PageName, 0, 0, "PAGE2");
  for (int s = 0; s < 8; ++s) Page_Set(1, PageSection::Strips, s, PageField::Level, 0, 0, kLevels[s] - 60);
  if (Show_SaveAllPages(kRootProgram, 0) != 1) {
    std::fprintf(stderr, "rehearsal_show: the show could not be saved\n");
    return 1;
  }
  return 0;
}
