#pragma once
// The page an act asked in a box is for. A box, a popup, a name entry or a file dialog runs
// main-loop passes: a program change, a time-code cue or a page key may recall another page
// under it, and pages may be inserted, removed or moved. What the operator asked for is on the
// page the box was opened on: the act takes it here when the box opens, gets its row here when
// the box is answered, and never reads the current page itself after the box.
#include <string>
#include <utility>

#include "deskora/model/page_buffers.h"

class HeldPage {
 public:
  HeldPage() = default;  // holds no page: its row is -1
  // The page current now (the selection's page), as the box opens.
  static HeldPage Current();
  // The page of row n (a row the operator chose); holds nothing past the last page.
  static HeldPage OfRow(int n);

  // The row the page stands on now, or -1 when it left the show while the box stood: the
  // operator is then told "NAME left the show while the question stood: " and `refused`
  // ("nothing is saved").
  int Row(const std::string& refused) const;
  // Whether the page is still the one on stage: for an act on what the board plays of it (an
  // effect's rack), which another page recalled meanwhile has replaced.
  bool OnStage() const;

  PageId id() const { return id_; }
  const std::string& name() const { return name_; }

 private:
  HeldPage(PageId id, std::string name) : id_(id), name_(std::move(name)) {}
  PageId id_ = kNoPageId;
  std::string name_;  // for the words of a refusal, the page being gone
};
