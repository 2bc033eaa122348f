/*
 * Declares a modal settings form, the accessor that returns it, and the calls that create and
 * destroy it. Its check boxes for columns and MIDI OUT are kept in two vectors beside the named
 * controls.
 */
#pragma once
// The play list's settings window.
#include <vector>

#include "platform/ui/buttons.h"
#include "platform/ui/containers.h"
#include "platform/ui/form.h"
#include "platform/ui/text.h"

// Shows it modally.
void PlaylistSettings_ShowModal();

class TFPopupSettings : public plat::ui::Form {
 public:
  TFPopupSettings();
  ~TFPopupSettings() override;

  void FormShow();
  void BtnOKClick();
  void BtnDefaultClick();
  void MidiOutClick();

  plat::ui::PageControl* PageControl1;
  plat::ui::Panel* TabDisplay;
  plat::ui::Panel* TabCrossfade;
  plat::ui::GroupBox* ZoomDisplayGroup;
  plat::ui::CheckBox* ZoomDisplayBox;
  plat::ui::GroupBox* ZoomTimeoutGroup;
  plat::ui::SpinEdit* ZoomTimeOutEdit;
  plat::ui::Label* SecondsLabel;
  plat::ui::GroupBox* GroupBox1;
  plat::ui::ScrollBox* ScrollBox1;
  plat::ui::PushButton* BtnDefault;
  plat::ui::GroupBox* CrossfadeGroup;
  plat::ui::CheckBox* CrossfadeAll;
  plat::ui::PushButton* BtnOK;
  plat::ui::PushButton* BtnCancel;

  // The column boxes (tag: column id, -1 for "MIDI OUT") and the 16 MIDI OUT sub-boxes.
  struct ColumnBox {
    plat::ui::CheckBox* box;
    // The value -1 is no column id, so code that uses the tag as one must test for it first.
    int tag;
  };
  std::vector<ColumnBox> column_boxes;
  // These boxes carry no tag: the class records only their order in the vector.
  std::vector<plat::ui::CheckBox*> midi_out_boxes;

 private:
  bool loading_ = false;
};

// Returns a reference, so a caller has no null case to test.
TFPopupSettings& FPopupSettings();
void PlaylistSettings_CreateForm();
void PlaylistSettings_DestroyForm();
