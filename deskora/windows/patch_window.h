#pragma once
// The PATCH window: the patch of the current page on three screens (PATCH INPUT, PATCH
// OUTPUT, PATCH DIRECT), drawn as the routing grid under a child window whose tabs, info
// panel, meters and edit boxes lie over it. GUI thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "deskora/toolkit/base_forms.h"
#include "deskora/windows/controls/onglet.h"
#include "deskora/windows/controls/vumeter.h"
#include "platform/ui/components.h"

class TFWindowPATCH : public TFModeleWINDOW {
 public:
  TFWindowPATCH();
  ~TFWindowPATCH() override;

  void PatchFaderOngletClick(int tab);
  void PatchDirectOngletClick(int tab);
  // A vertical device tab (tag 3 KAVI, 2 DSP LINE, 1 DIO1); by_enter: selected by the
  // screen's entry, which changes no device.
  void OngletVClick(int tag, bool by_enter);
  void InsertEnter();
  void InsertExit();
  void InsertKeyDown(int& key, unsigned shift);
  void Label6MouseDown(plat::ui::Button button, unsigned shift, int x, int y);
  void Label6MouseMove(unsigned shift, int x, int y);
  void TimerMemoTimer();
  void Image6Click(int tag);
  // Repaints the three vertical tabs with `tag` in front.
  void PaintDeviceTabs(int tag);
  // The CONFIG tab's core controls: combo box and save button n belong to core n (0..3);
  // alias box k edits the unit its page gives it.
  void ComboBox1Click(int n);
  void ComboBox1DropDown(int n);
  void ComboBox1Enter(int n);
  void ComboBox1Exit(int n);
  void ComboBox1KeyDown(int n, int& key, unsigned shift);
  void Edit1Exit(int k);
  void Edit1KeyDown(int k, int& key, unsigned shift);
  void BtSave1Click(int n);
  void Timer1Timer();
  // Binds the handlers above on the controls.
  void BindCoreControls();

  std::unique_ptr<TOnglet> PatchFader, PatchDirect;
  std::unique_ptr<plat::ui::Panel> PanelV;
  std::unique_ptr<plat::ui::Image> Image9, Image8, Image10;  // tags 3, 2, 1
  std::unique_ptr<plat::ui::Panel> Panel3;
  std::unique_ptr<plat::ui::Label> Label2;
  std::unique_ptr<plat::ui::Panel> Memo1;
  std::unique_ptr<plat::ui::Label> Label6;
  std::unique_ptr<plat::ui::RadioGroup> Input, Output;
  std::unique_ptr<plat::ui::Edit> Insert;
  std::unique_ptr<plat::ui::Panel> TOutput;
  std::unique_ptr<TVumeter> Vumeter2;
  std::array<std::unique_ptr<plat::ui::ComboBox>, 4> ComboBoxes;
  std::array<std::unique_ptr<plat::ui::PushButton>, 4> BtSaves;
  std::array<std::unique_ptr<plat::ui::Edit>, 4> Aliases;
  std::unique_ptr<plat::ui::Panel> Legend;
  std::array<std::unique_ptr<plat::ui::Image>, 3> LegendLamps;
  std::array<std::unique_ptr<plat::ui::Label>, 3> LegendTexts;
  std::array<std::unique_ptr<plat::ui::Panel>, 8> Edits;        // Edit0..Edit7
  std::array<std::unique_ptr<plat::ui::Image>, 8> EditImages;   // tags 0..7
  plat::ui::Timer Timer1, TimerMemo;
  int chosen_tag = 3;
};

// Creates the window once (start-up, after the objects form); FWindowPATCH() creates it on
// first use otherwise.
void PatchWindow_Create();
void PatchWindow_Destroy();
bool PatchWindow_Exists();
TFWindowPATCH& FWindowPATCH();
// Registers the three patch screens with the screen manager.
void PatchWindow_Register();

// Screen routines: type 0 input, 1 output, 2 direct.
void Patch_Enter(int type);
void Patch_Run();
int Patch_Leave();
// The pass's command: one grid pass, the event's action, then the grid's refill.
void Patch_Dispatch();

// Moves the patch window's vertical device tabs (PanelV) to (left, top) of the main window.
void PatchWindow_MovePanelV(int left, int top);
// Moves the hint panel (Panel3 with its label) onto parent at (left, top, width x height),
// captions the label and shows or hides the panel.
void PatchWindow_LendHint(plat::ui::Form* parent, int left, int top, int width, int height,
                          const std::string& caption, bool visible);
// Gives the hint panel back to the patch window.
void PatchWindow_ReturnHint();
// Places the rack panel (Edit0..Edit7) of legend group 0..7 at (left, top) and shows it.
void PatchWindow_ShowRackPanel(int group, int left, int top);

// ---- Confirmations and releases that the patch allocation calls ----

// 1 to go on: the channel carries no input patch to replace, or the operator accepted.
int Patch_ConfirmReplaceInput(int group, int index, const std::string& name);
// 1 to go on: output (group, index) carries no insert, or the operator accepted deleting it.
int Patch_ConfirmDeleteInsert(int group, int index, const std::string& name);
// Rebuilds the line links of the board configuration.
void Patch_UpdateLineLinks();
// Refreshes the core MAC lists from the EtherSound device list.
void Patch_ShowCoreMacs();
// Frees the mix's output-bus resources that no output uses any more.
void Patch_RecheckMixBuses(int mix);
// Resets on every page the objects of strip s with a side strip of its group kind.
void Patch_ReleaseGroupProcessing(int strip);
// Resets on every page strip s's object without a side strip.
void Patch_ReleaseStripProcessing(int strip);

// The resource gauge: a bar of used against total at (x, y) with its text; the used part in
// used_colour, the rest in free_colour (palette indexes).
void Patch_DrawResourceGauge(int x, int y, int total, int used, const std::string& text, int used_colour,
                             int free_colour);
// The page of the last EtherSound patch refresh; the patch window refreshes its EtherSound
// patching when it differs from the current page (-1 forces the next refresh).
std::int32_t& Patch_EsRefreshPage();
// The current patch page's defaults file: whether it exists, saving and loading it.
int Patch_DefaultsExist();
void Patch_SaveDefaults();
void Patch_LoadDefaults();
