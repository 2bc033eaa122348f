// The MIDI pass and the timecode follow at their largest tables.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "deskora/engine/midi.h"
#include "deskora/engine/tick_timers.h"
#include "deskora/model/console_state.h"
#include "deskora/model/midi_mutes.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_defaults.h"
#include "deskora/model/timecode.h"
#include "deskora/app/startup.h"

namespace {

// 80 mute groups and 80 fader-start entries of ten members each, nothing changing.
void BM_MidiServiceUnchanged(benchmark::State& state) {
  State_Block() = ConsoleState{};
  PageBuf_Allocate();
  PageInit_ResetPage(0, "P0");
  State_Set(StateKey::PageCount, 1);
  MidiMute_Init();
  for (int e = 0; e < 80; ++e) {
    for (int m = 0; m < 10; ++m) {
      // The class cycles through 0, 1 and 2 with the member number, and the modulus keeps the
      // index inside that class's range. The step of 7 gives the ten members of an entry ten
      // different cells. Entry 79, member 9 is class 0 and index (79 + 63) % 84 = 58.
      const int cls = m % 3, index = (e + m * 7) % (cls == 0 ? 84 : cls == 1 ? 104 : 49);
      State_SetAt(StateKey::MidiMuteMatrix, e, cls, index, 1);
      State_SetAt(StateKey::FaderStartMatrix, e, cls, index, 1);
    }
  }
  State_Set(StateKey::MidiMuteOn, 1);
  State_Set(StateKey::FaderStartOn, 1);
  State_Set(StateKey::MidiMuteIn, 1);
  // Every fader-start entry valid, as the default START.CFG gives them.
  const auto cwd = std::filesystem::current_path();
  // The load runs with this directory as the working directory. The old one is restored before the
  // deletion, so the process is never left in a removed directory.
  const auto dir = std::filesystem::temp_directory_path() / "midi_bench";
  std::filesystem::create_directories(dir / "FILES12J");
  std::filesystem::current_path(dir);
  FaderStart_Load(2);
  std::filesystem::current_path(cwd);
  std::filesystem::remove_all(dir);
  if (FaderStart_IsValid(79) != 1) state.SkipWithError("no fader-start table");
  // One untimed pass takes in the settings made above, so the timed passes find nothing new.
  Midi_Service();
  for (auto _ : state) Midi_Service();
}
BENCHMARK(BM_MidiServiceUnchanged)->Unit(benchmark::kMicrosecond);

void BM_TimecodeFollow500Pages(benchmark::State& state) {
  State_Block() = ConsoleState{};
  PageBuf_Allocate();
  for (int p = 0; p < 500; ++p) {
    PageInit_ResetPage(p, "P");
    // Triggers rise with the page number: page 499 gets 16 in the second byte and 19 in the
    // lowest, 0x01001013.
    Page_SetHeaderLong(p, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, 0x01000000 + (p / 30 << 8) + p % 30);
  }
  State_Set(StateKey::PageCount, 500);
  State_Set(StateKey::CurrentPage, 499);
  State_Set(StateKey::TimecodeMode, 1);
  Startup_SetDoneForTests(true);
  Timer_Set(kTimerTimecodePause, 1000);
  // Starts above every page's trigger, and the increment gives each pass a new timecode.
  PackedTimecode tc = 0x02000000;
  for (auto _ : state) {
    Midi_SetTimecodeForTests(++tc);
    Timecode_Follow();
  }
}
BENCHMARK(BM_TimecodeFollow500Pages)->Unit(benchmark::kMicrosecond);

}  // namespace
