#include "deskora/model/operator.h"

#include <cstdio>

namespace {
OperatorTell g_tell = nullptr;
}

void Operator_SetTell(OperatorTell tell) { g_tell = tell; }

void Operator_Tell(const std::string& text, int icon) {
  if (g_tell) g_tell(text, icon);
  else std::fprintf(stderr, "deskora: %s\n", text.c_str());
}
