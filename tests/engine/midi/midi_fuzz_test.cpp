// Random input for the MIDI parser and the two text-file readers, for a fixed time: nothing
// may crash, hang or leave the tables out of their ranges (run under the sanitizers).
#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "deskora/engine/midi.h"
#include "deskora/model/console_state.h"
#include "deskora/model/midi_mutes.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_defaults.h"
#include "deskora/toolkit/message_box_seam.h"
#include "platform/sys/clock.h"
#include "platform/ui/test_hooks.h"

namespace {

// Feeds pseudo-random bytes to the MIDI parser, then random text to the loaders of START.CFG and
// MIDI.CFG, each until a real-time deadline. The seeds are fixed, so the input sequence repeats
// between runs and only the number of rounds varies with the machine's speed.
constexpr auto kFuzzTime = std::chrono::seconds(2);

bool Running(std::chrono::steady_clock::time_point end) { return std::chrono::steady_clock::now() < end; }

// Mostly MIDI-looking text, with any byte now and then.
std::string RandomText(std::mt19937& rng) {
  static const std::string kAlphabet = "0123456789abcdefABCDEFG ;:\r\n\t.x";
  // The length runs from 0 to 1999, so empty files occur too.
  std::string text(rng() % 2000, '\0');
  for (char& c : text) c = rng() % 16 == 0 ? static_cast<char>(rng()) : kAlphabet[rng() % kAlphabet.size()];
  return text;
}

TEST(MidiFuzz, ParserTakesAnyBytes) {
  State_Block() = ConsoleState{};
  PageBuf_Allocate();
  for (int p = 0; p < 3; ++p) PageInit_ResetPage(p, "P");
  State_Set(StateKey::PageCount, 3);
  State_Set(StateKey::MidiIn, 1);
  State_Set(StateKey::MidiMuteIn, 1);
  State_Set(StateKey::MidiMuteInChannel, 1);
  MidiMute_Init();
  Midi_ResetForTests();
  // Takes over the keys set above, so it has to run after them and before the first byte.
  Midi_Service();
  std::mt19937 rng(1234);
  const auto end = std::chrono::steady_clock::now() + kFuzzTime;
  while (Running(end)) {
    // Evenly spread bytes would reach 0xF0 to 0xFF once in 16; the extra third raises that to 3 in
    // 8.
    for (int i = 0; i < 1000; ++i) Midi_ParseByte(static_cast<int>(rng() % 3 == 0 ? 0xF0 + rng() % 16 : rng() % 256));
    (void)Midi_TakeTimecodeFlag();
    EXPECT_LE(Midi_GetTimecode() >> 24, 0x1Fu) << "hours come from five bits";
  }
  Midi_ResetForTests();
}

TEST(MidiFuzz, TextFileReadersTakeAnyFile) {
  plat::ui::SetHeadless(true);
  // The waits between sysex messages pass in virtual time, while Running reads the real clock.
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time{clock};
  const auto cwd = std::filesystem::current_path();
  char dir[] = "/tmp/midi_fuzz_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  std::filesystem::current_path(dir);
  std::filesystem::create_directory("FILES12J");
  std::mt19937 rng(99);
  const auto end = std::chrono::steady_clock::now() + kFuzzTime;
  while (Running(end)) {
    const std::string text = RandomText(rng);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load.
    std::ofstream("FILES12J/START.CFG", std::ios::binary) << text;
    std::ofstream("FILES12J/MIDI.CFG", std::ios::binary) << text;
    FaderStart_Load(2);
    for (int n = 0; n < kFaderStartEntries; ++n) {
      const FaderStartEntry& e = FaderStart_Entry(n);
      ASSERT_LE(e.label.size(), 10u);
      // -1 marks an unused slot; anything else must fit one byte.
      for (int b : e.note_on) ASSERT_TRUE(b >= -1 && b <= 255);
    }
    msgbox_seam::Reset();
    Midi_SendSysexFile(2);
  }
  std::filesystem::current_path(cwd);
  std::filesystem::remove_all(dir);
}

}  // namespace
