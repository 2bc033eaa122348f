#pragma once
// The activity window " Activity": per task of the main loop its minimum, current and
// maximum duration, and a timeline of when each task ran after a trigger, like a small logic
// analyser (one pixel per millisecond, a row of 16 pixels per task). GUI thread only.
#include <array>
#include <cstdint>

#include "deskora/engine/timing.h"
#include "deskora/windows/controls/group_box1.h"
#include "platform/ui/buttons.h"
#include "platform/ui/containers.h"
#include "platform/ui/form.h"
#include "platform/ui/pictures.h"
#include "platform/ui/text.h"

inline constexpr int kTimingRowPitch = 16;
inline constexpr int kTimingBarHeight = 12;

class TFFormMesure : public plat::ui::Form {
 public:
  TFFormMesure();
  ~TFFormMesure() override;

  // Labels reset, timeline cleared with its axis and base lines, trigger armed.
  void Button1Click();
  // "TRIG ON EVENT", then the trigger at once.
  void Button2Click();
  void FormShow();
  void FormMouseUp();

  // The three labels of a task show its figures.
  void ShowFigures(int task, const TimingTaskFigures& f);
  // A task ran from `x0` to `x1` (timeline pixels): its bar.
  void DrawBar(int task, int x0, int x1);
  static plat::gfx::Rgb TaskColour(int task);

  plat::ui::Label* RowMin;
  plat::ui::Label* RowNow;
  plat::ui::Label* RowMax;
  plat::ui::GroupBox* MainBox;
  std::array<TGroupBox1*, kTimingTasks> Boxes{};
  std::array<plat::ui::Label*, kTimingTasks> MinLabels{};
  std::array<plat::ui::Label*, kTimingTasks> MaxLabels{};
  std::array<plat::ui::Label*, kTimingTasks> NowLabels{};
  plat::ui::PushButton* Button1;
  plat::ui::PushButton* Button2;
  plat::ui::Panel* Panel1;
  std::array<plat::ui::Label*, kTimingTasks> Legend{};
  plat::ui::Image* Image1;
};

void Activity_CreateForm();
void Activity_DestroyForm();
// The window, null before it is created.
TFFormMesure* Activity_Form();
// Shows and hides the window, and whether it is visible.
void Activity_Show();
void Activity_Hide();
bool Activity_IsVisible();
