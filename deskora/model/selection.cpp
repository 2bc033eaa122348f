#include "deskora/model/selection.h"

#include <cstdint>

#include "deskora/engine/desk_output.h"
#include "deskora/engine/midi.h"
#include "deskora/model/console_state.h"
#include "deskora/model/effect_blocks.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/timecode.h"
#include "deskora/shell/message_boxes.h"
#include "deskora/shell/screens.h"
#include "deskora/shell/startup.h"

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

// ---- Pages ----

namespace {
uint16_t g_preview_page = 0;

template <typename Fn>
void ForNamedSlots(Fn fn) {
  for (int rack = 0; rack < fxblock::kRacks; ++rack)
    for (int slot = 0; slot < fxblock::kSlots; ++slot)
      if (FxSlot_HasName(rack, slot)) fn(rack, slot);
}
}  // namespace

void Sel_GotoPage(int page) {
  if (Screen_IsCurrent(kScreenBuilder)) {
    MsgBox_Ok("You can't change page in this screen", 0);
    return;
  }
  if (page < 0 || page >= State_Get(StateKey::PageCount)) return;
  Timecode_LearnCue(page);
  PageBuf_Recall(Sel_GetPage(), PageBuf_Live());
  ForNamedSlots(PageFx_Store);
  State_Set(StateKey::CurrentPage, page);
  ForNamedSlots(PageFx_Apply);
  Midi_SendProgramChanges();
  if (Startup_IsDone()) StatusBar_DrawPageNames(1);
  PageBuf_Recall(PageBuf_Live(), page);
  Desk_RequestFullRefresh();
}

int Sel_GetPreviewPage() { return g_preview_page; }

void Sel_SetPreviewPage(int page) {
  if (page >= 0 && page < State_Get(StateKey::PageCount)) g_preview_page = static_cast<uint16_t>(page);
}
