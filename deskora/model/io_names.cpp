/*
 * Finds which kind of board sits behind a console channel and builds the texts shown for patch
 * points. A channel is mapped to a group and index by the topology, the group picks one or two
 * engines, and the console state's board table gives the kind in that engine's slot. The text
 * functions fill one shared set of six strings, which IoName_Text then reads, so a caller must
 * read its texts before anything fills them again. The kind and code lookups leave those strings
 * alone.
 */
#include "deskora/model/io_names.h"

#include <array>
#include <cstdio>

#include "deskora/model/console_state.h"
#include "deskora/model/show_config.h"
#include "deskora/model/topology.h"

namespace {

// Read only while a name is being built: after a toggle, texts already filled keep the old style
// until the next fill.
int g_number_style = 0;
// Inputs and outputs share this set. Each fill replaces all six entries, so nothing is left over
// from an earlier patch point.
std::array<std::string, 6> g_texts;

constexpr int kEngines = 6;

int BoardAt(int index, int engine) {
  // Eight channels share a slot, so index 19 reads slot 2. The table's 255 is turned into 0,
  // letting callers test for "no board" with one value.
  const int k = State_GetAt(StateKey::BoardTable, index / 8, engine, 0);
  return k == 255 ? 0 : k;
}

// A board that only has outputs counts as none here. kRk8 passes both this filter and the output
// one.
int InputKind(int index, int engine) {
  const int k = BoardAt(index, engine);
  return k == boardkind::kPw8d || k == boardkind::kQy8 || k == boardkind::kRk8 ? k : 0;
}

int OutputKind(int index, int engine) {
  const int k = BoardAt(index, engine);
  return k == boardkind::kGn8d || k == boardkind::kJq8 || k == boardkind::kKx8d ||
                 k == boardkind::kQb8 || k == boardkind::kRk8
             ? k
             : 0;
}

}  // namespace

int IoName_InputKindOfInput(int channel) {
  const GroupIndex g = Topology_MapOutput(3, channel);
  switch (g.group) {
    case 4: {
      // Engines 0 and 1 serve the same group and index: engine 1 is asked only when engine 0 has
      // no input board in that slot.
      const int k = InputKind(g.index, 0);
      return k != 0 ? k : InputKind(g.index, 1);
    }
    case 5: return boardkind::kLineInput;
    case 6: return boardkind::kDio;
    case 56: return InputKind(g.index, 2);
    case 57: return InputKind(g.index, 3);
    case 60: return InputKind(g.index, 4);
    case 61: return InputKind(g.index, 5);
    default: return 0;
  }
}

int IoName_OutputKindOfOutput(int channel) {
  const GroupIndex g = Topology_MapOutput(4, channel);
  switch (g.group) {
    case 0: {
      const int k = OutputKind(g.index, 0);
      return k != 0 ? k : OutputKind(g.index, 1);
    }
    case 1: return boardkind::kLineOutput;
    case 2: return boardkind::kDio;
    case 58: return OutputKind(g.index, 2);
    case 59: return OutputKind(g.index, 3);
    case 62: return OutputKind(g.index, 4);
    case 63: return OutputKind(g.index, 5);
    default: return 0;
  }
}

char IoName_BoardLetter(int board) {
  return board >= 0 && board <= 18 ? static_cast<char>('A' + board) : 'A';
}

void IoName_ToggleNumberStyle() { g_number_style = g_number_style == 0 ? 1 : 0; }

int IoName_GetNumberStyle() { return g_number_style; }

std::string IoName_Number(int n) {
  char text[16];
  if (g_number_style != 0) {
    std::snprintf(text, sizeof text, "%02d", n + 1);
  } else {
    // For n = 10 the board is 10 / 8 = 1 and the position 10 % 8 + 1 = 3, giving "B3"; the numeric
    // style gives "11".
    std::snprintf(text, sizeof text, "%c%d", IoName_BoardLetter(n / 8), n % 8 + 1);
  }
  return text;
}

// ---- Patch-point texts ----

namespace {

struct BoardText {
  int kind;
  const char* model;
  const char* description;
};
// The kinds in these two tables must stay the same as those InputKind and OutputKind accept, or
// the grid code and the texts would disagree about whether a board is there.
constexpr BoardText kInputBoards[] = {{1, "PW8", "Analog input"}, {3, "QY8", "Digital input"}, {7, "RK8", "RK-8 Processed"}};
constexpr BoardText kOutputBoards[] = {{2, "GN8", "Analog output"},
                                       {4, "JQ8", "Digital output"},
                                       {5, "KX8", "Qolt output"},
                                       {6, "QB8", "QB-8 Processed"},
                                       {7, "RK8", "RK-8 Processed"}};

std::string Numbered(const char* format, int n) {
  char text[24];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

template <std::size_t N>
int BoardTexts(int n, int engine, const BoardText (&table)[N], const char* none) {
  const std::string label = IoName_EngineLabel(engine);
  g_texts[0] = label;
  g_texts[5] = label;
  g_texts[4] = IoName_EngineName(engine);
  g_texts[2] = label + " " + IoName_Number(n);
  const int kind = BoardAt(n, engine);
  for (const BoardText& b : table) {
    if (b.kind != kind) continue;
    g_texts[1] = b.model;
    g_texts[3] = b.description;
    return kind;
  }
  // Texts 2 and 5 keep the numbered name and unit label set above, so an empty slot can still be
  // identified.
  g_texts[0] = "No";
  g_texts[4] = "No";
  g_texts[1] = "Board";
  g_texts[3] = none;
  return 0;
}

// The pointers become std::string, so none may be null; an absent text is passed as "".
void SetTexts(const char* t0, const char* t1, std::string t2, const char* t3, const char* t4, const char* t5) {
  g_texts = {t0, t1, std::move(t2), t3, t4, t5};
}

// The engine of a core channel group, -1 for any other group.
int CoreEngine(int group) {
  // Each engine has one input and one output group, but the numbers do not run in engine order: 58
  // and 59 are outputs of engines 2 and 3, while 60 and 61 are inputs of 4 and 5.
  switch (group) {
    case 56: case 58: return 2;
    case 57: case 59: return 3;
    case 60: case 62: return 4;
    case 61: case 63: return 5;
    default: return -1;
  }
}
bool IsCoreInput(int group) { return group == 56 || group == 57 || group == 60 || group == 61; }

}  // namespace

std::string IoName_EngineName(int engine) {
  static constexpr const char* kNames[kEngines] = {"Local", "Distant", "Core1", "Core2", "Core3", "Core4"};
  return engine >= 0 && engine < kEngines ? kNames[engine] : "";
}

std::string IoName_EngineLabel(int engine) {
  if (engine < 0 || engine >= kEngines) return {};
  return ShowCfg_AccessText(AccessMode::Get, ShowCfgKey::UnitNames, engine, 0, "");
}

int IoName_OutputBoardKind(int n, int engine) { return BoardTexts(n, engine, kOutputBoards, "No output board"); }
int IoName_InputBoardKind(int n, int engine) { return BoardTexts(n, engine, kInputBoards, "No input board"); }

int IoName_PatchPointCode(int group, int board) {
  constexpr int kLocal = 21, kDistant = 180, kLine = 65, kCore = 31, kNoBoard = 22;
  // The kind lookups take a channel index, so the slot's first channel stands for it: board 3
  // becomes 24, which BoardAt divides back to 3.
  const int n = board * 8;
  switch (group) {
    case 0:
      if (OutputKind(n, 0) != 0) return kLocal;
      return OutputKind(n, 1) != 0 ? kDistant : kNoBoard;
    case 4:
      if (InputKind(n, 0) != 0) return kLocal;
      return InputKind(n, 1) != 0 ? kDistant : kNoBoard;
    case 1: case 5: return kLine;
    default: break;
  }
  const int engine = CoreEngine(group);
  // Groups 2 and 6 also end here, as they belong to no core engine.
  if (engine < 0) return kNoBoard;
  const int kind = IsCoreInput(group) ? InputKind(n, engine) : OutputKind(n, engine);
  return kind != 0 ? kCore : kNoBoard;
}

std::string IoName_PatchPointText(int group, int index, int which) {
  switch (group) {
    case 0:
      // The calls are made for the texts they fill. A board on engine 0 stops the test with its
      // texts in place; otherwise engine 1 overwrites them. When both fail, engine 1's "No" texts
      // stay and only 2 and 5 are replaced, as in "Kavi B3" for index 10.
      if (IoName_OutputBoardKind(index, 0) == 0 && IoName_OutputBoardKind(index, 1) == 0) {
        g_texts[2] = "Kavi " + IoName_Number(index);
        g_texts[5] = "Kavi";
      }
      break;
    case 4:
      if (IoName_InputBoardKind(index, 0) == 0 && IoName_InputBoardKind(index, 1) == 0) {
        g_texts[2] = "Kavi " + IoName_Number(index);
        g_texts[5] = "Kavi";
      }
      break;
    case 1: SetTexts("Local", "LO", Numbered("Dsp %02d", index + 1), "Line output", "Local", "Line output"); break;
    case 5: SetTexts("Local", "LI", Numbered("Dsp %02d", index + 1), "Line input", "Local", "Line input"); break;
    case 2: SetTexts("", "ES", Numbered("DioCh %02d", index + 1), "Es output", "", "Es output"); break;
    case 6: SetTexts("", "ES", Numbered("DioCh %02d", index + 1), "Es input", "", "Es input"); break;
    default: {
      const int engine = CoreEngine(group);
      if (engine < 0) {
        // Clearing makes an unknown group read as empty instead of showing the previous patch
        // point's texts.
        g_texts = {};
      } else if (IsCoreInput(group)) {
        IoName_InputBoardKind(index, engine);
      } else {
        IoName_OutputBoardKind(index, engine);
      }
      break;
    }
  }
  return IoName_Text(which);
}

std::string IoName_Text(int which) { return which >= 0 && which < 6 ? g_texts[static_cast<std::size_t>(which)] : ""; }
