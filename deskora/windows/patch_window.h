#pragma once
#include <cstdint>
#include <string>

namespace plat::ui {
class Form;
}

// The patch window (its panels that other screens borrow or place).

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
