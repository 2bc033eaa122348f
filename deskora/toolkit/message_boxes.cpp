/*
 * Builds one shared instance of each message box and answers the operator port with them. A call
 * such as MsgBox_Ok goes to Operator_Ok, through the table kBoxes to BoxOk, and from there to
 * ShowBox on the form held in g_forms. The table and the engine's notice hooks are installed
 * during static initialisation, while the forms are made together on first use. Modal boxes return
 * ShowBox's answer; notices return 0 at once and are closed by their timer or by a later call.
 */
#include "deskora/toolkit/message_boxes.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "deskora/engine/desk_output.h"
#include "deskora/engine/interface_port.h"
#include "deskora/model/operator.h"
#include "deskora/toolkit/window_port.h"
#include "platform/gfx/canvas.h"
#include "platform/ui/message_box.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace {

constexpr plat::gfx::Rgb kWhite{255, 255, 255};

// Owns the boxes; resetting the one instance deletes them in reverse order of the fields.
struct Forms {
  std::unique_ptr<TFMessageOk> ok;
  std::unique_ptr<TFMessageOkCancel> ok_cancel;
  std::unique_ptr<TFMessageSaveAll> save_all;
  std::unique_ptr<TFMessageFlash> flash;
  std::unique_ptr<TFMessageProgress> progress;
  std::unique_ptr<TFMessageReset> reset;
  std::unique_ptr<TFMessageList> list;
  std::unique_ptr<TFMessageListOkCancel> list_ok_cancel;
  std::unique_ptr<TFMessage1> wait;
};
// Null until the first use or MsgBox_CreateForms, and null again after MsgBox_DestroyForms. A
// later use then builds a new set, so a reference to a box must not be kept across the destroy
// call.
std::unique_ptr<Forms> g_forms;

Forms& TheForms() {
  if (!g_forms) MsgBox_CreateForms();
  return *g_forms;
}

// Called when the flash or progress box closes on its timer, so that no control of the main window
// is left active; does nothing without a main window.
void ClearMainActiveControl() {
  if (plat::ui::Form* main = Window_Port().main_form()) main->SetActiveControl(nullptr);
}

// A form made before the main window would take the main form's place: keep it free.
template <class F>
std::unique_ptr<F> Make() {
  // Null while there is no main window yet, and null is then what is put back.
  plat::ui::Form* main_before = plat::ui::Form::MainForm();
  auto f = std::make_unique<F>();
  if (plat::ui::Form::MainForm() != main_before) plat::ui::Form::SetMainForm(main_before);
  return f;
}

// The box keeps the width its text's length gives it; a word too long for its label (a
// file's path) is broken onto lines of its own and the box grows down to show every line,
// so that nothing of the text is cut. A text that would take it past the screen widens it
// first, up to the screen's width; it never grows past the screen, title and OK on it. Back
// to its own height at every show.
void KeepTextWhole(TFModeleMESSAGE& box) {
  // Read once, when the hook is installed, so a constructor must set its client size before it
  // calls KeepTextWhole.
  const int design_height = box.Height();
  // The hook refers to the box it is stored in, so the two live and die together. A handler
  // already in on_show is kept in shown and runs last, when the size and place are final.
  box.on_show = [&box, design_height, shown = box.on_show] {
    plat::ui::Label& label = *box.Label1;
    // Taken before the height is reset, so that the box grows evenly up and down: at top 300 and
    // height 100 the centre is 350, and a height of 160 puts the top at 270.
    const int centre = box.Top() + box.Height() / 2;
    // The fit adds the text's excess to the design height, so it has to start from a box of that
    // height and not from one grown at an earlier show.
    box.SetHeight(design_height);
    const plat::ui::Size screen = plat::ui::GetScreenSize();
    // A copy, because the fit overwrites the label's caption and may run twice: the second pass
    // must break the original text, not lines already broken for the narrower label.
    const std::string caption = label.caption();
    const auto fit = [&label, &caption, design_height] {
      const std::string whole = plat::ui::BreakWideWords(label.font(), caption, label.Width());
      if (whole != label.caption()) label.SetCaption(whole);
      // With kCalcRect the text is only measured, not drawn, so a canvas of one pixel is enough.
      plat::gfx::Image scratch(1, 1);
      plat::gfx::Canvas measure(scratch);
      measure.SetFont(label.font());
      plat::ui::Rect text{0, 0, label.Width(), 0};
      measure.DrawText(text, whole, plat::gfx::text_flags::kWordBreak | plat::gfx::text_flags::kCalcRect);
      // A text 82 high in a label 50 high adds 32 pixels; a text that fits adds none, and the box
      // is never lower than its design.
      return design_height + std::max(0, text.Height() - label.Height());
    };
    int height = fit();
    // Widening is tried once, and only when the text is too tall; the second fit measures against
    // the label's new width.
    if (height > screen.height && box.Width() < screen.width) {
      box.SetLeft(0);
      box.SetWidth(screen.width);
      height = fit();
    }
    box.SetHeight(std::min(height, screen.height));
    // On a screen 600 high, a box 160 high centred at 560 would start at 480 and is held at 440.
    // The inner max keeps the upper limit from falling below 0, which std::clamp does not allow.
    box.SetTop(std::clamp(centre - box.Height() / 2, 0, std::max(0, screen.height - box.Height())));
    if (shown) shown();
  };
}

}  // namespace

// ---- The box forms ----

TFMessageOk::TFMessageOk() {
  SetClientSize(plat::ui::Size{259, 93});
  BtnOK->SetLeft(78);
  HideButton(BtnCancel);
  Label1->SetBounds(plat::ui::Rect{56, 0, 56 + 192, 50});
  BtnOK->on_key_down = [this](int& key, unsigned shift) { BtnOKKeyDown(key, shift); };
  StoreDesignWidth();
  KeepTextWhole(*this);
}

// Escape closes the box without setting a result, so the answer is not the 1 of the OK button.
// Other keys pass through unchanged.
void TFMessageOk::BtnOKKeyDown(int& key, unsigned) {
  if (key != plat::ui::key::kEscape) return;
  key = 0;
  Close();
}

TFMessageOkCancel::TFMessageOkCancel() {
  SetClientSize(plat::ui::Size{257, 89});
  BtnCancel->SetBounds(plat::ui::Rect{17, 55, 117, 80});
  BtnOK->SetBounds(plat::ui::Rect{134, 55, 234, 80});
  Label1->SetBounds(plat::ui::Rect{56, 0, 56 + 190, 46});
  StoreDesignWidth();
  KeepTextWhole(*this);
}

TFMessageSaveAll::TFMessageSaveAll() {
  SetClientSize(plat::ui::Size{391, 96});
  // Given null, makes a new button; given one of the base form's buttons, only renames, captions
  // and places it, leaving its click handler as it is.
  auto button = [this](plat::ui::PushButton* b, const char* name, const char* caption, int left) {
    if (b == nullptr) {
      b = new plat::ui::PushButton(this);
      b->SetAnchors(plat::ui::anchors::kRight | plat::ui::anchors::kBottom);
      b->tab_stop = false;
    }
    Form_NameControl(b, name);
    b->SetCaption(caption);
    b->SetBounds(plat::ui::Rect{left, 62, left + 70, 62 + 25});
    return b;
  };
  button(BtnCancel, "BtnCancel", "Cancel", 14);
  BtnYes = button(nullptr, "BtnYes", "Yes", 89);
  // The base form's OK button serves as "Yes all", which is why that answer is 1 and plain "Yes"
  // is 2.
  button(BtnOK, "BtnOK", "Yes all", 163);
  BtnNo = button(nullptr, "BtnNo", "No", 237);
  BtnNoAll = button(nullptr, "BtnNoAll", "No all", 311);
  BtnYes->on_click = [this] { BtnYesClick(); };
  BtnNo->on_click = [this] { BtnNoClick(); };
  BtnNoAll->on_click = [this] { BtnNoAllClick(); };
  Label1->SetBounds(plat::ui::Rect{56, 0, 56 + 320, 53});
  StoreDesignWidth();
}

// Deletes only the three buttons the constructor made; BtnOK and BtnCancel belong to the base
// form.
TFMessageSaveAll::~TFMessageSaveAll() {
  delete BtnNoAll;
  delete BtnNo;
  delete BtnYes;
}

// The result is set before the box closes; 2 here, 3 and 4 in the next two handlers, become the
// answer of MsgBox_SaveAll.
void TFMessageSaveAll::BtnYesClick() {
  set_result(2);
  Close();
}
void TFMessageSaveAll::BtnNoClick() {
  set_result(3);
  Close();
}
void TFMessageSaveAll::BtnNoAllClick() {
  set_result(4);
  Close();
}

TFMessageFlash::TFMessageFlash() {
  // Stays off until BoxFlash shows the box and starts it.
  Timer1.SetEnabled(false);
  Timer1.SetInterval(1000);
  Timer1.on_timer = [this] { Timer1Timer(); };
  SetClientSize(plat::ui::Size{259, 72});
  HideButton(BtnCancel);
  HideButton(BtnOK);
  Label1->SetBounds(plat::ui::Rect{56, 0, 56 + 192, 73});
  Form_NeverActive(*this);
  StoreDesignWidth();
}

// Switching the timer off first makes it tick once for each start. The lamp put out is the one
// BoxFlash stored last.
void TFMessageFlash::Timer1Timer() {
  Timer1.SetEnabled(false);
  Close();
  ClearMainActiveControl();
  Desk_SetLed(lamp, 0);
}

TFMessageProgress::TFMessageProgress() {
  Timer1.SetEnabled(false);
  Timer1.SetInterval(300);
  Timer1.on_timer = [this] { Timer1Timer(); };
  SetClientSize(plat::ui::Size{259, 80});
  HideButton(BtnCancel);
  HideButton(BtnOK);
  SetEnabled(false);
  SetStayOnTop(false);
  Form_NeverActive(*this);
  ProgressBar1 = new plat::ui::ProgressBar(this);
  ProgressBar1->SetBounds(plat::ui::Rect{8, 56, 8 + 241, 56 + 17});
  ProgressBar1->min = 0;
  ProgressBar1->max = 100;
  StoreDesignWidth();
}

TFMessageProgress::~TFMessageProgress() { delete ProgressBar1; }

// The box closes on the second of two events, this tick and the -1 call, and timer_done records
// that the first has happened. A -1 after 100 ms leaves the closing to the tick at 300 ms; a -1
// after 900 ms finds the flag set and closes at once.
void TFMessageProgress::Timer1Timer() {
  Timer1.SetEnabled(false);
  if (timer_done) {
    Close();
    ClearMainActiveControl();
  }
  timer_done = true;
}

TFMessageReset::TFMessageReset() {
  Timer1.SetEnabled(false);
  Timer1.SetInterval(1000);
  Timer1.on_timer = [this] { Timer1Timer(); };
  SetClientSize(plat::ui::Size{404, 70});
  HideButton(BtnCancel);
  HideButton(BtnOK);
  SetEnabled(false);
  Form_NeverActive(*this);
  position = plat::ui::Position::Designed;
  Label1->SetAlign(plat::ui::Align::Client);
  plat::gfx::Font font = Label1->font();
  font.height = -27;
  Label1->SetFont(font);
  Label1->text_color = kWhite;
  Label1->SetCaption("RESET");
  StoreDesignWidth();
  // Comes last because the centring uses the width set above.
  FormCreate();
}

// The place is worked out once, when the form is made, and does not follow the main window later.
// With a main window at 0 and 800 wide, a box 404 wide gets left 198.
void TFMessageReset::FormCreate() {
  const plat::ui::Form* main = Window_Port().main_form();
  if (main == nullptr) return;
  const int left = main->Left() + (main->Width() - Width()) / 2;
  const int top = main->Top() + 100;
  SetBounds(plat::ui::Rect{left, top, left + Width(), top + Height()});
}

void TFMessageReset::Timer1Timer() {
  Timer1.SetEnabled(false);
  Close();
}

TFMessageList::TFMessageList() {
  SetClientSize(plat::ui::Size{402, 69});
  HideButton(BtnCancel);
  HideButton(BtnOK);
  Memo1 = new plat::ui::Memo(this);
  // Leaves 402 - 348 = 54 pixels free on the left, as in the OK/Cancel list box.
  Memo1->SetBounds(plat::ui::Rect{402 - 348, 0, 402, 69});
  Memo1->SetAlign(plat::ui::Align::Right);
  Memo1->SetScrollBars(true, false);
  Memo1->double_buffered = true;
  double_buffered = true;
  Form_NeverActive(*this);
  StoreDesignWidth();
}

TFMessageList::~TFMessageList() { delete Memo1; }

TFMessageListOkCancel::TFMessageListOkCancel() {
  SetClientSize(plat::ui::Size{402, 106});
  BtnCancel->SetBounds(plat::ui::Rect{93, 72, 193, 97});
  BtnOK->SetBounds(plat::ui::Rect{210, 72, 310, 97});
  Memo1 = new plat::ui::Memo(this);
  Memo1->SetBounds(plat::ui::Rect{54, 0, 54 + 348, 60});
  Memo1->SetAnchors(plat::ui::anchors::kAll);
  Memo1->SetScrollBars(true, false);
  StoreDesignWidth();
}

TFMessageListOkCancel::~TFMessageListOkCancel() { delete Memo1; }

TFMessage1::TFMessage1() {
  SetClientSize(plat::ui::Size{258, 64});
  HideButton(BtnCancel);
  HideButton(BtnOK);
  Label1->SetBounds(plat::ui::Rect{48, 0, 48 + 214, 65});
  // A notice: the operator's clicks go to what stands under it.
  SetEnabled(false);
  Form_NeverActive(*this);
  StoreDesignWidth();
}

// ---- Instances ----

void MsgBox_CreateForms() {
  if (g_forms) return;
  // Handed to g_forms only when every box is made, so a constructor that throws leaves no
  // half-built set. A box constructor must not call the accessors below: g_forms is still null
  // then, and the creation would start over.
  auto forms = std::make_unique<Forms>();
  forms->ok = Make<TFMessageOk>();
  forms->ok_cancel = Make<TFMessageOkCancel>();
  forms->save_all = Make<TFMessageSaveAll>();
  forms->flash = Make<TFMessageFlash>();
  forms->progress = Make<TFMessageProgress>();
  forms->reset = Make<TFMessageReset>();
  forms->list = Make<TFMessageList>();
  forms->list_ok_cancel = Make<TFMessageListOkCancel>();
  forms->wait = Make<TFMessage1>();
  g_forms = std::move(forms);
}

void MsgBox_DestroyForms() { g_forms.reset(); }

TFMessageOk& FMessageOk() { return *TheForms().ok; }
TFMessageOkCancel& FMessageOkCancel() { return *TheForms().ok_cancel; }
TFMessageSaveAll& FMessageSaveAll() { return *TheForms().save_all; }
TFMessageFlash& FMessageFlash() { return *TheForms().flash; }
TFMessageProgress& FMessageProgress() { return *TheForms().progress; }
TFMessageReset& FMessageReset() { return *TheForms().reset; }
TFMessageList& FMessageList() { return *TheForms().list; }
TFMessageListOkCancel& FMessageListOkCancel() { return *TheForms().list_ok_cancel; }
TFMessage1& FMessage1() { return *TheForms().wait; }

// ---- The boxes ----
// Every box is shown through the operator port, which the boxes below fill in: the model
// and the user interface reach the operator the same way.

namespace {

int BoxOk(const std::string& text, int icon) { return FMessageOk().ShowBox(text, icon, 1); }

int BoxOkCancel(const std::string& text, int icon) { return FMessageOkCancel().ShowBox(text, icon, 1); }

// The unnamed icon keeps the signature that the port's table expects.
int BoxSaveAll(const std::string& text, int) { return FMessageSaveAll().ShowBox(text, kMsgIconQuestion, 1); }

int BoxFlash(const std::string& text, int icon, int lamp) {
  TFMessageFlash& f = FMessageFlash();
  // The running timer turns only the last lamp off: an earlier one goes off as it is replaced.
  if (f.visible() && f.lamp != lamp) Desk_SetLed(f.lamp, 0);
  Desk_SetLed(lamp, 1);
  f.lamp = lamp;
  f.ShowBox(text, icon, 0);
  f.Update();
  // A timer already running is not started afresh: a second flash 600 ms after the first stays for
  // only the remaining 400 ms.
  f.Timer1.SetEnabled(true);
  return 0;
}

int BoxProgress(const std::string& text, int icon, int value) {
  TFMessageProgress& f = FMessageProgress();
  f.ShowBox(text, icon, 0);
  // Set after ShowBox at every call, so that this height on the screen is the one that holds.
  f.SetTop(150);
  if (value == 0) {
    f.ProgressBar1->SetPosition(0);
    f.Update();
    f.Timer1.SetEnabled(true);
    // Cleared for each run: a flag left over from the last one would let the first tick close the
    // box while the work goes on.
    f.timer_done = false;
  } else if (value == -1) {
    f.ProgressBar1->SetPosition(100);
    if (f.timer_done) f.Close();
    f.timer_done = true;
  } else {
    f.ProgressBar1->SetPosition(value);
    f.ProgressBar1->Repaint();
  }
  return 0;
}

int BoxReset(const std::string& text, int colour) {
  TFMessageReset& f = FMessageReset();
  // The lowest byte is red, so 0x000000FF gives a pure red ground.
  f.Label1->SetColor(plat::gfx::Rgb::FromColorRef(static_cast<std::uint32_t>(colour)));
  f.ShowBox(text, kMsgIconNone, 0);
  f.Update();
  f.Timer1.SetEnabled(true);
  // The box never takes the keyboard: it stays with the window the operator is using.
  return 0;
}

int BoxWait(const std::string& text, int icon, int state) {
  TFMessage1& f = FMessage1();
  // Runs for every state, so a -1 call also sets its text before the box is closed.
  f.ShowBox(text, icon, 0);
  if (state == 0) {
    f.Update();
    plat::ui::SetCursor(plat::ui::Cursor::Hourglass);
  } else if (state == -1) {
    f.Close();
    f.Update();
    plat::ui::SetCursor(plat::ui::Cursor::Arrow);
  }
  return 0;
}

int BoxList(const std::vector<std::string>& lines, int icon) {
  TFMessageList& f = FMessageList();
  if (lines.empty()) {
    f.Close();
    return 0;
  }
  f.Memo1->SetLines(lines);
  // Shown without taking the keyboard from the window the operator is using.
  f.ShowBox("", icon, 0);
  return 0;
}

int BoxListOkCancel(const std::vector<std::string>& lines, int icon) {
  TFMessageListOkCancel& f = FMessageListOkCancel();
  // The caller's list may be the box's own.
  const std::vector<std::string> copy = lines;
  f.Memo1->Clear();
  f.Memo1->SetLines(copy);
  return f.ShowBox("", icon, 1);
}

// Uses the platform's own message box and none of the forms, so it does not cause them to be
// created. The answer is 1 however the box is left.
int BoxPlainError(const std::string& text) {
  plat::ui::MessageBox(text, "Error", plat::ui::MsgButtons::Ok, plat::ui::MsgIcon::Error);
  return 1;
}

// Entries are matched by position, and the order is not that of the functions above. Several share
// a signature, such as BoxWait, BoxFlash and BoxProgress, so two swapped entries would still
// compile.
const OperatorBoxes kBoxes{BoxOk,       BoxOkCancel,     BoxSaveAll, BoxWait,  BoxFlash,
                           BoxProgress, BoxListOkCancel, BoxList,    BoxReset, BoxPlainError};
// The comma expression registers the table as a side effect of initialising the flag. It must stay
// below kBoxes, since objects in one file are initialised in order of definition.
const bool g_operator_boxes_here = (Operator_SetBoxes(&kBoxes), true);

}  // namespace

int MsgBox_Ok(const std::string& text, int icon) { return Operator_Ok(text, icon); }
int MsgBox_OkCancel(const std::string& text, int icon) { return Operator_OkCancel(text, icon); }
int MsgBox_SaveAll(const std::string& text, int icon) { return Operator_SaveAll(text, icon); }
int MsgBox_Flash(const std::string& text, int icon, int lamp) { return Operator_Flash(text, icon, lamp); }
int MsgBox_Progress(const std::string& text, int icon, int value) { return Operator_Progress(text, icon, value); }
int MsgBox_Reset(const std::string& text, int colour) { return Operator_Reset(text, colour); }
int MsgBox_Wait(const std::string& text, int icon, int state) { return Operator_Wait(text, icon, state); }
int MsgBox_List(const std::vector<std::string>& lines, int icon) { return Operator_List(lines, icon); }
int MsgBox_ListOkCancel(const std::vector<std::string>& lines, int icon) { return Operator_ListOkCancel(lines, icon); }

// The list lives in the form, so its lines stay from one call to the next until the caller clears
// them.
std::vector<std::string>& MsgBox_ListOkCancelLines() { return FMessageListOkCancel().lines; }

// The engine's notices and lists go to these boxes.
namespace {
// Only the hooks are set during static initialisation; the forms are made when the first notice or
// list arrives. The lambdas drop the boxes' int results.
const bool g_engine_boxes_here = [] {
  EngineUiHooks& h = EngineUi_Hooks();
  h.reset_notice = [](const std::string& text, int colour) { MsgBox_Reset(text, colour); };
  h.list = [](const std::vector<std::string>& lines, int icon) { MsgBox_List(lines, icon); };
  return true;
}();
}  // namespace
