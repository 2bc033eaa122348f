/*
 * Gives list tests one cycle: build a record, create the control with Make, send it input, then
 * read what its owner was told. Owner appends each callback to calls_, which Codes and Of read
 * back, and answer_ lets a test choose the reply. Calls pile up from creation on, so a test that
 * wants only the later ones clears calls_ first.
 */
#pragma once

// The lists and the grid on a 500 x 400 host, made by class name from their records, their
// owner recording every callback.

#include <functional>
#include <vector>

#include "fixture.h"
#include "plugins/framework/zr2ctl_lists.h"

namespace fwtest {

// One callback of a list's owner.
struct ListCall {
  unsigned code;
  int row;
  int panel;  // 3DList
  int layer;
  std::intptr_t extra;  // 2DList
  int height;
  int selected;
  int left, top;
};

class ListsTest : public ControlLibrary {
 protected:
  void SetUp() override {
    ControlLibrary::SetUp();
    // The library is started before any control is made, since Make creates windows for its
    // module.
    Start();
    host_ = ui::CreateWindow(
        ui::CreateParams{"Host", "host", ui::style::kVisible, ui::Rect{50, 50, 550, 450}, ui::kNoWindow, 0});
    ui::ProcessMessages();
  }

  static int Owner(void* user, unsigned code, ZR2CTL_ListItemInfo* i) {
    // The record's user field must hold the fixture, because the cast back from void* is
    // unchecked.
    auto* self = static_cast<ListsTest*>(user);
    // Recorded before answer_ runs, so the entry is there whatever the reply.
    self->calls_.push_back(ListCall{code, i->row, i->panel, i->layer, i->extra, i->height, i->selected, i->left, i->top});
    if (self->answer_) return self->answer_(code, *i);
    return 1;
  }

  ui::WindowId Make(const char* cls, const void* record, ui::Rect r, unsigned style = 0) {
    ui::CreateParams p;
    p.class_name = cls;
    p.style = ui::style::kChild | ui::style::kVisible | style;
    p.rect = r;
    p.parent = host_;
    // The record travels as an address in the creation parameter; a null record arrives as 0.
    p.param = reinterpret_cast<ui::LParam>(record);
    p.id = 5;
    return ui::CreateWindowFor(ZR2CTL_GetModule(), p);
  }

  std::vector<unsigned> Codes() const {
    std::vector<unsigned> out;
    for (const ListCall& c : calls_) out.push_back(c.code);
    return out;
  }
  std::vector<ListCall> Of(unsigned code) const {
    std::vector<ListCall> out;
    for (const ListCall& c : calls_)
      if (c.code == code) out.push_back(c);
    return out;
  }
  static void Key(int key, bool ctrl = false) {
    if (ctrl) ui::SetKeyDown(ui::key::kControl, true);
    ui::InjectKey(key);
    ui::ProcessMessages();
    // Ctrl is let go only after the messages are processed, so the control still finds it down
    // when it handles the key.
    if (ctrl) ui::SetKeyDown(ui::key::kControl, false);
  }
  static void Command(ui::WindowId w, unsigned id, ui::LParam lp = 0) {
    ui::SendMessage(w, ui::msg::kCommand, id, lp);
    ui::ProcessMessages();
  }
  // x and y count from the control's own corner, not the host's.
  static void ClickAt(ui::WindowId w, int x, int y, ui::Button b = ui::Button::Left) {
    plugtest::Press(w, x, y, b);
    plugtest::Up(w, x, y, b);
  }
  // The menu item with this text chosen in the next popup menu.
  static void ChooseInMenu(const char* text) {
    // Must be called before the click that opens the menu: the script waits for the next modal
    // loop, and the item's place can be looked up only once the menu window exists.
    ui::PushModalScript([text](ui::ModalContext& m) {
      const ui::Rect item = ui::PopupMenuItemRect(m.window(), text);
      ASSERT_FALSE(item.Empty()) << text;
      ui::InjectClick(ui::Point{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    });
  }

  std::vector<ListCall> calls_;
  std::function<int(unsigned, const ZR2CTL_ListItemInfo&)> answer_;
};

}  // namespace fwtest
