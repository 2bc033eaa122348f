/*
 * Shows timing figures per task and draws a timeline of bars after a trigger. The timing engine is
 * given two callbacks in kView: TaskTimed refreshes a task's labels and draws its bar, and
 * Triggered hides the picture while a capture runs. The first task that starts beyond the
 * picture's right edge ends the capture and shows the picture again. Button1Click clears figures
 * and picture before arming the trigger; Button2Click, also run when the window is shown, then
 * fires it. The callbacks find the window through g_form and do nothing while that is null.
 */
#include "deskora/windows/activity.h"

#include <memory>
#include <string>

#include "deskora/toolkit/base_forms.h"
#include "deskora/toolkit/window_port.h"
#include "platform/gfx/font.h"

namespace {
using plat::gfx::Rgb;
constexpr Rgb kGreen{0, 128, 0};
constexpr Rgb kMaroon{128, 0, 0};
constexpr const char* kTaskNames[kTimingTasks] = {"VUMETER", "KAVI", "DESK", "SCREEN", "TDF", "MESURE"};
constexpr Rgb kTaskColours[kTimingTasks] = {{0, 0, 128}, {0, 128, 128}, {128, 128, 0},
                                            {128, 0, 128}, {0, 0, 255},  {128, 128, 128}};
constexpr int kBoxWidth = 75;
constexpr int kBoxHeight = 65;
// 78 less the width of 75 leaves 3 pixels between two boxes.
constexpr int kBoxPitch = 78;
constexpr int kAxisStep = 100;  // pixels between the time axis' texts

std::unique_ptr<TFFormMesure> g_form;

// Hands the keyboard to the main window, which may be null or hidden; in both cases the focus
// stays where it is.
void FocusBack() {
  if (plat::ui::Form* main = Window_Port().main_form(); main && main->visible()) main->SetFocus();
}

plat::ui::Label* MakeLabel(plat::ui::WinControl* parent, const std::string& text, Rgb colour, int left, int top,
                           int width) {
  auto* l = new plat::ui::Label(parent);
  l->SetCaption(text);
  l->text_color = colour;
  l->transparent = true;
  l->SetBounds(plat::ui::Rect{left, top, left + width, top + 14});
  return l;
}

// Runs each time a task is timed, so a label whose number is unchanged is left alone.
void SetText(plat::ui::Label* l, std::int64_t v) {
  std::string text = std::to_string(v);
  if (l->caption() != text) l->SetCaption(std::move(text));
}

void TaskTimed(int task, const TimingTaskFigures& f, std::int64_t start, std::int64_t stop) {
  TFFormMesure* form = g_form.get();
  if (form == nullptr) return;
  form->ShowFigures(task, f);
  const float tpp = Timing_TicksPerPixel();
  // The origin is subtracted before the conversion, so that float's limited precision is spent on
  // the short offset and not on the full tick count.
  const float start_px = static_cast<float>(start - Timing_Origin()) / tpp;
  if (start_px < static_cast<float>(form->Image1->Width())) {
    const float stop_px = static_cast<float>(stop - Timing_Origin()) / tpp;
    // The added 1 keeps a short run visible. At 1000 ticks per pixel, a run from 5200 to 5600
    // after the origin becomes 5 to 6 rather than an empty 5 to 5; one from 5000 to 7300 becomes 5
    // to 8.
    form->DrawBar(task, static_cast<int>(start_px), static_cast<int>(stop_px) + 1);
  } else if (!form->Image1->visible()) {
    // The capture is over.
    form->Image1->SetVisible(true);
  }
}

void Triggered() {
  if (TFFormMesure* form = g_form.get()) {
    // While the picture is hidden, DrawBar still draws on its canvas but asks for no paint.
    // TaskTimed shows it again.
    form->Image1->SetVisible(false);
    if (form->visible()) form->Repaint();
  }
}

// The engine is given this object's address, so it has to live as long as the program.
const TimingView kView{TaskTimed, Triggered};
const bool g_timing_view_here = (Timing_SetView(&kView), true);
}  // namespace

TFFormMesure::TFFormMesure() {
  SetCaption(" Activity");
  SetBorderStyle(plat::ui::BorderStyle::ToolWindow);
  SetStayOnTop(true);
  double_buffered = true;
  SetClientSize(plat::ui::Size{777, 233});

  RowMin = MakeLabel(this, "MIN", kGreen, 8, 36, 30);
  RowNow = MakeLabel(this, "NOW", plat::gfx::kBlack, 8, 52, 30);
  RowMax = MakeLabel(this, "MAX", kMaroon, 8, 68, 30);

  MainBox = new plat::ui::GroupBox(this);
  MainBox->name = "MainBox";
  // With six tasks the width is 8 + 6 * 78 + 4 = 480, so the box ends at 524, left of the buttons
  // at 560.
  MainBox->SetBounds(plat::ui::Rect{44, 4, 44 + 8 + kTimingTasks * kBoxPitch + 4, 4 + 92});
  plat::gfx::Font bold = plat::gfx::MakeFont("MS Sans Serif", 8, 700);
  bold.height = -12;
  for (int k = 0; k < kTimingTasks; ++k) {
    const auto i = static_cast<std::size_t>(k);
    // The labels are children of MainBox, not of their task's box, so all positions are in
    // MainBox's coordinates. MainBox's top 4 + 14 + 18 = 36 is the row of MIN; the offsets 34 and
    // 50 give 52 and 68, the rows of NOW and MAX.
    const int left = 8 + k * kBoxPitch, top = 14;
    auto* box = new TGroupBox1(MainBox);
    box->SetCaption(kTaskNames[k]);
    box->SetFont(bold);
    box->font_color = kTaskColours[k];
    box->SetBounds(plat::ui::Rect{left, top, left + kBoxWidth, top + kBoxHeight});
    Boxes[i] = box;
    // Minimum, maximum, then current, in the rows of their titles.
    MinLabels[i] = MakeLabel(MainBox, "0", kGreen, left + 12, top + 18, kBoxWidth - 16);
    MaxLabels[i] = MakeLabel(MainBox, "0", kMaroon, left + 12, top + 50, kBoxWidth - 16);
    NowLabels[i] = MakeLabel(MainBox, "0", plat::gfx::kBlack, left + 12, top + 34, kBoxWidth - 16);
  }

  Button1 = new plat::ui::PushButton(this);
  Form_NameControl(Button1, "Button1");
  Button1->SetCaption("TRIG ON EVENT");
  Button1->SetBounds(plat::ui::Rect{560, 20, 560 + 130, 20 + 25});
  Button2 = new plat::ui::PushButton(this);
  Form_NameControl(Button2, "Button2");
  Button2->SetCaption("TRIG IMMEDIATLY");
  Button2->SetBounds(plat::ui::Rect{560, 56, 560 + 130, 56 + 25});
  Button1->on_click = [this] { Button1Click(); };
  Button2->on_click = [this] { Button2Click(); };

  Panel1 = new plat::ui::Panel(this);
  Panel1->name = "Panel1";
  Panel1->bevel_outer = plat::ui::Bevel::None;
  // Same top and height as Image1, and the same row pitch, so each legend text stands beside its
  // task's bars.
  Panel1->SetBounds(plat::ui::Rect{4, 104, 70, 104 + 113});
  for (int k = 0; k < kTimingTasks; ++k)
    Legend[static_cast<std::size_t>(k)] =
        MakeLabel(Panel1, kTaskNames[k], kTaskColours[k], 2, k * kTimingRowPitch, 64);

  Image1 = new plat::ui::Image(this);
  Image1->name = "Image1";
  Image1->transparent = true;
  // Six rows of 16 pixels take 96 of the 113, which leaves 17 at the bottom for the axis texts.
  Image1->SetBounds(plat::ui::Rect{72, 104, 72 + 697, 104 + 113});
  plat::gfx::Canvas& canvas = Image1->canvas();
  // This brush stays set on the canvas: Button1Click clears the picture with whatever brush it
  // finds there.
  canvas.SetBrush(plat::gfx::Brush::Solid(plat::gfx::kWhite));
  canvas.FillRect(Image1->ClientRect(), canvas.brush());

  on_show = [this] { FormShow(); };
  on_mouse_up = [this](plat::ui::Button, unsigned, plat::ui::Point) { FormMouseUp(); };
  // It never keeps the keyboard: showing it or a click on it leaves the current screen the keys.
  Form_NeverActive(*this);
}

TFFormMesure::~TFFormMesure() {
  // Children go before their parents: the legend before Panel1, the labels and boxes before
  // MainBox.
  delete Image1;
  for (auto* l : Legend) delete l;
  delete Panel1;
  delete Button2;
  delete Button1;
  for (int k = 0; k < kTimingTasks; ++k) {
    const auto i = static_cast<std::size_t>(k);
    delete NowLabels[i];
    delete MaxLabels[i];
    delete MinLabels[i];
    delete Boxes[i];
  }
  delete MainBox;
  delete RowMax;
  delete RowNow;
  delete RowMin;
}

Rgb TFFormMesure::TaskColour(int task) {
  return task >= 0 && task < kTimingTasks ? kTaskColours[task] : plat::gfx::kBlack;
}

void TFFormMesure::Button1Click() {
  FocusBack();
  Timing_ResetFigures();
  // Copies the reset figures to the labels at once instead of waiting for each task's next run.
  for (int k = 0; k < kTimingTasks; ++k) ShowFigures(k, Timing_TaskFigures(k));
  plat::gfx::Canvas& c = Image1->canvas();
  const int width = Image1->Width(), height = Image1->Height();
  c.FillRect(Image1->ClientRect(), c.brush());
  c.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  c.SetTextColor(plat::gfx::kBlack);
  c.SetFont(font());
  // One pixel is one millisecond, so x is also the number to print: 0, 100 and so on up to 600 in
  // a width of 697.
  for (int x = 0; x < width; x += kAxisStep) c.TextOut(x, height - 17, std::to_string(x / 1));
  for (int k = 0; k < kTimingTasks; ++k) {
    c.SetPen(plat::gfx::Pen{plat::gfx::PenStyle::Solid, 1, kTaskColours[k]});
    // Row 11 is the last pixel row of a bar 12 high, so the bars stand on this line.
    c.MoveTo(0, kTimingRowPitch * k + 11);
    c.LineTo(width, kTimingRowPitch * k + 11);
  }
  Image1->Invalidate();
  // Armed last, when the picture is ready for its first bar.
  Timing_Arm();
}

void TFFormMesure::Button2Click() {
  FocusBack();
  // Must come before Timing_Trigger, since it clears the picture and arms the trigger.
  Button1Click();
  Timing_Trigger();
}

// Opening the window starts a capture without a click.
void TFFormMesure::FormShow() {
  FocusBack();
  Button2Click();
}

void TFFormMesure::FormMouseUp() { FocusBack(); }

void TFFormMesure::ShowFigures(int task, const TimingTaskFigures& f) {
  if (task < 0 || task >= kTimingTasks) return;
  const auto i = static_cast<std::size_t>(task);
  SetText(MinLabels[i], f.minimum);
  SetText(MaxLabels[i], f.maximum);
  SetText(NowLabels[i], f.now);
}

void TFFormMesure::DrawBar(int task, int x0, int x1) {
  plat::gfx::Canvas& c = Image1->canvas();
  c.SetPen(plat::gfx::Pen{plat::gfx::PenStyle::Solid, 1, TaskColour(task)});
  // Task 2, for example, gets the band from y 32 to 44, leaving 4 pixels before the next row.
  c.Rectangle(plat::gfx::Rect{x0, kTimingRowPitch * task, x1, kTimingRowPitch * task + kTimingBarHeight});
  // Shown once the capture is over; drawing meanwhile costs no paint.
  if (Image1->visible()) Image1->Invalidate();
}

void Activity_CreateForm() {
  if (!g_form) g_form = std::make_unique<TFFormMesure>();
}

// reset() empties g_form before it deletes the window, so a timing callback arriving during or
// after the deletion finds null and returns.
void Activity_DestroyForm() { g_form.reset(); }

TFFormMesure* Activity_Form() { return g_form.get(); }

void Activity_Show() {
  if (g_form) g_form->Show();
}

void Activity_Hide() {
  if (g_form) g_form->Hide();
}

bool Activity_IsVisible() { return g_form && g_form->visible(); }
