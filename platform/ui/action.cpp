/*
 * Shares one enabled state among the bound controls and lets the command run only while it is on.
 */
#include "platform/ui/action.h"

#include <algorithm>

#include "platform/ui/application.h"

namespace plat::ui {

Action::Action() {
  idle_key_ = AddIdleUpdate([this] {
    if (on_update) on_update(*this);
  });
}

// The registered lambda holds this, so it must not outlive the object.
Action::~Action() { RemoveIdleUpdate(idle_key_); }

void Action::SetEnabled(bool e) {
  // An on_update that sets the same state on every idle pass stops here, without notifying anyone.
  if (e == enabled_) return;
  enabled_ = e;
  for (Control* c : bound_) c->SetEnabled(e);
  if (on_state_change) on_state_change(e);
}

void Action::Bind(Control* c) {
  if (!c || std::find(bound_.begin(), bound_.end(), c) != bound_.end()) return;
  bound_.push_back(c);
  c->SetEnabled(enabled_);
}

void Action::Unbind(Control* c) { bound_.erase(std::remove(bound_.begin(), bound_.end(), c), bound_.end()); }

bool Action::Execute() {
  if (!enabled_) return false;
  if (on_execute) on_execute();
  return true;
}

}  // namespace plat::ui
