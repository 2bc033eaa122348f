#pragma once

// Bars along a form's edge: toolbars, menu bars and status bars, and the popup menu component.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/api.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"

namespace plat::ui {

// A popup menu component: the program builds `items`; on_popup runs before it opens (to
// check and enable items), on_command with the chosen command.
class PLAT_API MenuComponent {
 public:
  PopupMenu items;
  NotifyEvent on_popup;
  std::function<void(unsigned command)> on_command;
  // Opens the menu at a screen point; returns the command chosen, 0 for none.
  unsigned Popup(Point screen, WindowId owner = kNoWindow);
};

// A button of a toolbar: flat, captioned, with a hint; it may drop a menu down.
class PLAT_API ToolButton : public GraphicControl {
 public:
  explicit ToolButton(WinControl* parent) : GraphicControl(parent) {}
  MenuComponent* drop_menu = nullptr;
  bool down = false;
  void Paint(gfx::Canvas& c) override;
  void MouseDown(Button b, unsigned s, Point p) override;
  void MouseMove(unsigned s, Point p) override;
  void MouseUp(Button b, unsigned s, Point p) override;
  void Click() override;

 private:
  bool held_ = false;
};

// A row of flat captioned buttons, laid out from the left in the order added.
class PLAT_API ToolBar : public CustomControl {
 public:
  explicit ToolBar(WinControl* parent);
  ~ToolBar() override;
  ToolButton& AddButton(std::string caption, std::string hint = {});
  const std::vector<ToolButton*>& buttons() const { return buttons_; }
  // The hint of the button under the mouse, when it changes ("" when it leaves them).
  std::function<void(const std::string& hint)> on_hint;
  bool CanFocus() const override { return false; }
  void ShowHint(const std::string& hint);
  void MouseMove(unsigned s, Point p) override;

 private:
  void Layout();
  std::vector<ToolButton*> buttons_;
  std::string hint_;
};

// A menu bar: captions along the top, each dropping its menu down.
class PLAT_API MenuBar : public ToolBar {
 public:
  explicit MenuBar(WinControl* parent);
  MenuComponent& AddMenu(std::string caption);

 private:
  std::vector<std::unique_ptr<MenuComponent>> menus_;
};

// A row of panels along the bottom; a simple one shows one text (hints).
class PLAT_API StatusBar : public CustomControl {
 public:
  explicit StatusBar(WinControl* parent);
  std::vector<std::pair<std::string, int>> panels;  // text, width (the last fills the rest)
  bool simple_panel = false;
  std::string simple_text;
  void SetPanelText(std::size_t i, std::string text);
  void ShowHint(std::string hint);  // the simple text, shown as a simple panel while not empty
  bool auto_hint = false;           // shows the hints of its form's controls
  void FormHint(const std::string& text) override;
  bool CanFocus() const override { return false; }

 protected:
  void PaintBackground(gfx::Canvas& c) override;
};

}  // namespace plat::ui
