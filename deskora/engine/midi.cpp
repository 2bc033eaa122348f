#include "deskora/engine/midi.h"

#include <array>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "deskora/engine/kavi_link.h"
#include "deskora/engine/port_reopen.h"
#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/files.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/midi_mutes.h"
#include "deskora/model/operator.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_nav.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/text_file.h"
#include "platform/sys/clock.h"
#include "platform/sys/serial.h"
#include "platform/ui/application.h"
#include "platform/ui/wake_sources.h"

namespace {
// A byte to a port that takes nothing is a dead port, not a reason to hang the pass.
constexpr std::chrono::milliseconds kWriteTimeout{100};
constexpr int kMuteControllers = 80;
// Far beyond any real list of messages; a larger file is read up to here.
constexpr std::size_t kSysexFileLimit = 1 << 20;
// A time code last received longer ago than this has stopped.
constexpr std::chrono::milliseconds kTimecodeRunning{1000};

struct TimecodeParts {
  std::array<int, 8> pieces{};
  PackedTimecode last = 0;      // the last cycle assembled
  PackedTimecode received = 0;  // the last cycle taken
  bool received_flag = false;
  // When the last cycle was taken; none before the first, nor after a jump until a cycle follows.
  std::optional<plat::sys::SteadyTime> received_at;
  int quarter_frames = 0;
};

struct MidiInState {
  int status = 0;
  int data_count = 0;
  TimecodeParts tc;
  // The page a program change asked for, held by what it is: while a recall's own box runs
  // passes the next one waits, and the pages may move meanwhile.
  PageId found_page = kNoPageId;
  bool page_pending = false;
  int controller = 0;
  std::array<int, kMuteControllers> off_state{};
  std::array<bool, kMuteControllers> changed{};
  // Copies of keys 39, 70, 73 and 29, refreshed by the service.
  bool program_in = false;
  bool control_in = false;
  int control_channel = 0;
  int page_count = 0;
};

std::unique_ptr<plat::sys::SerialPort> g_port;
int g_wake_key = -1;
// A port that is not open (missing at the start, hung up, failed) is opened again about
// once a second while the console runs.
PortReopen g_reopen;
// The port went away and no box has said so yet; the box said so and the port has not come
// back since; a box of ours stands.
bool g_gone_untold = false;
bool g_gone_told = false;
bool g_telling = false;
// The port asked for cannot be opened, or went away: MIDI is off, whatever MIDI IN and MIDI
// OUT say, until it is open again (the status bar says so).
bool g_unavailable = false;
MidiInState g_in;
// 255: nothing sent yet, so the first service after the start sends the page's programs.
std::array<int, kMidiChannels> NothingSent() {
  std::array<int, kMidiChannels> a{};
  a.fill(255);
  return a;
}
std::array<int, kMidiChannels> g_program_sent = NothingSent();
bool g_in_service = false;

void Watch(bool on) {
  if (on && g_wake_key < 0 && g_port) g_wake_key = plat::ui::AddIdleWakeSource(g_port->fd());
  if (!on && g_wake_key >= 0) {
    plat::ui::RemoveWakeSource(g_wake_key);
    g_wake_key = -1;
  }
}

void RefreshCopies() {
  g_in.program_in = State_Get(StateKey::MidiIn) != 0;
  g_in.control_in = State_Get(StateKey::MidiMuteIn) != 0;
  g_in.control_channel = MidiMute_Channel(true);
  g_in.page_count = State_Get(StateKey::PageCount);
}

void ParseQuarterFrame(int b) {
  TimecodeParts& t = g_in.tc;
  const int piece = (b >> 4) & 7;
  static constexpr std::array<int, 8> kHighMask{0, 3, 0, 3, 0, 3, 0, 1};
  t.pieces[piece] = (piece & 1) ? (b & kHighMask[piece]) << 4 : b & 15;
  if (piece == 0) ++t.quarter_frames;
  if (piece != 7) return;
  const auto part = [&](int low) { return static_cast<PackedTimecode>(t.pieces[low] + t.pieces[low + 1]); };
  const PackedTimecode now = part(6) << 24 | part(4) << 16 | part(2) << 8 | part(0);
  // Taken only when it follows the last cycle within a second: a jump needs two cycles.
  if (now > t.last && static_cast<std::uint64_t>(now) < static_cast<std::uint64_t>(t.last) + 256) {
    t.received = now;
    t.received_flag = true;
    t.received_at = plat::sys::SteadyNow();
  } else {
    // A jump: where the time code stands is known again only from a cycle that follows this
    // one; until then the code taken before the jump runs no more.
    t.received_at.reset();
  }
  t.last = now;
}

void ParseProgramChange(int b) {
  if (!g_in.program_in) return;
  const int channel = (g_in.status & 15) + 1;
  const int program = b & 0x7F;
  for (int p = 0; p < g_in.page_count; ++p) {
    // Header byte 26 is the channel, byte 25 the program.
    if (Page_Get(p, PageSection::Header, 0, PageField::MidiProgram) == channel &&
        Page_Get(p, PageSection::Header, 0, PageField::MidiBank) == program) {
      g_in.found_page = PageBuf_IdOf(p);
      g_in.page_pending = true;
    }
  }
}

void ParseControlChange(int b) {
  if (!g_in.control_in || (g_in.status & 15) + 1 != g_in.control_channel) return;
  if (g_in.data_count == 1) {
    g_in.controller = b & 0x7F;
    return;
  }
  if (g_in.data_count != 2 || g_in.controller >= kMuteControllers) return;
  const auto c = static_cast<std::size_t>(g_in.controller);
  if (b == 127 || b == 0) {
    g_in.off_state[c] = b == 127 ? 0 : 1;
    g_in.changed[c] = true;
  }
}

bool RecallFoundPage() {
  if (!g_in.page_pending) return false;
  g_in.page_pending = false;
  const int page = PageBuf_RowOf(g_in.found_page);
  if (page < 0) return false;
  // A fade goes to its own target already; any other page is recalled from the target, the
  // fade ended there first.
  if (Xfade_IsRunning() != 0) {
    if (page == Xfade_GetTargetPage()) return true;
    Xfade_EndAtTarget();
  }
  if (status_kavi() == kKaviOffLine) Page_TogglePreview();
  const int current = Sel_GetPage();
  if (page == current + 1) {
    Page_GotoNext(0, 1);
  } else if (page != current) {
    if (State_Get(StateKey::CrossfadeOn) != 0 &&
        Page_GetHeaderLong(page, PageSection::Header, 0, PageField::FadeTime) != 0 &&
        ShowCfg_Get(ShowCfgKey::CrossfadeAll) != 0) {
      Xfade_Start(page);
    } else {
      Sel_GotoPage(page);
    }
  }
  return true;
}

int PageProgram(int channel) {
  return Page_Get(Sel_GetPage(), PageSection::Header, 0, PageField::MidiOutByte, channel);
}

// ---- MIDI.CFG ----

std::string SysexPath(int root) { return Files_BuildPath(root, kDataFolderArg, "MIDI", "CFG"); }

enum class SysexLine { Skip, Bytes, Bad };

// A line without spaces and comment: its bytes, or Skip (no pair at all) or Bad (anything
// but pairs of hex digits: never half a message).
SysexLine ParseSysexLine(std::string_view line, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  std::size_t i = 0;
  for (; i + 1 < line.size(); i += 2) {
    const int hi = TextFile_HexDigit(line[i]), lo = TextFile_HexDigit(line[i + 1]);
    if (hi < 0 || lo < 0) break;
    bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  if (i + 1 >= line.size()) return bytes.empty() ? SysexLine::Skip : SysexLine::Bytes;
  // Nothing hexadecimal at all ("Line format :") reads as a note.
  if (bytes.empty()) {
    for (char c : line)
      if (TextFile_HexDigit(c) >= 0) return SysexLine::Bad;
    return SysexLine::Skip;
  }
  return SysexLine::Bad;
}
}  // namespace

// ---- Port ----

namespace {
bool Open() {
  auto port = plat::sys::SerialPort::OpenCom(kMidiCom, kMidiBaud);
  if (!port) {
    g_reopen.Schedule();
    return false;
  }
  g_port = std::move(*port);
  g_unavailable = false;
  Watch(true);
  // The running status stays: a device behind an adapter that was unplugged goes on with
  // the status it last sent, and leaves it out of a repeat.
  // Back before a box could say it had gone: nothing to say.
  g_gone_told = g_gone_untold = false;
  return true;
}

// The port hung up or failed: it is closed (a hung-up descriptor would end every idle wait
// at once and never read again) and looked for anew from then on.
void Lost() {
  Watch(false);
  g_port.reset();
  g_reopen.Schedule();
  g_unavailable = true;
  if (!g_gone_told) g_gone_untold = true;
}
}  // namespace

int Midi_OpenPort() {
  Midi_ClosePort();
  if (Open()) return 1;
  g_unavailable = true;
  return 0;
}

void Midi_ClosePort() {
  Watch(false);
  g_port.reset();
  g_reopen.Stop();
  g_unavailable = false;
}

bool Midi_PortUnavailable() { return g_unavailable; }

bool Midi_IsPortOpen() { return g_port != nullptr; }

int Midi_WriteByte(int value) {
  if (!g_port) return 0;
  const auto byte = static_cast<std::uint8_t>(value);
  auto written = g_port->Write(&byte, 1, kWriteTimeout);
  // A failed write loses the port; one the driver only delayed (a device that takes
  // nothing) does not.
  if (!written) Lost();
  return written && *written == 1 ? 1 : 0;
}

void Midi_ReadPort() {
  // Nothing is sent because the port is back: the devices get what changes from here on.
  if (!g_port && g_reopen.TakeDue()) Open();
  if (!g_port) return;
  std::array<std::uint8_t, 256> buffer{};
  for (;;) {
    auto n = g_port->Read(buffer.data(), buffer.size());
    if (!n) return Lost();
    if (*n == 0) break;
    for (std::size_t i = 0; i < *n; ++i) Midi_ParseByte(buffer[i]);
  }
  if (g_port->HungUp()) Lost();
}

void Midi_TellPortGone() {
  if (!g_gone_untold || g_telling) return;
  g_gone_untold = false;
  g_gone_told = true;
  // The box runs passes behind it, which read and follow the port as ever.
  g_telling = true;
  // The box may stand long after the port is back: its words stay true then.
  Operator_Ok("The MIDI port (COM" + std::to_string(kMidiCom) + ") went away; it is tried again every second",
              kMsgIconWarning);
  g_telling = false;
}

void Midi_ParseByte(int value) {
  const int b = value & 0xFF;
  if (b >= 0xF8) return;  // real time: allowed anywhere, even inside a message
  if (b >= 0x80) {
    g_in.status = b;
    g_in.data_count = 0;
    return;
  }
  ++g_in.data_count;
  if (g_in.status == 0xF1) {
    ParseQuarterFrame(b);
  } else if ((g_in.status & 0xF0) == 0xC0) {
    ParseProgramChange(b);
  } else if ((g_in.status & 0xF0) == 0xB0) {
    ParseControlChange(b);
    // Running status: after a whole change the next data byte is another controller.
    if (g_in.data_count == 2) g_in.data_count = 0;
  }
}

bool Midi_TakeTimecodeFlag() {
  const bool flag = g_in.tc.received_flag;
  g_in.tc.received_flag = false;
  return flag;
}

PackedTimecode Midi_GetTimecode() {
  const auto offset = static_cast<PackedTimecode>(State_GetLong(StateKey::TimecodeOffset, 0));
  return State_Get(StateKey::TimecodeSign) != 0 ? Timecode_Add(g_in.tc.received, offset)
                                                 : Timecode_Subtract(g_in.tc.received, offset);
}

PackedTimecode Midi_GetRunningTimecode() {
  const auto& at = g_in.tc.received_at;
  if (!at || plat::sys::SteadyNow() - *at > kTimecodeRunning) return kNoTimecode;
  return Midi_GetTimecode();
}

bool Midi_TestCable() {
  g_in.status = 0;
  Midi_WriteByte(128);
  plat::sys::Sleep(std::chrono::milliseconds(100));
  Midi_ReadPort();
  return g_in.status == 128;
}

// ---- Sending ----

void Midi_SendProgramChange(int channel) {
  if (channel < 0 || channel >= kMidiChannels) return;
  if (status_kavi() == kKaviOffLine || State_Get(StateKey::MidiOut) == 0) return;
  const int program = PageProgram(channel);
  if (program == 255) return;
  Midi_WriteByte(0xC0 + channel);
  Midi_WriteByte(program);
}

void Midi_SendProgramChanges() {
  for (int ch = 0; ch < kMidiChannels; ++ch) {
    g_program_sent[static_cast<std::size_t>(ch)] = PageProgram(ch);
    Midi_SendProgramChange(ch);
  }
}

void Midi_ResendAll() {
  Midi_SendProgramChanges();
  FaderStart_SendChanges(1);
  MidiMute_SendChanges(1);
}

bool Midi_Service() {
  // A page recall may open a box whose loop runs passes of its own.
  if (g_in_service) return false;
  g_in_service = true;
  FaderStart_SendChanges(0);
  MidiMute_SendChanges(0);
  RefreshCopies();
  bool acted = RecallFoundPage();
  for (int ch = 0; ch < kMidiChannels; ++ch) {
    const int program = PageProgram(ch);
    if (program == g_program_sent[static_cast<std::size_t>(ch)]) continue;
    g_program_sent[static_cast<std::size_t>(ch)] = program;
    Midi_SendProgramChange(ch);
  }
  if (g_in.control_in) {
    for (int e = 0; e < kMuteControllers; ++e) {
      const auto i = static_cast<std::size_t>(e);
      if (MidiMute_IsUsed(e) == 0 || !g_in.changed[i]) continue;
      g_in.changed[i] = false;
      acted = true;
      MidiMute_Apply(e, 0, 84, g_in.off_state[i]);
      MidiMute_Apply(e, 1, 105, g_in.off_state[i]);
      MidiMute_Apply(e, 2, 50, g_in.off_state[i]);
    }
  }
  g_in_service = false;
  return acted;
}

// ---- MIDI.CFG ----

std::string Midi_SysexTemplate() {
  std::string text =
      ";This file contain all the system exclusive data that need to be sent to midi devices\r\n"
      ";If a line starts with ; it will not be taken into account, that's a comment\r\n"
      "Line format :\r\n"
      ";Header   Message        End\r\n"
      ";F0       xx xx xx xx    F7\r\n"
      ";************************************************************\r\n"
      ";\r\n"
      ";programmation Midi solution R8\r\n"
      "F0 00 00 50 26 00 F7; clear settings\r\n";
  for (int n = 0; n < 8; ++n) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "F0 00 00 50 26 01 %02x 00 %02x 02 F7;relay %02d closed when note on and open when note off "
                  "(on channel 1 with note %2x)\r\n",
                  n, n, n + 1, n);
    text += line;
  }
  return text;
}

void Midi_SendSysexFile(int root) {
  fileio::Operation op(fileio::Op::DefaultFiles);
  const std::string path = SysexPath(root);
  auto text = TextFile_Read(path, kSysexFileLimit);
  if (!text && TextFile_Write(path, Midi_SysexTemplate())) text = TextFile_Read(path, kSysexFileLimit);
  if (!text) {
    Operator_Ok("No midi file", 3);
    return;
  }
  const std::vector<std::string> lines = TextFile_Lines(*text);
  int count = 0;
  for (const auto& line : lines)
    if (line.empty() || line[0] != ';') ++count;
  Operator_Progress("MIDI LOADING..", 2, 0);
  std::vector<int> bad_lines;
  std::vector<std::uint8_t> bytes;
  int done = 0;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string line;
    for (char c : lines[n])
      if (c != ' ') line += c;
    if (lines[n].empty() || lines[n][0] != ';') {
      ++done;
      // A file of comments only counts nothing to divide by.
      if (count > 0) Operator_Progress("MIDI LOADING..", 2, std::min(100, done * 100 / count));
    }
    if (!line.empty() && line[0] == ';') continue;
    line = line.substr(0, line.find(';'));
    const SysexLine kind = ParseSysexLine(line, bytes);
    if (kind == SysexLine::Skip) continue;
    if (kind == SysexLine::Bad) {
      bad_lines.push_back(static_cast<int>(n) + 1);
      continue;
    }
    for (std::uint8_t b : bytes) Midi_WriteByte(b);
    plat::sys::Sleep(std::chrono::milliseconds(kMidiSysexLineWaitMs));
  }
  Operator_Progress("MIDI LOADING..", 2, -1);
  if (!bad_lines.empty()) {
    std::string list;
    for (int n : bad_lines) list += (list.empty() ? "" : ", ") + std::to_string(n);
    Operator_Ok("MIDI.CFG lines not sent: " + list, 0);
  }
}

// ---- Tests ----

void Midi_ResetForTests() {
  g_in = MidiInState{};
  g_reopen.Stop();
  g_gone_untold = g_gone_told = g_telling = false;
  g_unavailable = false;
  g_program_sent = NothingSent();
  g_in_service = false;
}

void Midi_SetTimecodeForTests(PackedTimecode tc) {
  g_in.tc.received = tc;
  g_in.tc.last = tc;
  g_in.tc.received_flag = true;
  g_in.tc.received_at = plat::sys::SteadyNow();
}

namespace {
// The model reaches the MIDI port through its hardware port.
const bool g_model_port_here = [] {
  HardwarePort& port = Hardware_Port();
  port.midi_write_byte = Midi_WriteByte;
  port.send_program_changes = Midi_SendProgramChanges;
  port.timecode = Midi_GetTimecode;
  port.running_timecode = Midi_GetRunningTimecode;
  port.take_timecode_flag = Midi_TakeTimecodeFlag;
  return true;
}();
}  // namespace
