// The "FPopupDefault" box of the unit defaults loaders.
#include "deskora/toolkit/unit_defaults_popup.h"

#include <memory>

#include "deskora/model/operator.h"
#include "deskora/model/unit_defaults.h"
#include "platform/ui/window.h"

namespace {

// The empty pointer is built at the first call, so code running during static initialisation can
// already reach it.
std::unique_ptr<TFPopupDefault>& Instance() {
  static std::unique_ptr<TFPopupDefault> form;
  return form;
}

// Each control is 17 pixels high. The name goes both to the control and to its window, and the
// font is a bold copy of the control's own.
plat::ui::CheckBox* MakeCheck(TFPopupDefault* form, const char* name, const char* caption, int top) {
  auto* c = new plat::ui::CheckBox(form);
  c->name = name;
  plat::ui::SetWindowName(c->Handle(), name);
  c->SetCaption(caption);
  c->SetBounds(plat::ui::Rect{20, top, 20 + 140, top + 17});
  plat::gfx::Font bold = c->font();
  bold.weight = 700;
  c->SetFont(bold);
  c->SetColor(form->color());
  return c;
}

}  // namespace

TFPopupDefault::TFPopupDefault() {
  SetCaption("FPopupDefault");
  SetClientSize(plat::ui::Size{251, 166});
  PrefLab = MakeCheck(this, "PrefLab", "Labels", 15);
  PrefLab->SetBounds(plat::ui::Rect{20, 15, 20 + 97, 15 + 17});
  PrefGain = MakeCheck(this, "PrefGain", "Gain", 55);
  PrefPatch = MakeCheck(this, "PrefPatch", "Patch", 95);
  BtnCancel->SetLeft(20);
  BtnCancel->SetTop(127);
  BtnOK->SetLeft(132);
  BtnOK->SetTop(127);
  BtnOK->on_click = [this] { BtnOKClick(); };
  // Every way the box ends: OK, Cancel, Escape, the close box.
  on_hide = [this] { FormClose(); };
}

TFPopupDefault::~TFPopupDefault() {
  // Only the three controls made here are deleted, newest first; BtnCancel and BtnOK are
  // inherited.
  delete PrefPatch;
  delete PrefGain;
  delete PrefLab;
}

void TFPopupDefault::BtnOKClick() {
  // The ticks are read at the click and not in Chosen(), because FormClose enables Patch again
  // when the box hides and its enabled() test would then pass. Labels and Patch ticked give 1 + 4
  // = 5, or 1 while Patch is disabled.
  int f = 0;
  if (PrefLab->checked()) f += unitdef::kFlagLabels;
  if (PrefGain->checked()) f += unitdef::kFlagGain;
  if (PrefPatch->checked() && PrefPatch->enabled()) f += unitdef::kFlagPatch;
  flags = static_cast<std::uint8_t>(f);
}

// The same box serves every question, so a part disabled for one loader must not stay disabled for
// the next. Ticks and captions are left as they are.
void TFPopupDefault::FormClose() {
  PrefPatch->SetEnabled(true);
  PrefGain->SetEnabled(true);
}

void PopupDefault_Create() {
  if (!Instance()) Instance() = std::make_unique<TFPopupDefault>();
}

// References obtained from FPopupDefault() dangle after this; its next call builds a new box.
void PopupDefault_Destroy() { Instance().reset(); }

TFPopupDefault& FPopupDefault() {
  PopupDefault_Create();
  return *Instance();
}

namespace {

// The model's parts questions come in this box.
class PartsBox : public OperatorPartsBox {
 public:
  void SetTitle(const std::string& title) override { FPopupDefault().SetCaption(title); }
  void SetGainCaption(const std::string& caption) override { FPopupDefault().PrefGain->SetCaption(caption); }
  void EnablePatch(bool on) override { FPopupDefault().PrefPatch->SetEnabled(on); }
  void EnableGain(bool on) override { FPopupDefault().PrefGain->SetEnabled(on); }
  bool Ask() override { return FPopupDefault().ShowModal() == plat::ui::modal_result::kOk; }
  // Meaningful only after Ask() returned true: a cancelled box leaves the flags of the last OK.
  int Chosen() override { return FPopupDefault().flags; }
  void Reset() override { FPopupDefault().FormClose(); }
};

PartsBox g_parts_box;
// Initialised after g_parts_box, which stands above it, so the model is handed a constructed
// object.
const bool g_operator_parts_here = (Operator_SetPartsBox(&g_parts_box), true);

}  // namespace
