// Lays out deskora's data for a rehearsal through the model's own writers:
//   rehearsal_show DESKORA_FOLDER
// a system configuration naming the surface on COM1 (setting 10 = 0) and the parallel port
// (setting 40 = 0), everything else at its defaults, the MAC addresses of the four EtherSound
// cores of the simulated network, and a show "REHEARSE" of two pages laid out by the console
// builder: twelve INPUT strips on buses 0..11 from the named inputs 0..10 and 24 (the effects
// board's first channel, so that FX shows the effect bay), routed to the MASTER's mix, which
// feeds outputs 0 and 1 (one mono mix: the pans are kept but place nothing); four AUX, two
// GROUP, two MATRIX and two VCA faders; MIDI in and out on channel 1; the effects board's
// channels D5 to D8 as inserts (VOX and BASS use two), an internal process on the DRUM
// group. Three pages, the cues of its play list, each with a MIDI program and a time
// code: the second has the inputs 6 dB lower, VOX, GTR and KEYS sent to MON1 and GTR and
// KEYS panned apart; the third the drums muted. With CROSSFADE on, the second and the third
// fade in over 3 s (crossfade speed 1.0). The pages are written as deskora keeps them once it
// has loaded and shown them.
#include <unistd.h>

#include <cstdio>

#include "deskora/model/console_state.h"
#include "deskora/model/files.h"
#include "deskora/model/inserts.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/model_startup.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/show_build.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/model/system_config_file.h"
#include "deskora/model/timecode.h"
#include "deskora/model/topology.h"
#include "deskora/screens/console_builder.h"
#include "deskora/windows/playlist.h"

namespace {
constexpr int kInputs = 12;
constexpr int kMaster = 18;
constexpr int kMon1 = 12;

// The mix a strip owns; -1 when none.
int MixOf(int page, int strip) {
  for (int n = 0; n < 50; ++n)
    if (Page_Get(page, PageSection::Mixes, n, PageField::Owner) == strip &&
        Page_Get(page, PageSection::Mixes, n, PageField::SubIndex) == 255)
      return n;
  return -1;
}
}  // namespace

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
  // A fresh data folder: no page is modified, nothing is asked.
  ShowReplacement replacement("no show is made");
  Show_NewFromName(replacement.Replace().value(), "REHEARSE", "PAGE1");
  // A new show keeps the console's play-list layout; there is none here yet.
  Playlist_ResetLayout();
  // Core c: 0050.C21A.0101 + c, word w at 8w + 2c.
  for (int core = 0; core < 4; ++core) {
    const int mac[3] = {0x0050, 0xC21A, 0x0101 + core};
    for (int w = 0; w < 3; ++w)
      dk::StoreU16(State_Block().bytes.data() + cs::kCoreMacs + 8 * w + 2 * core, static_cast<std::uint16_t>(mac[w]));
  }

  // The strips, laid out by the console builder as an operator would: a few of each kind,
  // so that each stays readable on the mix screen.
  const int page = State_Get(StateKey::CurrentPage);
  for (int s = 0; s < 84; ++s) Builder_AssignFader(s, stripkind::kNone, stripkind::kNone);
  const struct {
    int from, to, kind;
  } layout[] = {{0, kInputs - 1, stripkind::kInput}, {12, 15, stripkind::kAux},   {16, 17, stripkind::kGroup},
                {kMaster, kMaster, stripkind::kMaster}, {19, 20, stripkind::kMatrix}, {21, 22, stripkind::kVca}};
  for (const auto& run : layout)
    for (int s = run.from; s <= run.to; ++s) Builder_AssignFader(s, run.kind, stripkind::kNone);
  Builder_ScanFaderKinds();
  if (!Builder_ApplyConfiguration()) {
    std::fprintf(stderr, "rehearsal_show: the strip layout could not be applied\n");
    return 1;
  }
  // Left with OK, the builder marks the page's group laid out: a page read or inserted later
  // into an unmarked group would call the builder up again.
  ShowCfg_Set(ShowCfgKey::PageGroups, PageObj_Get(page, objgroup::kPageGroupNumber, 0, 0), pgitem::kConfigured, 1);

  // The inputs carry the names; a patched input strip shows its input's name.
  static const char* kNames[kInputs] = {"KICK", "SNARE", "HATS", "TOM1", "TOM2", "OHL",
                                        "OHR",  "BASS",  "GTR",  "KEYS", "VOX",  "FX"};
  static const int kSources[kInputs] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 24};
  static const int kLevels[kInputs] = {0, -50, -100, -150, -150, -80, -80, 0, -30, -40, 30, -60};
  // The strips carry the names too (cut to four letters), so that the grids that show a
  // strip's short name tell KICK from SNAR.
  for (int s = 0; s < kInputs; ++s) {
    Page_SetText(page, PageSection::IoChannels, kSources[s], PageField::ShortName, 0, 0, kNames[s]);
    Page_SetText(page, PageSection::Strips, s, PageField::ShortName, 0, 0, kNames[s]);
    Page_Set(page, PageSection::Strips, s, PageField::Level, 0, 0, kLevels[s]);
  }
  static const struct {
    int strip;
    const char* name;
  } kBusNames[] = {{12, "MON1"}, {13, "MON2"}, {14, "MON3"}, {15, "MON4"}, {16, "DRUM"}, {17, "BAND"},
                   {kMaster, "MAIN"}, {19, "MTX1"}, {20, "MTX2"}, {21, "VCA1"}, {22, "VCA2"}};
  for (const auto& b : kBusNames) Page_SetText(page, PageSection::Strips, b.strip, PageField::ShortName, 0, 0, b.name);
  // Each input strip owns its bus, fed from its input (FX from D1 on the effects board, so
  // that it shows the effect bay), and is routed to the MASTER's mix; outputs 0 and 1 take
  // that mix.
  const int master_mix = MixOf(page, kMaster);
  if (master_mix < 0) {
    std::fprintf(stderr, "rehearsal_show: the MASTER has no mix\n");
    return 1;
  }
  for (int s = 0; s < kInputs; ++s) {
    Page_Set(page, PageSection::Buses, s, PageField::Owner, 0, 0, s);
    Page_Set(page, PageSection::Buses, s, PageField::SubIndex, 0, 0, 255);
    Page_Set(page, PageSection::Strips, s, PageField::BackLink, 0, 0, s);
    Page_Set(page, PageSection::ProcObjects, s, PageField::Patch, 0, 0, kSources[s]);
    Page_Set(page, PageSection::Strips, s, PageField::Route, kMaster, route::kOn, 1);
    Page_Set(page, PageSection::Strips, s, PageField::Mute, 0, 0, 0);
  }
  Page_Set(page, PageSection::Strips, kMaster, PageField::Level, 0, 0, 0);
  Page_Set(page, PageSection::Strips, kMaster, PageField::Mute, 0, 0, 0);
  Page_Set(page, PageSection::Mixes, master_mix, PageField::Resource, 0, 0, 0);
  Page_Set(page, PageSection::Strips, kMaster, PageField::BackLink, 0, 0, master_mix);
  for (int n : {0, 1}) {
    Page_Set(page, PageSection::ProcChannels, 64 + n, PageField::PatchKind, 0, 0, 14);
    Page_Set(page, PageSection::ProcChannels, 64 + n, PageField::Patch, 0, 0, master_mix);
    Page_Set(page, PageSection::ProcChannels, 64 + n, PageField::Gain, 0, 0, 127);
  }
  // The insert table: the effects board's channels D5 to D8 as inserts (a send on its input,
  // the return from its output), VOX and BASS using the first two; the DRUM group takes an
  // internal process.
  static const struct {
    int channel;
    const char* name;
    int bus;  // the input strip's bus that uses it, -1 none
  } kInserts[] = {{28, "VOXCOMP", 10}, {29, "BASSCOMP", 7}, {30, "GTRVERB", -1}, {31, "KEYSCHOR", -1}};
  for (const auto& in : kInserts) {
    if (Insert_CreateNamed(0, in.channel, 4, in.channel, in.name) != 1) {
      std::fprintf(stderr, "rehearsal_show: no bus for the insert %s\n", in.name);
      return 1;
    }
    if (in.bus >= 0) Insert_Assign(page, objgroup::kProcObjects, in.bus, 0, in.channel, 0);
  }
  const int drum_mix = MixOf(page, 16);
  if (drum_mix < 0 || Insert_AssignInternalProcess(page, objgroup::kMixProcA, drum_mix) != 1) {
    std::fprintf(stderr, "rehearsal_show: the DRUM group got no internal process\n");
    return 1;
  }
  // MIDI on channel 1, in and out, so that the MIDI device shows what the console sends.
  State_Set(StateKey::MidiMuteChannel, 1);
  State_Set(StateKey::MidiMuteInChannel, 1);
  State_Set(StateKey::MidiIn, 1);
  State_Set(StateKey::MidiOut, 1);
  State_Set(StateKey::CurrentStrip, 0);
  // A crossfade takes its page's fade time as it stands (speed 1.0).
  State_Set(StateKey::CrossfadeTime, 64);
  // Three cues of the play list: the first page, the same strips 6 dB lower, and the band
  // without the drums; each recalled by a program change on channel 1 or at a time code.
  State_Set(StateKey::PageCount, 3);
  PageBuf_Copy(page, 1);
  PageBuf_Copy(page, 2);
  Page_SetText(1, PageSection::Header, 0, PageField::PageName, 0, 0, "PAGE2");
  Page_SetText(2, PageSection::Header, 0, PageField::PageName, 0, 0, "PAGE3");
  for (int s = 0; s < kInputs; ++s) Page_Set(1, PageSection::Strips, s, PageField::Level, 0, 0, kLevels[s] - 60);
  // The verse also feeds the singer's monitor (MON1) and spreads guitar and keys.
  static const struct {
    int strip, send, pan;  // send 0..127 (102: 0 dB), pan 0..95 (47: centre)
  } kVerse[] = {{10, 102, 47}, {8, 90, 27}, {9, 90, 67}};
  // A mono bus's send to an AUX is the strip's: the DSP takes the level from there.
  for (const auto& v : kVerse) {
    Page_Set(1, PageSection::Strips, v.strip, PageField::Route, kMon1, route::kOn, 1);
    Page_Set(1, PageSection::Strips, v.strip, PageField::Route, kMon1, route::kSend, v.send);
    Page_Set(1, PageSection::Buses, v.strip, PageField::Route, kMaster, route::kPan, v.pan);
  }
  for (int s = 0; s < 7; ++s) Page_Set(2, PageSection::Strips, s, PageField::Mute, 0, 0, 1);
  static const struct {
    const char* title;
    const char* timecode;
  } kCues[3] = {{"INTRO", "01.00.00.00"}, {"VERSE", "01.00.30.00"}, {"BAND ONLY", "01.01.00.00"}};
  for (int p = 0; p < 3; ++p) {
    Page_SetText(p, PageSection::Header, 0, PageField::Note, 0, 0, kCues[p].title);
    Page_Set(p, PageSection::Header, 0, PageField::MidiProgram, 0, 0, 1);  // the channel
    Page_Set(p, PageSection::Header, 0, PageField::MidiBank, 0, 0, p + 1);  // the program
    // Sent when the page is recalled: its program on channel 1, nothing on the others.
    for (int ch = 0; ch < 16; ++ch)
      Page_Set(p, PageSection::Header, 0, PageField::MidiOutByte, ch, 0, ch == 0 ? p + 1 : 255);
    Page_SetHeaderLong(p, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0,
                       static_cast<std::int32_t>(Timecode_Parse(kCues[p].timecode)));
    // The fade into the page, in tenths of a second: none into the first.
    Page_SetHeaderLong(p, PageSection::Header, 0, PageField::FadeTime, 0, 0, p == 0 ? 0 : 30);
  }
  // What deskora does to a page it loads and shows, done here, so that the show is written as
  // deskora keeps it and an operator's first change saves only that change: the show-wide
  // parts from the live page, the inserts' send channels patched from their users, the
  // strips' back links and the mixes' processing channels.
  for (int p = 0; p < 3; ++p) {
    PageBuf_Recall(PageBuf_Live(), p);
    State_Set(StateKey::CurrentPage, p);
    Topology_CheckInputPatches();
    Topology_RepairBackLinks();
    Topology_CheckMixChannels();
  }
  State_Set(StateKey::CurrentPage, 0);
  if (Show_SaveAllPages(kRootProgram, 0) != 1) {
    std::fprintf(stderr, "rehearsal_show: the show could not be saved\n");
    return 1;
  }
  return 0;
}
