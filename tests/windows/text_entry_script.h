#pragma once
// Answers the console's text-entry popups from a test, through the platform's modal-loop
// scripts: one answer per popup, in order.
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/test_hooks.h"

// Each answer: the text put into the popup's edit, then OK; nullopt: Cancel.
inline void ScriptTextEntries(const std::vector<std::optional<std::string>>& answers) {
  for (const auto& answer : answers) {
    plat::ui::PushModalScript([answer](plat::ui::ModalContext& m) {
      if (!answer) {
        m.Click("BtnCancel");
        return;
      }
      m.SetText("MaskEdit1", *answer);
      m.Click("BtnOK");
    });
  }
}
