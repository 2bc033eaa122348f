/*
 * Builds the effect bay's controls on the main window, answers their clicks and keys, and saves or
 * loads one rack's four inserts as a bay file. BayPanel_Attach creates the controls and
 * BayPanel_Detach destroys them; outside that span BayPanel_Get gives null and the main-loop steps
 * do nothing. The handlers take their rack from the caption of the hidden Label4, which
 * BayPanel_Rack parses. Choosing a plug-in takes two steps: a click on a choice picture fills
 * ListBox1 and notes the insert, then a double click or Enter puts the chosen name into that slot.
 */
#include "deskora/screens/effect_bay_panel.h"
#include "deskora/model/files.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

#include "deskora/engine/hw_sync.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/console_state.h"
#include "deskora/model/effect_file.h"
#include "deskora/model/file_io.h"
#include "deskora/model/held_page.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "deskora/toolkit/file_dialog_run.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/windows/controls/control_pictures.h"
#include "deskora/windows/controls/deskora_button.h"
#include "deskora/windows/controls/onglet.h"
#include "deskora/windows/controls/ressource_bar.h"
#include "deskora/windows/effect_window.h"
#include "platform/ui/containers.h"
#include "platform/ui/form.h"
#include "platform/ui/lists.h"
#include "platform/ui/pictures.h"
#include "platform/ui/text.h"

namespace {
constexpr plat::gfx::Rgb kGround{58, 60, 66};
constexpr plat::gfx::Rgb kWell{30, 31, 34};
constexpr plat::gfx::Rgb kText{220, 220, 220};
constexpr int kKeyEnter = 13, kKeyEscape = 27;
constexpr int kSettingPassTime = 21;
// Both tables step by 62 pixels, like the mini panels at 30 + 62 i. For insert 2 the mini panel
// starts at 154, its choice picture at 160 and its lamp at 182, so a change of pitch has to be
// made in all three places.
constexpr int kInsertTops[4] = {58, 120, 182, 244};
constexpr int kChoiceTops[4] = {36, 98, 160, 222};

// controls owns what the raw pointers in panel refer to, so those pointers are valid just as long
// as this object lives.
struct Owned {
  BayPanel panel;
  std::vector<std::unique_ptr<plat::ui::Control>> controls;  // children after their parents
  plat::ui::Form* form = nullptr;
  // The insert whose choice picture was clicked last; BayPanel_ListBox1DblClick changes this one.
  int choosing = 0;
};
// The holder is allocated once and never freed, so no static destructor takes the controls down at
// program exit. They go when BayPanel_Detach resets it.
std::unique_ptr<Owned>& O() {
  static std::unique_ptr<Owned>& o = *new std::unique_ptr<Owned>;
  return o;
}

// O() must already be filled, and the parent made before the child: the order of controls is the
// creation order, and BayPanel_Detach relies on it.
template <class C, class P>
C* Make(P* parent, plat::ui::Rect r) {
  auto c = std::make_unique<C>(parent);
  c->SetBounds(r);
  C* raw = c.get();
  O()->controls.push_back(std::move(c));
  return raw;
}

plat::ui::Label* MakeLabel(plat::ui::WinControl* parent, plat::ui::Rect r, const char* text) {
  auto* l = Make<plat::ui::Label>(parent, r);
  l->transparent = true;
  l->text_color = kText;
  l->SetCaption(text);
  return l;
}

plat::ui::Image* MakePicture(plat::ui::WinControl* parent, plat::ui::Rect r, const char* name) {
  auto* image = Make<plat::ui::Image>(parent, r);
  image->SetPicture(ControlPicture(name));
  return image;
}

bool RackValid(int r) { return r >= 0 && r < fxblock::kRacks; }

std::string BayFilter() { return "*.bay|*.bay"; }

// Looks in whichever buffer holds the slot now, so a page-independent insert is found as well as
// one that follows the page. Callers test the result for null.
std::uint8_t* SlotBlock(int rack, int insert) {
  return EffectBlock_Get(EffectBlock_BufferOfSlot(rack, insert), rack, insert);
}
}  // namespace

// ---- Components ----

void BayPanel_Attach(plat::ui::Form* form) {
  // A second call while attached is ignored, which keeps the first set of controls and the
  // pointers already given out.
  if (form == nullptr || O()) return;
  O() = std::make_unique<Owned>();
  O()->form = form;
  BayPanel& p = O()->panel;
  p.Panel2 = Make<plat::ui::Panel>(form, plat::ui::Rect{228, 45, 228 + 409, 45 + 289});
  p.Panel2->SetColor(kGround);
  p.Panel2->double_buffered = true;
  p.Panel2->on_mouse_down = [](plat::ui::Button, unsigned, plat::ui::Point) { BayPanel_HideList(); };
  auto* ground = MakePicture(p.Panel2, plat::ui::Rect{0, 0, 409, 289}, "BAY_GROUND");
  ground->on_mouse_down = p.Panel2->on_mouse_down;
  for (int i = 0; i < 4; ++i) {
    const int top = 30 + 62 * i;
    p.mini[static_cast<std::size_t>(i)] = Make<plat::ui::Panel>(p.Panel2, plat::ui::Rect{105, top, 105 + 297, top + 59});
    p.mini[static_cast<std::size_t>(i)]->bevel_outer = plat::ui::Bevel::None;
    p.mini[static_cast<std::size_t>(i)]->SetColor(kWell);
    auto* well = Make<plat::ui::Image>(p.mini[static_cast<std::size_t>(i)], plat::ui::Rect{0, 1, 297, 58});
    well->canvas().FillRect(plat::gfx::Rect{0, 0, 297, 57}, kWell);
    p.mini_ground[static_cast<std::size_t>(i)] = well;
  }
  for (int i = 0; i < 4; ++i) {
    auto* choice = MakePicture(p.Panel2, plat::ui::Rect{79, kChoiceTops[i], 79 + 20, kChoiceTops[i] + 20}, "BAY_CHOICE");
    choice->on_click = [i] { BayPanel_ImageClick(i); };
    p.choice[static_cast<std::size_t>(i)] = choice;
  }
  // Image15..18 (off) under Image11..14 (on); either one flips the insert's flag.
  for (int k = 7; k >= 0; --k) {
    // k runs down so that the off pictures (7 to 4) are made before the on pictures (3 to 0) that
    // cover them. k = 5 and k = 1 both belong to insert 1 and share one position.
    const int i = k % 4;
    auto* lamp = MakePicture(p.Panel2, plat::ui::Rect{79, kInsertTops[i], 79 + 20, kInsertTops[i] + 20},
                             k < 4 ? "BAY_INSERT_ON" : "BAY_INSERT_OFF");
    lamp->on_click = [i] { BayPanel_Image11Click(i); };
    p.inserts[static_cast<std::size_t>(k)] = lamp;
  }
  p.SAVE = Make<DeskoraButton>(p.Panel2, plat::ui::Rect{8, 4, 60, 24});
  p.SAVE->SetCaption("SAVE");
  p.SAVE->on_click = [] { BayPanel_SaveClick(); };
  p.LOAD = Make<DeskoraButton>(p.Panel2, plat::ui::Rect{64, 4, 116, 24});
  p.LOAD->SetCaption("LOAD");
  p.LOAD->on_click = [] { BayPanel_LOADClick(); };
  p.DeskoraButton1 = Make<DeskoraButton>(p.Panel2, plat::ui::Rect{324, 4, 402, 24});
  p.DeskoraButton1->SetCaption("MONO");
  p.DeskoraButton1->on_click = [] { BayPanel_DeskoraButton1Click(); };
  // The double click gets the same handler, so a quick second press reported that way flips the
  // pair too.
  p.DeskoraButton1->on_dbl_click = [] { BayPanel_DeskoraButton1Click(); };
  p.Label13 = MakeLabel(p.Panel2, plat::ui::Rect{8, 36, 76, 50}, "Plug-in");
  p.Label14 = MakeLabel(p.Panel2, plat::ui::Rect{8, 58, 76, 72}, "Page free");
  p.Label3 = MakeLabel(p.Panel2, plat::ui::Rect{130, 7, 310, 21}, "");
  // This caption is where the rack number is kept, as text. "-1" stands for no rack and makes the
  // handlers that need one return at once.
  p.Label4 = MakeLabel(p.Panel2, plat::ui::Rect{8, 270, 60, 284}, "-1");
  p.Label4->SetVisible(false);
  p.Panel2->SetVisible(false);

  p.ListBox1 = Make<plat::ui::ListBox>(form, plat::ui::Rect{228 + 101, 45, 228 + 101 + 121, 45 + 158});
  p.ListBox1->SetVisible(false);
  p.ListBox1->on_dbl_click = [] { BayPanel_ListBox1DblClick(); };
  p.ListBox1->on_key_press = [](char& key) { BayPanel_ListBox1KeyPress(key); };

  const char* const labels[3][3] = {{"Channel", "Ins Pre", "Effect"}, {"Output", "Ins Pre", "Ins Post"}, {"", "", ""}};
  // Addresses of the three fields, so that one loop can build the rows and store each pointer in
  // the panel.
  TOnglet** rows[3] = {&p.Onglet1, &p.Onglet2, &p.Onglet3};
  for (int row = 0; row < 3; ++row) {
    // The three rows take the same rectangle and start hidden; they are alternatives for one
    // place, not meant to be seen together.
    TOnglet* o = Make<TOnglet>(form, plat::ui::Rect{206, 121, 206 + 26, 121 + 210});
    o->SetVertical(true);
    o->SetLarg(60);
    o->SetNbOnglet(3);
    for (int t = 0; t < 3; ++t) {
      o->SetOngletLabel(t, labels[row][t]);
      if (row == 2) o->SetOngletEnabled(t, false);
    }
    o->double_buffered = true;
    o->SetVisible(false);
    *rows[row] = o;
  }

  p.Panel1 = Make<plat::ui::Panel>(form, plat::ui::Rect{640, 21, 800, 42});
  p.Panel1->SetVisible(false);
  p.RessourceBar1 = Make<TRessourceBar>(p.Panel1, plat::ui::Rect{2, 2, 120, 19});
  p.RessourceBar1->SetVisible(false);
  p.RessourceBar1->on_click = [] { BayPanel_RessourceBar1Click(); };
  p.Panel12 = Make<plat::ui::Panel>(p.Panel1, plat::ui::Rect{122, 2, 158, 19});
  p.Panel12->SetCaption("0");
  p.Panel12->SetVisible(false);
  p.Panel12->on_dbl_click = [] { BayPanel_Panel12DblClick(); };
}

// Pointers got earlier from BayPanel_Get dangle after this call. Calling it while detached does
// nothing.
void BayPanel_Detach() {
  auto& o = O();
  if (!o) return;
  // Children go before their parents.
  while (!o->controls.empty()) o->controls.pop_back();
  o.reset();
}

BayPanel* BayPanel_Get() { return O() ? &O()->panel : nullptr; }

// The whole caption has to be a number: "12" gives 12, while "" and "12x" give -1. The range is
// not checked here, so "70" comes back as 70 and callers apply RackValid.
int BayPanel_Rack() {
  if (!O()) return -1;
  const std::string& text = O()->panel.Label4->caption();
  int rack = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), rack);
  if (ec != std::errc{} || end != text.data() + text.size()) return -1;
  return rack;
}

// ---- Handlers ----

std::string BayChoice_Name(const std::string& line) {
  // "none" is matched in any case and means an empty slot. Otherwise the text after the first " -
  // " is the name, so "3 - a - b" gives "a - b", and a line without that separator is returned
  // whole.
  std::string lower(line);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "none") return {};
  const auto dash = line.find(" - ");
  return dash == std::string::npos ? line : line.substr(dash + 3);
}

// Opens the choice list for insert tag. The plug-ins are asked for by group of eight racks, so
// rack 13 asks for group 1.
void BayPanel_ImageClick(int tag) {
  const int rack = BayPanel_Rack();
  if (!RackValid(rack) || tag < 0 || tag > 3) return;
  BayPanel& p = O()->panel;
  O()->choosing = tag;
  Kavi_String_List list{};
  // The function is taken from the loaded table by position and may be null; the list then offers
  // just "None".
  auto f = reinterpret_cast<Kavi_RessourcePlugFreeQB8_Fn>(Kavi_SystemRecord().table.entry[KAVI_POS_RESSOURCE_PLUG_FREE_QB8]);
  // kavi answers the number of lines it wrote.
  if (f != nullptr) f(0, rack / 8, &list);
  std::vector<std::string> items;
  // The count comes from kavi, so it is held to the lines the structure has. strnlen stops at the
  // line size, so a line that fills its space needs no terminator.
  for (int n = 0; n < std::clamp(list.count, 0, static_cast<int>(KAVI_LIST_LINES)); ++n)
    items.emplace_back(list.lines[n], strnlen(list.lines[n], KAVI_LIST_LINE_SIZE));
  // Added last and in every case, so the list is never empty and selecting item 0 below is valid.
  items.emplace_back("None");
  p.ListBox1->items = std::move(items);
  p.ListBox1->Changed();
  p.ListBox1->SetItemIndex(0);
  // The list is a child of the form but the picture is a child of Panel2, so the two tops are
  // added: for insert 2, 45 + 160 = 205.
  p.ListBox1->SetTop(p.Panel2->Top() + p.choice[static_cast<std::size_t>(tag)]->Top());
  p.ListBox1->SetVisible(true);
  p.ListBox1->SetFocus();
}

// The list is hidden before the checks, so it closes even when nothing valid is selected. The rack
// is read again here, whereas the insert is the one noted when the list was opened.
void BayPanel_ListBox1DblClick() {
  if (!O()) return;
  BayPanel& p = O()->panel;
  p.ListBox1->SetVisible(false);
  const int rack = BayPanel_Rack();
  const int index = p.ListBox1->item_index();
  if (!RackValid(rack) || index < 0 || index >= static_cast<int>(p.ListBox1->items.size())) return;
  FxSlot_Change(rack, O()->choosing, BayChoice_Name(p.ListBox1->items[static_cast<std::size_t>(index)]));
  PageFx_MarkPageModified();
}

void BayPanel_ListBox1KeyPress(char& key) {
  // A key handled here is cleared through the reference; other keys go back unchanged.
  if (key == kKeyEscape) {
    BayPanel_HideList();
    key = 0;
  } else if (key == kKeyEnter) {
    key = 0;
    BayPanel_ListBox1DblClick();
  }
}

void BayPanel_SaveClick() {
  // The page and rack are noted before the dialog runs, to be compared with those on show when it
  // closes.
  const HeldPage page = HeldPage::Current();
  const int rack = BayPanel_Rack();
  if (!RackValid(rack)) return;
  const std::string path = FileDialog_Run("Save bay", "", BayFilter(), 0, Effect_PresetFolder(), "bay");
  // A recall behind the dialog may have brought another page, or shown another rack.
  if (path.empty() || !Effect_ActStillShown(page.OnStage() && BayPanel_Rack() == rack, "NOTHING SAVED"))
    return;
  BayFile_Save(rack, path);
}

void BayPanel_LOADClick() {
  const HeldPage page = HeldPage::Current();
  const int rack = BayPanel_Rack();
  if (!RackValid(rack)) return;
  const std::string path = FileDialog_Run("Load bay", "", BayFilter(), 1, Effect_PresetFolder(), "bay");
  // Loading overwrites the rack's four inserts, so it goes ahead only if the page and rack are
  // still those noted before the dialog.
  if (path.empty() || !Effect_ActStillShown(page.OnStage() && BayPanel_Rack() == rack, "NOTHING LOADED"))
    return;
  BayFile_Load(rack, path);
}

void BayPanel_DeskoraButton1Click() {
  const int rack = BayPanel_Rack();
  if (!RackValid(rack)) return;
  // Stereo belongs to a pair of neighbouring racks: 6 and 7 both give pair 3, so the button acts
  // alike on either. The resync request follows the change.
  FxPair_SetStereo(rack / 2, !FxPair_IsStereo(rack / 2));
  HwSync_SetEffectsResync();
}

void BayPanel_Image11Click(int tag) {
  const int rack = BayPanel_Rack();
  if (!RackValid(rack) || tag < 0 || tag > 3) return;
  FxSlot_SetPageIndependent(rack, tag, !FxSlot_IsPageIndependent(rack, tag));
}

void BayPanel_RessourceBar1Click() {
  // Forgets the worst pass time; the next BayPanel_PassTime with a time above 0 sets a new one.
  if (O()) O()->panel.RessourceBar1->SetMax(0);
}

void BayPanel_Panel12DblClick() {
  if (O()) O()->panel.Panel12->SetCaption("0");
}

void BayPanel_TreeView1KeyPress(plat::ui::Control* sender, char& key) {
  if (sender != nullptr && (key == kKeyEnter || key == kKeyEscape)) sender->SetVisible(false);
}

// ---- Bay files ----

int BayFile_Save(int rack, const std::string& path) {
  // Returns 1 when the file is written and 0 otherwise. A rack out of range gives 0 without a
  // message.
  fileio::Operation op(fileio::Op::Library);
  if (!RackValid(rack)) return 0;
  // Zero-filled, so the unused end of a name and the block of an insert that has none are written
  // as zeros.
  std::vector<std::uint8_t> file(bayfile::kSize, 0);
  for (int i = 0; i < fxblock::kSlots; ++i) {
    // The running settings are stored into the block before it is copied; without this the file
    // could hold older values.
    PageFx_Store(rack, i);
    std::uint8_t* at = file.data() + i * bayfile::kInsertSize;
    const std::string name = FxSlot_GetName(rack, i);
    std::memcpy(at + bayfile::kName, name.data(), std::min<std::size_t>(name.size(), fxslot::kNameSize));
    // A page-independent insert's settings live in the live buffer's block.
    if (const std::uint8_t* block = SlotBlock(rack, i)) std::memcpy(at + bayfile::kBlock, block, fxblock::kSize);
  }
  fileio::AtomicFile out;
  if (path.empty() || !out.Open(path) || !out.Write(file.data(), file.size()) || !out.Commit()) {
    Files_ReportWriteError(path);
    return 0;
  }
  return 1;
}

// The file is read into memory first, so a missing or short one leaves the rack as it was.
int BayFile_Load(int rack, const std::string& path) {
  if (!RackValid(rack)) return 0;
  std::vector<std::uint8_t> file(bayfile::kSize, 0);
  const auto read = fileio::ReadInto(path, file.data(), file.size());
  // Only a whole file changes anything.
  if (!read || *read < static_cast<std::size_t>(bayfile::kSize)) {
    MsgBox_Ok("File read error :\n" + path, kMsgIconError);
    return 0;
  }
  for (int i = 0; i < fxblock::kSlots; ++i) {
    const std::uint8_t* at = file.data() + i * bayfile::kInsertSize;
    const char* name = reinterpret_cast<const char*>(at + bayfile::kName);
    // The name is changed first, then the block is looked up and overwritten, then applied. In
    // this order the settings from the file are the ones PageFx_Apply works from.
    FxSlot_Change(rack, i, std::string(name, strnlen(name, fxslot::kNameMax)));
    if (std::uint8_t* block = SlotBlock(rack, i)) std::memcpy(block, at + bayfile::kBlock, fxblock::kSize);
    PageFx_Apply(rack, i);
  }
  PageFx_MarkPageModified();
  return 1;
}

// ---- Main loop steps ----

void BayPanel_LampTabs() {
  if (!O()) return;
  const int page = Sel_GetPage();
  const int object = Topology_StripObject(page, State_Get(StateKey::CurrentStrip));
  TOnglet* tabs = O()->panel.Onglet2;
  const bool pre = PageObj_Get(-2, 23, object, 36) == 1;
  const bool post = PageObj_Get(-2, 24, object, 36) == 1;
  // The lamps are compared first, so a main-loop pass without a change sets nothing.
  if (tabs->OngletAllume(1) != pre) tabs->SetAllume(1, pre);
  if (tabs->OngletAllume(2) != post) tabs->SetAllume(2, post);
}

void BayPanel_FirstPass() {
  if (O() && SysCfg_Get(kSettingPassTime) != 0) O()->panel.Panel1->SetVisible(true);
}

void BayPanel_CountUpdatingPass() {
  if (!O()) return;
  plat::ui::Panel* counter = O()->panel.Panel12;
  int n = 0;
  // A caption that is not a number leaves n at 0, so the count goes on from 1.
  std::from_chars(counter->caption().data(), counter->caption().data() + counter->caption().size(), n);
  counter->SetCaption(std::to_string(n + 1));
}

void BayPanel_PassTime(int ms, bool first) {
  if (!O() || first) return;
  TRessourceBar* bar = O()->panel.RessourceBar1;
  // The bar shows the margin below the worst time: with a worst of 40, a pass of 25 gives 15. A
  // pass of 50 becomes the new worst and gives 0.
  if (ms > bar->GetMax()) bar->SetMax(ms);
  bar->SetProgress(bar->GetMax() - ms);
}

void BayPanel_HideList() {
  if (O() && O()->panel.ListBox1->visible()) O()->panel.ListBox1->SetVisible(false);
}

void BayPanel_ShowPassTime(bool on) {
  if (O()) O()->panel.Panel1->SetVisible(on);
}
