#include "deskora/model/selection.h"

#include "deskora/model/console_state.h"
#include "deskora/model/page_objects.h"

namespace {
constexpr int kLines = 48;
}  // namespace

int Sel_GetPage() {
  const int page = State_Get(StateKey::CurrentPage);
  return page < State_Get(StateKey::PageCount) ? page : 0;
}

int Delay_FindOrAssign(int page, int get, int group, int index, int line) {
  using namespace objgroup;
  using namespace objfield;
  if (get != 0) {
    for (int l = 0; l < kLines; ++l)
      if (PageObj_Get(page, kDelayLines, l, kPatchKind) == group && PageObj_Get(page, kDelayLines, l, kPatch) == index)
        return l;
    return 255;
  }
  if (line < 0 || line >= kLines) return 255;
  PageObj_Access(AccessMode::Set, page, kDelayLines, line, kPatchKind, group, 0, 0);
  PageObj_Access(AccessMode::Set, page, kDelayLines, line, kPatch, index, 0, 0);
  return line;
}
