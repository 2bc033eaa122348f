#pragma once

#include "platform/ui/components.h"

// The log window: a list of lines filling it.
class TLogForm : public plat::ui::Form {
 public:
  TLogForm();
  ~TLogForm() override;
  plat::ui::ListBox* ListBox1;
};

extern TLogForm* LogForm;
