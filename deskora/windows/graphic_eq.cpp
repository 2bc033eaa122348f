/*
 * Shows the 31 band gains of the selected output on faders and writes the user's changes to the
 * page records or the show configuration. UpdateFromPage reads the model back and sets faders,
 * captions and lit buttons from it, so a change made elsewhere appears in the same way as one made
 * here. The same function decides whether the window is open and whether the response curve must
 * be drawn again. Holding down one of the armed buttons starts a timer, and when it runs out the
 * user is asked whether to copy that button's setting to every page or every output. The Equ_
 * functions reach the single form through g_form.
 */
#include "deskora/windows/graphic_eq.h"

#include <algorithm>
#include <memory>

#include "deskora/engine/graphic_eq_text.h"
#include "deskora/engine/interface_port.h"
#include "deskora/model/io_names.h"
#include "deskora/model/page_access.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/topology.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/screens.h"
#include "deskora/windows/eq_curve.h"
#include "platform/gfx/pictures.h"
#include "platform/sys/module.h"
#include "platform/ui/window.h"

namespace {
// The window's pictures (art/deskora_art.cpp).
constexpr const char* kPictureBack = "EQUBACK";
constexpr const char* kPictureKnobs = "EQUKNOBS";
constexpr const char* kPictureTracks = "EQUTRACKS";
constexpr int kOutputKindGraphicEq = 6;
// Outputs run from 0 to 399, so 400, one past the last, stands for no output. The tests p <
// kNoChannel and p >= kNoChannel keep that value out of the records.
constexpr int kNoChannel = 400;
constexpr int kOutputs = 400;
constexpr int kKnobSelected = 1;
constexpr int kKnobNormal = 2;
constexpr const char* kHintPages = "Keep pressed to \r\napply preset in all pages";
constexpr const char* kHintOutputs = "Keep pressed to \r\napply preset in all outputs";

std::unique_ptr<TFEqu> g_form;

int Page() { return Sel_GetPage(); }
// sub1 is the band for the gain items and 0 for the settings that the whole equaliser shares; sub2
// picks the item.
int Eq(int channel, int sub1, int sub2) {
  return Page_Get(Page(), PageSection::ProcChannels, channel, PageField::Eq, sub1, sub2);
}
void SetEq(int channel, int sub1, int sub2, int value) {
  Page_Set(Page(), PageSection::ProcChannels, channel, PageField::Eq, sub1, sub2, value);
}
int PageCount() { return ShowCfg_Get(ShowCfgKey::PageCount); }
}  // namespace

TFEqu::TFEqu() {
  SetCaption("Geq");
  SetBorderStyle(plat::ui::BorderStyle::Single);
  SetBorderIcons(true);
  SetColor(plat::gfx::Rgb{192, 192, 192});
  SetStayOnTop(true);
  position = plat::ui::Position::MainFormCenter;
  SetClientSize(plat::ui::Size{702, 180});
  double_buffered = true;
  // Makes the first pass apply the Hold rule whatever channel and section are selected.
  refresh_ = true;

  const auto module = plat::sys::ThisModule();
  Image1 = new plat::ui::Image(this);
  Image1->name = "Image1";
  Image1->SetBounds(plat::ui::Rect{0, 0, 702, 180});
  if (auto picture = plat::gfx::LoadPicture(module, kPictureBack); picture.ok())
    Image1->SetPicture(std::move(picture.value()));
  if (auto picture = plat::gfx::LoadPicture(module, kPictureKnobs); picture.ok()) ImageList1.AddStrip(picture.value());
  if (auto picture = plat::gfx::LoadPicture(module, kPictureTracks); picture.ok()) ImageList2.AddStrip(picture.value());

  for (int n = 1; n <= kBands; ++n) {
    auto* f = new TFader(this);
    char name[16];
    std::snprintf(name, sizeof name, "Fader%02d", n);
    f->name = name;
    f->SetFaderList(&ImageList1);
    f->SetQueueList(&ImageList2);
    f->SetFaderIndex(kKnobNormal);
    f->SetQueueIndex(n == 1 ? 2 : 3);
    // A band takes 21 pixels, 20 of them the fader: the first starts at 6, the last at 6 + 21 * 30
    // = 636 and ends at 656, left of the scale labels at 668.
    f->SetBounds(plat::ui::Rect{6 + 21 * (n - 1), 68, 6 + 21 * (n - 1) + 20, 68 + 111});
    f->Loaded();
    f->on_fader_move = [this](TFader& sender, int position) { Fader17FaderMove(sender, position); };
    f->on_fader_select = [this](TFader& sender) { Fader09FaderSelect(sender); };
    Faders[static_cast<std::size_t>(n - 1)] = f;
  }
  // The bands follow the faders' places, not their names.
  std::vector<TFader*> sorted;
  for (plat::ui::Control* c : controls())
    if (auto* f = dynamic_cast<TFader*>(c)) sorted.push_back(f);
  std::stable_sort(sorted.begin(), sorted.end(), [](TFader* a, TFader* b) { return a->Left() < b->Left(); });
  // From here on bands_ turns a band number into its fader, while Faders keeps the order of
  // creation and serves for deletion.
  for (std::size_t i = 0; i < sorted.size() && i < bands_.size(); ++i) bands_[i] = sorted[i];
  // Agrees with selected_ starting at 0; the first change of selection sets this knob back to
  // normal.
  bands_[0]->SetFaderIndex(kKnobSelected);

  EquON = MakeButton("EquON", "ON", 11, 22, 34, 22);
  EquAB = MakeButton("EquAB", "A/B", 53, 22, 34, 22);
  Scale6 = MakeButton("Scale6", "+/-6", 96, 22, 34, 22);
  Scale18 = MakeButton("Scale18", "+/-18", 131, 22, 34, 22);
  Hold = MakeButton("Hold", "Hold", 215, 22, 34, 22);
  DeskNow = MakeButton("DeskNow", "Now", 514, 23, 56, 20);
  DeskAlways = MakeButton("DeskAlways", "Always", 570, 23, 56, 20);
  DeskHold = MakeButton("DeskHold", "Hold SEL", 626, 23, 56, 20);
  Scale6->hint = Scale18->hint = kHintPages;
  Hold->hint = DeskAlways->hint = DeskHold->hint = kHintOutputs;

  // Click and double click share a handler: a double click toggles twice.
  EquON->on_click = EquON->on_dbl_click = [this] { EquONClick(); };
  EquAB->on_click = EquAB->on_dbl_click = [this] { EquABClick(); };
  Scale6->on_click = [this] { Scale6Click(); };
  Scale18->on_click = [this] { Scale18Click(); };
  Hold->on_click = Hold->on_dbl_click = [this] { HoldClick(); };
  DeskNow->on_click = [this] { DeskNowClick(); };
  DeskAlways->on_click = [this] { DeskAlwaysClick(); };
  DeskHold->on_click = [this] { DeskHoldClick(); };
  // The argument has two meanings, told apart by the flag: with false it is an item of the EQ
  // record, copied to every page, and with true a show configuration key, copied to every output.
  ArmLongPress(EquON, {eqcode::kGraphicOn, false});
  ArmLongPress(Scale6, {eqcode::kGraphicRange, false});
  ArmLongPress(Scale18, {eqcode::kGraphicRange, false});
  ArmLongPress(Hold, {static_cast<int>(ShowCfgKey::GeqWindow), true});
  ArmLongPress(DeskAlways, {static_cast<int>(ShowCfgKey::GeqOnFaders), true});
  ArmLongPress(DeskHold, {static_cast<int>(ShowCfgKey::GeqOnFaders), true});

  static constexpr int kScaleTops[5] = {71, 91, 111, 130, 150};
  plat::gfx::Font small;
  small.face = "Small Fonts";
  small.height = -9;
  small.weight = 700;
  for (int i = 0; i < 5; ++i) {
    auto* l = new plat::ui::Label(this);
    l->name = "ScaleTxt" + std::to_string(i + 1);
    l->SetFont(small);
    l->transparent = true;
    l->SetBounds(plat::ui::Rect{668, kScaleTops[i], 668 + 24, kScaleTops[i] + 12});
    ScaleTxt[static_cast<std::size_t>(i)] = l;
  }
  // The wide labels stand until the first pass with a visible window reads the output's own scale.
  UpdateScaleLabels(1);

  TimerEqu.SetEnabled(false);
  TimerEqu.SetInterval(kLongPressMs);
  TimerEqu.on_timer = [this] { TimerEquTimer(); };
  on_key_down = [this](int& key, unsigned shift) { FormKeyDown(key, shift); };
  on_show = [this] { FormShow(); };
}

TFEqu::~TFEqu() {
  // Stops a press that is still being timed, so its question cannot open while the controls are
  // being deleted.
  TimerEqu.SetEnabled(false);
  for (plat::ui::Label* l : ScaleTxt) delete l;
  for (DeskoraButton* b : {EquON, EquAB, Scale6, Scale18, Hold, DeskNow, DeskAlways, DeskHold}) delete b;
  for (TFader* f : Faders) delete f;
  delete Image1;
}

DeskoraButton* TFEqu::MakeButton(const char* name, const char* caption, int left, int top, int width, int height) {
  auto* b = new DeskoraButton(this);
  b->name = name;
  b->SetCaption(caption);
  plat::gfx::Font f = plat::gfx::MakeFont("Arial", 8);
  f.weight = 700;
  b->SetFont(f);
  b->SetBounds(plat::ui::Rect{left, top, left + width, top + height});
  return b;
}

// Stores the button and its action in the first free place of two parallel arrays, which
// Scale6MouseDown later searches by the button's address. There are eight places and the
// constructor takes six; a ninth button would get the mouse handlers but no action.
void TFEqu::ArmLongPress(DeskoraButton* b, LongPress action) {
  for (std::size_t i = 0; i < press_buttons_.size(); ++i) {
    if (press_buttons_[i] != nullptr) continue;
    press_buttons_[i] = b;
    presses_[i] = action;
    break;
  }
  b->on_mouse_down = [this, b](plat::ui::Button, unsigned, plat::ui::Point) { Scale6MouseDown(*b); };
  b->on_mouse_up = [this](plat::ui::Button, unsigned, plat::ui::Point) { Scale6MouseUp(); };
}

int TFEqu::Channel() const { return Sel_GetProcChannel(); }
int TFEqu::Item(int band_bank) const { return band_bank != 0 ? eqcode::kGraphic2 : eqcode::kGraphic1; }

// Works in three stages: open or close the window, show the model in it if it is visible, then
// check the screen's curve. The order lets a window opened by the first stage be filled in the
// same pass.
void TFEqu::UpdateFromPage() {
  const int screen = Screen_State().current;
  const int p = Channel();
  const int section = Sel_GetTarget(0);
  const bool on_screen = screen == kScreenMix || screen == kScreenKavi;
  if (!on_screen) {
    if (visible()) Close();
  } else if (p != last_channel_ || section != last_section_ || refresh_) {
    // The Hold rule is applied only on a change of channel or section or on a requested refresh.
    // Between those, a window opened by Equ_Show or closed by the user on these screens stays as
    // it is.
    last_channel_ = p;
    last_section_ = section;
    // p is tested first, so neither the output's kind nor its GeqWindow entry is looked up for
    // 400.
    const bool hold = p < kNoChannel && IoName_OutputKindOfOutput(p) == kOutputKindGraphicEq && section == 4 &&
                      ShowCfg_Get(ShowCfgKey::GeqWindow, p) == 1;
    if (hold && !visible()) Show();
    else if (!hold && visible()) Close();
  }
  if (visible() && p < kNoChannel) {
    // Any value other than 0 counts as bank B. The fader and key handlers write to bank_, so it
    // has to follow the bank on show.
    bank_ = Eq(p, 0, eqcode::kGraphicSet) != 0 ? 1 : 0;
    EquAB->SetCaption(bank_ == 0 ? "A" : "B");
    const int scale = Eq(p, 0, eqcode::kGraphicRange);
    for (int n = 0; n < kBands; ++n) {
      TFader* f = bands_[static_cast<std::size_t>(n)];
      const int raw = Eq(p, n, Item(bank_));
      f->SetFaderPos(raw);
      const bool chosen = n == selected_;
      f->SetQueueIndex(n == 0 ? (chosen ? 4 : 2) : (chosen ? 5 : 3));
      // The text depends on the value and the scale only: formatting it is most of a pass.
      auto& shown = labels_[static_cast<std::size_t>(n)];
      // After a switch from A to B at the same scale, for example, only the bands whose values
      // differ between the banks get a new text.
      if (shown.raw != raw || shown.scale != scale) {
        shown = {raw, scale};
        f->SetLabel(Eq_FormatBandGain(Page(), p, n));
      }
    }
    EquON->SetOn(Eq(p, 0, eqcode::kGraphicOn) == 1);
    Scale18->SetOn(scale == 1);
    Scale6->SetOn(scale == 0);
    UpdateScaleLabels(scale);
    Hold->SetOn(ShowCfg_Get(ShowCfgKey::GeqWindow, p) == 1);
    // GeqOnFaders holds one of three choices: 1 for Always, 2 for Hold SEL and 0 for neither. The
    // two buttons are therefore not lit together.
    DeskAlways->SetOn(ShowCfg_Get(ShowCfgKey::GeqOnFaders, p) == 1);
    DeskHold->SetEnabled(Topology_Query(Page(), Sel_GetStrip(), stripq::kKind) != stripkind::kMatrix);
    DeskHold->SetOn(ShowCfg_Get(ShowCfgKey::GeqOnFaders, p) == 2);
  }
  if (on_screen && p < kNoChannel && IoName_OutputKindOfOutput(p) == kOutputKindGraphicEq && section == 4 &&
      EqCurve_DisplayMode() > 0) {
    bool due = false;
    const int scale = Eq(p, 0, eqcode::kGraphicRange);
    // A new scale is reason enough to draw, so the bands are not compared in this pass. Their
    // stored values stay as they were, and a band that differs from them causes another draw on
    // the next pass.
    if (scale != last_scale_) {
      last_scale_ = scale;
      due = true;
    } else {
      // The bank in use from the model: the window's mirror of it is kept only while the
      // window is visible, and a hidden window must not leave the curve on the other bank.
      const int bank = Eq(p, 0, eqcode::kGraphicSet) != 0 ? 1 : 0;
      for (int n = 0; n < kBands; ++n) {
        const int v = Eq(p, n, Item(bank));
        if (v == last_values_[static_cast<std::size_t>(n)]) continue;
        // The loop goes on after the first difference so that every changed band is recorded now.
        // Stopping there would spread three changed bands over three passes, with a draw in each.
        last_values_[static_cast<std::size_t>(n)] = v;
        due = true;
      }
    }
    if (due) EqCurve_Draw();
  }
  // Cleared even when another screen is showing, so a request lasts for one pass.
  refresh_ = false;
}

// The labels run from top to bottom. Scale 1 selects the 18 dB set and every other value the 6 dB
// set.
void TFEqu::UpdateScaleLabels(int scale) {
  static constexpr const char* kWide[5] = {"+18", "+9", "0", "-9", "-18"};
  static constexpr const char* kNarrow[5] = {"+6", "+3", "0", "-3", "-6"};
  for (std::size_t i = 0; i < ScaleTxt.size(); ++i) ScaleTxt[i]->SetCaption(scale == 1 ? kWide[i] : kNarrow[i]);
}

// Shared by all 31 faders: the sender's address gives the band, and the position is stored
// unchanged in the bank on show. The label is left to the next pass, which sees the new value in
// the record.
void TFEqu::Fader17FaderMove(TFader& sender, int position) {
  const int p = Channel();
  if (p >= kNoChannel) return;
  for (int n = 0; n < kBands; ++n)
    if (bands_[static_cast<std::size_t>(n)] == &sender) SetEq(p, n, Item(bank_), position);
}

void TFEqu::Fader09FaderSelect(TFader& sender) {
  for (int n = 0; n < kBands; ++n) {
    if (bands_[static_cast<std::size_t>(n)] != &sender) continue;
    // The old knob goes back to normal before the new one is marked. In this order, selecting the
    // band that is already selected leaves it marked. The track picture follows on the next
    // visible pass, which reads selected_.
    bands_[static_cast<std::size_t>(selected_)]->SetFaderIndex(kKnobNormal);
    sender.SetFaderIndex(kKnobSelected);
    selected_ = n;
  }
}

void TFEqu::FormKeyDown(int& key, unsigned) {
  switch (key) {
    case plat::ui::key::kLeft: Equ_StepBandSelection(-1); break;
    case plat::ui::key::kRight: Equ_StepBandSelection(1); break;
    case plat::ui::key::kUp:
    case plat::ui::key::kDown: {
      const int p = Channel();
      if (p >= kNoChannel) break;
      const int pos = bands_[static_cast<std::size_t>(selected_)]->FaderPos();
      // The step starts from the position the fader shows, so 20 becomes 21 on Up and 19 on Down.
      // The fader itself moves when the next pass reads the record.
      SetEq(p, selected_, Item(bank_), key == plat::ui::key::kUp ? pos + 1 : pos - 1);
      break;
    }
    default: return;
  }
  // Marks the key as used. Keys without a case return earlier and keep their value.
  key = 0;
}

// Now is released each time the window is shown, so the surface faders do not take over the bands
// because of an earlier use.
void TFEqu::FormShow() { DeskNow->SetOn(false); }

void TFEqu::EquONClick() {
  const int p = Channel();
  if (p < kNoChannel) SetEq(p, 0, eqcode::kGraphicOn, Eq(p, 0, eqcode::kGraphicOn) == 1 ? 0 : 1);
}

void TFEqu::EquABClick() {
  // Flipped before it is stored, so a fader moved before the next pass already writes to the new
  // bank. Without a selected output only this copy changes.
  bank_ = bank_ != 0 ? 0 : 1;
  const int p = Channel();
  if (p < kNoChannel) SetEq(p, 0, eqcode::kGraphicSet, bank_);
}

void TFEqu::Scale6Click() {
  const int p = Channel();
  if (p < kNoChannel) SetEq(p, 0, eqcode::kGraphicRange, 0);
}

void TFEqu::Scale18Click() {
  const int p = Channel();
  if (p < kNoChannel) SetEq(p, 0, eqcode::kGraphicRange, 1);
}

void TFEqu::HoldClick() {
  const int p = Channel();
  if (p < kNoChannel) ShowCfg_Set(ShowCfgKey::GeqWindow, p, ShowCfg_Get(ShowCfgKey::GeqWindow, p) == 1 ? 0 : 1);
}

// Now has no entry in the model: the lit state of the button is the setting itself, and
// Equ_IsDeskNowDown reads it from there.
void TFEqu::DeskNowClick() { DeskNow->SetOn(!DeskNow->On()); }

void TFEqu::DeskAlwaysClick() {
  const int p = Channel();
  // A click from 0 or 2 gives 1, and a click from 1 gives 0, so choosing Always also ends Hold
  // SEL.
  if (p < kNoChannel) ShowCfg_Set(ShowCfgKey::GeqOnFaders, p, ShowCfg_Get(ShowCfgKey::GeqOnFaders, p) == 1 ? 0 : 1);
}

void TFEqu::DeskHoldClick() {
  // Drawn disabled on a MATRIX strip, where the surface cannot hold the selection.
  if (!DeskHold->Enabled()) return;
  const int p = Channel();
  if (p < kNoChannel) ShowCfg_Set(ShowCfgKey::GeqOnFaders, p, ShowCfg_Get(ShowCfgKey::GeqOnFaders, p) == 2 ? 0 : 2);
}

void TFEqu::Scale6MouseDown(DeskoraButton& sender) {
  // The action is chosen at the press because the timer handler is not told which button started
  // it.
  for (std::size_t i = 0; i < press_buttons_.size(); ++i)
    if (press_buttons_[i] == &sender) pending_ = presses_[i];
  // Runs for kLongPressMs, 2000 ms. Releasing the button earlier stops it, and no question
  // appears.
  TimerEqu.SetEnabled(true);
}

void TFEqu::Scale6MouseUp() { TimerEqu.SetEnabled(false); }

void TFEqu::TimerEquTimer() {
  // Stopped first: the question's modal loop must not fire it again.
  TimerEqu.SetEnabled(false);
  if (pending_.all_outputs) Equ_ApplyToAllOutputs(pending_.argument);
  else Equ_ApplyToAllPages(pending_.argument);
}

// ---- Instance ----

void Equ_CreateForm() {
  if (!g_form) g_form = std::make_unique<TFEqu>();
}
void Equ_DestroyForm() { g_form.reset(); }
TFEqu& FEqu() {
  Equ_CreateForm();
  return *g_form;
}

bool Equ_Exists() { return g_form != nullptr; }
void Equ_RequestRefresh() {
  // Without a window the request is dropped; a new form starts with its refresh flag set anyway.
  if (g_form) g_form->RequestRefresh();
}
void Equ_UpdateFromPage() {
  if (g_form) g_form->UpdateFromPage();
}
bool Equ_IsActiveForm() {
  return g_form && g_form->visible() && plat::ui::GetActiveWindow() == g_form->Handle();
}
bool Equ_IsDeskNowDown() { return g_form && g_form->visible() && g_form->DeskNow->On(); }
bool Equ_IsVisible() { return g_form && g_form->visible(); }
void Equ_Show() {
  if (g_form) g_form->Show();
}
void Equ_Close() {
  if (g_form && g_form->visible()) g_form->Close();
}

void Equ_StepBandSelection(int step) {
  if (!g_form) return;
  // The step is first cut to the range -30 to 30, and adding 31 keeps the sum from going negative.
  // From band 0, step -1 gives 30 % 31 = 30; from band 30, step 1 gives 62 % 31 = 0.
  const int n = (g_form->SelectedBand() + step % TFEqu::kBands + TFEqu::kBands) % TFEqu::kBands;
  TFader* f = g_form->Band(n);
  // Goes through the fader's own select handler, so a step updates the knobs and selected_ just as
  // selecting the fader does.
  if (f->on_fader_select) f->on_fader_select(*f);
}

void Equ_ApplyToAllOutputs(int key) {
  // Passes run behind the question: the answer goes to the output asked about, with the
  // value it has once answered.
  const int p = Sel_GetProcChannel();
  if (p >= kNoChannel) return;
  if (MsgBox_OkCancel("Apply setting on all outputs", 1) == 0) return;
  const auto k = static_cast<ShowCfgKey>(key);
  const int v = ShowCfg_Get(k, p);
  // The loop also covers p itself, which simply gets its own value again.
  for (int i = 0; i < kOutputs; ++i) ShowCfg_Set(k, i, v);
}

void Equ_ApplyToAllPages(int field) {
  const int p = Sel_GetProcChannel();
  if (p >= kNoChannel) return;
  if (MsgBox_OkCancel("Apply setting on all pages", 1) == 0) return;
  // Read from the page that is current once the question is answered. The loop then writes the
  // value to the same output on each page, the current one included.
  const int v = Eq(p, 0, field);
  for (int page = 0; page < PageCount(); ++page)
    Page_Set(page, PageSection::ProcChannels, p, PageField::Eq, 0, field, v);
}

namespace {
// Runs during static initialisation: the comma expression installs the callback and yields true
// for the constant. The engine can then ask for the state of Now through the hook. The callback
// tests g_form first, so it answers false until the window exists.
const bool g_engine_geq_here = (EngineUi_Hooks().geq_window_takes_faders = Equ_IsDeskNowDown, true);
}  // namespace
