#pragma once
// The EFFECT window of one insert of an effect rack: A/B comparison of the two stored
// settings of the plug-in, its settings saved to and loaded from preset files, and the
// Hold switch that keeps the window shown. The effect bay creates the four windows (one
// per insert), places the plug-in's main view in them and keeps their buttons in step.
//
// A preset file ("..\EFFECTS\<name>.<short name>") holds exactly the bytes of the active
// settings, as many as the block's length field says: no header, no sum. The plug-in's own
// check decides what a foreign or damaged file becomes.
#include <cstdint>
#include <string>

#include "deskora/windows/controls/deskora_button.h"
#include "platform/ui/form.h"
#include "platform/ui/text.h"

class TFEffect : public plat::ui::Form {
 public:
  explicit TFEffect(int insert);
  ~TFEffect() override;

  void MonoClick();
  // Stores the plug-in's settings, switches A and B, and gives the plug-in the other ones.
  void EquABMouseDown(plat::ui::Button b, unsigned shift, int x, int y);
  // SAVE and LOAD through the main window's dialogs.
  void Scale18Click();
  void DeskoraButton1Click();
  // Switches the current page's hold byte of this rack and insert.
  void HoldMouseDown(plat::ui::Button b, unsigned shift, int x, int y);
  void FormActivate();

  // Whether a window is one of the effect windows (their input reaches the screens).
  static bool IsEffectWindow(plat::ui::WindowId w);

  DeskoraButton* Mono;
  DeskoraButton* EquAB;
  DeskoraButton* Scale18;
  DeskoraButton* DeskoraButton1;
  DeskoraButton* Hold;
  plat::ui::Label* LabelRack;
  plat::ui::Label* LabelSetting;
  plat::ui::Label* LabelPreset;
  plat::ui::Label* LabelDisplay;

  std::int32_t rack = 0;       // the effect rack shown, 0..63
  std::int32_t insert = 0;     // 0..3, set at creation
  std::int32_t activated = 0;  // set on activation; the bay clears it after taking the focus back
};

// After a dialog, behind which the main loop ran: `same` says whether the page and rack (and
// insert) an act was asked for are still the ones shown; when not, the operator is told, ending with
// `refused` ("NOTHING LOADED"), and false comes back.
bool Effect_ActStillShown(bool same, const char* refused);
// The plug-in's short name on (rack, insert), at most 8 characters; empty without one.
std::string Effect_ShortName(int rack, int insert);
// The preset folder, "..\EFFECTS" beside the program's folder, created when missing; with
// a final separator.
std::string Effect_PresetFolder();
// The active settings of the slot's block into a preset file, through a temporary file
// renamed into place; 0 with "File write error :" shown when that fails.
int Effect_SavePreset(int rack, int insert, const std::string& path);
// At most the active settings' length of the file into them, then into the plug-in; 0 with
// "File read error :" shown, and nothing changed, when the file cannot be read.
int Effect_LoadPreset(int rack, int insert, const std::string& path);
