/*
 * Builds the log window around one list box that fills it, and deletes that list when destroyed.
 */
#include "tools/locator/log_form.h"

#include "tools/locator/form_parts.h"

TLogForm* LogForm = nullptr;

TLogForm::TLogForm() {
  SetCaption("Log");
  SetBounds(plat::ui::Rect{420, 300, 420 + 370, 300 + 280});
  ListBox1 = new plat::ui::ListBox(this);
  locator::Name(ListBox1, "ListBox1");
  ListBox1->SetAlign(plat::ui::Align::Client);
}

TLogForm::~TLogForm() { delete ListBox1; }
