#include "deskora/model/io_names.h"

#include <cstdio>

#include "deskora/model/console_state.h"
#include "deskora/model/topology.h"

namespace {

int g_number_style = 0;

int BoardAt(int index, int engine) {
  const int k = State_GetAt(StateKey::BoardTable, index / 8, engine, 0);
  return k == 255 ? 0 : k;
}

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
    std::snprintf(text, sizeof text, "%c%d", IoName_BoardLetter(n / 8), n % 8 + 1);
  }
  return text;
}
