/*
 * Keeps the show's table of 100 page groups through two popups: one picks a group for its caller,
 * the other renames groups and moves pages between them. Both forms are made together on first
 * use, and each reads the group names again whenever it opens. In the settings popup a drop on the
 * group list ends in MovePage, which finds the dragged page through the row-to-page map that
 * ListPages fills, so list and map have to be refilled together. A move can reset processing on
 * the page where it and the target group do not match, and it writes the new group number last.
 */
#include "deskora/windows/page_groups.h"

#include <algorithm>
#include <memory>
#include <string>

#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_defaults.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/show_config.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/windows/text_entry.h"
#include "platform/ui/window.h"

namespace {
constexpr int kGroups = 100;  // named groups; 100 is the show's common entry
constexpr int kCurrentPage = -2;
constexpr int kStrips = 84;
constexpr int kBuses = 105;
constexpr int kNoObject = 255;
constexpr int kGroupNameMax = 16;
constexpr int kEscape = 27;

struct Forms {
  std::unique_ptr<TFPopupGroup> choose;
  std::unique_ptr<TFPopupEditGroup> edit;
};
std::unique_ptr<Forms> g_forms;

Forms& TheForms() {
  if (!g_forms) PageGroups_CreateForms();
  return *g_forms;
}

int GroupOfPage(int page) { return PageObj_Get(page, objgroup::kPageGroupNumber, 0, 0); }

std::string GroupName(int group) {
  return ShowCfg_AccessText(AccessMode::Get, ShowCfgKey::PageGroups, group, pgitem::kName, "");
}

std::vector<std::string> GroupNames() {
  std::vector<std::string> names;
  names.reserve(kGroups);
  for (int g = 0; g < kGroups; ++g) names.push_back(GroupName(g));
  return names;
}

int PageCount() { return ShowCfg_Get(ShowCfgKey::PageCount); }

// A strip that fails this test keeps its settings in MovePage: it is neither copied into the group
// nor reset there.
bool FaderFree(int strip) { return State_GetAt(StateKey::FaderFree, strip, 0, 0) == 1; }

int GroupItem(int group, int item, int index) { return ShowCfg_Get(ShowCfgKey::PageGroups, group, item, index); }

// The side strip of the first bus of the page that strip k owns, 255 for none.
int PageBusSide(int page, int k) {
  // The search ends at the first bus owned by k, so 255 means either that no bus was found or that
  // this bus holds 255. MovePage treats both alike.
  for (int j = 0; j < kBuses; ++j)
    if (Page_Get(page, PageSection::Buses, j, PageField::Owner) == k)
      return Page_Get(page, PageSection::Buses, j, PageField::SubIndex);
  return kNoObject;
}

// The same in a group's own bus tables.
int GroupBusSide(int group, int k) {
  for (int j = 0; j < kBuses; ++j)
    if (GroupItem(group, pgitem::kBusOwner, j) == k) return GroupItem(group, pgitem::kBusSubIndex, j);
  return kNoObject;
}
}  // namespace

// ---- Group_Choose ----

TFPopupGroup::TFPopupGroup() {
  SetCaption("PAGE GROUP");
  ListGroup = new plat::ui::ComboBox(this);
  Form_NameControl(ListGroup, "ListGroup");
  ListGroup->SetBounds(plat::ui::Rect{107, 32, 107 + 161, 32 + 21});
}

// The box is a raw pointer owned by this class. This body runs before the base form's destructor,
// so the box goes while its parent still exists.
TFPopupGroup::~TFPopupGroup() { delete ListGroup; }

int Group_Choose(std::int8_t& group) {
  TFPopupGroup& f = FPopupGroup();
  const int current = GroupOfPage(kCurrentPage);
  // Stored before the popup opens, so each path that answers 0 leaves the current page's group
  // here. Numbers up to 100 fit in a signed byte.
  group = static_cast<std::int8_t>(current);
  f.ListGroup->items = GroupNames();
  // Group 100, the common entry, has no row: nothing is chosen then.
  f.ListGroup->SetItemIndex(current);
  // A popup already on screen is not shown a second time; the call answers 0 at once.
  if (f.visible() || f.ShowModal() != plat::ui::modal_result::kOk) return 0;
  const int chosen = f.ListGroup->item_index();
  if (chosen < 0) return 0;
  group = static_cast<std::int8_t>(chosen);
  return 1;
}

// ---- TFPopupEditGroup ----

TFPopupEditGroup::TFPopupEditGroup() {
  SetCaption("PAGE GROUP SETTINGS");
  SetClientSize(plat::ui::Size{307, 392});
  plat::gfx::Font bold;
  bold.face = "MS Sans Serif";
  bold.height = -11;
  bold.weight = 700;
  auto label = [&](const char* caption, int left) {
    auto* l = new plat::ui::Label(this);
    l->SetCaption(caption);
    l->SetFont(bold);
    l->transparent = true;
    l->alignment = plat::ui::TextAlign::Center;
    l->SetBounds(plat::ui::Rect{left, 24, left + 121, 24 + 16});
    return l;
  };
  Label1 = label("GROUP", 24);
  Label1->alignment = plat::ui::TextAlign::Left;
  Label2 = label("PAGES", 160);

  ListGroup = new plat::ui::ListBox(this);
  Form_NameControl(ListGroup, "ListGroup");
  ListGroup->SetBounds(plat::ui::Rect{24, 48, 24 + 120, 48 + 300});
  ListGroup->on_click = [this] { ListGroupClick(); };
  ListGroup->on_dbl_click = [this] { ListGroupDblClick(); };
  ListGroup->on_drag_over = [this](plat::ui::ListBox& source, plat::ui::Point at, bool& accept) {
    ListGroupDragOver(source, at, accept);
  };
  ListGroup->on_drag_drop = [this](plat::ui::ListBox& source, plat::ui::Point at) { ListGroupDragDrop(source, at); };

  ListPage = new plat::ui::ListBox(this);
  Form_NameControl(ListPage, "ListPage");
  ListPage->SetBounds(plat::ui::Rect{160, 48, 160 + 120, 48 + 300});
  ListPage->double_buffered = true;
  ListPage->drag_enabled = true;

  BtnOK->SetBounds(plat::ui::Rect{116, 361, 216, 386});
  BtnCancel->SetVisible(false);
  // The same handler goes on all three controls, so Escape closes the popup whichever of them has
  // the focus. Cancel is hidden.
  auto escape = [this](int& key, unsigned shift) { ListGroupKeyDown(key, shift); };
  ListGroup->on_key_down = escape;
  ListPage->on_key_down = escape;
  BtnOK->on_key_down = escape;
  on_show = [this] { FormShow(); };
}

TFPopupEditGroup::~TFPopupEditGroup() {
  delete ListPage;
  delete ListGroup;
  delete Label2;
  delete Label1;
}

void TFPopupEditGroup::FormShow() {
  const int g = GroupOfPage(kCurrentPage);
  ListGroup->items = GroupNames();
  ListGroup->Changed();
  // A page in group 100 has no row to select, yet its pages are still listed, because ListPages
  // gets the number itself and not the selection.
  ListGroup->SetItemIndex(g);
  ListPages(g);
}

void TFPopupEditGroup::ListPages(int group) {
  page_map_.fill(0);
  ListPage->items.clear();
  // The map has room for 500 rows whatever the page count says.
  const int count = std::min(PageCount(), kPageMap);
  for (int p = 0; p < count; ++p) {
    if (GroupOfPage(p) != group) continue;
    // The list size before the push is the index of the new row. If pages 3 and 7 are in the
    // group, the map starts 3, 7 and the rest stays 0.
    page_map_[ListPage->items.size()] = p;
    ListPage->items.push_back(PageObj_GetText(p, objgroup::kHeaderText, 0, 0));
  }
  ListPage->Changed();
  // With no row selected, a later drop moves nothing until a page is picked again.
  ListPage->SetItemIndex(-1);
}

void TFPopupEditGroup::ListGroupClick() { ListPages(ListGroup->item_index()); }

void TFPopupEditGroup::ListGroupDblClick() {
  const int row = ListGroup->item_index();
  if (row < 0 || row >= kGroups) return;
  std::string name = GroupName(row);
  if (Popup_EnterFileName("Enter group name", name, kGroupNameMax, 1) != 1) return;
  ShowCfg_AccessText(AccessMode::Set, ShowCfgKey::PageGroups, row, pgitem::kName, name);
  if (row < static_cast<int>(ListGroup->items.size())) {
    ListGroup->items[static_cast<std::size_t>(row)] = name;
    ListGroup->Changed();
  }
}

void TFPopupEditGroup::ListGroupDragOver(plat::ui::ListBox&, plat::ui::Point at, bool& accept) {
  ListGroup->Repaint();  // the previous mark goes
  const int row = ListGroup->ItemAtPos(at);
  accept = row >= 0;
  if (!accept) return;
  // The mark is drawn straight onto the window and is not part of the list's own drawing, which is
  // why a Repaint removes it. Mapping and clip are reset first so that the row's rectangle is used
  // as it stands.
  plat::gfx::Canvas& c = plat::ui::WindowCanvas(ListGroup->Handle());
  c.ResetMapping();
  c.ResetClip();
  c.SetPen(plat::gfx::Pen{plat::gfx::PenStyle::Dash, 1, plat::gfx::kBlack});
  c.SetBrush(plat::gfx::Brush::Hollow());
  c.SetRasterOp(plat::gfx::RasterOp::Copy);
  c.Rectangle(ListGroup->ItemRect(row));
}

void TFPopupEditGroup::ListGroupDragDrop(plat::ui::ListBox&, plat::ui::Point at) {
  const int target = ListGroup->ItemAtPos(at);
  const int row = ListPage->item_index();
  if (target >= 0 && target < kGroups && row >= 0 && row < kPageMap) MovePage(page_map_[static_cast<std::size_t>(row)], target);
  ListGroup->Repaint();
  // Lists the selected group again, not the target, so a page that was moved away leaves the list.
  // This also runs when the question was refused.
  ListPages(ListGroup->item_index());
}

void TFPopupEditGroup::MovePage(int page, int target) {
  if (GroupOfPage(page) == target) return;
  if (MsgBox_OkCancel("Modify group attribute on page (All processings free will be reset)", 1) != 1) return;
  // The main loop ran behind the question: the page may be gone or already moved.
  if (page >= PageCount() || GroupOfPage(page) == target) return;

  // The first page moved into an unconfigured group gives it its strip kinds and stereo members.
  // Later pages are measured against these and do not overwrite them.
  if (GroupItem(target, pgitem::kConfigured, 0) == 0) {
    for (int i = 0; i < kStrips; ++i) {
      if (!FaderFree(i)) continue;
      ShowCfg_Set(ShowCfgKey::PageGroups, target, pgitem::kStripKind, i,
                  PageObj_Get(page, objgroup::kStrips, i, objfield::kStripKind));
      ShowCfg_Set(ShowCfgKey::PageGroups, target, pgitem::kStereoMember, i,
                  PageObj_Get(page, objgroup::kStrips, i, objfield::kStereoMember));
    }
  }
  for (int j = 0; j < kBuses; ++j)
    if (State_GetAt(StateKey::BusFlag, j, 0, 0) != 0) PageInit_ProcessDefaults(page, j);
  for (int k = 0; k < kStrips; ++k) {
    if (!FaderFree(k)) continue;
    const int a = PageObj_Get(page, objgroup::kStrips, k, objfield::kStripKind);
    const int b = GroupItem(target, pgitem::kStripKind, k);
    // Two non-zero kinds keep the strip, even when they differ, such as 2 and 5. Kinds 0 and 3
    // reset it; 0 and 0 reset it only if the page or the group has a side strip for it. The page's
    // buses are read here as the bus loop above left them.
    if (a != 0 && b != 0) continue;
    if (a != b || PageBusSide(page, k) != kNoObject || GroupBusSide(target, k) != kNoObject)
      PageInit_ChannelDefaults(page, k);
  }
  ShowCfg_Set(ShowCfgKey::PageGroups, target, pgitem::kConfigured, 1);
  PageObj_Set(page, objgroup::kPageGroupNumber, target, 0);
}

void TFPopupEditGroup::ListGroupKeyDown(int& key, unsigned) {
  if (key != kEscape) return;
  key = 0;
  Close();
}

// ---- Instances ----

void PageGroups_CreateForms() {
  // A second call keeps the existing forms, so references already handed out stay valid until
  // PageGroups_DestroyForms.
  if (g_forms) return;
  g_forms = std::make_unique<Forms>();
  g_forms->choose = std::make_unique<TFPopupGroup>();
  g_forms->edit = std::make_unique<TFPopupEditGroup>();
}

void PageGroups_DestroyForms() { g_forms.reset(); }

TFPopupGroup& FPopupGroup() { return *TheForms().choose; }
TFPopupEditGroup& FPopupEditGroup() { return *TheForms().edit; }
