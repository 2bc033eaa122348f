#pragma once
// Page groups: the chooser of a new page's group, and the page-group settings, where groups
// get new names and pages move between groups by dragging them onto a group.
#include <array>
#include <cstdint>

#include "deskora/toolkit/base_forms.h"
#include "platform/ui/lists.h"

// Shows the 100 page groups with the current page's group chosen; on OK with a group
// chosen, stores it in `group` and answers 1. Otherwise 0, `group` holding the current
// page's group (what is passed in is not used).
int Group_Choose(std::int8_t& group);

class TFPopupGroup : public TFModelePOPUP {
 public:
  TFPopupGroup();
  ~TFPopupGroup() override;
  plat::ui::ComboBox* ListGroup;
};

class TFPopupEditGroup : public TFModelePOPUP {
 public:
  static constexpr int kPageMap = 500;

  TFPopupEditGroup();
  ~TFPopupEditGroup() override;

  void FormShow();
  // Lists the pages of `group` in ListPage, their page numbers in the page map.
  void ListPages(int group);
  void ListGroupClick();
  // Renames the selected group (a file-name entry of 16 characters).
  void ListGroupDblClick();
  // Marks the group row under the pointer; a drop is taken only on a row.
  void ListGroupDragOver(plat::ui::ListBox& source, plat::ui::Point at, bool& accept);
  // Moves the page selected in ListPage into the group under the drop, after a question.
  void ListGroupDragDrop(plat::ui::ListBox& source, plat::ui::Point at);
  // Escape closes the popup.
  void ListGroupKeyDown(int& key, unsigned shift);

  // The page shown in each row of ListPage.
  const std::array<std::int32_t, kPageMap>& page_map() const { return page_map_; }

  plat::ui::Label* Label1;
  plat::ui::Label* Label2;
  plat::ui::ListBox* ListGroup;
  plat::ui::ListBox* ListPage;

 private:
  void MovePage(int page, int target);
  std::array<std::int32_t, kPageMap> page_map_{};
};

// Creates both popups once (start-up); the functions create them on first use otherwise.
void PageGroups_CreateForms();
// Deletes them (tests, before the window system is reset).
void PageGroups_DestroyForms();

TFPopupGroup& FPopupGroup();
// The page-group settings, shown modally by the PAGE menu's "PageGroup".
TFPopupEditGroup& FPopupEditGroup();
