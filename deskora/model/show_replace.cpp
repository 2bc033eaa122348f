#include "deskora/model/show_replace.h"

#include <utility>

#include "deskora/model/page_nav.h"

ShowReplacement::ShowReplacement(std::string undone, bool cancel_stops)
    : undone_(std::move(undone)), cancel_stops_(cancel_stops) {}

bool ShowReplacement::AskRound() { return PageFile_AskSaveRound(answers_, undone_, cancel_stops_); }

std::optional<ShowReplacement::Go> ShowReplacement::Replace() {
  if (!AskRound()) return std::nullopt;
  return Go{};
}
