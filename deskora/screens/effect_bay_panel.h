#pragma once
// The effect-bay components of the main window and their handlers: the bay panel with its
// plug-in choice, insert images, SAVE, LOAD and MONO, the three tab rows, the choice list,
// and the pass-time panel. Bay files: 4,212 bytes, for insert i the 32-byte plug-in name at
// 1053 i and its 1,021-byte effect block at 32 + 1053 i; no header, no sum.
#include <array>
#include <string>

#include "deskora/model/effect_blocks.h"

namespace plat::ui {
class Form;
class Control;
class Panel;
class Image;
class Label;
class ListBox;
}  // namespace plat::ui
class DeskoraButton;
class TOnglet;
class TRessourceBar;

namespace bayfile {
constexpr int kName = 0;
constexpr int kBlock = fxslot::kNameSize;
constexpr int kInsertSize = fxslot::kNameSize + fxblock::kSize;
constexpr int kSize = fxblock::kSlots * kInsertSize;
static_assert(kInsertSize == 1053 && kSize == 4212);
}  // namespace bayfile

struct BayPanel {
  plat::ui::Panel* Panel2 = nullptr;
  std::array<plat::ui::Image*, 4> choice{};   // Image7..Image10
  std::array<plat::ui::Image*, 8> inserts{};  // Image11..Image18 (two per insert)
  DeskoraButton* SAVE = nullptr;
  DeskoraButton* LOAD = nullptr;
  DeskoraButton* DeskoraButton1 = nullptr;    // MONO / STEREO
  std::array<plat::ui::Panel*, 4> mini{};     // Panel3..Panel6
  std::array<plat::ui::Image*, 4> mini_ground{};  // Image3..Image6
  plat::ui::Label* Label3 = nullptr;  // free CPU
  plat::ui::Label* Label4 = nullptr;  // the rack shown (hidden)
  plat::ui::Label* Label13 = nullptr;
  plat::ui::Label* Label14 = nullptr;
  plat::ui::ListBox* ListBox1 = nullptr;
  TOnglet* Onglet1 = nullptr;
  TOnglet* Onglet2 = nullptr;
  TOnglet* Onglet3 = nullptr;
  plat::ui::Panel* Panel1 = nullptr;
  TRessourceBar* RessourceBar1 = nullptr;
  plat::ui::Panel* Panel12 = nullptr;
};

// Puts the components on the main window (its creation) and takes them away again.
void BayPanel_Attach(plat::ui::Form* form);
void BayPanel_Detach();
// The components; null while detached.
BayPanel* BayPanel_Get();

// The handlers. Each does nothing while Label4 holds no rack of 0..63.
void BayPanel_ImageClick(int tag);
void BayPanel_ListBox1DblClick();
void BayPanel_ListBox1KeyPress(char& key);
void BayPanel_SaveClick();
void BayPanel_LOADClick();
void BayPanel_DeskoraButton1Click();
void BayPanel_Image11Click(int tag);
void BayPanel_RessourceBar1Click();
void BayPanel_Panel12DblClick();
void BayPanel_TreeView1KeyPress(plat::ui::Control* sender, char& key);
// The rack the handlers act on: Label4's number, -1 while detached.
int BayPanel_Rack();

// The plug-in name of a choice-list line ("12 - rivulet" -> "rivulet"; "None" -> "").
std::string BayChoice_Name(const std::string& line);

// Writes the bay file of `rack` (each plug-in's settings stored first); 0 with
// "File write error :" shown, the previous file kept, when that fails.
int BayFile_Save(int rack, const std::string& path);
// Reads a bay file into `rack`'s names and blocks and applies each insert; 0 with
// "File read error :" shown, nothing changed, when it holds less than 4,212 bytes.
int BayFile_Load(int rack, const std::string& path);

// ---- The main loop's steps on these components ----
// Lamps of Onglet2's insert tabs for the current strip.
void BayPanel_LampTabs();
// The first pass: Panel1 shows when the pass-time gauge is set up (setting 21).
void BayPanel_FirstPass();
// Panel12 counts the passes that showed "SYSTEM UPDATING..".
void BayPanel_CountUpdatingPass();
// The pass time against the worst so far in RessourceBar1 (not on the first pass).
void BayPanel_PassTime(int ms, bool first);
// Hides the choice list (a press elsewhere, the surface's Escape).
void BayPanel_HideList();
// Shows or hides Panel1 (the setup screen's "Vu TDF").
void BayPanel_ShowPassTime(bool on);
