/*
 * Keeps the plug-ins placed on the effects boards, and the windows showing them, in step with the
 * show and the selected strip. Each pass of Effects_Run first places inserts whose name changed,
 * then restores the strip's tab, derives one rack from strip and tab, and finally closes or opens
 * windows to match that rack. There is one window per insert position, shared by the racks, so
 * changing rack empties and refills the same windows. BayState carries the loaded names, window
 * contents, places and chosen rack between these steps. The model can also run the placing step
 * alone through its screen port.
 */
#include "deskora/screens/effect_bay.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "deskora/engine/hw_sync.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/effect_blocks.h"
#include "deskora/model/effect_file.h"
#include "deskora/model/io_names.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/topology.h"
#include "deskora/screens/effect_bay_panel.h"
#include "deskora/screens/mix_screen.h"
#include "deskora/screens/screens.h"
#include "deskora/toolkit/window_port.h"
#include "deskora/windows/controls/deskora_button.h"
#include "deskora/windows/controls/onglet.h"
#include "deskora/windows/effect_window.h"
#include "deskora/windows/stereo.h"
#include "platform/ui/containers.h"
#include "platform/ui/lists.h"
#include "platform/ui/pictures.h"
#include "platform/ui/screen.h"
#include "platform/ui/text.h"
#include "platform/ui/window.h"
#include "plugins/framework/fxgui_api.h"

namespace {
constexpr int kRacks = fxblock::kRacks;
constexpr int kInserts = fxblock::kSlots;
constexpr int kStrips = 84;
constexpr int kCaptionMax = 64;
constexpr int kKindRk8 = BOARD_RK8;
// The value of this object field is used directly as a rack number on the insert tabs.
constexpr int kInsertChannelField = 34;
constexpr int kInputObjects = 22, kMixObjectsA = 23, kMixObjectsB = 24;

struct Position {
  bool set = false;
  int left = 0, top = 0;
};

// What window i displays at the moment; a null instance means it is empty. The handle is kept as
// it was when the views opened, so a plug-in replaced since then can be noticed.
struct Shown {
  Plug_Instance_Record* instance = nullptr;
  void* handle = nullptr;
  int rack = -1;
};

struct BayState {
  // The name last handed to the board for each insert, recorded before the answer is known. It
  // therefore tells what was asked for, not what is running.
  std::array<std::array<std::string, kInserts>, kRacks> loaded;
  std::array<std::unique_ptr<TFEffect>, kInserts> windows;
  std::array<Shown, kInserts> shown;
  // Kept per rack and insert, although the window is shared by the racks, so each plug-in returns
  // to its own place.
  std::array<std::array<Position, kInserts>, kRacks> positions;
  int last_strip = -1;
  std::string caption;
  std::array<int, kStrips> tab{};
  std::array<int, 2> row_tab{};  // Onglet1, Onglet2 while the main window has none
  // The rack the bay shows, -1 for none. Effects_UpdateBayTabs writes it and Effects_Run reads it
  // later in the same pass.
  int rack = -1;
};
BayState& S() {
  // Allocated once and never destroyed, so the windows are not torn down by static destruction at
  // program exit; Effects_Reset is the orderly way to end them.
  static BayState& s = *new BayState;
  return s;
}

bool RackValid(int r) { return r >= 0 && r < kRacks; }

// Racks are numbered through the boards, eight to a board: rack 13 is slot 1, position 5. Nothing
// is range-checked here, so callers test RackValid first.
Slot_Record& BoardOf(int rack) { return Kavi_SystemRecord().racks[0].slots[rack / 8]; }
bool BoardIs(int rack, int type) { return RackValid(rack) && BoardOf(rack).board_type == type; }

Plug_Instance_Record* InstanceAt(int rack, int insert) {
  if (!RackValid(rack)) return nullptr;
  return BoardOf(rack).instances[rack % 8][insert];
}
const Plug_Library_Record* LibraryOf(const Plug_Instance_Record* i) {
  return i != nullptr && i->kind != nullptr ? i->kind->library : nullptr;
}
// Callers use the library pointer and the handle without further tests once this has answered
// true, so both must be present.
bool HoldsPlugin(const Plug_Instance_Record* i) { return i != nullptr && i->handle != nullptr && LibraryOf(i) != nullptr; }

// The table holds untyped entries, so Fn must be the function type belonging to the given
// position; the compiler cannot check the match.
template <class Fn>
Fn Entry(int position) {
  return reinterpret_cast<Fn>(Kavi_SystemRecord().table.entry[position]);
}

// The effects-board calls through the bound table; an unbound entry answers "no board".
int PlaceInsert(int rack, int insert, const std::string& name, bool stereo) {
  auto f = Entry<Kavi_QB8plug_Fn>(KAVI_POS_QB8_PLUG);
  return f ? f(0, rack / 8, rack % 8, insert, name.c_str(), stereo ? 1 : 0) : -1;
}
int PlugCheck(int slot) {
  auto f = Entry<Kavi_QB8plugCheck_Fn>(KAVI_POS_QB8_PLUG_CHECK);
  return f ? f(0, slot) : -1;
}
int FreeCpu(int slot, std::int32_t* a, std::int32_t* b) {
  auto f = Entry<Kavi_FreeCPUCycle_Measure_Fn>(KAVI_POS_FREE_CPU_CYCLE_MEASURE);
  return f ? f(0, slot, a, b) : -1;
}

// Either close entry may be absent from a library, so each is tested by itself.
void CloseViews(const Plug_Instance_Record* i) {
  if (!HoldsPlugin(i)) return;
  const Plug_Library_Record* lib = LibraryOf(i);
  if (lib->CloseMainView) lib->CloseMainView(i->handle);
  if (lib->CloseMiniView) lib->CloseMiniView(i->handle);
}

void HideWindow(int i) {
  if (auto& w = S().windows[static_cast<std::size_t>(i)]; w && w->visible()) w->Hide();
}

// Runs at every sync but fills only empty places, so existing windows keep their state and those
// dropped by Effects_Reset come back.
void CreateWindows() {
  for (int i = 0; i < kInserts; ++i) {
    auto& w = S().windows[static_cast<std::size_t>(i)];
    if (!w) w = std::make_unique<TFEffect>(i);
  }
}

std::uint32_t InfoWord(const Plug_Library_Record* lib, int at) { return dk::LoadU32(lib->information + at); }

// The selected tab of row 0 (Onglet1) or 1 (Onglet2).
TOnglet* Row(int row) {
  BayPanel* p = BayPanel_Get();
  if (p == nullptr) return nullptr;
  return row == 0 ? p->Onglet1 : p->Onglet2;
}
// With a panel the control itself is the truth, since the operator can change it; row_tab answers
// only while there is none.
int TabOf(int row) {
  if (TOnglet* o = Row(row)) return o->ReadOngletSelect();
  return S().row_tab[static_cast<std::size_t>(row)];
}
void SetTab(int row, int tab) {
  S().row_tab[static_cast<std::size_t>(row)] = tab;
  if (TOnglet* o = Row(row)) o->SetOngletSelect(tab);
}
void EnableTab(int row, int tab, bool on) {
  if (TOnglet* o = Row(row)) o->SetOngletEnabled(tab, on);
}
// Without a panel every tab counts as enabled, so a tab chosen then is not stepped down.
bool TabEnabled(int row, int tab) {
  if (TOnglet* o = Row(row)) return o->OngletEnabled(tab);
  return true;
}

// Touches the control only when its state differs, as the tab update asks for the same visibility
// on pass after pass.
template <class C>
void Show(C* c, bool on) {
  if (c != nullptr && c->visible() != on) c->SetVisible(on);
}

void RememberTab(int strip, int row) {
  if (strip >= 0 && strip < kStrips) S().tab[static_cast<std::size_t>(strip)] = TabOf(row);
}

std::string CutCaption(std::string s) {
  if (s.size() > kCaptionMax) s.resize(kCaptionMax);
  return s;
}

// Remembers where window i stands for the insert it shows.
void RememberPlace(int i) {
  const Shown& shown = S().shown[static_cast<std::size_t>(i)];
  auto& w = S().windows[static_cast<std::size_t>(i)];
  // An empty window has no insert to file its place under, and the rack indexes the table below.
  if (shown.instance == nullptr || !w || !RackValid(shown.rack)) return;
  Position& pos = S().positions[static_cast<std::size_t>(shown.rack)][static_cast<std::size_t>(i)];
  pos = {true, w->Left(), w->Top()};
}

// Closes window i's views and remembers where it stood.
void EmptyWindow(int i) {
  Shown& shown = S().shown[static_cast<std::size_t>(i)];
  if (shown.instance == nullptr) return;
  // The place is taken first, while the record still names the rack, and the record is cleared
  // last because closing the views needs its instance.
  RememberPlace(i);
  HideWindow(i);
  CloseViews(shown.instance);
  shown = {};
}

// A reload follows the return of the link or of an effects board: what the plug-in sent
// while the board was away never reached it, and applying an unchanged context sends
// nothing, so its whole parameter block goes again, as every DSP row does.
void ResendParameters(int rack, int insert) {
  const Plug_Instance_Record* instance = InstanceAt(rack, insert);
  if (!HoldsPlugin(instance) || LibraryOf(instance)->AskForAllDSPParam == nullptr) return;
  FXGUI_DSPParamMessage message{};
  // Anything but 0 means the library filled in no usable message, so nothing is sent.
  if (LibraryOf(instance)->AskForAllDSPParam(instance->handle, &message) != 0) return;
  SendPlug(0, rack / 8, instance->kind->id, instance->instance, message.a, message.a_length, message.b,
           message.b_length);
}

// The instance must hold a plug-in and the rack must be valid: neither is tested here. Window i
// should have been emptied before, because its record is simply overwritten at the end.
void OpenWindow(int i, int rack, Plug_Instance_Record* instance) {
  TFEffect* w = S().windows[static_cast<std::size_t>(i)].get();
  if (w == nullptr) return;
  const Plug_Library_Record* lib = LibraryOf(instance);
  instance->window = reinterpret_cast<void*>(static_cast<std::uintptr_t>(w->Handle()));
  w->SetBorderStyle(plat::ui::BorderStyle::Single);
  BayPanel* panel = BayPanel_Get();
  if (panel != nullptr && lib->OpenMiniView) {
    const auto width = static_cast<std::int32_t>(InfoWord(lib, FXGUI_INFO_MINI_WIDTH));
    const auto height = static_cast<std::int32_t>(InfoWord(lib, FXGUI_INFO_MINI_HEIGHT));
    const auto parent = static_cast<std::uintptr_t>(panel->mini[static_cast<std::size_t>(i)]->Handle());
    lib->OpenMiniView(instance->handle, reinterpret_cast<void*>(parent), 0, 0, width, height);
  }
  const auto width = static_cast<std::int32_t>(InfoWord(lib, FXGUI_INFO_MAIN_WIDTH));
  const auto height = static_cast<std::int32_t>(InfoWord(lib, FXGUI_INFO_MAIN_HEIGHT));
  // The main view starts 50 pixels down and the client area grows by the same amount: a 400 by 300
  // view gives a 400 by 350 client area.
  if (lib->OpenMainView) lib->OpenMainView(instance->handle, instance->window, 0, 50, width, height);
  w->SetClientSize(plat::ui::Size{width, height + 50});
  const Position& pos = S().positions[static_cast<std::size_t>(rack)][static_cast<std::size_t>(i)];
  if (pos.set) {
    // The plug-in gives the size; the kept place only moves the window back onto the screen.
    const plat::ui::Rect fit =
        plat::ui::FitToWorkArea(plat::ui::Rect{pos.left, pos.top, pos.left + w->Width(), pos.top + w->Height()});
    // Done after the client size is set, because the outer width and height used here follow from
    // it.
    w->SetBounds(plat::ui::Rect{fit.left, fit.top, fit.left + w->Width(), fit.top + w->Height()});
  }
  w->rack = rack;
  // The views are opened whether or not the window is shown; the hold byte of the current page
  // alone decides if it is visible.
  const std::uint8_t* block = EffectBlock_Get(Sel_GetPage(), rack, i);
  if (block != nullptr && block[fxblock::kHold] != 0) w->Show();
  else w->Hide();
  // The description may fill its whole field without a closing zero, so its length is bounded by
  // the field size.
  const char* description = reinterpret_cast<const char*>(lib->information + FXGUI_INFO_DESCRIPTION);
  w->SetCaption(" " + S().caption + " - " + std::string(description, strnlen(description, FXGUI_INFO_DESCRIPTION_SIZE)));
  S().shown[static_cast<std::size_t>(i)] = {instance, instance->handle, rack};
}
}  // namespace

void Effects_SyncPlugins() {
  BayState& s = S();
  CreateWindows();
  // Read once and cleared only after the loops, so a resync reaches every rack and insert and not
  // just the first.
  const bool reload = HwSync_GetEffectsResync() != 0;
  for (int r = 0; r < kRacks; ++r) {
    for (int i = 0; i < kInserts; ++i) {
      std::string& loaded = s.loaded[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)];
      const std::string wanted = FxSlot_GetName(r, i);
      if (!reload && loaded == wanted) continue;
      // Noted before placing, so an insert whose board gives no answer is not tried again on every
      // pass, only after a resync or a change of name.
      loaded = wanted;
      // The running settings are stored before the placing below can replace the instance;
      // PageFx_Apply then has them to give to the new one.
      if (reload) PageFx_Store(r, i);
      Plug_Instance_Record* before = InstanceAt(r, i);
      // A plug-in swapped under its open window: the next one opens where this one stood.
      if (s.shown[static_cast<std::size_t>(i)].instance == before) RememberPlace(i);
      if (HoldsPlugin(before)) {
        CloseViews(before);
        HideWindow(i);
      }
      // Views of another rack left in this window would stay open under the next ones.
      if (s.shown[static_cast<std::size_t>(i)].instance != before) EmptyWindow(i);
      // Two neighbouring racks form a pair with one stereo setting: racks 6 and 7 both ask pair 3.
      const int result = PlaceInsert(r, i, wanted, FxPair_IsStereo(r / 2));
      // No effects board there (or no answer from it) is no refusal: the show keeps its name.
      if (result == 0) {
        PageFx_Apply(r, i);
        if (reload) ResendParameters(r, i);
      } else if (result != -1) {
        // Any other answer is a refusal, and the name is taken out of the show so that it does not
        // claim a plug-in the board rejected.
        FxSlot_Change(r, i, "");
      }
      // Marks the window empty even if the same instance record is used again, so that Effects_Run
      // opens the new views.
      s.shown[static_cast<std::size_t>(i)] = {};
    }
  }
  HwSync_ClearEffectsResync();
}

void Effects_UpdateBayTabs() {
  BayState& s = S();
  BayPanel* p = BayPanel_Get();
  int rack = -1;
  if (!Screen_IsCurrent(kScreenMix)) {
    if (p != nullptr) {
      Show(p->Panel2, false);
      Show(p->Onglet1, false);
      Show(p->Onglet2, false);
      Show(p->Onglet3, false);
    }
  } else {
    const int page = Sel_GetPage();
    const int strip = Sel_GetStrip();
    if (Topology_Query(page, strip, stripq::kInputType) == 1) {
      // Stores the tab under this strip on each pass. Effects_Run must have restored the strip's
      // own tab before, or the previous strip's tab would be stored here.
      RememberTab(strip, 0);
      const bool effects_out = IoName_InputKindOfInput(Sel_GetOutput()) == kKindRk8;
      const int insert_channel = PageObj_Get(page, kInputObjects, Sel_GetTarget(1), kInsertChannelField);
      const bool effects_pre = IoName_InputKindOfInput(insert_channel) == kKindRk8;
      EnableTab(0, 1, effects_pre);
      EnableTab(0, 2, effects_out);
      // Steps down from a disabled tab, highest first, so one pass is enough: with tabs 1 and 2
      // both disabled, a selection of 2 becomes 1 and then 0.
      for (int t = 2; t > 0; --t)
        if (TabOf(0) == t && !TabEnabled(0, t)) SetTab(0, t - 1);
      const int tab = TabOf(0);
      // Tab 1 follows the channel of the insert; the other tabs follow the selected output.
      rack = tab == 1 ? insert_channel : Sel_GetOutput();
      if (p != nullptr) {
        Show(p->Onglet2, false);
        Show(p->Onglet3, false);
        Show(p->Onglet1, true);
        Show(p->Panel2, tab != 0);
      }
      s.caption = CutCaption(Page_GetText(page, PageSection::IoChannels, rack, PageField::ShortName));
    } else if (Topology_Query(page, strip, stripq::kActsOnMix) == 1) {
      RememberTab(strip, 1);
      const int tab = TabOf(1);
      // Tabs 1 and 2 take the channel from two different object groups of the same target; any
      // other tab uses the strip's processing channel.
      if (tab == 1) rack = PageObj_Get(page, kMixObjectsA, Sel_GetTarget(1), kInsertChannelField);
      else if (tab == 2) rack = PageObj_Get(page, kMixObjectsB, Sel_GetTarget(1), kInsertChannelField);
      else rack = Sel_GetProcChannel();
      if (p != nullptr) {
        Show(p->Onglet1, false);
        Show(p->Onglet3, false);
        Show(p->Onglet2, true);
        Show(p->Panel2, IoName_OutputKindOfOutput(rack) == kKindRk8);
      }
      MixScreen_SetPanelMode(tab);
      s.caption = CutCaption(Page_GetText(page, PageSection::ProcChannels, rack, PageField::ShortName));
    } else if (p != nullptr) {
      Show(p->Panel2, false);
      Show(p->Onglet1, false);
      Show(p->Onglet2, false);
      Show(p->Onglet3, true);
    }
  }
  // A stereo pair is shown by its even rack, so rack 5 becomes 4 while pair 2 is stereo.
  if (RackValid(rack) && FxPair_IsStereo(rack / 2)) rack = 2 * (rack / 2);
  // Stored ahead of the panel test, because Effects_Run needs the rack for the windows even when
  // there is no panel.
  s.rack = rack;
  if (p == nullptr) return;
  const bool effects = BoardIs(rack, kKindRk8);
  for (auto* c : p->mini) Show(c, effects);
  for (auto* c : p->choice) Show(c, effects);
  Show(p->SAVE, effects);
  Show(p->LOAD, effects);
  Show(p->Label13, effects);
  Show(p->Label14, effects);
  std::string free_text;
  std::int32_t first = 0, second = 0;
  // The text stays empty when no rack is chosen, the entry is unbound or the board gives an error,
  // which clears an old figure.
  if (RackValid(rack) && FreeCpu(rack / 8, &first, &second) == 0) free_text = "Free cpu " + std::to_string(second) + "%";
  if (p->Label3->caption() != free_text) p->Label3->SetCaption(free_text);
  if (!p->Panel2->visible()) Show(p->ListBox1, false);
  const std::string rack_text = std::to_string(rack);
  if (p->Label4->caption() != rack_text) p->Label4->SetCaption(rack_text);
}

void Effects_Run() {
  BayState& s = S();
  Effects_SyncPlugins();
  const int strip = Sel_GetStrip();
  // On a change of strip both rows get its remembered tab, since which row applies is only decided
  // in Effects_UpdateBayTabs. Strips outside the table get tab 0.
  if (strip != s.last_strip) {
    BayPanel_HideList();
    const int tab = strip >= 0 && strip < kStrips ? s.tab[static_cast<std::size_t>(strip)] : 0;
    SetTab(0, tab);
    SetTab(1, tab);
    s.last_strip = strip;
  }
  // Only boards that report something have their eight racks compared; a difference between
  // plug-in and page marks the page as modified.
  for (int slot = 0; slot < 8; ++slot) {
    if (PlugCheck(slot) <= 0) continue;
    for (int r = slot * 8; r < slot * 8 + 8; ++r)
      for (int i = 0; i < kInserts; ++i)
        if (PageFx_Compare(r, i) != 0) PageFx_MarkPageModified();
  }
  Effects_UpdateBayTabs();
  const int r = s.rack;
  bool any_shown = false;
  for (const Shown& sh : s.shown) any_shown = any_shown || sh.instance != nullptr;
  // An invalid rack still enters the loop while any window is filled, otherwise views left from
  // the last rack would never be closed.
  if (RackValid(r) || any_shown) {
    for (int i = 0; i < kInserts; ++i) {
      Plug_Instance_Record* wanted = BoardIs(r, kKindRk8) ? InstanceAt(r, i) : nullptr;
      if (!HoldsPlugin(wanted)) wanted = nullptr;
      const Shown& shown = s.shown[static_cast<std::size_t>(i)];
      // Compared by handle, because an instance record can outlive the plug-in it held. The
      // emptied window can be refilled by the next line in the same pass.
      if (shown.instance != nullptr && (wanted == nullptr || shown.handle != wanted->handle)) EmptyWindow(i);
      if (wanted != nullptr && s.shown[static_cast<std::size_t>(i)].instance == nullptr) OpenWindow(i, r, wanted);
    }
  }
  BayPanel* p = BayPanel_Get();
  if (RackValid(r)) {
    if (p != nullptr)
      for (int i = 0; i < kInserts; ++i) Show(p->inserts[static_cast<std::size_t>(i)], FxSlot_IsPageIndependent(r, i));
    const bool stereo = FxPair_IsStereo(r / 2);
    const char* mono_text = stereo ? "STEREO" : "MONO";
    if (BoardIs(r, kKindRk8)) {
      for (int i = 0; i < kInserts; ++i) {
        TFEffect* w = s.windows[static_cast<std::size_t>(i)].get();
        if (w == nullptr) continue;
        // The A/B letter comes from the buffer that governs this slot, whereas the hold state
        // below comes from the current page; the two can be different buffers.
        const std::uint8_t* ab = EffectBlock_Get(EffectBlock_BufferOfSlot(r, i), r, i);
        const char* ab_text = ab != nullptr && dk::LoadI32(ab + fxblock::kActive) != 0 ? "B" : "A";
        if (w->EquAB->caption() != ab_text) w->EquAB->SetCaption(ab_text);
        const std::uint8_t* hold = EffectBlock_Get(Sel_GetPage(), r, i);
        const bool held = hold != nullptr && hold[fxblock::kHold] != 0;
        // The window stays while held: released, it closes with the button.
        if (w->Hold->On() && !held && w->visible()) w->Hide();
        // Must follow the test above: until this call On() still gives the previous pass's state,
        // and that is how a release is recognised.
        w->Hold->SetOn(held);
        w->Mono->SetOn(stereo);
        if (w->Mono->caption() != mono_text) w->Mono->SetCaption(mono_text);
      }
    }
    if (p != nullptr) {
      p->DeskoraButton1->SetOn(stereo);
      if (p->DeskoraButton1->caption() != mono_text) p->DeskoraButton1->SetCaption(mono_text);
    }
  }
  for (auto& w : s.windows) {
    if (!w || w->activated == 0) continue;
    // Cleared before the focus test, so one activation is handled once, even when the window is
    // allowed to keep the focus.
    w->activated = 0;
    // A control of the effect's view that the operator clicked keeps the keyboard and the
    // wheel (its arrows and Insert); a click on the main window takes them back.
    const plat::ui::WindowId focus = plat::ui::GetFocus();
    if (focus != plat::ui::kNoWindow && focus != w->Handle() && plat::ui::GetTopLevel(focus) == w->Handle()) continue;
    if (plat::ui::Form* main = Window_Port().main_form()) plat::ui::SetActiveWindow(main->Handle());
  }
  // Each board has four pairs, numbered through: pair 1 of board 2 is pair 9, which is racks 18
  // and 19.
  const int board = Stereo_GetBoard();
  for (int pair = 0; pair < 4; ++pair) Stereo_ShowPair(pair, FxPair_IsStereo(board * 4 + pair) ? 1 : 0);
}

int Effects_SelectedRack() { return S().rack; }

std::string Effects_LoadedName(int rack, int insert) {
  if (!RackValid(rack) || insert < 0 || insert >= kInserts) return {};
  return S().loaded[static_cast<std::size_t>(rack)][static_cast<std::size_t>(insert)];
}

TFEffect* Effects_Window(int insert) {
  if (insert < 0 || insert >= kInserts) return nullptr;
  return S().windows[static_cast<std::size_t>(insert)].get();
}

const Plug_Instance_Record* Effects_ShownInstance(int insert) {
  if (insert < 0 || insert >= kInserts) return nullptr;
  return S().shown[static_cast<std::size_t>(insert)].instance;
}

// The order matters: views close while their windows and plug-ins still exist, then the windows
// go, then the instances. Remembered places and tabs are lost with the state.
void Effects_Reset() {
  BayState& s = S();
  for (int i = 0; i < kInserts; ++i) EmptyWindow(i);
  for (auto& w : s.windows) w.reset();
  // The placed plug-ins go with the windows they show in: nothing else ends an instance, and
  // the boards' records outlive the program's end.
  for (int r = 0; r < kRacks; ++r) {
    for (int i = 0; i < kInserts; ++i) {
      Plug_Instance_Record* instance = InstanceAt(r, i);
      if (!HoldsPlugin(instance)) continue;
      if (const auto destroy = LibraryOf(instance)->Destroy) destroy(instance->handle);
      // Nulled even if the library has no Destroy entry, so HoldsPlugin answers false and no later
      // call uses the old handle.
      instance->handle = nullptr;
    }
  }
  s = BayState{};
}

namespace {
// The model has the effect bay follow a show through its screen port.
const bool g_model_port_here = [] {
  ScreenPort& port = Screen_Port();
  port.sync_plugins = Effects_SyncPlugins;
  return true;
}();
}  // namespace
