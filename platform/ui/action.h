#pragma once

// Actions: a command shared by toolbar buttons and menu items. The controls bound to an
// action follow its enabled state; on_update runs whenever the application goes idle, so
// that the program can set the state from what is selected.

#include <functional>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/ui/form.h"

namespace plat::ui {

class PLAT_API Action {
 public:
  Action();
  ~Action();
  Action(const Action&) = delete;
  Action& operator=(const Action&) = delete;

  std::string caption, hint;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  // The bound controls get the action's enabled state now and on every change.
  void Bind(Control* c);
  void Unbind(Control* c);
  // Runs on_execute when enabled; false when the action is disabled.
  bool Execute();

  NotifyEvent on_execute;
  std::function<void(Action&)> on_update;  // when idle
  std::function<void(bool enabled)> on_state_change;  // for bound menu items and the like

 private:
  bool enabled_ = true;
  std::vector<Control*> bound_;
  int idle_key_ = 0;
};

}  // namespace plat::ui
