#pragma once
// Which modified pages a run of questions ("save PAGE ?", the quit's "Save page PAGE ?") has
// still to offer. The main loop runs behind each question, so a page may change after its
// answer, or one passed over unmodified may change: it is offered again, and the questions
// end only when every modified page was answered for after its last change.

#include <cstdint>
#include <vector>

// Moves on whenever page n (a buffer of page_buffers.h) is marked modified.
std::uint64_t Page_ChangeStamp(int page);
void Page_NoteChange(int page);

class PageAnswers {
 public:
  // The first modified page of the show not answered for since its last change, -1 when
  // none is left. Pages inserted, removed or moved meanwhile are all offered again.
  int Next();
  // Page n answered for as it stands now.
  void Answered(int page);

 private:
  struct Answer {
    bool given = false;
    bool modified = false;  // still modified after it (not saved)
    std::uint64_t stamp = 0;
  };
  unsigned order_ = 0;
  std::vector<Answer> at_;
};
