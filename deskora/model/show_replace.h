#pragma once
// The one way to replace the open show: FILE Load and EDIT LOAD, FILE New and EDIT's NEW,
// FILE Import, Make N pages and the start's load. An act opens a ShowReplacement, runs its
// round of "save NAME ?" before its own boxes, and takes a Go from Replace() at the moment it
// replaces the show: the surface, MIDI and time code run behind every box, so Replace() asks
// again about each page changed since its answer. Every routine that replaces the open show
// takes a Go (tests/model/shows/show_replace_sites.py lists them). GUI thread only.
#include <optional>
#include <string>

#include "deskora/model/page_answers.h"

class ShowReplacement {
 public:
  // Leave to replace the open show now, with no box before it. Only Replace() gives one.
  class Go {
    friend class ShowReplacement;
    Go() = default;
  };

  // `undone` says what a failed save leaves undone ("nothing is loaded"); with cancel_stops,
  // Cancel to a "save" question abandons the act rather than leaving the page unsaved.
  explicit ShowReplacement(std::string undone, bool cancel_stops = false);

  // The round: false when the act is not to be done (a question no operator answered, a
  // save that failed, a Cancel that stops).
  [[nodiscard]] bool AskRound();
  // The same over every page changed since its answer, then the leave; none when not. The
  // show left writes its state and effect file first when a page-free slot's plug-in plays
  // what its block does not hold, stored into it.
  [[nodiscard]] std::optional<Go> Replace();

 private:
  PageAnswers answers_;
  std::string undone_;
  bool cancel_stops_;
};
