/*
 * Asks the operator for text in two modal popups, created together on first use and held by one
 * owner. The single-line questions go out through the operator port, which is given this code's
 * three entry functions at start-up; these all end in AskText and differ in password character and
 * file-name check. Popup_EnterNames fills and reads the second popup directly. Both popups are
 * reused, so each question must set every control it depends on.
 */
#include "deskora/windows/text_entry.h"

#include <memory>
#include <string>

#include "deskora/engine/input_poll.h"
#include "deskora/model/files.h"
#include "deskora/model/operator.h"
#include "platform/ui/application.h"

namespace {
constexpr plat::gfx::Rgb kWhite{255, 255, 255};
constexpr plat::gfx::Rgb kMedGray{160, 160, 164};
constexpr char kPasswordChar = '#';

struct Forms {
  std::unique_ptr<TFPopupString> text;
  std::unique_ptr<TFPopupString1> names;
};
std::unique_ptr<Forms> g_forms;

Forms& TheForms() {
  // Created on demand, so the references handed out below are valid even if start-up did not
  // create the popups.
  if (!g_forms) TextEntry_CreateForms();
  return *g_forms;
}

plat::gfx::Font BoldLabelFont(const char* face) {
  plat::gfx::Font f;
  f.face = face;
  f.height = -13;
  f.weight = 700;
  return f;
}

// The label is allocated with plain new, and the destructor of the form that asked for it deletes
// it. MakeEdit works the same way.
plat::ui::Label* MakeLabel(plat::ui::WinControl* parent, const char* face, const char* caption, plat::ui::Rect r) {
  auto* l = new plat::ui::Label(parent);
  l->SetFont(BoldLabelFont(face));
  l->transparent = true;
  l->SetCaption(caption);
  l->SetBounds(r);
  return l;
}

plat::ui::MaskEdit* MakeEdit(plat::ui::WinControl* parent, const char* name, plat::ui::Rect r, int max_length) {
  auto* e = new plat::ui::MaskEdit(parent);
  Form_NameControl(e, name);
  e->SetBounds(r);
  // 0 leaves the edit's own limit alone; the one-line popup passes 0 because AskText sets a limit
  // for each question.
  if (max_length > 0) e->SetMaxLength(max_length);
  return e;
}

// Zero and negative lengths become 0, which cuts the text to nothing. Casting -1 directly would
// give a huge limit instead.
std::size_t Limit(int max_length) { return max_length > 0 ? static_cast<std::size_t>(max_length) : 0; }

// Does not return until the popup is closed; any way of closing other than OK counts as no.
bool ClosedWithOk(TFModelePOPUP& popup) { return popup.ShowModal() == plat::ui::modal_result::kOk; }

// Enabled on white, or disabled on grey, by whether there is a name to edit.
void EnableByText(plat::ui::MaskEdit* e, bool has_text) {
  e->SetEnabled(has_text);
  e->SetColor(has_text ? kWhite : kMedGray);
}
}  // namespace

// ---- TFPopupString ----

TFPopupString::TFPopupString() {
  SetCaption(" DESKORA");
  SetClientSize(plat::ui::Size{268, 104});
  Label1 = MakeLabel(this, "MS Sans Serif", "", plat::ui::Rect{18, 8, 18 + 240, 8 + 16});
  MaskEdit1 = MakeEdit(this, "MaskEdit1", plat::ui::Rect{15, 28, 15 + 210, 28 + 21}, 0);
  BtnCancel->SetBounds(plat::ui::Rect{41, 65, 141, 90});
  BtnOK->SetBounds(plat::ui::Rect{153, 65, 253, 90});
  on_show = [this] { FormShow(); };
}

TFPopupString::~TFPopupString() {
  // Deleted in the reverse of the order of creation.
  delete MaskEdit1;
  delete Label1;
}

void TFPopupString::FormShow() {
  SetActiveControl(MaskEdit1);
  // With the whole text selected, the first character typed replaces the old text.
  MaskEdit1->SelectAll();
}

int TFPopupString::AskText(const std::string& caption, std::string& buffer, int max_length, int enabled,
                           char password, bool check) {
  // A second question from the main loop behind the popup would change what the operator
  // is typing (and could show a password): it gets no answer.
  if (visible()) return 0;
  const std::size_t limit = Limit(max_length);
  Label1->SetCaption(caption + " :");
  MaskEdit1->SetMaxLength(static_cast<int>(limit));
  // The text is cut here as well as limited in the edit: with max_length 4, "ABCDEF" is offered as
  // "ABCD".
  MaskEdit1->SetText(buffer.substr(0, limit));
  MaskEdit1->SetEnabled(enabled != 0);
  // Set for every question, because the popup is shared: otherwise a plain text after a password
  // would still be masked.
  MaskEdit1->SetPasswordChar(password);
  const int result = ClosedWithOk(*this) ? 1 : 0;
  // Cut before the check, so the name that is checked is exactly the one that would be stored.
  const std::string typed = MaskEdit1->Text().substr(0, limit);
  // The check answers whichever button closed the popup.
  if (check && Files_CheckTypedName(typed) == 0) return 0;
  // After Cancel the buffer is untouched, even if the typed name passed the check.
  if (result == 1) buffer = typed;
  return result;
}

// ---- The entries, through the operator port ----

namespace {
int AskFileName(const std::string& caption, std::string& text, int max_length, int enabled) {
  return FPopupString().AskText(caption, text, max_length, enabled, 0, true);
}
int AskPlainText(const std::string& caption, std::string& text, int max_length, int enabled) {
  return FPopupString().AskText(caption, text, max_length, enabled, 0, false);
}
int AskPassword(const std::string& caption, std::string& text, int max_length, int enabled) {
  return FPopupString().AskText(caption, text, max_length, enabled, kPasswordChar, false);
}
// The three functions have the same signature, so swapping them would still compile; their order
// must match the fields of OperatorTextEntries. The port receives this object's address, so it
// must live as long as the program.
const OperatorTextEntries kEntries{AskPlainText, AskFileName, AskPassword};
// The model's text questions come in this popup.
const bool g_operator_text_here = (Operator_SetTextEntries(&kEntries), true);
}  // namespace

int Popup_EnterFileName(const std::string& caption, std::string& text, int max_length, int enabled) {
  // Asked through the port, not by calling AskFileName, so this question takes the same route as
  // the model's own.
  return Operator_EnterFileName(caption, text, max_length, enabled);
}

int Popup_EnterText(const std::string& caption, std::string& text, int max_length, int enabled) {
  return Operator_EnterText(caption, text, max_length, enabled);
}

int Popup_EnterPassword(const std::string& caption, std::string& text, int max_length, int enabled) {
  return Operator_EnterPassword(caption, text, max_length, enabled);
}

// ---- TFPopupString1 ----

TFPopupString1::TFPopupString1() {
  SetCaption(" LABEL");
  SetClientSize(plat::ui::Size{251, 175});
  Label1 = MakeLabel(this, "MS Sans Serif", "INPUT :", plat::ui::Rect{18, 8, 18 + 92, 8 + 16});
  MaskEdit1 = MakeEdit(this, "MaskEdit1", plat::ui::Rect{112, 8, 112 + 105, 8 + 32}, kShortMax);
  plat::gfx::Font big;
  big.face = "Arial";
  big.height = -24;
  MaskEdit1->SetFont(big);
  MaskEdit2 = MakeEdit(this, "MaskEdit2", plat::ui::Rect{48, 44, 48 + 169, 44 + 21}, kLongMax);
  Label2 = MakeLabel(this, "MS Sans Serif", "PROCESSING :", plat::ui::Rect{18, 80, 18 + 200, 80 + 16});
  MaskEdit3 = MakeEdit(this, "MaskEdit3", plat::ui::Rect{48, 98, 48 + 169, 98 + 21}, kLongMax);
  BtnCancel->SetBounds(plat::ui::Rect{24, 136, 124, 161});
  BtnOK->SetBounds(plat::ui::Rect{136, 136, 236, 161});
  on_show = [this] { FormShow(); };
  // The key is passed by reference so that the handler can clear it.
  MaskEdit1->on_key_down = [this](int& key, unsigned shift) { MaskEdit1KeyDown(key, shift); };
  MaskEdit2->on_key_down = [this](int& key, unsigned shift) { MaskEdit2KeyDown(key, shift); };
  MaskEdit3->on_key_down = [this](int& key, unsigned shift) { MaskEdit3KeyDown(key, shift); };
}

TFPopupString1::~TFPopupString1() {
  delete MaskEdit3;
  delete Label2;
  delete MaskEdit2;
  delete MaskEdit1;
  delete Label1;
}

void TFPopupString1::FormShow() {
  SetActiveControl(MaskEdit1);
  MaskEdit1->SelectAll();
}

void TFPopupString1::FocusFirstOf(plat::ui::MaskEdit* a, plat::ui::MaskEdit* b) {
  // A hidden edit cannot take the focus, enabled or not.
  for (plat::ui::MaskEdit* e : {a, b}) {
    // If neither edit can take the focus, it stays where it is. With an empty long name and a
    // filled second name showing, Tab goes from edit 1 straight to edit 3.
    if (e->enabled() && e->Showing()) {
      e->SetFocus();
      return;
    }
  }
}

void TFPopupString1::MaskEdit1KeyDown(int& key, unsigned) {
  if (key != kKeyTab) return;
  FocusFirstOf(MaskEdit2, MaskEdit3);
  // Cleared even when the focus did not move, so Tab counts as handled.
  key = 0;
}

void TFPopupString1::MaskEdit2KeyDown(int& key, unsigned) {
  if (key != kKeyTab) return;
  // The order of the arguments makes the circle: from edit 2, edit 3 is tried first, then edit 1.
  FocusFirstOf(MaskEdit3, MaskEdit1);
  key = 0;
}

void TFPopupString1::MaskEdit3KeyDown(int& key, unsigned) {
  if (key != kKeyTab) return;
  FocusFirstOf(MaskEdit1, MaskEdit2);
  key = 0;
}

int Popup_EnterNames(const std::string& title, std::string& short_name, std::string& long_name, int second,
                     std::string& second_name, int mix) {
  TFPopupString1& f = FPopupString1();
  // Tested before any control is touched, so a second call cannot overwrite what is being typed.
  if (f.visible()) return 0;
  f.Label1->SetCaption(title + " :");
  f.MaskEdit1->SetText(short_name.substr(0, TFPopupString1::kShortMax));
  f.MaskEdit2->SetText(long_name.substr(0, TFPopupString1::kLongMax));
  f.MaskEdit3->SetText(second_name.substr(0, TFPopupString1::kLongMax));
  // An empty long name cannot be filled in here; its edit is greyed until a call passes a name.
  EnableByText(f.MaskEdit2, !long_name.empty());
  // Visibility and height are set both ways on every call, since the previous question may have
  // left the other layout.
  f.Label2->SetVisible(second != 0);
  f.MaskEdit3->SetVisible(second != 0);
  if (second != 0) f.Label2->SetCaption(mix != 0 ? "MIX :" : "PROCESSING :");
  f.SetHeight(second != 0 ? TFPopupString1::kHeightWithSecond : TFPopupString1::kHeightWithout);
  EnableByText(f.MaskEdit3, !second_name.empty());
  const int result = ClosedWithOk(f) ? 1 : 0;
  // Leaves before any buffer is written, so Cancel changes none of the three names.
  if (result == 0) return 0;
  // An emptied edit leaves its name as it was.
  auto take = [](plat::ui::MaskEdit* e, std::string& buffer, int max_length) {
    const std::string text = e->Text().substr(0, Limit(max_length));
    if (!text.empty()) buffer = text;
  };
  take(f.MaskEdit1, short_name, TFPopupString1::kShortMax);
  take(f.MaskEdit2, long_name, TFPopupString1::kLongMax);
  // Also done when the second edit is hidden: it still holds the text put in above, so a
  // 20-character name comes back as its first 14.
  take(f.MaskEdit3, second_name, TFPopupString1::kLongMax);
  return 1;
}

// ---- Instances ----

void TextEntry_CreateForms() {
  // A repeated call keeps the existing popups and the references to them.
  if (g_forms) return;
  g_forms = std::make_unique<Forms>();
  g_forms->text = std::make_unique<TFPopupString>();
  g_forms->names = std::make_unique<TFPopupString1>();
}

// References obtained earlier are dangling after this; the next use builds new popups.
void TextEntry_DestroyForms() { g_forms.reset(); }

TFPopupString& FPopupString() { return *TheForms().text; }
TFPopupString1& FPopupString1() { return *TheForms().names; }
