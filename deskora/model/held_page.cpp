/*
 * Remembers a page by its id, which is turned back into a row whenever needed, since rows may
 * shift meanwhile. The name is copied at capture.
 */
#include "deskora/model/held_page.h"

#include "deskora/model/operator.h"
#include "deskora/model/page_access.h"
#include "deskora/model/selection.h"

HeldPage HeldPage::Current() { return OfRow(Sel_GetPage()); }

HeldPage HeldPage::OfRow(int n) {
  const PageId id = PageBuf_IdOf(n);
  if (id == kNoPageId) return HeldPage(kNoPageId, {});
  return HeldPage(id, Page_GetText(n, PageSection::Header, 0, PageField::PageName));
}

int HeldPage::Row(const std::string& refused) const {
  const int row = PageBuf_RowOf(id_);
  if (row < 0) Operator_Ok(name_ + " left the show while the question stood: " + refused, kMsgIconWarning);
  return row;
}

// The id test keeps an empty hold from ever counting as on stage.
bool HeldPage::OnStage() const { return id_ != kNoPageId && PageBuf_RowOf(id_) == Sel_GetPage(); }
