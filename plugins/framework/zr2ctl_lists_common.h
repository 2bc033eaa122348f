#pragma once

// Inside the control library: what the two lists and the grid do alike.

#include <unordered_set>

#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl_core.h"

namespace zr2ctl {

// The live windows of one control class, so that a window id that outlived its control
// (a modal menu or editor ran in between) finds no record.
template <class Record>
class LiveRecords {
 public:
  void Add(ZR2CTL_Window w, Record* r) {
    ZR2CTL_SetWindowData(w, r);
    live_.insert(w);
  }
  void Remove(ZR2CTL_Window w) {
    live_.erase(w);
    ZR2CTL_SetWindowData(w, nullptr);
  }
  Record* Find(ZR2CTL_Window w) const {
    return live_.count(w) ? static_cast<Record*>(FXPLUG_GetWindowData(w)) : nullptr;
  }

 private:
  std::unordered_set<ZR2CTL_Window> live_;
};

// The character a key types with Ctrl held (Ctrl+A is 1 ... Ctrl+Z is 26). This window
// system types no character while Ctrl is down, so the lists take it from the key.
inline int CtrlCharacter(int virtual_key) {
  if (!plat::ui::IsKeyDown(plat::ui::key::kControl)) return 0;
  return virtual_key >= 'A' && virtual_key <= 'Z' ? virtual_key - 'A' + 1 : 0;
}

inline bool IsInputMessage(unsigned m) {
  namespace msg = plat::ui::msg;
  return (m >= msg::kKeyDown && m <= msg::kSysKeyUp) || (m >= msg::kMouseMove && m <= msg::kMouseWheel) ||
         m == msg::kCommand || m == msg::kHScroll || m == msg::kVScroll;
}

// While the library is inactive a control neither paints nor reacts: true when `m` was
// taken care of that way.
inline bool InactiveMessage(ZR2CTL_Window w, unsigned m) {
  if (ZR2CTL_IsActive()) return false;
  if (m == plat::ui::msg::kPaint) {
    plat::ui::BeginPaint(w);
    plat::ui::EndPaint(w);
    return true;
  }
  return IsInputMessage(m);
}

// Tab and Esc belong to the parent.
inline bool PostedToParent(ZR2CTL_Window parent, unsigned m, plat::ui::WParam wp, plat::ui::LParam lp) {
  const int key = static_cast<int>(wp);
  if (m != plat::ui::msg::kKeyDown || (key != plat::ui::key::kTab && key != plat::ui::key::kEscape)) return false;
  plat::ui::PostMessage(parent, m, wp, lp);
  return true;
}

}  // namespace zr2ctl
