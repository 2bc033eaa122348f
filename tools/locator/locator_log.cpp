/*
 * Appends lines to the log window's list, dropping them while debugging is off or no window
 * exists.
 */
#include "tools/locator/locator_log.h"

#include "tools/locator/log_form.h"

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
