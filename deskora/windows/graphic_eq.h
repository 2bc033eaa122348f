#pragma once
// The graphic-equaliser window: the 31 bands of the selected output's graphic EQ on faders,
// its on switch, A/B bank, scale and Hold, and the options that hand the bands to the
// surface faders. Everything it shows lives in the page records and the show configuration;
// the window sets it all again from the model on every pass. GUI thread only.
#include <array>
#include <string>

#include "deskora/windows/controls/deskora_button.h"
#include "deskora/windows/controls/fader.h"
#include "platform/ui/form.h"
#include "platform/ui/pictures.h"
#include "platform/ui/text.h"
#include "platform/ui/timer.h"

class TFEqu : public plat::ui::Form {
 public:
  static constexpr int kBands = 31;
  static constexpr int kLongPressMs = 2000;

  TFEqu();
  ~TFEqu() override;

  // Once per main-loop pass: closes or opens the window by the rules of Hold, then shows
  // the model, and redraws the screen's curve when a band it draws changed.
  void UpdateFromPage();
  void RequestRefresh() { refresh_ = true; }
  void UpdateScaleLabels(int scale);

  void Fader17FaderMove(TFader& sender, int position);
  void Fader09FaderSelect(TFader& sender);
  void FormKeyDown(int& key, unsigned shift);
  void FormShow();
  void EquONClick();
  void EquABClick();
  void Scale6Click();
  void Scale18Click();
  void HoldClick();
  void DeskNowClick();
  void DeskAlwaysClick();
  void DeskHoldClick();
  // The shared long-press handlers of the buttons with a long-press action.
  void Scale6MouseDown(DeskoraButton& sender);
  void Scale6MouseUp();
  void TimerEquTimer();

  int SelectedBand() const { return selected_; }
  int Bank() const { return bank_; }
  // The fader of band n, the bands sorted by their left edge.
  TFader* Band(int n) const { return bands_[static_cast<std::size_t>(n)]; }
  bool TimerRunning() const { return TimerEqu.enabled(); }

  plat::ui::Image* Image1;
  std::array<TFader*, kBands> Faders{};  // Fader01 .. Fader31
  DeskoraButton* EquON;
  DeskoraButton* EquAB;
  DeskoraButton* Scale6;
  DeskoraButton* Scale18;
  DeskoraButton* Hold;
  DeskoraButton* DeskNow;
  DeskoraButton* DeskAlways;
  DeskoraButton* DeskHold;
  std::array<plat::ui::Label*, 5> ScaleTxt{};  // ScaleTxt1 .. ScaleTxt5
  plat::ui::ImageList ImageList1{12, 19};  // knobs: 1 selected, 2 normal
  plat::ui::ImageList ImageList2{20, 98};  // tracks: 2 band 0, 3 the others; 4 and 5 selected
  plat::ui::Timer TimerEqu;

 private:
  // What a long press of a button applies everywhere.
  struct LongPress {
    int argument = 0;
    bool all_outputs = false;
  };
  DeskoraButton* MakeButton(const char* name, const char* caption, int left, int top, int width, int height);
  void ArmLongPress(DeskoraButton* b, LongPress action);
  int Channel() const;
  int Item(int band_bank) const;

  std::array<TFader*, kBands> bands_{};
  std::array<LongPress, 8> presses_{};
  std::array<DeskoraButton*, 8> press_buttons_{};
  LongPress pending_{};
  int selected_ = 0;
  int bank_ = 0;
  int last_channel_ = -1;
  int last_section_ = -1;
  bool refresh_ = false;
  int last_scale_ = -1;
  std::array<int, kBands> last_values_{};
  struct LabelSource {
    int raw = -1, scale = -1;
  };
  std::array<LabelSource, kBands> labels_{};
};

// Creates the window once (start-up), and deletes it (tests).
void Equ_CreateForm();
void Equ_DestroyForm();
TFEqu& FEqu();

// Whether the window exists.
bool Equ_Exists();
// Asks the window to show everything again on its next refresh.
void Equ_RequestRefresh();
// Shows the current page's equaliser values.
void Equ_UpdateFromPage();
// Whether the window is the active form.
bool Equ_IsActiveForm();
// Whether the window is visible with its "Now" button down (the surface faders drive its
// bands).
bool Equ_IsDeskNowDown();
bool Equ_IsVisible();
void Equ_Show();
void Equ_Close();
// Selects the band `step` to the right of the selected one, wrapping at both ends.
void Equ_StepBandSelection(int step);
// After a confirmation: key's entry of the selected output copied to all 400 entries.
void Equ_ApplyToAllOutputs(int key);
// After a confirmation: field (0, field) of the selected output's EQ copied to every page.
void Equ_ApplyToAllPages(int field);
