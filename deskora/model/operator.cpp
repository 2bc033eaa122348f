#include "deskora/model/operator.h"

#include <cstdio>
#include <utility>

#include "platform/sys/settings.h"

namespace {
const OperatorBoxes* g_boxes = nullptr;
const OperatorTextEntries* g_text_entries = nullptr;
OperatorPartsBox g_no_parts_box;
OperatorPartsBox* g_parts_box = nullptr;
bool g_holding_notices = false;
bool g_showing_notices = false;  // the held notices' boxes stand one after the other
std::vector<std::pair<std::string, int>> g_held_notices;

int Unanswered(const std::string& text) {
  std::fprintf(stderr, "deskora: %s\n", text.c_str());
  return 0;
}
}  // namespace

void Operator_SetBoxes(const OperatorBoxes* boxes) { g_boxes = boxes; }
const OperatorBoxes* Operator_Boxes() { return g_boxes; }

int Operator_Ok(const std::string& text, int icon) {
  // Before the console runs a message waits for it, as the start's notices do: a box would
  // stand over an empty window with the surface, board and MIDI not yet served.
  if (g_holding_notices) return Operator_Notice(text, icon), 1;
  if (!g_boxes) return Unanswered(text), 1;
  return g_boxes->ok(text, icon);
}
int Operator_OkCancel(const std::string& text, int icon) {
  return g_boxes ? g_boxes->ok_cancel(text, icon) : Unanswered(text);
}
int Operator_SaveAll(const std::string& text, int icon) {
  return g_boxes ? g_boxes->save_all(text, icon) : Unanswered(text);
}
int Operator_Wait(const std::string& text, int icon, int state) {
  return g_boxes ? g_boxes->wait(text, icon, state) : 0;
}
int Operator_Flash(const std::string& text, int icon, int lamp) {
  return g_boxes ? g_boxes->flash(text, icon, lamp) : 0;
}
int Operator_Progress(const std::string& text, int icon, int value) {
  return g_boxes ? g_boxes->progress(text, icon, value) : 0;
}
int Operator_ListOkCancel(const std::vector<std::string>& lines, int icon) {
  if (g_boxes) return g_boxes->list_ok_cancel(lines, icon);
  for (const auto& line : lines) Unanswered(line);
  return 0;
}
int Operator_List(const std::vector<std::string>& lines, int icon) {
  return g_boxes ? g_boxes->list(lines, icon) : 0;
}
int Operator_Reset(const std::string& text, int colour) {
  return g_boxes ? g_boxes->reset(text, colour) : 0;
}
int Operator_PlainError(const std::string& text) {
  if (g_holding_notices) return Operator_Notice(text, kMsgIconError), 1;
  if (!g_boxes) return Unanswered(text), 1;
  return g_boxes->plain_error(text);
}

void Operator_SetTextEntries(const OperatorTextEntries* entries) { g_text_entries = entries; }
const OperatorTextEntries* Operator_TextEntries() { return g_text_entries; }
int Operator_EnterText(const std::string& caption, std::string& text, int max_length, int enabled) {
  return g_text_entries ? g_text_entries->text(caption, text, max_length, enabled) : Unanswered(caption);
}
int Operator_EnterFileName(const std::string& caption, std::string& text, int max_length, int enabled) {
  return g_text_entries ? g_text_entries->file_name(caption, text, max_length, enabled) : Unanswered(caption);
}
int Operator_EnterPassword(const std::string& caption, std::string& text, int max_length, int enabled) {
  return g_text_entries ? g_text_entries->password(caption, text, max_length, enabled) : Unanswered(caption);
}

void Operator_SetPartsBox(OperatorPartsBox* box) { g_parts_box = box; }
OperatorPartsBox& Operator_PartsBox() { return g_parts_box ? *g_parts_box : g_no_parts_box; }

void Operator_HoldNotices() { g_holding_notices = true; }
bool Operator_NoticesHeld() { return g_holding_notices; }

void Operator_Notice(const std::string& text, int icon) {
  // One held notice's box stands: the others wait their turn behind it (the boxes share one
  // form, and a second one inside the first would end both).
  if (!g_holding_notices && !g_showing_notices) {
    Operator_Ok(text, icon);
    return;
  }
  // Standard error has it at once, for a start that no one sees.
  std::fprintf(stderr, "deskora: %s\n", text.c_str());
  g_held_notices.emplace_back(text, icon);
}

void Operator_ShowHeldNotices() {
  g_holding_notices = false;
  // Each box runs passes, which come here again: a notice held meanwhile is shown after the
  // ones before it, by the outermost call.
  if (g_showing_notices) return;
  g_showing_notices = true;
  while (!g_held_notices.empty()) {
    const auto [text, icon] = g_held_notices.front();
    g_held_notices.erase(g_held_notices.begin());
    if (g_boxes) g_boxes->ok(text, icon);
  }
  g_showing_notices = false;
}

void Operator_NoticeSettingsProblems() {
  const std::vector<std::string> problems = plat::sys::TakeSettingsProblems();
  if (problems.empty()) return;
  std::string text;
  for (const std::string& p : problems) text += (text.empty() ? "" : ". ") + p;
  Operator_Notice(text, kMsgIconWarning);
}
