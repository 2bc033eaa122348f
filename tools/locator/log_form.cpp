#include "tools/locator/log_form.h"

#include "tools/locator/form_parts.h"
#include "tools/locator/locator_log.h"

TLogForm* LogForm = nullptr;

namespace {
bool g_debug = false;
}

void Locator_SetDebug(bool on) { g_debug = on; }
bool Locator_Debug() { return g_debug; }

void Locator_Log(const std::string& text) {
  if (!g_debug || !LogForm) return;
  LogForm->ListBox1->items.push_back(text);
  LogForm->ListBox1->Changed();
}

TLogForm::TLogForm() {
  SetCaption("Log");
  SetBounds(plat::ui::Rect{420, 300, 420 + 370, 300 + 280});
  ListBox1 = new plat::ui::ListBox(this);
  locator::Name(ListBox1, "ListBox1");
  ListBox1->SetAlign(plat::ui::Align::Client);
}

TLogForm::~TLogForm() { delete ListBox1; }
