#pragma once
// The box of the unit defaults loaders (deskora/model/unit_defaults.h) that asks which parts
// to load; it answers the model's parts questions (deskora/model/operator.h).
#include <cstdint>

#include "deskora/toolkit/base_forms.h"

// The box that asks which parts to load.
class TFPopupDefault : public TFModelePOPUP {
 public:
  TFPopupDefault();
  ~TFPopupDefault() override;
  // flags = 1 (Labels) + 2 (Gain) + 4 (Patch, counted only while enabled), by the ticks.
  void BtnOKClick();
  // Enables Patch and Gain again, whatever a loader disabled.
  void FormClose();

  plat::ui::CheckBox* PrefLab;
  plat::ui::CheckBox* PrefGain;
  plat::ui::CheckBox* PrefPatch;
  std::uint8_t flags = 0;
};

// Creates the box once (start-up); FPopupDefault() creates it on first use otherwise.
void PopupDefault_Create();
// Deletes it (tests, before the window system is reset).
void PopupDefault_Destroy();
TFPopupDefault& FPopupDefault();
