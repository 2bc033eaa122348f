#include "deskora/model/show_replace.h"

#include <utility>

#include "deskora/model/effect_blocks.h"
#include "deskora/model/files.h"
#include "deskora/model/page_nav.h"
#include "deskora/model/show_file.h"

ShowReplacement::ShowReplacement(std::string undone, bool cancel_stops)
    : undone_(std::move(undone)), cancel_stops_(cancel_stops) {}

bool ShowReplacement::AskRound() { return PageFile_AskSaveRound(answers_, undone_, cancel_stops_); }

std::optional<ShowReplacement::Go> ShowReplacement::Replace() {
  if (!AskRound()) return std::nullopt;
  // The show left keeps what its plug-ins play: a page-free slot's turn lives in the plug-in
  // alone until a store, and the next show's effect file replaces the block. Its state and
  // effect file (which stores them) are written as every save of its state writes them, with
  // no question, and nothing while it is locked. The start's load leaves no show.
  if (Show_IsOpen() && PageFx_ShowTurned()) Show_SaveState(kRootProgram);
  return Go{};
}
