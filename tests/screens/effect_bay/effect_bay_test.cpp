// The effect bay on a recording kavi table: placements kept in line with the wanted table,
// the views of the selected rack in the bay and the effect windows, the tabs, the bay's
// handlers and its files.
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "deskora/engine/hw_sync.h"
#include "deskora/model/effect_blocks.h"
#include "deskora/model/effect_file.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/system_config.h"
#include "deskora/screens/effect_bay.h"
#include "deskora/screens/effect_bay_panel.h"
#include "deskora/windows/controls/deskora_button.h"
#include "deskora/windows/controls/onglet.h"
#include "deskora/windows/controls/ressource_bar.h"
#include "deskora/windows/effect_window.h"
#include "deskora/windows/stereo.h"
#include "platform/ui/containers.h"
#include "platform/ui/lists.h"
#include "platform/ui/pictures.h"
#include "platform/ui/text.h"
#include "plugins/framework/fxgui_api.h"
#include "tests/engine/kavi_link/recording_kavi.h"
#include "tests/screens/mix/mix_screen_fixture.h"

namespace {

// ---- A recording effects board in slot 0 ----
namespace fake {
// Runs the effect bay against a fake effects board and compares what the bay asked of it with what
// the show wanted. A test sets names, pairs or the selected strip in the model, runs
// Effects_SyncPlugins or a whole Effects_Run, and reads the fake's logs, the panel and the effect
// windows. The logs and prepared answers are shared by the whole namespace: set-up resets them
// through Install, and a test clears a log just before the step it measures. Handlers change the
// model first; the board hears of it on the next pass.
struct Place {
  int slot, position, insert;
  std::string name;
  int stereo;
  bool operator==(const Place&) const = default;
};
std::vector<Place> places;
// Looked up by plug-in name alone, whatever the slot. A name found here is answered before the
// instance record is touched, so a refused placement leaves the previous handle standing.
std::map<std::string, int> refusals;  // name -> answer
std::vector<std::string> views;       // "open main h", "close mini h", ...
std::vector<std::string> contexts;    // "get h", "set h"
int check_answer = 0;
int checks = 0;
int free_answer = 0;
int free_cpu = 37;
int free_queries = 0;
// Handles are plain numbers cast to pointers and are only compared or printed, never followed.
// Starting at 0x100 keeps them non-null, and Install leaves the counter running, so each placement
// gets a handle not used before.
std::uintptr_t next_handle = 0x100;
// Eight positions of four inserts, for slot 0 alone. The system record points into this array, so
// it is reset in place and must not move.
std::array<std::array<Plug_Instance_Record, 4>, 8> instances{};
Plug_Library_Record library{};
Plug_Kind_Entry kind{};
// What every instance reports as its context. Changing this one byte makes all placed plug-ins
// differ from their stored blocks at once.
std::uint8_t context = 0;

std::string H(void* h) { return std::to_string(reinterpret_cast<std::uintptr_t>(h)); }
int32_t OpenMain(void* h, void*, int32_t, int32_t, int32_t, int32_t) {
  views.push_back("open main " + H(h));
  return 0;
}
int32_t OpenMini(void* h, void*, int32_t, int32_t, int32_t, int32_t) {
  views.push_back("open mini " + H(h));
  return 0;
}
int32_t CloseMain(void* h) {
  views.push_back("close main " + H(h));
  return 0;
}
int32_t CloseMini(void* h) {
  views.push_back("close mini " + H(h));
  return 0;
}
int32_t Destroy(void* h) {
  views.push_back("destroy " + H(h));
  return 0;
}
// The size must match the single byte GetContext writes; a larger one would leave the rest of the
// caller's buffer unset.
int32_t ContextSize(void*) { return 1; }
int32_t GetContext(void* h, void* out) {
  contexts.push_back("get " + H(h));
  *static_cast<std::uint8_t*>(out) = context;
  return 0;
}
// Logs the call and drops the bytes, so a later GetContext still reports `context` and not what
// was set.
int32_t SetContext(void* h, const void*, int32_t) {
  contexts.push_back("set " + H(h));
  return 0;
}
int32_t ResetContext(void*, int32_t) { return 0; }

// The call is logged before the answer is chosen, so refused placements show up in `places` too. A
// rack arrives split as slot = rack / 8 and position = rack % 8: rack 9 comes as slot 1, position
// 1.
int32_t Qb8Plug(int32_t, int32_t slot, int32_t position, int32_t insert, const char* name, int32_t stereo) {
  places.push_back({slot, position, insert, name, stereo});
  if (auto r = refusals.find(name); r != refusals.end()) return r->second;
  if (slot == 0) {
    Plug_Instance_Record& i = instances[static_cast<std::size_t>(position)][static_cast<std::size_t>(insert)];
    // Wiping the record first means an empty name leaves both kind and handle null, which is how
    // an insert without a plug-in looks. The old handle goes without a "destroy" entry in the log.
    i = {};
    if (name[0] != '\0') {
      i.kind = &kind;
      i.handle = reinterpret_cast<void*>(next_handle++);
    }
  }
  return 0;
}
int32_t Qb8Check(int32_t, int32_t slot) {
  ++checks;
  return slot == 0 ? check_answer : 0;
}
// Both results are written even when the answer is a failure, so a blank label after free_answer =
// -1 comes from the answer and not from a missing number. The panel shows the second one, 37.
int32_t FreeCpu(int32_t, int32_t, int32_t* a, int32_t* b) {
  ++free_queries;
  *a = 90;
  *b = free_cpu;
  return free_answer;
}
// Each line is a number, " - " and the name, the form BayChoice_Name takes apart. "None" is not
// among them; the panel adds it as the last item.
int32_t FreeList(int32_t, int32_t, Kavi_String_List* list) {
  list->count = 2;
  std::strcpy(list->lines[0], "3 - rivulet");
  std::strcpy(list->lines[1], "12 - bastion");
  return list->count;
}

// Resets every log and answer, then builds the board from the inside out: kind, library entries,
// information block, system record, table. The clearing has to come first, since it would wipe the
// entries and pointers set below.
void Install(int board_type) {
  places.clear();
  refusals.clear();
  views.clear();
  contexts.clear();
  check_answer = checks = free_answer = free_queries = 0;
  free_cpu = 37;
  instances = {};
  library = {};
  kind = {};
  context = 0;
  // Eight bytes are the seven letters and the terminator.
  std::memcpy(kind.name, "rivulet", 8);
  kind.library = &library;
  library.OpenMainView = OpenMain;
  library.OpenMiniView = OpenMini;
  library.CloseMainView = CloseMain;
  library.CloseMiniView = CloseMini;
  library.Destroy = Destroy;
  library.GetContextSize = ContextSize;
  library.GetContext = GetContext;
  library.SetContext = SetContext;
  library.ResetContext = ResetContext;
  // The information block is raw bytes, so the 32-bit numbers are copied in and no alignment is
  // assumed.
  auto put = [](std::uint8_t* at, std::uint32_t v) { std::memcpy(at, &v, 4); };
  put(library.information + FXGUI_INFO_MAIN_WIDTH, 400);
  put(library.information + FXGUI_INFO_MAIN_HEIGHT, 200);
  put(library.information + FXGUI_INFO_MINI_WIDTH, 297);
  put(library.information + FXGUI_INFO_MINI_HEIGHT, 59);
  std::strcpy(reinterpret_cast<char*>(library.information + FXGUI_INFO_DESCRIPTION), "Rivulet reverb");
  auto& record = Kavi_SystemRecord();
  record.racks[0].slots[0].board_type = static_cast<std::uint8_t>(board_type);
  for (int p = 0; p < 8; ++p)
    for (int i = 0; i < 4; ++i) record.racks[0].slots[0].instances[p][i] = &instances[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)];
  auto& table = record.table;
  table.entry[KAVI_POS_QB8_PLUG] = reinterpret_cast<Kavi_Entry>(&Qb8Plug);
  table.entry[KAVI_POS_QB8_PLUG_CHECK] = reinterpret_cast<Kavi_Entry>(&Qb8Check);
  table.entry[KAVI_POS_FREE_CPU_CYCLE_MEASURE] = reinterpret_cast<Kavi_Entry>(&FreeCpu);
  table.entry[KAVI_POS_RESSOURCE_PLUG_FREE_QB8] = reinterpret_cast<Kavi_Entry>(&FreeList);
}
// Meaningful for racks 0 to 7 only. The remainder would turn rack 13 into position 5 and give the
// handle of rack 5, as the other slots keep no instances.
void* HandleAt(int rack, int insert) {
  return instances[static_cast<std::size_t>(rack % 8)][static_cast<std::size_t>(insert)].handle;
}
}  // namespace fake

constexpr int kAuxStrip = 64;    // mix 0
constexpr int kSpeedStrip = 78;  // neither input nor mix

class Bay : public MixScreenTest {
 protected:
  // The recording table goes in first and the fake's four entries over it. The Effects_Run at the
  // end creates the panel and windows that P() and Effects_Window rely on; its placements are
  // cleared so that a test sees only its own.
  void SetUp() override {
    MixScreenTest::SetUp();
    recording_kavi::Install(kKaviLocal);
    fake::Install(BOARD_RK8);
    State_SetAt(StateKey::BoardTable, 0, 0, 0, BOARD_RK8);
    EffectBlocks_Free();
    EffectBlocks_Allocate();
    Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
    SelectMixRack(5);
    Effects_Run();  // the windows exist, nothing placed
    fake::places.clear();
  }
  // Effects_Reset closes and destroys through the fake's library, so it runs while that is still
  // installed. The resync flag is cleared because a test may leave it set, and the next
  // Effects_SyncPlugins would then place all 256 inserts.
  void TearDown() override {
    Effects_Reset();
    HwSync_ClearEffectsResync();
    MixScreenTest::TearDown();
  }
  // The AUX strip selected, its mix on processing channel `rack`, tab `tab`.
  static void SelectMixRack(int rack, int tab = 0) {
    Page_Init(kPage, PageSection::Mixes, 0, PageField::MixChannel, 0, 0, rack);
    State_Set(StateKey::CurrentStrip, kAuxStrip);
    // Set-up calls this before the first Effects_Run, when there may be no panel yet.
    if (BayPanel_Get()) BayPanel_Get()->Onglet2->SetOngletSelect(tab);
  }
  static BayPanel& P() { return *BayPanel_Get(); }
  static std::uint8_t* Block(int buffer, int rack, int insert) { return EffectBlock_Get(buffer, rack, insert); }
  static bool Modified() { return Page_Get(kPage, PageSection::Header, 0, PageField::Modified) == 1; }
  static void ClearModified() { Page_Set(kPage, PageSection::Header, 0, PageField::Modified, 0, 0, 0); }
  std::string Path(const std::string& name) const { return (root() / name).string(); }
  static std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

// ---- Placements ----

TEST_F(Bay, PlacementsFollowTheWantedTableAndARefusalIsNeverRetried) {
  // Rack 5 is slot 0, position 5. Rack 9 is slot 1, position 1, and belongs to pair 9 / 2 = 4, so
  // only its placement carries the stereo flag.
  FxSlot_SetName(5, 0, "rivulet");
  FxSlot_SetName(9, 3, "bastion");
  FxPair_SetStereo(4, true);
  Effects_SyncPlugins();
  EXPECT_EQ(fake::places, (std::vector<fake::Place>{{0, 5, 0, "rivulet", 0}, {1, 1, 3, "bastion", 1}}));
  EXPECT_EQ(Effects_LoadedName(5, 0), "rivulet");
  fake::places.clear();
  Effects_SyncPlugins();
  EXPECT_TRUE(fake::places.empty()) << "nothing changed, nothing sent";

  // A budget refusal empties the wanted name; the next pass hands "" over once.
  fake::refusals["heavy"] = -2;
  FxSlot_SetName(5, 0, "heavy");
  Effects_SyncPlugins();
  EXPECT_EQ(FxSlot_GetName(5, 0), "");
  // The loaded name records what was last sent, even when refused. Wanted "" against loaded
  // "heavy" is the difference that sends "" once; after that both are empty and the second pass is
  // silent.
  EXPECT_EQ(Effects_LoadedName(5, 0), "heavy");
  fake::places.clear();
  Effects_SyncPlugins();
  Effects_SyncPlugins();
  EXPECT_EQ(fake::places, (std::vector<fake::Place>{{0, 5, 0, "", 0}}));

  // No effects board answering (-1) keeps the show's name.
  fake::refusals["absent"] = -1;
  FxSlot_SetName(6, 1, "absent");
  Effects_SyncPlugins();
  EXPECT_EQ(FxSlot_GetName(6, 1), "absent");
}

// The program's end takes the placed plug-ins with the windows: every instance is destroyed
// once, its views closed first, and a second reset destroys nothing more.
TEST_F(Bay, TheEndDestroysEveryPlacedInstanceOnce) {
  FxSlot_SetName(5, 0, "rivulet");
  FxSlot_SetName(6, 2, "rivulet");
  Effects_SyncPlugins();
  const std::string first = fake::H(fake::HandleAt(5, 0)), second = fake::H(fake::HandleAt(6, 2));
  fake::views.clear();
  Effects_Reset();
  const auto destroyed = std::count_if(fake::views.begin(), fake::views.end(),
                                       [](const std::string& v) { return v.rfind("destroy ", 0) == 0; });
  // Two entries in all, with both handles found among them, means that neither instance was
  // destroyed twice.
  EXPECT_EQ(destroyed, 2);
  EXPECT_NE(std::find(fake::views.begin(), fake::views.end(), "destroy " + first), fake::views.end());
  EXPECT_NE(std::find(fake::views.begin(), fake::views.end(), "destroy " + second), fake::views.end());
  fake::views.clear();
  Effects_Reset();
  EXPECT_TRUE(fake::views.empty());
}

TEST_F(Bay, AReloadStoresAndPlacesEveryInsertThenClears) {
  FxSlot_SetName(5, 0, "rivulet");
  Effects_SyncPlugins();
  // Taken before the reload because placing the plug-in again gives position 5 a new handle. The
  // first context call has to name the old one, or the settings would be read from the fresh
  // instance.
  void* before = fake::HandleAt(5, 0);
  fake::places.clear();
  fake::contexts.clear();
  HwSync_SetEffectsResync();
  Effects_SyncPlugins();
  // 64 racks of 4 inserts make 256, over all eight slots, although only one insert has a name.
  EXPECT_EQ(fake::places.size(), 256u) << "empty inserts too";
  EXPECT_EQ(fake::contexts.front(), "get " + fake::H(before)) << "stored before it is placed again";
  EXPECT_EQ(HwSync_GetEffectsResync(), 0);
  fake::places.clear();
  Effects_SyncPlugins();
  EXPECT_TRUE(fake::places.empty());
}

TEST_F(Bay, AChangedContextMarksThePageOnlyWhenItDiffers) {
  FxSlot_SetName(5, 0, "rivulet");
  Effects_Run();
  // Storing first makes the page's block agree with the plug-in's context of 0, so the check that
  // follows finds no difference. With context 9 the same check marks the page. With check_answer
  // back at 0 the board reports no change, and context 11 goes unnoticed.
  PageFx_Store(5, 0);
  ClearModified();
  fake::check_answer = 1;
  Effects_Run();
  EXPECT_FALSE(Modified());
  fake::context = 9;
  Effects_Run();
  EXPECT_TRUE(Modified());
  ClearModified();
  fake::check_answer = 0;
  fake::context = 11;
  Effects_Run();
  EXPECT_FALSE(Modified());
}

// ---- Views ----

TEST_F(Bay, TheSelectedRacksViewsOpenAndCloseInOrderAndWindowsComeBackWhereTheyWere) {
  FxSlot_SetName(5, 0, "rivulet");
  FxSlot_SetName(3, 0, "rivulet");
  Block(kPage, 5, 0)[fxblock::kHold] = 1;
  Effects_Run();
  const std::string h5 = fake::H(fake::HandleAt(5, 0)), h3 = fake::H(fake::HandleAt(3, 0));
  // Mini opens before main, and below main closes before mini: the reverse order, with the old
  // rack fully closed before the new one opens.
  EXPECT_EQ(fake::views, (std::vector<std::string>{"open mini " + h5, "open main " + h5}));
  TFEffect* w = Effects_Window(0);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->visible()) << "hold byte set";
  EXPECT_EQ(w->caption(), " " + Page_GetText(kPage, PageSection::ProcChannels, 5, PageField::ShortName) + " - Rivulet reverb");
  // The plug-in's main view is 200 high, so the window adds 50 of its own.
  EXPECT_EQ(w->ClientSize().height, 250);
  EXPECT_EQ(w->rack, 5);
  // A place to come back to. The window object is shared by insert 0 of every rack, so its bounds
  // have to be remembered for each rack.
  w->SetBounds(plat::ui::Rect{140, 90, 140 + w->Width(), 90 + w->Height()});

  fake::views.clear();
  SelectMixRack(3);
  Effects_Run();
  EXPECT_EQ(fake::views, (std::vector<std::string>{"close main " + h5, "close mini " + h5, "open mini " + h3, "open main " + h3}));
  EXPECT_FALSE(w->visible()) << "no hold byte on rack 3";
  // Moved while rack 3 is shown, so 140, 90 below can only come from what was kept for rack 5.
  w->SetBounds(plat::ui::Rect{0, 0, w->Width(), w->Height()});

  SelectMixRack(5);
  Effects_Run();
  EXPECT_EQ(w->Left(), 140);
  EXPECT_EQ(w->Top(), 90);
  fake::views.clear();
  Effects_Run();
  EXPECT_TRUE(fake::views.empty()) << "nothing changed, nothing reopened";
}

TEST_F(Bay, TheShownRackFollowsStereoPairsBoardsAndScreens) {
  FxSlot_SetName(4, 1, "rivulet");
  FxSlot_SetName(0, 0, "rivulet");
  // `stereo_pair` is the one pair set to stereo, -1 for none. `rack` is the number expected on the
  // label, and `views` tells whether any view may open.
  struct Case {
    const char* what;
    int screen, strip, channel, board, stereo_pair, rack;
    bool views;
  };
  // Channel 5 lies in pair 5 / 2 = 2. In stereo the even rack 4 is shown, whose insert 1 holds a
  // plug-in; in mono rack 5 is shown, which is empty. Where there is no rack, pair 0 is stereo:
  // integer division takes -1 / 2 to 0, and the answer must still be -1.
  const Case cases[] = {
      {"odd rack of a stereo pair shows the even one", kScreenMix, kAuxStrip, 5, BOARD_RK8, 2, 4, true},
      {"mono pair", kScreenMix, kAuxStrip, 5, BOARD_RK8, -1, 5, false},
      {"another screen: none, pair 0 stereo", kScreenKavi, kAuxStrip, 1, BOARD_RK8, 0, -1, false},
      {"a strip without rack", kScreenMix, kSpeedStrip, 1, BOARD_RK8, 0, -1, false},
      {"type-8 board: placements, no views", kScreenMix, kAuxStrip, 5, BOARD_QB8ZR, 2, 4, false},
      {"a channel above 63", kScreenMix, kAuxStrip, 70, BOARD_RK8, -1, 70, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Kavi_SystemRecord().racks[0].slots[0].board_type = static_cast<std::uint8_t>(c.board);
    // Every pair is written, not just the chosen one, so the stereo pair of the case before does
    // not linger.
    for (int pair = 0; pair < 32; ++pair) FxPair_SetStereo(pair, pair == c.stereo_pair);
    Screen_SetStateForTests({c.screen, 0, c.screen});
    SelectMixRack(c.channel);
    // Has to follow SelectMixRack, which selects the AUX strip itself and would undo the case's
    // own strip.
    State_Set(StateKey::CurrentStrip, c.strip);
    fake::views.clear();
    fake::free_queries = 0;
    Effects_Run();
    EXPECT_EQ(Effects_SelectedRack(), c.rack);
    EXPECT_EQ(P().Label4->caption(), std::to_string(c.rack));
    // Only entries that begin with "open" count, since the pass may also log the closing of the
    // previous case's views.
    bool opened = false;
    for (const auto& v : fake::views) opened = opened || v.rfind("open", 0) == 0;
    EXPECT_EQ(opened, c.views);
    EXPECT_EQ(Effects_ShownInstance(0) != nullptr || Effects_ShownInstance(1) != nullptr, c.views);
    // Outside racks 0 to 63 the board must not even be asked for its free cpu, and the label stays
    // empty.
    if (c.rack < 0 || c.rack > 63) {
      EXPECT_EQ(fake::free_queries, 0);
      EXPECT_EQ(P().Label3->caption(), "");
    }
  }
}

TEST_F(Bay, FreeCpuButtonsAndTheStereoForm) {
  // Channel 5 on a stereo pair: rack 4 is shown.
  FxSlot_SetName(4, 0, "rivulet");
  FxSlot_SetPageIndependent(4, 2, true);
  // Set in the live block only. Insert 2 is page-independent and reads that one, giving "B";
  // insert 1 reads the page's block and shows "A".
  Block(PageBuf_Live(), 4, 2)[fxblock::kActive] = 1;
  Block(kPage, 4, 0)[fxblock::kHold] = 1;
  Stereo_CreateForm();
  Stereo_ShowBoard(2);
  FxPair_SetStereo(2, true);
  FxPair_SetStereo(9, true);
  SelectMixRack(5, 0);
  Effects_Run();
  EXPECT_EQ(P().Label3->caption(), "Free cpu 37%");
  EXPECT_EQ(P().DeskoraButton1->caption(), "STEREO");
  EXPECT_TRUE(P().DeskoraButton1->On());
  EXPECT_EQ(Effects_Window(2)->EquAB->caption(), "B") << "the live block of a page-independent insert";
  EXPECT_EQ(Effects_Window(1)->EquAB->caption(), "A");
  EXPECT_TRUE(Effects_Window(0)->Hold->On());
  EXPECT_EQ(Effects_Window(0)->Mono->caption(), "STEREO");
  EXPECT_TRUE(P().inserts[2]->visible());
  EXPECT_FALSE(P().inserts[1]->visible());
  // Board 2 shows pairs 8 to 11, so stereo pair 9 lights button 9 - 8 = 1. Pair 2 is stereo as
  // well but belongs to board 0 and lights nothing here.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Stereo().buttons[static_cast<std::size_t>(k)]->On(), k == 1) << k;
  fake::free_answer = -1;
  Effects_Run();
  EXPECT_EQ(P().Label3->caption(), "");
  // Hold pressed again: the window it held closes with it.
  ASSERT_TRUE(Effects_Window(0)->visible());
  Effects_Window(0)->HoldMouseDown(plat::ui::Button::Left, 0, 4, 4);
  Effects_Run();
  EXPECT_FALSE(Effects_Window(0)->Hold->On());
  EXPECT_FALSE(Effects_Window(0)->visible());
  Stereo_DestroyForm();
}

// ---- Tabs ----

TEST_F(Bay, TabsFollowTheStripKindAndAreKeptPerStrip) {
  // A mix strip: Onglet2, its tab is the panel mode.
  SelectMixRack(5, 0);
  Effects_Run();
  EXPECT_TRUE(P().Onglet2->visible());
  EXPECT_FALSE(P().Onglet1->visible());
  EXPECT_TRUE(P().Panel2->visible()) << "processing channel 5 is on the effects board";
  P().Onglet2->SetOngletSelect(2);
  Effects_Run();
  // Another strip: Onglet3 only; coming back restores tab 2.
  State_Set(StateKey::CurrentStrip, kSpeedStrip);
  Effects_Run();
  EXPECT_TRUE(P().Onglet3->visible());
  EXPECT_FALSE(P().Onglet2->visible());
  EXPECT_FALSE(P().Panel2->visible());
  State_Set(StateKey::CurrentStrip, kAuxStrip);
  Effects_Run();
  EXPECT_EQ(P().Onglet2->ReadOngletSelect(), 2);

  // An input strip: a disabled selected tab moves to the one before it.
  State_Set(StateKey::CurrentStrip, 0);
  Effects_Run();
  EXPECT_TRUE(P().Onglet1->visible());
  P().Onglet1->SetOngletSelect(2);
  Effects_Run();
  // The selection ends on 0 after a single pass; it does not stop on tab 1.
  EXPECT_EQ(P().Onglet1->ReadOngletSelect(), 0) << "neither the output nor the insert is on an effects board";
  EXPECT_FALSE(P().Panel2->visible());

  // Another screen hides everything.
  Screen_SetStateForTests({kScreenPatchInput, 0, kScreenPatchInput});
  Effects_Run();
  for (plat::ui::Control* c : std::initializer_list<plat::ui::Control*>{P().Panel2, P().Onglet1, P().Onglet2, P().Onglet3})
    EXPECT_FALSE(c->visible());
  EXPECT_EQ(Effects_SelectedRack(), -1);
}

// ---- Handlers ----

TEST_F(Bay, ChoiceNames) {
  // The name starts after the first " - ", so a later one stays part of it: "5 - a - b" gives "a -
  // b". "None" in either spelling means no plug-in.
  const std::pair<const char*, const char*> cases[] = {
      {"3 - rivulet", "rivulet"}, {"12 - rivulet", "rivulet"}, {"None", ""}, {"NONE", ""}, {"5 - a - b", "a - b"}};
  for (const auto& [line, name] : cases) EXPECT_EQ(BayChoice_Name(line), name) << line;
}

TEST_F(Bay, AnOperatorChoosesAPluginAndFlipsMonoAndThePageFlag) {
  SelectMixRack(5);
  Effects_Run();
  ClearModified();
  BayPanel_ImageClick(1);
  ASSERT_TRUE(P().ListBox1->visible());
  EXPECT_EQ(P().ListBox1->items, (std::vector<std::string>{"3 - rivulet", "12 - bastion", "None"}));
  EXPECT_EQ(P().ListBox1->Top(), P().Panel2->Top() + P().choice[1]->Top());
  P().ListBox1->SetItemIndex(1);
  char enter = 13;
  BayPanel_ListBox1KeyPress(enter);
  EXPECT_FALSE(P().ListBox1->visible());
  EXPECT_EQ(FxSlot_GetName(5, 1), "bastion");
  EXPECT_TRUE(Modified());
  fake::places.clear();
  Effects_Run();
  // The choice only changed the wanted name; this pass is what tells the board. Rack 5, insert 1
  // arrives as slot 0, position 5, insert 1.
  EXPECT_EQ(fake::places, (std::vector<fake::Place>{{0, 5, 1, "bastion", 0}}));

  BayPanel_DeskoraButton1Click();
  // The button acts on the pair of the rack shown, 5 / 2 = 2, and asks for a full reload through
  // the resync flag.
  EXPECT_TRUE(FxPair_IsStereo(2));
  EXPECT_EQ(HwSync_GetEffectsResync(), 1);
  BayPanel_Image11Click(3);
  EXPECT_TRUE(FxSlot_IsPageIndependent(5, 3));
  BayPanel_Image11Click(3);
  EXPECT_FALSE(FxSlot_IsPageIndependent(5, 3));

  // Escape closes the list and chooses nothing.
  BayPanel_ImageClick(0);
  char escape = 27;
  BayPanel_ListBox1KeyPress(escape);
  EXPECT_FALSE(P().ListBox1->visible());
  EXPECT_EQ(FxSlot_GetName(5, 0), "");
}

TEST_F(Bay, WithoutARackTheHandlersChangeNothing) {
  // The handlers take their rack from the caption of Label4, so the text alone puts them out of
  // range: below 0, just past the last rack 63, far past it, and no number at all.
  for (const char* label : {"-1", "255", "64", ""}) {
    SCOPED_TRACE(label);
    P().Label4->SetCaption(label);
    const ConsoleState before = State_Block();
    BayPanel_ImageClick(0);
    EXPECT_FALSE(P().ListBox1->visible());
    BayPanel_DeskoraButton1Click();
    BayPanel_Image11Click(0);
    BayPanel_SaveClick();
    BayPanel_LOADClick();
    EXPECT_EQ(HwSync_GetEffectsResync(), 0);
    EXPECT_TRUE(State_Block().bytes == before.bytes);
    EXPECT_EQ(plat::ui::PendingModalScripts(), 0u);
  }
}

TEST_F(Bay, PassStepsOnTheMainWindow) {
  BayPanel_RessourceBar1Click();
  BayPanel_PassTime(7, true);
  EXPECT_EQ(P().RessourceBar1->GetMax(), 0) << "not on the first pass";
  BayPanel_PassTime(7, false);
  BayPanel_PassTime(3, false);
  // The maximum holds the largest time seen, 7, and the progress is what the last pass left of it:
  // 7 - 3 = 4.
  EXPECT_EQ(P().RessourceBar1->GetMax(), 7);
  EXPECT_EQ(P().RessourceBar1->GetProgress(), 4);
  BayPanel_CountUpdatingPass();
  BayPanel_CountUpdatingPass();
  EXPECT_EQ(P().Panel12->caption(), "2");
  BayPanel_Panel12DblClick();
  EXPECT_EQ(P().Panel12->caption(), "0");
  BayPanel_FirstPass();
  EXPECT_FALSE(P().Panel1->visible());
  SysCfg_Set(21, 1);
  BayPanel_FirstPass();
  EXPECT_TRUE(P().Panel1->visible());
  // The insert lamps of the current mix strip's object.
  PageObj_Set(kPage, 23, Topology_StripObject(kPage, kAuxStrip), 36, 1);
  State_Set(StateKey::CurrentStrip, kAuxStrip);
  BayPanel_LampTabs();
  EXPECT_TRUE(P().Onglet2->OngletAllume(1));
  EXPECT_FALSE(P().Onglet2->OngletAllume(2));
  // A press on the main window closes the choice list.
  P().Label4->SetCaption("5");
  BayPanel_ImageClick(0);
  MainWindow_MouseDown(plat::ui::Button::Left, 0, 400, 500);
  EXPECT_FALSE(P().ListBox1->visible());
  char enter = 13;
  BayPanel_TreeView1KeyPress(P().Label13, enter);
  EXPECT_FALSE(P().Label13->visible());
}

// ---- Bay files ----

TEST_F(Bay, ABayFileHoldsFourNamesAndBlocksAndLoadsIntoAnotherRack) {
  FxSlot_SetName(5, 0, "rivulet");
  FxSlot_SetName(5, 3, "bastion");
  FxSlot_SetPageIndependent(5, 3, true);
  Block(kPage, 5, 1)[100] = 0x11;
  Block(PageBuf_Live(), 5, 3)[200] = 0x33;
  Block(kPage, 5, 3)[200] = 0x44;  // not the insert's block
  const std::string path = Path("one.bay");
  ASSERT_EQ(BayFile_Save(5, path), 1);
  const auto bytes = ReadAll(path);
  // Four records of 1,053 bytes, each a 32-byte name followed by a 1,021-byte block: 4 * 1,053 =
  // 4,212. Byte 100 of insert 1's block is therefore at 1,053 + 32 + 100 = 1,185.
  ASSERT_EQ(bytes.size(), 4212u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "rivulet");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 3 * 1053)), "bastion");
  EXPECT_EQ(bytes[32 + 1053 + 100], 0x11);
  EXPECT_EQ(bytes[32 + 3 * 1053 + 200], 0x33) << "a page-independent insert saves the live block";

  // Into rack 6: names replaced, blocks loaded, each insert applied.
  FxSlot_SetName(6, 2, "old");
  fake::contexts.clear();
  ClearModified();
  ASSERT_EQ(BayFile_Load(6, path), 1);
  EXPECT_TRUE(Modified()) << "the plug-ins agree with the blocks loaded: no pass would mark the page";
  EXPECT_EQ(FxSlot_GetName(6, 0), "rivulet");
  EXPECT_EQ(FxSlot_GetName(6, 2), "");
  EXPECT_EQ(Block(kPage, 6, 1)[100], 0x11);
  // Insert 3 follows the page on rack 6, so the bytes saved from rack 5's live block land in the
  // page's block. The page-independent flag does not travel with the file.
  EXPECT_EQ(Block(kPage, 6, 3)[200], 0x33);

  // A 32-character name without terminator is cut to 31; a longer file loads its first 4,212.
  auto longer = bytes;
  std::memset(longer.data(), 'x', 32);
  longer.push_back(0xEE);
  Write(path, longer);
  ASSERT_EQ(BayFile_Load(6, path), 1);
  EXPECT_EQ(FxSlot_GetName(6, 0), std::string(31, 'x'));
}

TEST_F(Bay, ShortFilesAndFailedSavesChangeNothingAndSaySo) {
  FxSlot_SetName(6, 0, "kept");
  std::filesystem::create_directory(root() / "dir.bay");
  Write(Path("empty.bay"), {});
  // One byte short of the four records, the longest file that must still be refused.
  Write(Path("short.bay"), std::vector<std::uint8_t>(4211, 'a'));
  for (const char* name : {"empty.bay", "short.bay", "dir.bay", "missing.bay"}) {
    SCOPED_TRACE(name);
    msgbox_seam::Reset();
    const ConsoleState before = State_Block();
    EXPECT_EQ(BayFile_Load(6, Path(name)), 0);
    EXPECT_TRUE(State_Block().bytes == before.bytes);
    EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"), (std::vector<std::string>{"MsgBox_Ok File read error :\n" + Path(name)}));
  }
  // A save that cannot be written keeps the previous file.
  Write(Path("prev.bay"), {1, 2, 3});
  msgbox_seam::Reset();
  fileio::InjectWriteFault(1, fileio::WriteFault::NoSpace);
  EXPECT_EQ(BayFile_Save(6, Path("prev.bay")), 0);
  fileio::ClearWriteFault();
  EXPECT_EQ(ReadAll(Path("prev.bay")), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok").size(), 1u);
}

TEST_F(Bay, SaveAndLoadThroughTheirDialogs) {
  // The effects folder sits beside the program's folder.
  std::filesystem::create_directory(root() / "DESKORA");
  // The effects folder is found from the working directory: with DESKORA current, bay files land
  // in root()/EFFECTS. The directory belongs to the whole process, so the test leaves it again at
  // its end.
  std::filesystem::current_path(root() / "DESKORA");
  SelectMixRack(5);
  Effects_Run();
  FxSlot_SetName(5, 2, "rivulet");
  // The script has to be queued before the click, because the click returns only once the dialog
  // has closed. The name is typed without an extension, and the file is still saved as DIALOG.bay.
  plat::ui::PushModalScript([](plat::ui::ModalContext& ctx) {
    ctx.SetText("FileName", "DIALOG");
    ctx.Click("OK");
  });
  BayPanel_SaveClick();
  const auto saved = std::filesystem::path(Effect_PresetFolder()) / "DIALOG.bay";
  ASSERT_TRUE(std::filesystem::exists(saved));
  SelectMixRack(6);
  Effects_Run();
  plat::ui::PushModalScript([](plat::ui::ModalContext& ctx) {
    ctx.SetText("FileName", "DIALOG.bay");
    ctx.Click("OK");
  });
  BayPanel_LOADClick();
  EXPECT_EQ(FxSlot_GetName(6, 2), "rivulet");
  plat::ui::PushModalScript([](plat::ui::ModalContext& ctx) { ctx.Click("Cancel"); });
  FxSlot_SetName(6, 2, "");
  BayPanel_LOADClick();
  EXPECT_EQ(FxSlot_GetName(6, 2), "");
  // The main loop runs behind the dialog: a recall that brings another page or shows another
  // rack meanwhile turns LOAD and SAVE down with a word, and neither rack nor file changes.
  const int pages = State_Get(StateKey::PageCount);
  const int shown = State_Get(StateKey::CurrentPage);
  for (const bool page : {false, true})
    for (const bool load : {true, false}) {
      SCOPED_TRACE(std::string(load ? "LOAD" : "SAVE") + (page ? ", another page" : ", another rack"));
      // With a count of shown + 2, page shown + 1 exists, so the script can move to it.
      State_Set(StateKey::PageCount, page ? shown + 2 : pages);
      State_Set(StateKey::CurrentPage, shown);
      SelectMixRack(6);
      Effects_Run();
      plat::ui::PushModalScript([load, page](plat::ui::ModalContext& ctx) {
        if (page) {
          State_Set(StateKey::CurrentPage, State_Get(StateKey::CurrentPage) + 1);
        } else {
          SelectMixRack(7);
          // Selecting a strip does not change the rack shown by itself; this pass puts rack 7 on
          // the panel while the dialog is still open.
          Effects_Run();
        }
        ctx.SetText("FileName", load ? "DIALOG.bay" : "OTHER.bay");
        ctx.Click("OK");
      });
      msgbox_seam::Reset();
      if (load) BayPanel_LOADClick();
      else BayPanel_SaveClick();
      const char* word = load ? "MsgBox_Ok THE RACK SHOWN HAS CHANGED, NOTHING LOADED"
                              : "MsgBox_Ok THE RACK SHOWN HAS CHANGED, NOTHING SAVED";
      EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"), (std::vector<std::string>{word}));
    }
  State_Set(StateKey::CurrentPage, shown);
  State_Set(StateKey::PageCount, pages);
  EXPECT_EQ(FxSlot_GetName(6, 2), "");
  // Rack 7 is the one shown when OK is pressed, so a load that went there instead of to rack 6
  // would appear here.
  EXPECT_EQ(FxSlot_GetName(7, 2), "");
  EXPECT_FALSE(std::filesystem::exists(root() / "EFFECTS" / "OTHER.bay"));
  EXPECT_TRUE(std::filesystem::exists(root() / "EFFECTS" / "DIALOG.bay"));
  std::filesystem::current_path(root());
}

// ---- Old effect files ----

// Every change of a slot's plug-in - the operator's choice, a bay file, a placement the board
// refuses - first marks the open show's effect files written before blocks were marked, for
// the slots they were written for.
TEST_F(Bay, EachChangeOfASlotMarksTheShowsOldEffectFilesFirst) {
  State_SetName(StateKey::ShowName, 0, "BAYSHOW");
  const auto folder = root() / "FILES12J/BAYSHOW";
  std::filesystem::create_directories(folder);
  const std::string page_fx = (folder / "PAGE1.FX").string();
  const std::string bay = Path("two.bay");
  FxSlot_SetName(5, 1, "bastion");
  ASSERT_EQ(BayFile_Save(5, bay), 1);
  // The bay file now holds "bastion" for insert 1. Emptying the slot lets each case start without
  // it, so the name found afterwards comes from the change itself.
  FxSlot_SetName(5, 1, "");
  fake::refusals["heavy"] = -2;
  struct Case {
    const char* what;
    const char* written_for;  // the plug-in of (5, 0) when the file was written
    std::function<void()> change;
  } cases[] = {
      {"a choice in the list", "rivulet",
       [] {
         BayPanel_ImageClick(1);
         P().ListBox1->SetItemIndex(0);
         BayPanel_ListBox1DblClick();
         EXPECT_EQ(FxSlot_GetName(5, 1), "rivulet");
       }},
      {"a bay file", "rivulet",
       [&bay] {
         ASSERT_EQ(BayFile_Load(5, bay), 1);
         EXPECT_EQ(FxSlot_GetName(5, 1), "bastion");
       }},
      {"a placement the board refuses", "heavy",
       [] {
         Effects_SyncPlugins();
         EXPECT_EQ(FxSlot_GetName(5, 0), "");
       }},
  };
  // Each case names (5, 0), writes an unmarked file, makes its change and reads the file back. The
  // first changes insert 1, yet the mark is expected for insert 0, the slot the file was written
  // for.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EffectFile_ResetForTests();
    FxSlot_SetName(5, 0, c.written_for);
    // One block of zeros, as a console wrote it before the mark: its sum is zero too.
    Write(page_fx, std::vector<std::uint8_t>(1021 + 4, 0));
    c.change();
    const auto file = ReadAll(page_fx);
    // Still 1,021 + 4 bytes: the mark overwrites the first eight in place and the file does not
    // grow.
    ASSERT_EQ(file.size(), 1025u);
    std::vector<std::uint8_t> mark = {fxfile::kMarkTag, 5, 0, 0, 0, 0, 0, 0};
    const std::uint32_t code = EffectFile_NameCode(c.written_for);
    std::memcpy(mark.data() + fxfile::kMarkCode, &code, 4);
    // The code is that of the name the slot had when the file was written. In the refused case (5,
    // 0) is already empty by now, so a mark made after the change could not carry the code of
    // "heavy".
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 8), mark);
    for (int i = 0; i < 4; ++i) FxSlot_SetName(5, i, "");
  }
  EffectFile_ResetForTests();
}

}  // namespace
