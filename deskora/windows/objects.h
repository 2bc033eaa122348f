#pragma once
// The objects form: a container that is never shown. Other windows borrow its parts: the
// input adjust panel (TInput) in the patch window, the talkback input box (TBInput) in the
// talkback popup, the builder's picture panel (PanelPCB). It also runs the blink phase.
// GUI thread only.
#include <memory>
#include <string>
#include <vector>

#include "deskora/windows/controls/deskora_button.h"
#include "deskora/windows/controls/group_box1.h"
#include "deskora/windows/controls/rotatif.h"
#include "deskora/windows/controls/vumeter.h"
#include "platform/ui/components.h"

namespace plat::ui {
class Control;
class WinControl;
}  // namespace plat::ui

// The panel's channel when it shows no input.
inline constexpr int kObjectsNoChannel = 400;

class TFObjects : public plat::ui::Form {
 public:
  TFObjects();
  ~TFObjects() override;

  void FormCreate();
  void GainMouseDown(plat::ui::Button button);
  void Button48VClick();
  void ButtonPHClick();
  void ButtonADJClick();
  void TBInputSelect();
  void Timer1Timer();

  // Picture sheets the drawing toolkit copies from.
  std::unique_ptr<plat::ui::Image> Image11, Rotatifs;
  std::unique_ptr<plat::ui::Panel> PanelPCB;
  std::unique_ptr<plat::ui::Image> LogoPCB;
  // The input adjust panel and what it holds.
  std::unique_ptr<plat::ui::Panel> TInput;
  std::unique_ptr<plat::ui::Image> Image1;
  std::unique_ptr<TGroupBox1> GroupBox11;
  std::unique_ptr<DeskoraButton> Button48V, ButtonPH, ButtonADJ;
  std::unique_ptr<TRotatif> Gain;
  std::unique_ptr<plat::ui::Label> LabelInput, LabelBoard;
  std::unique_ptr<TVumeter> Vumeter1;
  std::vector<std::unique_ptr<plat::ui::Label>> scale_labels;
  std::unique_ptr<plat::ui::ComboBox> TBInput;
  plat::ui::Timer Timer1;
  std::vector<std::string> strings;
};

// Creates the form once (start-up); FObjects() creates it on first use otherwise.
void Objects_CreateForm();
// Deletes it (tests, before the window system is reset).
void Objects_DestroyForm();
TFObjects& FObjects();
bool Objects_Exists();

// The panel's channel (255 at start, 400 for none).
int Objects_Channel();

// Shows input `channel` (section 3; 400 none) in the input panel and applies the pass's
// input event to it (gain steps, 48 V, phase). Every pass of the patch window.
void Objects_UpdateInput(TFObjects& form, int channel, int phase_allowed);
// Steps the gain code of the panel's channel: 1 a step on a digital input, 2 on others.
void Objects_StepGain(int step);
// Whether input `channel` (section 3) feeds some processing object.
bool Objects_InputFeedsProcessing(int channel);

// The blink phase (0 or 1) that alternating displays follow.
int Objects_GetBlink();

// The builder panel (PanelPCB): lent onto form at (left, top) and shown, given back hidden.
void Objects_LendPcbPanel(plat::ui::Form* form, int left, int top);
void Objects_ReturnPcbPanel();
int Objects_PcbPanelWidth();
// The talkback input box (TBInput), lent to `form` at (left, top) while talkback is edited
// there; answers the box. Given back to this window by Objects_ReturnTalkbackBox.
plat::ui::Control* Objects_LendTalkbackBox(plat::ui::WinControl* form, int left, int top);
void Objects_ReturnTalkbackBox();
// Fills the talkback input box with the inputs the talkback can take.
void Objects_FillTalkbackInputs();
