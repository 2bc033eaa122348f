// The MIDI mute groups and the fader-start table.
#include "deskora/model/midi_mutes.h"

#include <algorithm>
#include <cstdio>

#include "deskora/model/console_state.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/files.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "deskora/model/text_file.h"
#include "deskora/model/topology.h"

namespace {
struct MidiMuteEntry {
  bool used = false;
  std::string name;
  int state = kNoMemberState;
};

struct MemberClass {
  PageSection section;
  int count;
  int members;  // indexes the membership keys address (bus 104 has no cell)
};
constexpr std::array<MemberClass, 3> kClasses{
    {{PageSection::Strips, 84, 84}, {PageSection::Buses, 105, 104}, {PageSection::Mixes, 50, 50}}};

// The membership cells of an entry's class, read straight from the console state: the
// per-pass senders look at 19,000 cells of each table.
struct Matrix {
  int buses, strips, mixes;
};
constexpr Matrix kMuteMatrix{cs::kMidiMute, cs::kMidiMuteStrips, cs::kMidiMuteMixes};
constexpr Matrix kStartMatrix{cs::kFaderStart, cs::kFaderStartStrips, cs::kFaderStartMixes};

const uint8_t* MemberRow(const Matrix& m, int entry, int cls) {
  uint8_t* state = State_Block().bytes.data();
  switch (cls) {
    case 0: return state + m.strips + 84 * entry;
    case 1: return state + m.buses + 105 * entry;
    default: return state + m.mixes + 50 * entry;
  }
}

// Calls f(cls, index) for every member of an entry; whether there was one.
template <class F>
bool ForEachMember(const Matrix& m, int entry, F&& f) {
  bool any = false;
  for (int cls = 0; cls < 3; ++cls) {
    const uint8_t* row = MemberRow(m, entry, cls);
    for (int i = 0; i < kClasses[static_cast<std::size_t>(cls)].members; ++i) {
      if (row[i] != 1) continue;
      any = true;
      f(cls, i);
    }
  }
  return any;
}

std::array<MidiMuteEntry, kMidiMuteEntries> g_mutes;
std::array<FaderStartEntry, kFaderStartEntries> g_starts;

// START.CFG lines are read up to this length; the rest of a longer line is dropped.
constexpr std::size_t kStartLineMax = 254;
constexpr std::size_t kStartFileLimit = 1 << 20;

bool InTable(int n, int size) { return n >= 0 && n < size; }

std::string FirstChars(const std::string& text, std::size_t n) { return text.substr(0, std::min(n, text.size())); }

FaderStartEntry InvalidEntry() {
  FaderStartEntry e;
  e.note_on.fill(-1);
  e.note_off.fill(-1);
  return e;
}

FaderStartEntry ParseStartLine(const std::string& line) {
  FaderStartEntry e = InvalidEntry();
  std::array<std::string, 3> fields;
  std::size_t start = 0;
  for (int f = 0; f < 3; ++f) {
    if (start > line.size()) return e;
    const std::size_t colon = line.find(':', start);
    fields[static_cast<std::size_t>(f)] = line.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    start = colon == std::string::npos ? line.size() + 1 : colon + 1;
  }
  e.valid = true;
  e.label = FirstChars(fields[0], kFaderStartLabelMax);
  FaderStart_ParseHex(fields[1], e.note_on);
  FaderStart_ParseHex(fields[2], e.note_off);
  return e;
}

void SendStart(const FaderStartEntry& e) {
  for (int b : e.state == 0 ? e.note_on : e.note_off)
    if (b != -1) Hardware_Port().midi_write_byte(b);
}
}  // namespace

// ---- MIDI mute groups ----

void MidiMute_Init() {
  for (int n = 0; n < kMidiMuteEntries; ++n) {
    char name[8];
    std::snprintf(name, sizeof name, "%02d", n);
    g_mutes[static_cast<std::size_t>(n)] = {true, name, kNoMemberState};
  }
}

std::string MidiMute_GetName(int n) {
  return InTable(n, kMidiMuteEntries) ? FirstChars(g_mutes[static_cast<std::size_t>(n)].name, 4) : std::string();
}

int MidiMute_IsUsed(int n) { return InTable(n, kMidiMuteEntries) && g_mutes[static_cast<std::size_t>(n)].used ? 1 : 0; }

int MidiMute_GetState(int n) {
  return InTable(n, kMidiMuteEntries) ? g_mutes[static_cast<std::size_t>(n)].state : kNoMemberState;
}

void MidiMute_Apply(int entry, int cls, int count, int state) {
  if (!InTable(entry, kMidiMuteEntries) || !InTable(cls, 3)) return;
  g_mutes[static_cast<std::size_t>(entry)].state = state;
  const MemberClass& c = kClasses[static_cast<std::size_t>(cls)];
  const int page = Mute_KeyPage();
  for (int i = 0; i < count; ++i)
    if (State_GetAt(StateKey::MidiMuteMatrix, entry, cls, i) == 1) Page_Set(page, c.section, i, PageField::Mute, 0, 0, state);
}

int MidiMute_Channel(bool receive) {
  return std::clamp(State_Get(receive ? StateKey::MidiMuteInChannel : StateKey::MidiMuteChannel), 1, 16);
}

void MidiMute_SendChanges(int force) {
  if (State_Get(StateKey::MidiMuteOn) == 0) return;
  // Channel 0 would make another message out of the status byte.
  const int channel = MidiMute_Channel(false);
  const int page = Mute_KeyPage();
  for (int e = 0; e < kMidiMuteEntries; ++e) {
    MidiMuteEntry& m = g_mutes[static_cast<std::size_t>(e)];
    if (!m.used) continue;
    int muted = 0;
    const bool members = ForEachMember(kMuteMatrix, e, [&](int cls, int i) {
      const int v = Page_Get(page, kClasses[static_cast<std::size_t>(cls)].section, i, PageField::Mute);
      if (v != 255) muted |= v;
    });
    if (!members) {
      m.state = kNoMemberState;
      continue;
    }
    if (force == 0 && muted == m.state) continue;
    m.state = muted;
    Hardware_Port().midi_write_byte(0xB0 + channel - 1);
    Hardware_Port().midi_write_byte(e);
    Hardware_Port().midi_write_byte(muted == 0 ? 127 : 0);
  }
}

// ---- Fader start ----

std::string FaderStart_DefaultFile() {
  std::string text =
      ";This table contain all midi note ON and note OFF for the fader start fonction"
      ";If a line starts with ; it will not be taken into account, that's a comment\r\n"
      ";\r\n"
      ";Line format :\r\n"
      ";   label : note on : note off;\r\n"
      ";\r\n"
      "; Label = up to 10 caracters\r\n"
      ";\r\n"
      "; Note On format : 9c nn vv\r\n"
      ";     9c = note on header (c = channel number hexadecimal)\r\n"
      ";     nn = note number\r\n"
      ";     vv = velocity = 40 (do not change this value)\r\n"
      ";\r\n"
      "; Note Off format : 8c nn vv\r\n"
      ";     8c = note off header (c = channel number hexadecimal)\r\n"
      ";     nn = note number\r\n"
      ";     vv = velocity = 40 (do not change this value)\r\n"
      ";\r\n"
      ";e.g. :\r\n"
      "; RE01 : 92 00 40 : 92 00 40;\r\n"
      ";\r\n"
      ";" + std::string(60, '*') + "\r\n"
      ";\r\n";
  for (int j = 0; j < kFaderStartEntries; ++j) {
    char line[48];
    std::snprintf(line, sizeof line, "RE%02d : 90 %02x 40 : 80 %02x 40\r\n", j + 1, j, j);
    text += line;
  }
  return text;
}

namespace {
// Fills the table from START.CFG's lines; false when the file was cut: no entry line at all
// (only the comments before them reached the disk), a last one short of its fields, or a file
// that does not end as the writer ends it, with a line end (a last entry cut inside a byte).
bool FillStarts(const std::string& text) {
  std::size_t filled = 0;
  bool any = false;
  bool last = false;
  for (const std::string& raw : TextFile_Lines(text)) {
    if (filled == g_starts.size()) break;
    std::string line;
    for (char c : FirstChars(raw, kStartLineMax))
      if (c != ' ') line += c;
    if (!line.empty() && line[0] == ';') continue;
    line = line.substr(0, line.find(';'));
    g_starts[filled++] = ParseStartLine(line);
    if (line.empty()) continue;
    any = true;
    last = g_starts[filled - 1].valid;
  }
  for (; filled < g_starts.size(); ++filled) g_starts[filled] = InvalidEntry();
  return any && last && !text.empty() && text.back() == '\n';
}
}  // namespace

void FaderStart_Load(int root) {
  fileio::Operation op(fileio::Op::DefaultFiles);
  const std::string path = Files_BuildPath(root, kDataFolderArg, "START", "CFG");
  auto text = TextFile_Read(path, kStartFileLimit);
  if (text && FillStarts(*text)) return;
  // A file without its last line end may be cut inside its last line, or be a hand edit: its
  // whole lines still stand, and only the last is taken as missing.
  std::optional<std::string> lines;
  if (text && !text->empty() && text->back() != '\n' && text->rfind('\n') != std::string::npos) {
    lines = text->substr(0, text->rfind('\n') + 1);
    if (!FillStarts(*lines)) lines.reset();
  }
  // The defaults (or those whole lines) take the place of a missing file; one that is there
  // but unreadable or cut is kept aside first, and never written over.
  const UnreadableFile old = Files_SetAsideUnreadable(root, "START", "CFG", text ? "is cut short" : "cannot be read",
                                                      lines ? "its last line is left out" : "the defaults are used");
  const std::string replacement = lines ? *lines : FaderStart_DefaultFile();
  text.reset();
  if ((!old.present || old.set_aside) && TextFile_Write(path, replacement)) text = TextFile_Read(path, kStartFileLimit);
  if (old.present && !text) text = replacement;
  if (text) (void)FillStarts(*text);
}

std::string FaderStart_GetLabel(int n) {
  return InTable(n, kFaderStartEntries) ? FirstChars(g_starts[static_cast<std::size_t>(n)].label, 4) : std::string();
}

int FaderStart_IsValid(int n) { return InTable(n, kFaderStartEntries) && g_starts[static_cast<std::size_t>(n)].valid ? 1 : 0; }

const FaderStartEntry& FaderStart_Entry(int n) {
  static const FaderStartEntry kNone = InvalidEntry();
  return InTable(n, kFaderStartEntries) ? g_starts[static_cast<std::size_t>(n)] : kNone;
}

void FaderStart_ParseHex(std::string_view text, std::array<int, kFaderStartBytes>& out) {
  out.fill(-1);
  std::size_t i = 0;
  for (std::size_t n = 0; n < out.size() && i + 1 < text.size(); ++n, i += 2) {
    const int hi = TextFile_HexDigit(text[i]), lo = TextFile_HexDigit(text[i + 1]);
    out[n] = hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
  }
}

int FaderStart_IsOpen(int cls, int index, int acc) {
  if (cls == 2 && index == 49) return acc | State_Get(StateKey::Solo);
  if (!InTable(cls, 3)) return acc;
  // The faders as they stand: a crossfade writes its mixed levels into the current page, and
  // a playback device stops only once the level played has come down.
  const int page = Sel_GetPage();
  int step;
  if (cls == 0 && PageObj_Get(page, objgroup::kStrips, index, objfield::kStripKind) == stripkind::kSpeed) {
    step = State_Get(StateKey::CrossfadeTime);
  } else {
    step = Gain_DbToStep(Page_Get(page, kClasses[static_cast<std::size_t>(cls)].section, index, PageField::Level));
  }
  if (step >= 9) return acc | 1;
  return acc;  // 4 and below OR 0; 5 to 8 leave it alone
}

void FaderStart_SendChanges(int force) {
  if (State_Get(StateKey::FaderStartOn) == 0) return;
  for (FaderStartEntry& e : g_starts) {
    if (!e.valid) continue;
    const int n = static_cast<int>(&e - g_starts.data());
    int acc = 0;
    const bool members = ForEachMember(kStartMatrix, n, [&](int cls, int i) { acc = FaderStart_IsOpen(cls, i, acc); });
    if (!members) {
      e.state = kNoMemberState;
      continue;
    }
    if (force == 0 && acc == e.state) continue;
    e.state = acc;
    SendStart(e);
  }
}
