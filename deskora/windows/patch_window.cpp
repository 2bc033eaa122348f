/*
 * Builds the window for three kinds of patch page, input, output and direct, and fills their grid
 * from the show's patch data. Patch_Enter copies the stored selection keys into one shared State,
 * then draws either the device boxes of the config tab or, through SetupGrid, a fresh grid.
 * Patch_Run works from that state, so it needs an entry first, and it keeps the cursor for the
 * next entry. A tab click writes its choice to the keys and forces a re-entry instead of changing
 * the state directly. Fill clears the cells and writes them again, followed by the meters and
 * gauges around them.
 */
#include "deskora/windows/patch_window.h"

#include <algorithm>
#include <cstdio>

#include "deskora/engine/boards.h"
#include "deskora/engine/desk_output.h"
#include "deskora/engine/ethersound_link.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/meters.h"
#include "deskora/model/console_state.h"
#include "deskora/model/io_names.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "deskora/model/unit_defaults.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/frames.h"
#include "deskora/screens/routing_grid.h"
#include "deskora/screens/screens.h"
#include "deskora/screens/strips.h"
#include "deskora/screens/widgets.h"
#include "deskora/toolkit/window_port.h"
#include "deskora/windows/device_boxes.h"
#include "deskora/windows/objects.h"
#include "deskora/windows/patch_state.h"
#include "deskora/windows/stereo.h"
#include "platform/gfx/pictures.h"
#include "platform/sys/module.h"

using namespace patchwin;

namespace {
// Placements written in screen coordinates subtract this to become window coordinates: the hint
// panel at 550 lands at 505 inside the window.
constexpr int kWindowTop = 45;
// One id for both Button_Invalidate in SetupGrid and Button_Run in FillRefresh; the two must name
// the same button.
constexpr int kRefreshButton = 40;
// The gauges and the Refresh button sit right of the hint line.
constexpr int kGaugeLeft = 622, kGaugeTop = 553;
// The effects-board picture beside a legend: no wider than the gap between the legend and
// the channel names, which it would hide.
constexpr int kBoardWidth = 18, kBoardHeight = 40;
// Equals 0x909090, an even grey, so the byte order makes no difference here. It would for a colour
// with unequal parts.
constexpr std::uint32_t kTabBackground = 9474192;  // 0x00BBGGRR
constexpr std::uint32_t kTabTextOff = 12632256;
// Row 0 serves the input page and row 1 the output page; the position gives the core, so 60 is
// core 3 on the input page. The codes also serve as object groups, and PatchFaderOngletClick
// relies on their order.
constexpr int kCoreTabCodes[2][4] = {{56, 57, 60, 61}, {58, 59, 62, 63}};

std::unique_ptr<TFWindowPATCH> g_window;
// Outlives each entry, which is how every page type gets its own cursor back. Only
// PatchWindow_Destroy resets it.
State g_state;

plat::ui::Rect Box(int left, int top, int width, int height) {
  return plat::ui::Rect{left, top, left + width, top + height};
}
plat::gfx::Rgb Bgr(std::uint32_t v) { return plat::gfx::Rgb::FromColorRef(v); }

int Page() { return Sel_GetPage(); }
int Kind(int strip) { return PageObj_Get(kCurrentPage, objgroup::kStrips, strip, objfield::kStripKind); }
int Obj(int group, int index, int field) { return PageObj_Get(kCurrentPage, group, index, field); }

// Searches both rows, so it accepts an output page's code on the input page too. Key is what ties
// a code to its page.
bool IsCoreTab(int tab) {
  for (const auto& row : kCoreTabCodes)
    for (int c : row)
      if (c == tab) return true;
  return false;
}

// Points s.defaults at the object for the current page, device and tab, after filling in its kind
// and name. The object belongs to the UnitDefaults functions and is only borrowed here. The choice
// goes stale when the device or tab changes, so the functions that use defaults call this first.
// Output page with tab 63, for example, gives the name "coreout4".
void ChooseDefaults() {
  State& s = g_state;
  static const char* const kInNames[3] = {"kaviin", "linein", "esin"};
  static const char* const kOutNames[3] = {"kaviout", "lineout", "esout"};
  static const char* const kDioNames[3] = {"diokaviout", "diolineout", "dioesout"};
  static const char* const kDioInNames[3] = {"diokaviin", "diolinein", "dioesin"};
  // Turns a tab code into a core number from 1 to 4 by its place in its row: 61 and 63 both give
  // 4. An unknown code counts as core 1.
  const auto core_number = [](int tab) {
    for (const auto& row : kCoreTabCodes)
      for (int k = 0; k < 4; ++k)
        if (row[k] == tab) return k + 1;
    return 1;
  };
  if (s.type == kInputPage) {
    if (s.tab == kPatchTab || s.tab == kConfigTab) {
      CSaveInputProcess& o = UnitDefaults_InputProcess();
      o.kind = s.device;
      // Input devices run from 4 to 6, so subtracting kKaviIn gives an index from 0 to 2: device 5
      // picks "linein". Key keeps the stored device in that range, and this line has no check of
      // its own.
      o.name = kInNames[s.device - kKaviIn];
      s.defaults = &o;
    } else {
      CSaveInput& o = UnitDefaults_Input();
      o.kind = s.tab;
      o.name = "corein" + std::to_string(core_number(s.tab));
      s.defaults = &o;
    }
  } else if (s.type == kOutputPage) {
    if (s.tab == kPatchTab || s.tab == kConfigTab) {
      CSaveOutputMix& o = UnitDefaults_OutputMix();
      o.kind = s.device;
      o.code = kMixFeed;
      // Output devices already run from 0 to 2, so they index the names without an offset.
      o.name = kOutNames[s.device];
      s.defaults = &o;
    } else {
      CSaveOutput& o = UnitDefaults_Output();
      o.kind = s.tab;
      o.code = kDioIn;
      o.name = "coreout" + std::to_string(core_number(s.tab));
      s.defaults = &o;
    }
  } else {
    // A direct page has a device on each side: the columns' device goes into the object itself and
    // the rows' device into its `inputs` part.
    CSaveDio& o = UnitDefaults_Dio();
    o.kind = s.out_device;
    o.code = s.device;
    o.name = kDioNames[s.out_device];
    o.inputs.kind = s.device;
    o.inputs.name = kDioInNames[s.device - kKaviIn];
    s.defaults = &o;
  }
}
}  // namespace

// ---- Shared state ----

namespace patchwin {

State& S() { return g_state; }

// The limits matter beyond display, because ChooseDefaults uses the result as an array index. A
// stored 9 under key 39 reads as 4, while the stored value itself stays as it is.
int Key(ShowCfgKey key) {
  const int v = ShowCfg_Get(key);
  switch (key) {
    case ShowCfgKey::PatchScreen39:
    case ShowCfgKey::PatchScreen43: return v >= kKaviIn && v <= kDioIn ? v : kKaviIn;
    case ShowCfgKey::PatchScreen41:
    case ShowCfgKey::PatchScreen44: return v >= kKaviOut && v <= kDioOut ? v : kKaviOut;
    case ShowCfgKey::PatchScreen40:
    case ShowCfgKey::PatchScreen42: {
      // Only the codes of the key's own page are accepted: 58 is a valid core tab under key 42,
      // but under key 40 it reads as the patch tab.
      const int page = key == ShowCfgKey::PatchScreen40 ? 0 : 1;
      if (v == kPatchTab || v == kConfigTab) return v;
      for (int c : kCoreTabCodes[page])
        if (c == v) return v;
      return kPatchTab;
    }
    // Other keys pass through unchecked.
    default: return v;
  }
}

// A core tab's code is itself the group number, so tab 56 reads the objects of group 56.
int RowGroup() { return g_state.core_page ? g_state.tab : g_state.device; }

bool DioRows() {
  const State& s = g_state;
  // A core page has the DIO device selected as well, but its rows are the core's own channels and
  // must not go through the maps.
  if (s.core_page) return false;
  if (s.type == kOutputPage) return s.device == kDioOut;
  // Also covers the direct page, whose rows are an input device.
  return s.device == kDioIn;
}

// Field 9 of a map entry is the group and field 8 the index within it. A group of kNone means the
// DIO channel is not mapped; callers test the group before they use the index. A dio_group other
// than kDioIn reads the output map.
int MappedGroup(int dio_group, int index) {
  return dio_group == kDioIn ? Topology_GetPatchMapA(0, index, 9) : Topology_GetPatchMapB(0, index, 9);
}
int MappedIndex(int dio_group, int index) {
  return dio_group == kDioIn ? Topology_GetPatchMapA(0, index, 8) : Topology_GetPatchMapB(0, index, 8);
}

// An unmapped DIO row gives an empty string. The row is not checked against s.rows, so that is up
// to the caller, as WriteHint does.
std::string RowName(int row) {
  const int group = RowGroup();
  if (DioRows()) {
    const int g = MappedGroup(group, row), i = MappedIndex(group, row);
    return g == kNone ? std::string() : PageObj_GetText(kCurrentPage, g, i, objfield::kShortName);
  }
  return PageObj_GetText(kCurrentPage, group, row, objfield::kShortName);
}

// Follows the row to its real group and index first when the rows are DIO channels, then asks the
// topology for the processing channel. Only the channel comes back, not its section, so a caller
// has to know from the page which section it belongs to.
int RowProcChannel(int row) {
  const State& s = g_state;
  if (row < 0 || row >= s.rows) return kNoChannel;
  int group = RowGroup(), index = row;
  if (DioRows()) {
    group = MappedGroup(RowGroup(), row);
    index = MappedIndex(RowGroup(), row);
    if (group == kNone) return kNoChannel;
  }
  const ChannelRef ref = Topology_ProcChannel(group, index);
  return ref.section == 255 ? kNoChannel : ref.channel;
}

// SetupGrid fills this table on core and direct pages too, where columns are channels and not
// strips, so the answer is meaningful only on a fader page. Columns past the last strip hold
// kNone.
int StripOfColumn(int column) {
  if (column < 0 || column >= static_cast<int>(g_state.strip_of.size())) return kNone;
  return g_state.strip_of[static_cast<std::size_t>(column)];
}

void DrawRowLabel(int row, bool highlighted) {
  // Fader pages have two more grid rows below the channels. They carry no channel label, so a
  // cursor standing there is ignored.
  if (row < 0 || row >= g_state.rows) return;
  Grid_DrawRowHeader(static_cast<std::uint8_t>(row), highlighted ? 1 : 0);
}

}  // namespace patchwin

// ---- The form ----

TFWindowPATCH::TFWindowPATCH() {
  // The controls are built once and live as long as the window; Patch_Enter afterwards only
  // places, labels, shows and hides them.
  SetCaption("FWindowPATCH");
  // Double buffering keeps these panels from flickering when they are repainted.
  auto panel = [](plat::ui::WinControl* parent, const char* name, plat::ui::Rect r) {
    auto p = std::make_unique<plat::ui::Panel>(parent);
    Form_NameControl(p.get(), name);
    p->SetBounds(r);
    p->double_buffered = true;
    return p;
  };
  PatchFader = std::make_unique<TOnglet>(this);
  PatchFader->name = "PatchFader";
  PatchFader->SetNbOnglet(6);
  PatchFader->SetLarg(110);
  // The tab numbers passed here follow the order of fader_labels below and of the codes table in
  // PatchFaderOngletClick. A change to one order needs the same change in the others.
  PatchFader->on_onglet_click = [this](TOnglet&, int tab) { PatchFaderOngletClick(tab); };
  PatchDirect = std::make_unique<TOnglet>(this);
  PatchDirect->name = "PatchDirect";
  PatchDirect->SetNbOnglet(3);
  PatchDirect->SetLarg(135);
  PatchDirect->on_onglet_click = [this](TOnglet&, int tab) { PatchDirectOngletClick(tab); };

  PanelV = panel(this, "PanelV", Box(3, 120, 28, 300));
  PanelV->bevel_outer = plat::ui::Bevel::None;
  // Tags run against the screen order: the top tab has tag 3 and the bottom one tag 1.
  // OngletVClick turns the tag into a device.
  const int tags[3] = {3, 2, 1};
  for (int k = 0; k < 3; ++k) {
    auto image = std::make_unique<plat::ui::Image>(PanelV.get());
    image->name = k == 0 ? "Image9" : k == 1 ? "Image8" : "Image10";
    image->SetBounds(Box(0, k * 100, 26, 98));
    // Copied so that each handler captures its own tag by value; the click comes long after the
    // loop has ended.
    const int tag = tags[k];
    image->on_click = [this, tag] { OngletVClick(tag, false); };
    (k == 0 ? Image9 : k == 1 ? Image8 : Image10) = std::move(image);
  }

  Panel3 = panel(this, "Panel3", Box(208, 505, 340, 40));
  Label2 = std::make_unique<plat::ui::Label>(Panel3.get());
  Label2->word_wrap = true;
  Label2->SetBounds(Box(4, 4, 332, 32));
  Memo1 = panel(this, "Memo1", Box(705, 450, 90, 55));
  Label6 = std::make_unique<plat::ui::Label>(Memo1.get());
  Label6->word_wrap = true;
  Label6->SetBounds(Box(1, 1, 88, 52));
  Label6->on_mouse_down = [this](plat::ui::Button b, unsigned shift, plat::ui::Point p) {
    Label6MouseDown(b, shift, p.x, p.y);
  };
  Label6->on_mouse_move = [this](unsigned shift, plat::ui::Point p) { Label6MouseMove(shift, p.x, p.y); };
  // Both radio groups sit below the panel's normal height of 55 or 70, this one from 70 to 106 and
  // the next from 106 to 142. FillInfo makes the panel taller when it shows them.
  Input = std::make_unique<plat::ui::RadioGroup>(Memo1.get());
  Input->SetCaption("Input");
  Input->SetItems({"Dn", "Up"});
  Input->SetBounds(Box(2, 70, 96, 36));
  Output = std::make_unique<plat::ui::RadioGroup>(Memo1.get());
  Output->SetCaption("Output");
  Output->SetItems({"Dn", "Up"});
  Output->SetBounds(Box(2, 106, 96, 36));
  Insert = std::make_unique<plat::ui::Edit>(this);
  Form_NameControl(Insert.get(), "Insert");
  Insert->SetBounds(Box(684, 170, 108, 21));
  Insert->on_enter = [this] { InsertEnter(); };
  Insert->on_exit = [this] { InsertExit(); };
  Insert->on_key_down = [this](int& key, unsigned shift) { InsertKeyDown(key, shift); };
  TOutput = panel(this, "TOutput", Box(758, 463, 20, 80));
  Vumeter2 = std::make_unique<TVumeter>(TOutput.get());
  Vumeter2->SetBounds(Box(5, 5, 10, 69));
  for (int k = 0; k < 4; ++k) {
    ComboBoxes[k] = std::make_unique<plat::ui::ComboBox>(this);
    ComboBoxes[k]->name = "ComboBox" + std::to_string(k + 1);
    ComboBoxes[k]->SetBounds(Box(100 + 150 * k, 60, 140, 21));
    BtSaves[k] = std::make_unique<plat::ui::PushButton>(this);
    BtSaves[k]->name = "BtSave" + std::to_string(k + 1);
    BtSaves[k]->SetCaption("Save");
    BtSaves[k]->SetBounds(Box(100 + 150 * k, 84, 60, 21));
    Aliases[k] = std::make_unique<plat::ui::Edit>(this);
    Aliases[k]->name = "Alias" + std::to_string(k + 1);
    Aliases[k]->SetBounds(Box(100 + 150 * k, 108, 140, 21));
  }
  Legend = panel(this, "Legend", Box(100, 400, 500, 60));
  Legend->SetVisible(false);
  // Falls back to a plain filled picture of the same size when the resource cannot be loaded, so
  // the eight boxes keep something to show and click.
  const plat::gfx::Image board = [] {
    if (auto p = plat::gfx::LoadPicture(plat::sys::ThisModule(), "RKBOARD"); p.ok()) return std::move(p.value());
    plat::gfx::Image i(kBoardWidth, kBoardHeight);
    i.Fill(plat::gfx::Rgb{60, 90, 60}.ToPixel());
    return i;
  }();
  for (int k = 0; k < 8; ++k) {
    Edits[k] = panel(this, ("Edit" + std::to_string(k)).c_str(), Box(0, 0, kBoardWidth, kBoardHeight));
    Edits[k]->bevel_outer = plat::ui::Bevel::None;
    Edits[k]->SetVisible(false);
    EditImages[k] = std::make_unique<plat::ui::Image>(Edits[k].get());
    EditImages[k]->SetBounds(Box(0, 0, kBoardWidth, kBoardHeight));
    EditImages[k]->SetPicture(board);
    EditImages[k]->on_click = [this, k] { Image6Click(k); };
  }
  Timer1.SetEnabled(false);
  Timer1.SetInterval(1);
  BindCoreControls();
  // Acts as a one-shot delay: the handler refreshes the info panel and switches the timer off
  // again.
  TimerMemo.SetEnabled(false);
  TimerMemo.SetInterval(1000);
  TimerMemo.on_timer = [this] { TimerMemoTimer(); };

  // Construction: hidden parts, tab labels, the borrowed input panel.
  Panel3->SetVisible(false);
  TOutput->SetVisible(false);
  for (auto& c : ComboBoxes) c->SetVisible(false);
  for (auto& a : Aliases) a->SetVisible(false);
  const char* fader_labels[6] = {"PATCH", "CORE1", "CORE2", "CORE3", "CORE4", "CONFIG"};
  for (int k = 0; k < 6; ++k) PatchFader->SetOngletLabel(k, fader_labels[k]);
  // The four core tabs alone carry a colour label; Patch_Enter sets the colour on each entry to an
  // input or output page.
  for (int k = 1; k <= 4; ++k) PatchFader->SetColorLabelEnabled(k, true);
  PatchFader->SetOngletSelect(0);
  const char* direct_labels[3] = {"KAVI", "DSP LINE", "DIO1"};
  for (int k = 0; k < 3; ++k) PatchDirect->SetOngletLabel(k, direct_labels[k]);
  PatchDirect->SetOngletSelect(0);
  // Needs the objects form to exist already, which is why PatchWindow_Create makes that form
  // first. The destructor hands the panel back.
  FObjects().TInput->SetParent(this);
  PaintDeviceTabs(3);
}

TFWindowPATCH::~TFWindowPATCH() {
  // The borrowed input panel goes home before this window's children go.
  if (!Objects_Exists()) return;
  // The parent test leaves the panel alone if another window has taken it since. It is hidden
  // before the move so that it does not appear on the objects form.
  if (TFObjects* f = &FObjects(); f->TInput->parent() == this) {
    f->TInput->SetVisible(false);
    f->TInput->SetParent(f);
  }
}

// Repaints all three tabs from scratch: the one with this tag gets 26 pixels of width and black
// text, the others 22 pixels and grey text. A tag outside 1 to 3 leaves none chosen.
void TFWindowPATCH::PaintDeviceTabs(int tag) {
  struct Tab {
    plat::ui::Image* image;
    int tag;
    const char* text;
  };
  const Tab tabs[3] = {{Image9.get(), 3, "KAVI"}, {Image8.get(), 2, "DSP LINE"}, {Image10.get(), 1, "DIO1"}};
  for (const Tab& t : tabs) {
    const bool chosen = t.tag == tag;
    const int w = chosen ? 26 : 22;
    const int h = t.image->Height();
    plat::gfx::Image picture(w, h);
    picture.Fill(Bgr(kTabBackground).ToPixel());
    t.image->SetPicture(std::move(picture));
    t.image->SetWidth(w);
    plat::gfx::Canvas& c = t.image->canvas();
    plat::gfx::Font f;
    f.face = "Lucida sans";
    f.height = 12;
    f.width = 7;
    f.weight = 999;
    // Escapement is in tenths of a degree, so 900 turns the text by 90 degrees and it reads from
    // bottom to top.
    f.escapement = 900;
    c.SetFont(f);
    c.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
    c.SetTextColor(chosen ? Bgr(0) : Bgr(kTabTextOff));
    const int length = static_cast<int>(std::string(t.text).size());
    // The text runs upwards, so this is its lower end. It is centred by counting 9 pixels a
    // letter: "KAVI" on a tab 98 high starts at (36 + 98) / 2 + 5 = 72, "DSP LINE" at 90.
    c.TextOut(4, (9 * length + h) / 2 + 5, t.text);
    t.image->Invalidate();
  }
}

// Serves both a user's click and Patch_Enter. With by_enter set it hides the board boxes, paints
// the tabs and stops; going on would write the keys and force another entry from within each
// entry.
void TFWindowPATCH::OngletVClick(int tag, bool by_enter) {
  for (auto& e : Edits) e->SetVisible(false);
  PaintDeviceTabs(tag);
  chosen_tag = tag;
  if (by_enter) return;
  State& s = g_state;
  // Maps the tag to an index into the device tables: tag 3 gives index 2, which is device 4 on the
  // input side and 0 on the output side.
  const int index = std::clamp(tag, 1, 3) - 1;
  constexpr int kInputs[3] = {6, 5, 4}, kOutputs[3] = {2, 1, 0};
  if (s.type == kDirectPage) {
    ShowCfg_Set(ShowCfgKey::PatchScreen43, kInputs[index]);
  } else if (s.type == kInputPage) {
    const int device = kInputs[index];
    ShowCfg_Set(ShowCfgKey::PatchScreen39, device);
    // Core tabs exist only for the DIO device. Patch_Enter also falls back to the patch tab but
    // does not store it, so without this write a later return to the DIO device would open the old
    // core tab again.
    if (IsCoreTab(Key(ShowCfgKey::PatchScreen40)) && device != kDioIn) ShowCfg_Set(ShowCfgKey::PatchScreen40, kPatchTab);
  } else {
    const int device = kOutputs[index];
    ShowCfg_Set(ShowCfgKey::PatchScreen41, device);
    if (IsCoreTab(Key(ShowCfgKey::PatchScreen42)) && device != kDioOut) ShowCfg_Set(ShowCfgKey::PatchScreen42, kPatchTab);
  }
  Screen_ForceReenter();
}

// Choosing a core also selects the DIO device. Tab 3 on the output page, for example, has code 62:
// key 41 becomes 2 and key 42 becomes 62.
void TFWindowPATCH::PatchFaderOngletClick(int tab) {
  for (auto& e : Edits) e->SetVisible(false);
  const int page = g_state.type == kOutputPage ? 1 : 0;
  const int codes[6] = {kPatchTab, kCoreTabCodes[page][0], kCoreTabCodes[page][1], kCoreTabCodes[page][2],
                        kCoreTabCodes[page][3], kConfigTab};
  // Guards the lookup in codes, which has six entries.
  if (tab < 0 || tab > 5) return;
  const int code = codes[tab];
  if (IsCoreTab(code))
    ShowCfg_Set(page == 0 ? ShowCfgKey::PatchScreen39 : ShowCfgKey::PatchScreen41, page == 0 ? kDioIn : kDioOut);
  ShowCfg_Set(page == 0 ? ShowCfgKey::PatchScreen40 : ShowCfgKey::PatchScreen42, code);
  Screen_ForceReenter();
}

void TFWindowPATCH::PatchDirectOngletClick(int tab) {
  if (tab < 0 || tab > 2) return;
  // The tab number is the output device itself, 0 to 2, so it is stored as it is.
  ShowCfg_Set(ShowCfgKey::PatchScreen44, tab);
  Screen_ForceReenter();
}

// The label covers the info panel and would swallow the mouse. The event is passed on with the
// offsets of label, panel and window added, so the receiver gets a position relative to whatever
// contains this window.
void TFWindowPATCH::Label6MouseDown(plat::ui::Button button, unsigned shift, int x, int y) {
  Window_Port().mouse_down(button, static_cast<int>(shift), x + Label6->Left() + Memo1->Left() + Left(),
                       y + Label6->Top() + Memo1->Top() + Top());
}

void TFWindowPATCH::Label6MouseMove(unsigned shift, int x, int y) {
  Window_Port().mouse_move(static_cast<int>(shift), x + Label6->Left() + Memo1->Left() + Left(),
                       y + Label6->Top() + Memo1->Top() + Top());
}

void TFWindowPATCH::TimerMemoTimer() {
  FillInfo();
  TimerMemo.SetEnabled(false);
}

void TFWindowPATCH::Image6Click(int tag) { Stereo_ShowBoard(tag); }

// Can be called repeatedly; a second call does nothing. The objects form has to come first because
// the window's constructor takes the input panel from it. The window starts hidden and Patch_Enter
// opens it.
void PatchWindow_Create() {
  if (g_window) return;
  Objects_CreateForm();
  g_window = std::make_unique<TFWindowPATCH>();
  g_window->SetVisible(false);
}

void PatchWindow_Destroy() {
  g_window.reset();
  // Forgets the cursors and clears `entered`, so the defaults functions do nothing until a page is
  // entered again.
  g_state = State{};
}

bool PatchWindow_Exists() { return g_window != nullptr; }

// Creates the window on first use, so the reference is valid until PatchWindow_Destroy. The panel
// functions below look at g_window directly, because they must not create it.
TFWindowPATCH& FWindowPATCH() {
  PatchWindow_Create();
  return *g_window;
}

// ---- Panels other screens use ----

// Before the window exists (start-up creates it) there is nothing to place.
void PatchWindow_MovePanelV(int left, int top) {
  if (!g_window) return;
  plat::ui::Panel& p = *g_window->PanelV;
  p.SetBounds(Box(left, top - kWindowTop, p.Width(), p.Height()));
}

// Moves the hint panel into another form, or only repositions it when parent is null. Left and top
// count within the new parent, so kWindowTop is not subtracted. The text keeps a margin of 4 on
// each side: a panel of 340 by 40 holds a label of 332 by 32. PatchWindow_ReturnHint takes the
// panel back.
void PatchWindow_LendHint(plat::ui::Form* parent, int left, int top, int width, int height,
                          const std::string& caption, bool visible) {
  if (!g_window) return;
  TFWindowPATCH& w = *g_window;
  if (parent != nullptr) w.Panel3->SetParent(parent);
  w.Panel3->SetBounds(Box(left, top, width, height));
  w.Label2->SetBounds(Box(4, 4, width - 8, height - 8));
  w.Label2->SetCaption(caption);
  w.Panel3->SetVisible(visible);
}

// Size and caption stay as the borrower left them until Patch_Enter lays the panel out again.
void PatchWindow_ReturnHint() {
  if (!g_window) return;
  TFWindowPATCH& w = *g_window;
  w.Panel3->SetVisible(false);
  w.Panel3->SetParent(&w);
}

// Groups outside 0 to 7 are ignored. A box stays visible until a device or fader tab is clicked or
// a page is entered, since OngletVClick and PatchFaderOngletClick hide all eight.
void PatchWindow_ShowRackPanel(int group, int left, int top) {
  if (!g_window || group < 0 || group >= 8) return;
  plat::ui::Panel& p = *g_window->Edits[static_cast<std::size_t>(group)];
  p.SetBounds(Box(left, top - kWindowTop, p.Width(), p.Height()));
  p.SetVisible(true);
}

// Returns a reference, so a caller can write the page as well as read it. Each entry sets it back
// to -1.
std::int32_t& Patch_EsRefreshPage() { return g_state.es_page; }

// ---- Defaults ----

int Patch_DefaultsExist() {
  // Before the first entry the state holds only its initial device and tab, which nobody has
  // chosen, so no defaults are looked up for them.
  if (!g_state.entered) return 0;
  ChooseDefaults();
  return g_state.defaults != nullptr ? g_state.defaults->Exists() : 0;
}

void Patch_SaveDefaults() {
  if (!g_state.entered) return;
  ChooseDefaults();
  if (g_state.defaults != nullptr) g_state.defaults->Save();
}

void Patch_LoadDefaults() {
  if (!g_state.entered) return;
  ChooseDefaults();
  if (g_state.defaults != nullptr) g_state.defaults->Load();
  // Runs the entry again so that the page is rebuilt after the load instead of keeping what was
  // drawn before.
  Screen_ForceReenter();
}

// ---- Gauge ----

void Patch_DrawResourceGauge(int x, int y, int total, int used, const std::string& text, int used_colour,
                             int free_colour) {
  // Both tests are needed: the type keeps its last value after the page is left, so on its own it
  // could narrow a gauge drawn for another screen.
  const int w = g_state.type == kDirectPage && Screen_IsCurrent(kScreenPatchDirect) ? 108 : 140;
  // Width of the free part, drawn from the left. With total 104, used 26 and width 140 the used
  // part is 26 * 140 / 104 = 35, leaving 105 free. An overrun or an empty total gives 0, so the
  // whole bar takes the used colour and the division by zero is avoided.
  const int s = used > total || total <= 0 ? 0 : w - used * w / total;
  Draw_FillRectLines(x, y, x + s, y + 15, free_colour);
  Draw_FillRectLines(x + s, y, x + w, y + 15, used_colour);
  Draw_Rect(x, y, x + w, y + 15, kFrame);
  Draw_Text(x + w / 2, y + 7, kAlignCentre, 2, used > total ? kOverUsed : kFrame, kTransparent, text);
}

// ---- Entry ----

namespace {

// Expects type, tab, device and out_device to be set already. It empties the draw caches, maps
// strips to columns, works out the grid's size and origin, restores the cursor, and then adds
// labels and legends. The cells themselves are left to Fill.
void SetupGrid() {
  State& s = g_state;
  TFWindowPATCH& w = FWindowPATCH();
  TFObjects& objects = FObjects();
  s.gauges = {255, 255, 255};
  s.columns = 0;
  // Markers are compared with 0 or 1, so 255 matches neither and the next FillMarkers draws each
  // one again.
  s.phantom_shown.fill(255);
  s.mute_shown.fill(255);
  s.column_of.fill(kNone);
  s.strip_of.fill(kNone);
  w.TOutput->SetVisible(s.type == kOutputPage);
  w.TOutput->SetBounds(Box(758, 508 - kWindowTop, w.TOutput->Width(), w.TOutput->Height()));
  objects.TInput->SetVisible(s.type != kOutputPage);
  objects.TInput->SetBounds(Box(40, 501 - kWindowTop, objects.TInput->Width(), objects.TInput->Height()));
  // Packs the strips that have a kind into neighbouring columns and records both directions. If
  // strips 0, 1 and 3 have a kind and 2 has none, strip 3 gets column 2 and strip_of[2] is 3.
  // Strips left out keep kNone from the fill above.
  for (int strip = 0; strip < kShownStrips; ++strip) {
    if (Kind(strip) == kNone) continue;
    s.column_of[static_cast<std::size_t>(strip)] = static_cast<std::uint8_t>(s.columns);
    s.strip_of[static_cast<std::size_t>(s.columns)] = static_cast<std::uint8_t>(strip);
    ++s.columns;
  }
  s.core_page = false;
  s.numbered = false;
  if (s.type != kDirectPage) {
    const int line = s.type == kInputPage ? kLineIn : kLineOut;
    const int dio = s.type == kInputPage ? kDioIn : kDioOut;
    s.rows = s.device == line ? 16 : 64;
    s.core_page = s.tab != kPatchTab && s.tab != kConfigTab;
    if (s.core_page) {
      // Replaces the strip count from the loop above: a core page always shows 64 channels against
      // 64.
      s.columns = 64;
      s.rows = 64;
    }
    s.numbered = s.device == dio || s.core_page;
    // The input grid has a fixed left edge, while the output grid keeps its right edge at 617.
    // Forty columns start at 617 - 280 = 337, and FillMarkers counts on that edge for the mute
    // marks.
    s.x0 = s.type == kInputPage ? 208 : 617 - kColumnPitch * s.columns;
    s.y0 = s.rows == 16 ? 384 : 78;
  } else {
    s.columns = s.out_device == kLineOut ? 16 : 64;
    s.rows = s.device == kLineIn ? 16 : 64;
    s.x0 = 208;
    s.y0 = s.device == kLineIn ? 381 : 75;
    s.numbered = s.device == kDioIn;
    w.Insert->SetLeft(208 + 476);
  }
  const bool fader_page = s.type != kDirectPage && !s.core_page;
  auto& cursor = s.cursor[static_cast<std::size_t>(s.type)];
  // When the selected strip acts on a mix that also names a second strip with a column of its own,
  // the selection and the cursor move to that second strip. The limits on strip, mix and second
  // are tested before each is used as an index, so kNone drops out along the way.
  if (s.type == kOutputPage && fader_page) {
    const int strip = Sel_GetStrip();
    const int mix = strip < 84 ? Topology_StripObject(Page(), strip) : kNone;
    if (Topology_Query(Page(), strip, stripq::kActsOnMix) != 0 && mix < 50) {
      const int second = Page_Get(Page(), PageSection::Mixes, mix, PageField::SubIndex);
      if (second < 84 && s.column_of[static_cast<std::size_t>(second)] != kNone) {
        Strip_SelectChannel(second, 0);
        cursor[0] = s.column_of[static_cast<std::size_t>(second)];
      }
    }
  }
  // The two rows below the channels belong to fader pages only. The first of them, row s.rows,
  // holds a summary cell for each column, written by the fill functions.
  const int grid_rows = fader_page ? s.rows + 2 : s.rows;
  // The remembered cursor may come from a larger grid, for example row 60 before a change to a
  // device with 16 rows. The inner max keeps the upper limit at 0 for an empty grid, since
  // std::clamp needs a low bound no greater than the high one.
  cursor[0] = std::clamp(cursor[0], 0, std::max(s.columns - 1, 0));
  cursor[1] = std::clamp(cursor[1], 0, std::max(grid_rows - 1, 0));
  Grid_Setup(static_cast<std::uint8_t>(std::min(s.columns, kGridColumns)), static_cast<std::uint8_t>(grid_rows), s.x0,
             s.y0, static_cast<std::uint8_t>(cursor[0]), static_cast<std::uint8_t>(cursor[1]), kColumnPitch, kRowPitch,
             s.type == kDirectPage ? 2 : 1, fader_page ? 8 : 0, Grid_HitSideLabels);
  Grid_SetShiftSelect(1);
  // Numbered rows and columns show the EtherSound devices' own numbers beside ours.
  if (s.numbered) Grid_SetRowNumberKind(static_cast<std::uint8_t>(RowGroup()));
  if (s.type == kDirectPage && s.out_device == kDioOut) Grid_SetColumnNumberKind(kDioOut);
  Button_Invalidate(kRefreshButton);
  s.last_column = cursor[0];
  s.last_row = cursor[1];

  const int page = Page();
  if (s.core_page) {
    for (int c = 0; c < 64; ++c)
      Grid_SetColumnLabel(static_cast<std::uint8_t>(c), PageObj_GetText(kCurrentPage, s.type == kInputPage ? kDioIn : kDioOut, c,
                                                                        objfield::kShortName));
  } else if (fader_page) {
    // Runs to 84 although only 82 strips can get a column; the last two pass on kNone.
    for (int strip = 0; strip < 84; ++strip) Grid_SetStripColumn(static_cast<std::uint8_t>(strip), s.column_of[static_cast<std::size_t>(strip)]);
    for (int c = 0; c < s.columns; ++c) {
      const int strip = s.strip_of[static_cast<std::size_t>(c)];
      const auto column = static_cast<std::uint8_t>(c);
      Grid_SetColumnKind(column, static_cast<std::uint8_t>(Kind(strip)));
      // A column can take patches only if its strip fits the page: one with an input type on the
      // input page, one that acts on a mix on the output page. The others stay visible but
      // disabled.
      const bool active = s.type == kInputPage ? Topology_Query(page, strip, stripq::kInputType) != 0
                                               : Topology_Query(page, strip, stripq::kActsOnMix) != 0;
      if (!active) Grid_DisableColumn(column, 1);
      Grid_SetColumnLabel(column, Page_GetText(page, PageSection::Strips, strip, PageField::ShortName));
    }
  } else {
    for (int c = 0; c < s.columns; ++c)
      Grid_SetColumnLabel(static_cast<std::uint8_t>(c), PageObj_GetText(kCurrentPage, s.out_device, c, objfield::kShortName));
    // One legend covers eight columns, so 64 columns get eight legends and 16 get two.
    if (s.out_device != kDioOut)
      for (int g = 0; g < s.columns / 8; ++g)
        Grid_DrawPatchLegend(static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(s.out_device));
  }
  if (!s.numbered || s.core_page)
    for (int g = 0; g < s.rows / 8; ++g) Grid_DrawLegend(static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(RowGroup()));
  if (!s.core_page) Grid_MarkSelectedChannel();
  if (fader_page) {
    for (int c = 0; c < s.columns; ++c) {
      const int strip = s.strip_of[static_cast<std::size_t>(c)];
      if (Topology_Query(page, strip, stripq::kActsOnMix) == 0) continue;
      if (Obj(objgroup::kStrips, strip, objfield::kStereoMember) >= 4) continue;
      Draw_Text(s.x0 + c * kColumnPitch + kColumnPitch / 2, s.y0 - 9, kAlignCentreX, 0, 226, kTransparent,
                Page_GetText(page, PageSection::Strips, strip, PageField::KindText));
    }
  }
  // Comes last because it reads the cursor from the grid that was set up above.
  FillInfo();
}

}  // namespace

// Order matters here. Everything optional is hidden first, then the branch for the type reads its
// keys, then device and tab settle in the state, and only after that can ChooseDefaults and
// SetupGrid use them. Patch_Leave undoes the LED changes.
void Patch_Enter(int type) {
  State& s = g_state;
  TFWindowPATCH& w = FWindowPATCH();
  s.type = std::clamp(type, 0, 2);
  s.entered = true;
  s.es_page = -1;
  w.Panel3->SetVisible(false);
  for (auto& c : w.ComboBoxes) c->SetVisible(false);
  for (auto& a : w.Aliases) a->SetVisible(false);
  for (auto& b : w.BtSaves) b->SetVisible(false);
  w.Legend->SetVisible(false);
  w.PatchFader->SetVisible(false);
  w.PatchDirect->SetVisible(false);
  w.Insert->SetVisible(false);
  w.Insert->SetBounds(Box(w.Insert->Left(), 215 - kWindowTop, 108, w.Insert->Height()));
  w.TimerMemo.SetEnabled(false);
  if (s.type == kDirectPage) {
    w.Panel3->SetBounds(Box(685, 100 - kWindowTop, 108, 150));
    w.PatchDirect->SetBounds(Box(70, 0, w.PatchDirect->Width(), w.PatchDirect->Height()));
    w.PatchDirect->SetVisible(true);
    w.Insert->SetVisible(true);
  } else {
    w.Panel3->SetBounds(Box(208, 550 - kWindowTop, 340, 40));
    w.PatchFader->SetBounds(Box(70, 0, w.PatchFader->Width(), w.PatchFader->Height()));
    w.PatchFader->SetVisible(true);
    // These are the input page's core codes, and the output page uses them for its tab colours as
    // well.
    const int groups[4] = {56, 57, 60, 61};
    for (int k = 1; k <= 4; ++k) {
      // Tab k reads name k + 1, so tabs 1 to 4 use entries 2 to 5. An empty name falls back to
      // "CORE1" to "CORE4".
      const std::string unit = ShowCfg_AccessText(AccessMode::Get, ShowCfgKey::UnitNames, k + 1, 0, "");
      w.PatchFader->SetOngletLabel(k, unit.empty() ? "CORE" + std::to_string(k) : unit);
      w.PatchFader->SetColorLabel(k, Bgr(Draw_KindSwatchColour(groups[k - 1])));
    }
  }
  w.Label2->SetBounds(Box(4, 4, w.Panel3->Width() - 8, w.Panel3->Height() - 8));
  // The direct page has no tab key, and this value stands for it. Without it a config tab left
  // over from an earlier page would send the direct page into the device boxes.
  s.tab = kPatchTab;
  if (s.type == kInputPage || s.type == kOutputPage) {
    const bool input = s.type == kInputPage;
    w.Memo1->SetHeight(55);
    w.Label6->SetHeight(52);
    w.Input->SetVisible(false);
    w.Output->SetVisible(false);
    Screen_DrawPatchFrame(input ? "PATCH INPUT" : "PATCH OUTPUT");
    Desk_SetLed(input ? 7 : 8, 1);
    s.rows_key = input ? ShowCfgKey::PatchScreen39 : ShowCfgKey::PatchScreen41;
    const int device = Key(s.rows_key);
    const int dio = input ? kDioIn : kDioOut;
    // The reverse of the lookup in OngletVClick: input device 4 and output device 0 both give tag
    // 3.
    const int tag = input ? (device == kKaviIn ? 3 : device == kLineIn ? 2 : 1) : (device == 0 ? 3 : device == 1 ? 2 : 1);
    w.OngletVClick(tag, true);
    for (int k = 1; k <= 4; ++k) w.PatchFader->SetOngletEnabled(k, device == dio);
    int tab = Key(input ? ShowCfgKey::PatchScreen40 : ShowCfgKey::PatchScreen42);
    // A core tab belongs to the DIO device only.
    if (IsCoreTab(tab) && device != dio) tab = kPatchTab;
    s.tab = tab;
    // Position of the tab in PatchFader: 0 for the patch tab, 5 for config, otherwise the core's
    // place in its row plus one. Output code 62 selects tab 3.
    int select = 0;
    if (tab == kConfigTab) select = 5;
    for (int k = 0; k < 4; ++k)
      if (kCoreTabCodes[input ? 0 : 1][k] == tab) select = k + 1;
    w.PatchFader->SetOngletSelect(select);
  } else {
    w.Memo1->SetHeight(70);
    w.Label6->SetHeight(67);
    Screen_DrawPatchFrame("PATCH DIRECT");
    Desk_SetLed(9, 1);
    Desk_SetLedFreeze(1);
    s.rows_key = ShowCfgKey::PatchScreen43;
    s.out_device = Key(ShowCfgKey::PatchScreen44);
    const int device = Key(s.rows_key);
    w.OngletVClick(device == kKaviIn ? 3 : device == kLineIn ? 2 : 1, true);
    w.PatchDirect->SetOngletSelect(s.out_device);
  }
  // rows_key was set by the branch for the type, so this one line serves all three pages. It has
  // to run before ChooseDefaults, which names its object after the device.
  s.device = Key(s.rows_key);
  ChooseDefaults();
  // The config tab shows boxes in place of the grid, so SetupGrid is skipped and the grid state is
  // not rebuilt.
  if (s.tab == kConfigTab) {
    w.Memo1->SetVisible(false);
    const bool cores = s.device == (s.type == kInputPage ? kDioIn : kDioOut);
    DeviceBoxes_Draw(cores ? 1 : 0);
    w.Panel3->SetBounds(Box(150, 550 - kWindowTop, 500, 40));
    w.Label2->SetBounds(Box(4, 4, 492, 29));
    const std::string offline = "Offline : Select slot and use +/- to select the card type";
    w.Label2->SetCaption(offline);
    if (cores) {
      w.Legend->SetVisible(true);
      // Taller than the usual hint panel because the caption has one more line here.
      w.Panel3->SetBounds(Box(150, 530 - kWindowTop, 500, 60));
      w.Label2->SetBounds(Box(4, 4, 492, 52));
      w.Label2->SetCaption("Click in Alias area to edit DioCore's name \n" + offline);
    }
  } else {
    w.Memo1->SetVisible(true);
    SetupGrid();
  }
  w.Panel3->SetVisible(true);
  w.OpenWindow();
}

// ---- Pass ----

void Patch_Run() {
  State& s = g_state;
  TFWindowPATCH& w = FWindowPATCH();
  if (s.tab == kConfigTab && s.type != kDirectPage) {
    // SetupGrid normally decides which of these two panels is visible, but it does not run for the
    // config tab, so they are hidden here.
    FObjects().TInput->SetVisible(false);
    w.TOutput->SetVisible(false);
    DeviceBoxes_Run(s.device == (s.type == kInputPage ? kDioIn : kDioOut) ? 1 : 0);
  } else {
    for (auto& c : w.ComboBoxes) c->SetVisible(false);
    Patch_Dispatch();
  }
  // Saved after each pass under the page type, so that SetupGrid can put the cursor back when this
  // page is entered again.
  auto& cursor = s.cursor[static_cast<std::size_t>(s.type)];
  cursor[0] = Grid_GetCursorColumn();
  cursor[1] = Grid_GetCursorRow();
}

// Switches off the LEDs of all three pages, so it does not need to know which one was open, and
// lifts the LED freeze set by the direct page.
int Patch_Leave() {
  if (g_window) g_window->CloseWindow();
  Desk_SetLed(8, 0);
  Desk_SetLed(7, 0);
  Desk_SetLed(9, 0);
  Desk_SetLedFreeze(0);
  FObjects().TInput->SetVisible(false);
  return 1;
}

// The page types differ only in the argument to Patch_Enter; running and leaving are shared
// because they read what they need from the state.
void PatchWindow_Register() {
  Screen_Register(kScreenPatchInput, {[] { Patch_Enter(kInputPage); }, Patch_Run, Patch_Leave});
  Screen_Register(kScreenPatchOutput, {[] { Patch_Enter(kOutputPage); }, Patch_Run, Patch_Leave});
  Screen_Register(kScreenPatchDirect, {[] { Patch_Enter(kDirectPage); }, Patch_Run, Patch_Leave});
}

// ---- Fill ----

namespace patchwin {

namespace {

// Adds the gap that the grid leaves between groups of rows, so that markers drawn outside the grid
// stay level with its cells.
int RowY(int row) { return g_state.y0 + row * kRowPitch + Grid_GroupGap(static_cast<std::uint8_t>(row)); }

// Drops a cell outside the grid without a word. The fill functions rely on this: they pass the
// kNone from ColumnOfStrip straight on, and 255 is beyond the last column. Row s.rows is let
// through on purpose, for the summary cells. A negative flag writes the code alone.
void Cell(int column, int row, std::uint8_t code, int flag = -1) {
  if (column < 0 || column >= kGridColumns || column >= g_state.columns || row < 0 || row >= kGridRows) return;
  if (flag < 0)
    Grid_SetCell(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), code);
  else
    Grid_SetCellAndFlag(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), code,
                        static_cast<std::uint8_t>(flag));
}

int ColumnOfStrip(int strip) {
  if (strip < 0 || strip >= 84) return kNone;
  return g_state.column_of[static_cast<std::size_t>(strip)];
}

void FillLabels() {
  const State& s = g_state;
  const int group = RowGroup();
  for (int r = 0; r < s.rows; ++r) {
    const auto row = static_cast<std::uint8_t>(r);
    // A DIO row shows the name and colour of the channel mapped to it. An unmapped row gets an
    // empty label and no colour, which also clears what an earlier mapping left there.
    if (DioRows()) {
      const int g = MappedGroup(group, r);
      Grid_SetRowLabel(0, row, g == kNone ? std::string() : PageObj_GetText(kCurrentPage, g, MappedIndex(group, r), objfield::kShortName));
      Grid_SetRowColour(row, g == kNone ? kGridNoColour : static_cast<std::int32_t>(Draw_KindSwatchColour(g)));
    } else {
      Grid_SetRowLabel(0, row, PageObj_GetText(kCurrentPage, group, r, objfield::kShortName));
    }
  }
  if (s.core_page && s.type == kInputPage)
    for (int c = 0; c < 64; ++c) {
      const int g = MappedGroup(kDioIn, c);
      Grid_SetColumnColour(static_cast<std::uint8_t>(c), g == kNone ? kGridNoColour : static_cast<std::int32_t>(Draw_KindSwatchColour(g)));
    }
  // Overwrites the labels that SetupGrid gave these columns with the names of the mapped channels,
  // so a change in the map shows up at the next fill.
  if (s.type == kDirectPage && s.out_device == kDioOut)
    for (int c = 0; c < 64; ++c) {
      const int g = MappedGroup(kDioOut, c);
      Grid_SetColumnLabel(static_cast<std::uint8_t>(c), g == kNone ? std::string()
                                                                   : PageObj_GetText(kCurrentPage, g, MappedIndex(kDioOut, c), objfield::kShortName));
      Grid_SetColumnColour(static_cast<std::uint8_t>(c), g == kNone ? kGridNoColour : static_cast<std::int32_t>(Draw_KindSwatchColour(g)));
    }
}

// Draws a mark only when its value differs from the one last drawn, which phantom_shown and
// mute_shown remember. Code that paints over the marks has to set those arrays back to 255, as
// SetupGrid does.
void FillMarkers() {
  State& s = g_state;
  const int group = RowGroup();
  // On the input page the DIO device shows these marks only on its core tabs; on the direct page
  // its rows show them too. Line inputs have none on either page.
  const bool phantom = (s.type == kInputPage && s.device != kLineIn && !(s.device == kDioIn && !s.core_page)) ||
                       (s.type == kDirectPage && s.device != kLineIn);
  if (phantom) {
    const int x = s.core_page ? 118 : s.x0 - 90;
    for (int r = 0; r < s.rows && r < 64; ++r) {
      const int on = Obj(group, r, objfield::kPhantom) == 1 ? 1 : 0;
      if (s.phantom_shown[static_cast<std::size_t>(r)] == on) continue;
      s.phantom_shown[static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(on);
      Draw_FillRect(x, RowY(r) + 1, x + 4, RowY(r) + 4, 0, on != 0 ? kPhantomOn : kEmpty);
    }
  }
  if (s.type == kOutputPage) {
    // Just right of the grid. Since the output grid ends at 617 whatever its width, this comes to
    // 621.
    const int x = s.x0 + s.columns * kColumnPitch + 4;
    for (int r = 0; r < s.rows && r < 64; ++r) {
      const int on = Obj(group, r, objfield::kMute) == 1 ? 1 : 0;
      if (s.mute_shown[static_cast<std::size_t>(r)] == on) continue;
      s.mute_shown[static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(on);
      Draw_FillRect(x, RowY(r) + 1, x + 4, RowY(r) + 4, 0, on != 0 ? kMuted : kEmpty);
    }
  }
}

// Each bus is followed from its strip to a physical input: bus, processing object, source channel,
// then the device point from Topology_MapOutput. A link that leads nowhere gives a value beyond
// its limit, and the chain stops there.
void FillInputPatch() {
  const State& s = g_state;
  const int page = Page();
  for (int b = 0; b < 104; ++b) {
    const int owner = Page_Get(page, PageSection::Buses, b, PageField::Owner);
    if (owner >= 84) continue;
    const int second = Page_Get(page, PageSection::Buses, b, PageField::SubIndex);
    // The owner's cell uses a different code when the bus also feeds a second strip.
    const std::uint8_t a = second == kNone ? kBus : kSecond;
    const int object = Page_Get(page, PageSection::Buses, b, PageField::Patch);
    const int source = object < 104 ? Page_Get(page, PageSection::ProcObjects, object, PageField::Patch) : kNoChannel;
    int row = kNone, flag = 0;
    if (source < kNoChannel) {
      const GroupIndex point = Topology_MapOutput(3, source);
      // A source on another device leaves row at kNone. The column then gets just its summary
      // cell, which shows that the strip has a bus although the patch is on another page.
      if (point.group == s.device && point.index < s.rows) {
        row = point.index;
        flag = Obj(s.device, row, objfield::kPatchFlag);
      }
    }
    const auto mark = [&](int column, std::uint8_t code) {
      Cell(column, s.rows, code);
      if (row != kNone) Cell(column, row, code, flag == 1 ? 1 : 0);
    };
    mark(ColumnOfStrip(owner), a);
    // The second strip is marked only while the owner is the selected input strip.
    if (second != kNone && owner == Sel_GetInputStrip()) mark(ColumnOfStrip(second), kBus);
  }
}

// Works in two passes: the first goes through the device's rows and marks the mix patched to each,
// the second goes through the mixes and writes the summary row.
void FillOutputPatch() {
  const State& s = g_state;
  const int page = Page();
  constexpr int kMixes = 50;
  for (int r = 0; r < s.rows; ++r) {
    const ChannelRef ref = Topology_ProcChannel(s.device, r);
    if (ref.section != 4) continue;
    int mix = ref.channel < 144 ? Topology_MixOfProcChannel(page, ref.channel) : kNone;
    std::uint8_t base = kBus;
    // With no mix found for the channel, its own patch entry may still name one, and that is drawn
    // with the process code.
    if (mix == kNone) {
      const int kind = Page_Get(page, PageSection::ProcChannels, ref.channel, PageField::PatchKind);
      if (kind == 23 || kind == 24) {
        mix = Page_Get(page, PageSection::ProcChannels, ref.channel, PageField::Patch);
        base = kProcess;
      }
    }
    // Catches kNone as well, since 255 is above the limit of 50.
    if (mix >= kMixes) continue;
    const int owner = Page_Get(page, PageSection::Mixes, mix, PageField::Owner);
    const int second = Page_Get(page, PageSection::Mixes, mix, PageField::SubIndex);
    const int flag = Obj(s.device, r, objfield::kPatchFlag) == 1 ? 1 : 0;
    if (owner < 84) Cell(ColumnOfStrip(owner), r, second != kNone ? kStereo : base, flag);
    // The second strip gets a mark only when it is really controlled by the owner of this mix.
    if (second < 84 && Topology_Query(page, second, stripq::kControlled) == owner) {
      std::uint8_t code = base;
      const bool monitor = owner < 84 && Kind(owner) == stripkind::kMonitor;
      const int selection = Page_Get(page, PageSection::ProcChannels, ref.channel, PageField::Engine);
      if (monitor && selection != State_Get(StateKey::MonitorSelection)) code = kSecond;
      // The later test wins. With a monitor owner, mix 10, channel selection 3 and a current
      // selection of 5, the line above sets kSecond and this one replaces it with kMonitorHere.
      // For mix 48 or 49 the earlier code stays.
      if (monitor && selection != kNone && mix < kMixes - 2) code = kMonitorHere;
      Cell(ColumnOfStrip(second), r, code, flag);
    }
  }
  for (int m = 0; m < kMixes; ++m) {
    const int owner = Page_Get(page, PageSection::Mixes, m, PageField::Owner);
    if (owner >= 84) continue;
    // Later tests overrule earlier ones, from plain bus to process, local and distant, so a mix
    // with both kinds of resource shows as distant. With a second strip the owner's cell shows the
    // stereo code, and this code goes to the second strip if the owner controls it.
    std::uint8_t code = kBus;
    for (int c = 64; c < 80; ++c)
      if (Topology_MixOfProcChannel(page, c) == m) code = kProcess;
    if (Page_Get(page, PageSection::Mixes, m, PageField::Resource, 0) != kNone) code = kLocal;
    if (Page_Get(page, PageSection::Mixes, m, PageField::Resource, 1) != kNone) code = kDistant;
    const int second = Page_Get(page, PageSection::Mixes, m, PageField::SubIndex);
    Cell(ColumnOfStrip(owner), s.rows, second != kNone ? kStereo : code);
    if (second < 84 && Topology_Query(page, second, stripq::kControlled) == owner) Cell(ColumnOfStrip(second), s.rows, code);
  }
}

// Rows are the core's channels and columns the DIO channels, so the patch index is the column: a
// patch of 12 on row 3 marks column 12, row 3. Rows patched to anything else stay empty.
void FillCore() {
  const State& s = g_state;
  for (int r = 0; r < s.rows; ++r) {
    if (Obj(s.tab, r, objfield::kPatchKind) != kDioIn) continue;
    const int index = Obj(s.tab, r, objfield::kPatch);
    if (index < 0 || index >= s.columns) continue;
    Cell(index, r, kBus, Obj(s.tab, r, objfield::kPatchFlag) == 1 ? 1 : 0);
  }
}

void FillDirect() {
  const State& s = g_state;
  // The output device's number, 0 to 2, is also the key of its table in the show configuration.
  const auto table = static_cast<ShowCfgKey>(s.out_device);
  for (int c = 0; c < s.columns; ++c) {
    const bool insert = ShowCfg_Get(table, c, 18) != kNone;
    // Field 17 holds the device of the insert return and field 18 its row. The patch below is
    // written afterwards, so when both fall on the same cell the patch code is the one that stays.
    if (insert && ShowCfg_Get(table, c, 17) == s.device) Cell(c, ShowCfg_Get(table, c, 18), kReturn);
    if (Obj(s.out_device, c, objfield::kPatchKind) == s.device) {
      const int row = Obj(s.out_device, c, objfield::kPatch);
      if (row < s.rows) Cell(c, row, insert ? kPatchedWithInsert : kBus);
    }
  }
}

void FillMeters() {
  State& s = g_state;
  TFWindowPATCH& w = FWindowPATCH();
  const int row = Grid_GetCursorRow();
  // The two rows below the channels have no signal of their own, so the input meter drops to 0
  // there.
  const bool channel_row = row < s.rows;
  if (s.type == kDirectPage || (s.type == kInputPage && !s.core_page)) {
    FObjects().Vumeter1->SetVal(channel_row ? Meter_GetLevel(s.device, row) : 0);
  } else if (s.type == kInputPage) {
    // A core row has its level read at the DIO channel it is patched to; without a patch the meter
    // shows 0.
    const bool assigned = channel_row && Obj(s.tab, row, objfield::kPatchKind) == kDioIn;
    FObjects().Vumeter1->SetVal(assigned ? Meter_GetLevel(kDioIn, Obj(s.tab, row, objfield::kPatch)) : 0);
  } else if (!s.core_page) {
    const int strip = StripOfColumn(Grid_GetCursorColumn());
    const int mix = strip != kNone && Topology_Query(Page(), strip, stripq::kActsOnMix) != 0 ? Topology_StripObject(Page(), strip) : kNone;
    // A column that acts on no mix yields kNone, which fails this test and sets the meter to 0.
    w.Vumeter2->SetVal(mix < 50 ? Meter_GetLevel(21, mix) : 0);
  }
  int kind = kNone;
  if (s.core_page)
    kind = s.tab;
  else if (s.type != kDirectPage && DioRows()) kind = s.device;
  Grid_SetCellIndexKind(static_cast<std::uint8_t>(kind));
}

void Gauge(int slot, int x, int y, int total, int used, const char* format, int free_colour) {
  State& s = g_state;
  // Packs both numbers into one value to spot a change: total 104 and used 26 give 104026. That
  // stays unambiguous while used is below 1000. An unchanged gauge is not drawn again.
  const int key = total * 1000 + used;
  if (s.gauges[static_cast<std::size_t>(slot)] == key) return;
  s.gauges[static_cast<std::size_t>(slot)] = key;
  char text[64];
  // The text names the free amount first, so 26 used out of 104 reads 78/104. An overrun makes the
  // first number negative.
  std::snprintf(text, sizeof text, format, total - used, total);
  Patch_DrawResourceGauge(x, y, total, used, text, kEmpty, free_colour);
}

void FillGauges() {
  const State& s = g_state;
  const int page = Page();
  if (s.type == kInputPage && !s.core_page) {
    Gauge(0, kGaugeLeft, kGaugeTop, 104, Topology_CountBuses(page), "Free processing %02d/%02d ", kBus);
  } else if (s.type == kOutputPage && !s.core_page && s.device != kDioOut) {
    Gauge(0, kGaugeLeft, kGaugeTop, SysCfg_Get(16), Topology_CountMixResources(page, 0), "Free local buses %02d/%02d",
          kLocal);
    // The distant pool is what the I/O count leaves of 64: a count of 48 leaves 16. Above 64 it is
    // held at 0, and the gauge then shows as fully used.
    const int io = Boards_GetIoCount();
    Gauge(1, kGaugeLeft, kGaugeTop + 15 + 3, io > 64 ? 0 : 64 - io, Topology_CountMixResources(page, 1), "Free distant buses %02d/%02d ",
          kDistant);
  } else if (s.type == kDirectPage) {
    Gauge(0, s.x0 + 476, 295, SysCfg_Get(16), Topology_CountMixResources(page, 0), "Local buses %02d/%02d", kLocal);
  }
}

void FillRefresh() {
  const State& s = g_state;
  // True when DIO channels appear on the page as core channels, rows or direct-page columns.
  // Elsewhere the button is neither drawn nor polled.
  const bool es = s.core_page || (s.type != kDirectPage && DioRows()) ||
                  (s.type == kDirectPage && (s.device == kDioIn || s.out_device == kDioOut));
  if (SysCfg_Get(41) != 0 || !es) return;
  const bool direct = s.type == kDirectPage;
  if (Button_Run(kRefreshButton, direct ? 684 : kGaugeLeft - 72, direct ? 265 : kGaugeTop, 70, 20, 0, "Refresh", 0, 0, 0) == 0)
    return;
  // On a direct page with DIO devices on both sides, the input side is the one read.
  const int group = s.core_page ? s.tab : s.type == kDirectPage ? (s.device == kDioIn ? kDioIn : kDioOut) : s.device;
  EsRemote_QueueRead(group, nullptr, 64);
  if (s.type == kDirectPage && group == kDioIn) HwSync_Pass();
  Grid_RequestFullRedraw();
}

void FillInsertBox() {
  State& s = g_state;
  TFWindowPATCH& w = FWindowPATCH();
  // Runs at every fill, so without this test it would overwrite the text while the user is typing.
  if (w.Insert->Focused()) return;
  const int column = Grid_GetCursorColumn(), row = Grid_GetCursorRow();
  const auto table = static_cast<ShowCfgKey>(s.out_device);
  // True when the insert return of the cursor's column lies exactly on the cursor cell. Only then
  // can the name be edited; elsewhere the box is disabled and reads "NO INSERT".
  const bool here = column < s.columns && ShowCfg_Get(table, column, 18) == row && ShowCfg_Get(table, column, 17) == s.device;
  const std::string text = here ? ShowCfg_AccessText(AccessMode::Get, table, column, 12, "") : "NO INSERT";
  if (w.Insert->Text() != text) w.Insert->SetText(text);
  if (w.Insert->enabled() != here) w.Insert->SetEnabled(here);
}

}  // namespace

// The functions below only add marks, so the cells are emptied first; otherwise a removed patch
// would stay on the grid. The clearing reaches past the channels to cover the summary row.
void Fill() {
  State& s = g_state;
  for (int c = 0; c < s.columns && c < kGridColumns; ++c)
    for (int r = 0; r < 82 && r < kGridRows; ++r) Grid_SetCell(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r), kEmpty);
  FillLabels();
  FillMarkers();
  if (s.core_page) FillCore();
  else if (s.type == kInputPage) FillInputPatch();
  else if (s.type == kOutputPage) FillOutputPatch();
  else FillDirect();
  FillMeters();
  FillGauges();
  FillRefresh();
  if (s.type == kDirectPage) FillInsertBox();
}

void FillInfo() {
  State& s = g_state;
  TFWindowPATCH& w = FWindowPATCH();
  if (s.type == kDirectPage) {
    w.Memo1->SetBounds(Box(687, 330 - kWindowTop, 100, w.Memo1->Height()));
  } else {
    w.Memo1->SetBounds(Box(s.type == kInputPage ? 705 : 655, 495 - kWindowTop, 90, w.Memo1->Height()));
    w.Memo1->SetVisible(false);
  }
  const int column = Grid_GetCursorColumn(), row = Grid_GetCursorRow();
  // Below the channels there is nothing to describe, so the text of the last channel row stays.
  if (row >= s.rows) return;
  const int group = RowGroup();
  int g = group, index = row;
  if (DioRows()) {
    g = MappedGroup(group, row);
    index = MappedIndex(group, row);
  }
  const std::string name = g == kNone ? std::string() : PageObj_GetText(kCurrentPage, g, index, objfield::kShortName);
  const std::string long_name = g == kNone ? std::string() : PageObj_GetText(kCurrentPage, g, index, objfield::kLongName);
  const std::string device = g == kNone ? std::string() : IoName_PatchPointText(g, index, 5);
  char line4[32] = "", line5[64] = "";
  if (s.type == kDirectPage) {
    // Long names are cut to the buffer, never written past it.
    std::snprintf(line4, sizeof line4, "Output %s", PageObj_GetText(kCurrentPage, s.out_device, column, objfield::kShortName).c_str());
    std::snprintf(line5, sizeof line5, "%s", IoName_PatchPointText(s.out_device, column, 5).c_str());
  } else {
    std::snprintf(line4, sizeof line4, s.core_page ? "Channel %02d" : "Fader %02d", column + 1);
  }
  char text[256];
  std::snprintf(text, sizeof text, " %s %s\n %s\n %s\n %s\n %s", s.type == kOutputPage ? "Output" : "Input", name.c_str(),
                long_name.c_str(), device.c_str(), line4, line5);
  // Setting the caption only when it differs spares a repaint at each call.
  if (w.Label6->caption() != text) w.Label6->SetCaption(text);
  int height = s.type == kDirectPage ? 70 : 55;
  w.Input->SetVisible(false);
  w.Output->SetVisible(false);
  // Reads the code back from the grid, so the cells must have been filled before. The radio groups
  // appear only on an insert return, each for the side that is a DIO device, and item 1, "Up",
  // stands for a patch flag of 1.
  if (s.type == kDirectPage && Grid_GetCell(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row)) == kReturn) {
    if (s.device == kDioIn) {
      w.Input->SetItemIndex(Obj(kDioIn, row, objfield::kPatchFlag) == 1 ? 1 : 0);
      w.Input->SetVisible(true);
      height = 110;
    }
    if (s.out_device == kDioOut) {
      w.Output->SetItemIndex(Obj(kDioOut, column, objfield::kPatchFlag) == 1 ? 1 : 0);
      w.Output->SetVisible(true);
      // Set after the input side, so with both groups visible this height wins; it has to reach
      // past the lower group, which ends at 142.
      height = 145;
    }
  }
  w.Memo1->SetHeight(height);
}

void WriteHint() {
  const State& s = g_state;
  TFWindowPATCH& w = FWindowPATCH();
  const int column = Grid_GetCursorColumn(), row = Grid_GetCursorRow();
  // Keeps the last hint while the cursor is on the rows below the channels, which cannot be
  // patched to a device channel.
  if (row >= s.rows) return;
  char text[256];
  if (s.type == kDirectPage) {
    std::snprintf(text, sizeof text, "Press [SPACE] to create direct patch between\n%s and %s \n\nPress [i] to INSERT",
                  RowName(row).c_str(), PageObj_GetText(kCurrentPage, s.out_device, column, objfield::kShortName).c_str());
  } else if (s.core_page) {
    std::snprintf(text, sizeof text, "Press [SPACE], U(Up) or D(Down) to assign channel %02d to %s", column + 1,
                  RowName(row).c_str());
  } else {
    // Space patches the strip under the cursor, which the selection need not be yet.
    const int strip = StripOfColumn(column);
    // Strips count from 0 and the text from 1, so strip 4 reads as fader 05. A column without a
    // strip falls back to the current strip.
    std::snprintf(text, sizeof text, "Press [SPACE] to patch fader %02d to %s",
                  (strip != kNone ? strip : State_Get(StateKey::CurrentStrip)) + 1, RowName(row).c_str());
  }
  if (w.Label2->caption() != text) w.Label2->SetCaption(text);
}

}  // namespace patchwin
