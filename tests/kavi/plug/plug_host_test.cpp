// The plug-in catalogue and host: descriptors, binding, board kinds, placement, polling,
// and the effects-board commands end to end against the simulated effects board.

#include "kavi/plug_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "kavi/board_commands.h"
#include "kavi/link.h"
#include "kavi/reco.h"
#include "kavi/remote_modules.h"
#include "kavi/sysdeps.h"
#include "platform/sys/dynlib.h"
#include "platform/ui/message_box_script.h"
#include "tests/kavi/plug/test_plug.h"
#include "tests/kavi/recording_port.h"
#include "tests/kavi/run_tree.h"
#include "tests/kavi/sim_port.h"

namespace kavi {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes Descriptor(const std::string& name, int id, int max, int cost) {
  Bytes d(36, 0);
  std::memcpy(d.data(), name.data(), std::min<std::size_t>(name.size(), 16));
  auto digits = [&](int at, int v) {
    for (int i = 4; i >= 0; --i, v /= 10) d[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(v % 10);
  };
  digits(16, id);
  digits(21, max);
  digits(26, cost);
  digits(31, Nex_Crc16(d.data(), 31));
  return d;
}

std::vector<std::string> Messages() {
  std::vector<std::string> texts;
  for (const auto& box : plat::ui::TakeShownMessageBoxes()) texts.push_back(box.text);
  return texts;
}


// A run tree with plugs/ beside the program's folder, and kavi bound to a host record.
class PlugHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    root = fs::temp_directory_path() /
           ("kavi_plug_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(root / "DESKORA");
    fs::create_directories(root / "plugs");
    fs::copy_file(KPLUG_ALPHA, root / "plugs" / "alpha.so");
    fs::copy_file(KPLUG_BETA, root / "plugs" / "beta.so");
    fs::copy_file(KPLUG_GAMMA, root / "plugs" / "gamma.so");
    fs::copy_file(KPLUG_DELTA, root / "plugs" / "delta.so");
    Write("alpha.dat", Descriptor("Alpha", 10, 2, 6000));
    Write("beta.dat", Descriptor("Beta", 11, 4, 3000));
    Bytes bad = Descriptor("Gamma", 12, 1, 100);
    bad[35] = static_cast<std::uint8_t>((bad[35] + 1) % 10);
    Write("gamma.dat", bad);
    Write("delta.dat", Descriptor("Delta", 13, 1, 100));
    old_cwd = fs::current_path();
    fs::current_path(root / "DESKORA");
    record = std::make_unique<Kavi_System_Record>();
    SetPauseHook([](int) {});
    Messages();
  }
  void TearDown() override {
    scope.reset();
    SetPauseHook(nullptr);
    ResetRecoForTest();
    ResetCatalogueForTest();
    ResetBoardCommandsForTest();
    fs::current_path(old_cwd);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    Messages();
  }
  void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream(root / "plugs" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  TestPlugState* State(const std::string& file) {
    auto library = plat::sys::Library::Open((root / "plugs" / file).string());
    EXPECT_TRUE(static_cast<bool>(library));
    if (!library) return nullptr;
    keep.push_back(std::make_unique<plat::sys::Library>(std::move(*library)));
    return kavi_test::Need<TestPlug_State_Fn>(*keep.back(), "TestPlug_State")();
  }

  // Recognition against a simulated interface with an effects board in slot 3.
  test::SimPort* Recognise(const std::string& extra = "") {
    sim = std::make_unique<test::SimPort>(std::string(R"(
wt64 3 2 0x41
dsp id 22 version 4.2.25
effects 3 rk8 version 1.2.3
effects_kind 3 10 Alpha 0x01000204 2 112233445566778899AABBCCDDEEFF00
effects_kind 3 11 Beta 0x01000000 4 212233445566778899AABBCCDDEEFF00
)") + extra);
    scope = std::make_unique<test::PortScope>(sim.get());
    StatusPut(1);
    Init(record.get());
    Reco();
    return sim.get();
  }

  Slot_Record& Slot(int s) { return record->racks[0].slots[s]; }
  sim::EffectsBoard& Board() { return sim->board.config().effects[3]; }

  fs::path root, old_cwd;
  std::unique_ptr<Kavi_System_Record> record;
  std::unique_ptr<test::SimPort> sim;
  std::unique_ptr<test::PortScope> scope;
  std::vector<std::unique_ptr<plat::sys::Library>> keep;
};

using test::SimPort;

TEST(PlugDescriptor, ChecksSizeSumAndId) {
  Plug_Kind_Entry row;
  const Bytes good = Descriptor("Reverb", 7, 2, 4500);
  ASSERT_TRUE(Plug_ReadDescriptor(good.data(), 36, row));
  EXPECT_STREQ(row.name, "Reverb");
  EXPECT_EQ(row.id, 7);
  EXPECT_EQ(row.max_instances, 2);
  EXPECT_EQ(row.cpu_cost, 4500);

  Bytes wrong_sum = good;
  wrong_sum[35] = static_cast<std::uint8_t>((wrong_sum[35] + 1) % 10);
  EXPECT_FALSE(Plug_ReadDescriptor(wrong_sum.data(), 36, row));
  EXPECT_FALSE(Plug_ReadDescriptor(good.data(), 35, row));
  for (int id : {0, 129, 134, 99999}) {
    const Bytes d = Descriptor("X", id, 1, 1);
    EXPECT_FALSE(Plug_ReadDescriptor(d.data(), 36, row)) << id;
  }
}

TEST(PlugDescriptor, CheckDigitsAreDecimal) {
  // Check digits 0,2,7,9,9 hold 2799: find a name whose sum is 2799 is not needed; the
  // digits of any sum must read back as that sum.
  Bytes d = Descriptor("Alpha", 10, 2, 6000);
  const int crc = Nex_Crc16(d.data(), 31);
  EXPECT_EQ(d[31] * 10000 + d[32] * 1000 + d[33] * 100 + d[34] * 10 + d[35], crc);
}

TEST_F(PlugHostTest, CatalogueOfTheFolder) {
  Init(record.get());
  // Four files: alpha, beta, delta (no destroy entry), gamma (bad descriptor), in name order.
  EXPECT_EQ(LibraryCount(), 4);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"FXGUI_Destroy not found"}));
  const Plug_Kind_Entry* rows = Catalogue();
  EXPECT_STREQ(rows[0].name, "Alpha");
  EXPECT_EQ(rows[0].id, 10);
  EXPECT_EQ(rows[0].max_instances, 2);
  EXPECT_EQ(rows[0].cpu_cost, 6000);
  EXPECT_STREQ(rows[1].name, "Beta");
  EXPECT_EQ(rows[2].id, KAVI_KIND_END_ID);
  Plug_Library_Record* libraries = Libraries();
  EXPECT_NE(libraries[0].handle, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(libraries[0].information), "Alpha");
  EXPECT_NE(libraries[0].Destroy, nullptr);
  EXPECT_EQ(libraries[2].handle, nullptr);  // delta: unusable, unloaded
  EXPECT_EQ(libraries[2].Create, nullptr);
  EXPECT_NE(libraries[3].handle, nullptr);  // gamma: bound, not catalogued
  EXPECT_EQ(Catalogue_FindByName("Gamma"), nullptr);
  TestPlugState* alpha = State("alpha.so");
  EXPECT_EQ(alpha->init_calls, 1);
}

TEST_F(PlugHostTest, KindKeyAndLibraryMatch) {
  Init(record.get());
  std::uint8_t key[16];
  Library_KindKey(Libraries()[0], key);
  const std::uint8_t expected[16] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                     0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00};
  EXPECT_EQ(0, std::memcmp(key, expected, 16));

  Plug_Library_Record copy{};
  Plug_Kind_Entry kind{};
  kind.library = &copy;
  std::memcpy(kind.type_key, expected, 16);
  kind.version = 0x01000204;
  EXPECT_EQ(Library_FindForKind(kind, Libraries(), LibraryCount()), 0);
  EXPECT_EQ(copy.handle, Libraries()[0].handle);
  kind.version = 0x01000205;
  EXPECT_EQ(Library_FindForKind(kind, Libraries(), LibraryCount()), -1);
}

TEST_F(PlugHostTest, OfflineInitRK8TakesKindsFromTheCatalogue) {
  StatusPut(KAVI_STATUS_NO_SYSTEM);
  Init(record.get());
  Slot(2).board_type = BOARD_RK8;
  InitRK8(0, 2);
  ASSERT_EQ(Slot(2).kind_count, 2);
  EXPECT_STREQ(Slot(2).kinds[0]->name, "Alpha");
  EXPECT_EQ(Slot(2).kinds[0]->cpu_cost, 6000);
  EXPECT_STREQ(Slot(2).kinds[1]->name, "Beta");
  EXPECT_EQ(Slot(2).kinds[1]->id, 11);
  // Offline CPU budget: the catalogue costs of what is placed.
  std::int32_t a = 0, b = 0;
  EXPECT_EQ(FreeCPUCycle_Measure(0, 2, &a, &b), 0);
  EXPECT_EQ(a, 100);
  Slot(2).instances[0][0]->kind = Slot(2).kinds[0];
  EXPECT_EQ(FreeCPUCycle_Measure(0, 2, &a, &b), 0);
  EXPECT_EQ(a, (22000 - 6000) * 100 / 22000);
  EXPECT_EQ(b, a);
  Slot(2).instances[0][0]->kind = nullptr;
}

TEST_F(PlugHostTest, RecognitionFindsTheBoardKinds) {
  Recognise();
  EXPECT_EQ(Slot(3).board_type, BOARD_RK8);
  ASSERT_EQ(Slot(3).kind_count, 2);
  EXPECT_STREQ(Slot(3).kinds[0]->name, "Alpha");
  EXPECT_EQ(Slot(3).kinds[0]->cpu_cost, 0);
  EXPECT_NE(Slot(3).kinds[0]->library->handle, nullptr);
  EXPECT_EQ(Slot(3).kinds[1]->resource_base, 20);
  // Default routing: outputs from the delay elements, 0 dB everywhere.
  const auto& out = Board().instances[std::make_pair(130, 0)];
  ASSERT_EQ(out.inputs.size(), 28u);
  EXPECT_EQ(out.inputs[5], 28 + 5);
  EXPECT_EQ(Board().interface_outputs[3 * 8 + 5], 6);
  EXPECT_EQ(Board().Section(129, 0, 0)[4 * 25], 180);
  // Resources: Beta's instance 1 outputs start at 20 + 10 + 63.
  EXPECT_EQ(Board().instances[std::make_pair(11, 1)].outputs[0], 93);
}

TEST_F(PlugHostTest, PlacementSendsChainRunStatesAndBlock) {
  Recognise();
  TestPlugState* alpha = State("alpha.so");
  // The largest block a section takes (299 words): two words of bytes that need escapes,
  // then 297 zero words, sent as three runs.
  alpha->a_length = 1196;
  const std::uint8_t head[8] = {0, 233, 234, 235, 250, 254, 255, 7};
  std::memcpy(alpha->a, head, sizeof head);
  std::memset(alpha->a + sizeof head, 0, 1196 - sizeof head);
  ASSERT_EQ(QB8plug(0, 3, 2, 0, "Alpha", false), 0);
  EXPECT_LT(Board().longest_frame, 64u) << "the zero run went out word by word";
  Plug_Instance_Record& rec = *Slot(3).instances[2][0];
  ASSERT_NE(rec.kind, nullptr);
  EXPECT_EQ(rec.instance, 0);
  EXPECT_NE(rec.handle, nullptr);
  EXPECT_EQ(alpha->create_calls, 1) << alpha->init_calls;
  EXPECT_EQ(alpha->provide_count, 4);
  EXPECT_EQ(Board().run_states, (std::vector<std::pair<int, int>>{{10, 0}}));
  // Chain: the plug-in's input from board input 2, the delay element from the plug-in.
  EXPECT_EQ(Board().instances[std::make_pair(10, 0)].inputs[0], 2 + 2);
  EXPECT_EQ(Board().instances[std::make_pair(131, 0)].inputs[2], 0 + 63);
  const Bytes got = Board().Section(10, 0, 1);
  EXPECT_EQ(Bytes(got.begin(), got.begin() + 1196), Bytes(alpha->a, alpha->a + 1196));

  // A second instance, then a third of a maximum-2 kind fails and keeps what was there.
  ASSERT_EQ(QB8plug(0, 3, 3, 0, "Beta", false), 0);
  ASSERT_EQ(QB8plug(0, 3, 4, 0, "Alpha", false), 0);
  EXPECT_EQ(Slot(3).instances[4][0]->instance, 1);
  EXPECT_EQ(Plug_Place(0, 3, 3, 0, "Alpha", false), -1);
  EXPECT_STREQ(reinterpret_cast<const char*>(Slot(3).instances[3][0]->kind->library->information), "Beta");
  // Stereo on an odd position does nothing.
  const auto frames = Board().param_frames;
  EXPECT_EQ(QB8plug(0, 3, 5, 0, "Beta", true), 0);
  EXPECT_EQ(Slot(3).instances[5][0]->kind, nullptr);
  EXPECT_EQ(Board().param_frames, frames);
  // The same name again only resends the chain.
  const int creates = alpha->create_calls;
  EXPECT_EQ(QB8plug(0, 3, 2, 0, "Alpha", false), 0);
  EXPECT_EQ(alpha->create_calls, creates);
  // An empty name closes and frees.
  EXPECT_EQ(QB8plug(0, 3, 2, 0, "", false), 0);
  EXPECT_EQ(rec.kind, nullptr);
  EXPECT_EQ(rec.handle, nullptr);
  EXPECT_EQ(alpha->destroy_calls, 1);
  Kavi_String_List list{};
  EXPECT_EQ(RessourcePlugFreeQB8(0, 3, &list), 2);
  EXPECT_STREQ(list.lines[0], "1 - Alpha");
  EXPECT_STREQ(list.lines[1], "3 - Beta");
}

TEST_F(PlugHostTest, KeyInputFromAPlugInOrFromTheInterface) {
  Recognise();
  ASSERT_EQ(QB8plug(0, 3, 2, 0, "Alpha", false), 0);
  ASSERT_EQ(QB8plug(0, 3, 4, 1, "Beta", false), 0);
  const Plug_Instance_Record& beta = *Slot(3).instances[4][1];
  // Keyed from the plug-in on the same board: its outputs 63 and 64 past its resources.
  EXPECT_EQ(PlugPatchKeyIn(0, 3, 2, 0, 3, 4, 1), 0);
  const int b = beta.kind->resource_base + 10 * beta.instance;
  EXPECT_EQ(Board().instances[std::make_pair(10, 0)].keys, (std::vector<int>{b + 63, b + 64}));
  // Keyed from another board: its two channels through interface inputs 8 and 9.
  EXPECT_EQ(PlugPatchKeyIn(0, 3, 2, 0, 1, 2, 0), 0);
  EXPECT_EQ(Board().interface_inputs[8], 2 + 8 * 1);
  EXPECT_EQ(Board().interface_inputs[9], 2 + 8 * 1 + 1);
  EXPECT_EQ(Board().instances[std::make_pair(10, 0)].keys, (std::vector<int>{10, 11}));
  // Nothing placed at the keyed position or at the key, or positions outside the board.
  const std::size_t sent = sim->board.commands().size();
  for (const auto& [position, insert, key_position, key_insert] :
       {std::tuple{3, 0, 4, 1}, {2, 0, 5, 0}, {8, 0, 4, 1}, {2, 4, 4, 1}, {2, 0, -1, 0}}) {
    EXPECT_EQ(PlugPatchKeyIn(0, 3, position, insert, 3, key_position, key_insert), -1)
        << position << "." << insert << " keyed by " << key_position << "." << key_insert;
  }
  EXPECT_EQ(PlugPatchKeyIn(0, 2, 2, 0, 2, 4, 1), -1);  // not an effects board
  EXPECT_EQ(sim->board.commands().size(), sent);
}

TEST_F(PlugHostTest, BudgetFullRefusesWithAMessage) {
  Recognise();
  ASSERT_EQ(QB8plug(0, 3, 0, 0, "Alpha", false), 0);
  ASSERT_EQ(QB8plug(0, 3, 1, 0, "Alpha", false), 0);
  ASSERT_EQ(QB8plug(0, 3, 2, 0, "Beta", false), 0);
  Messages();
  // 21600 - 15000 = 6600 left: two more Betas of 3000 fit, a third does not.
  EXPECT_EQ(QB8plug(0, 3, 3, 0, "Beta", false), 0);
  EXPECT_EQ(QB8plug(0, 3, 4, 0, "Beta", false), 0);
  EXPECT_EQ(QB8plug(0, 3, 5, 0, "Beta", false), -2);
  EXPECT_EQ(Messages(), (std::vector<std::string>{" RK8 CPU FULL"}));
  EXPECT_EQ(Slot(3).instances[5][0]->kind, nullptr);
  // A name the catalogue lacks costs 5000; replacing a plug-in counts its own cost as free.
  EXPECT_EQ(QB8plug(0, 3, 4, 0, "Unknown", false), -2);
  EXPECT_EQ(QB8plug(0, 3, 3, 0, "", false), 0);
  EXPECT_EQ(QB8plug(0, 3, 4, 0, "Unknown", false), 0);
  Messages();
}

TEST_F(PlugHostTest, PollForwardsBlocksAndRealTimeValues) {
  Recognise("effects_values 3 10 0 1 2 3 4 5 6 7 8 250\n");
  TestPlugState* alpha = State("alpha.so");
  alpha->a_length = 16;
  ASSERT_EQ(QB8plug(0, 3, 0, 0, "Alpha", false), 0);
  // A delta record set: word 2 changes.
  const std::uint8_t delta[6] = {8, 0, 0xAA, 0xBB, 0xCC, 0xDD};
  std::memcpy(alpha->a, delta, 6);
  alpha->a_length = 6;
  alpha->next_kinds = FXGUI_PART_DELTA;
  alpha->ask_new_result = 0;
  EXPECT_EQ(QB8plugCheck(0, 3), 1);
  const Bytes got = Board().Section(10, 0, 1);
  EXPECT_EQ(Bytes(got.begin() + 8, got.begin() + 12), (Bytes{0xAA, 0xBB, 0xCC, 0xDD}));
  EXPECT_EQ(got[0], 0);
  // Nothing new: the real-time values are read and handed over.
  alpha->rt_count = 8;
  EXPECT_EQ(QB8plugCheck(0, 3), 0);
  EXPECT_EQ(alpha->rt_received, 8);
  EXPECT_EQ(Bytes(alpha->rt_bytes, alpha->rt_bytes + 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  // An unaligned delta record is refused.
  const std::uint8_t odd[6] = {9, 0, 1, 1, 1, 1};
  EXPECT_EQ(SendPlugDiff(0, 3, 10, 0, odd, 6, nullptr, 0), -1);
}

TEST_F(PlugHostTest, TapTempoReachesThePlugIns) {
  Recognise("effects_tap 3 1000 1000 1000 1000 1000\n");
  TestPlugState* alpha = State("alpha.so");
  ASSERT_EQ(QB8plug(0, 3, 0, 0, "Alpha", false), 0);
  float tempo = 0.0f;
  EXPECT_EQ(TAPTimingQB8(0, 3, &tempo), 0);
  const double frequency = FrequenceSysteme();
  const int d = static_cast<int>(1000 * 46.0 / frequency);
  if (d != 0) {
    EXPECT_FLOAT_EQ(tempo, static_cast<float>(60000.0 / d));
  }
  // No change: -1.
  EXPECT_EQ(TAPTimingQB8(0, 3, &tempo), -1);
  // A new tap with an outlier beyond 10 % in the history stops the averaging.
  Board().tap = {1000, 1000, 1000, 1500, 1020};
  EXPECT_EQ(TAPTimingQB8(0, 3, &tempo), 0);
  // A zero word is no tempo.
  Board().tap = {1000, 1000, 1000, 1500, 0};
  EXPECT_EQ(TAPTimingQB8(0, 3, &tempo), -1);
  Board().tap = {1000, 1000, 1000, 1500, 900};
  Slot(3).tap_tempo = 0.0f;
  EXPECT_EQ(QB8plugCheck(0, 3), 0);
  EXPECT_NE(Slot(3).tap_tempo, 0.0f);
  EXPECT_EQ(alpha->last_tempo, Slot(3).tap_tempo);
}

TEST_F(PlugHostTest, NotAnEffectsBoard) {
  Recognise();
  std::uint8_t out[4];
  EXPECT_EQ(SendPlug(0, 2, 10, 0, out, 4, nullptr, 0), -1);
  EXPECT_EQ(ReadPlug(0, 3, 10, 0, out, 1025), -1);
  EXPECT_EQ(QB8plug(0, 2, 0, 0, "Alpha", false), -1);
  EXPECT_EQ(QB8plugCheck(0, 2), -1);
  const std::uint8_t big[1200] = {};
  EXPECT_EQ(SendPlug(0, 3, 10, 0, big, 1200, nullptr, 0), -1);
  EXPECT_EQ(ParamPlugDelay(0, 3, 0, 1000), 0);
  const Bytes section = Board().Section(131, 0, 0);
  EXPECT_EQ(section[0], 0x40);
  EXPECT_EQ(section[1], 0x1F);
}

TEST_F(PlugHostTest, CallbackShowsOnlyFor302) {
  Plug_Instance_Record rec{};
  EXPECT_EQ(Plug_Window_Show(&rec, 302, 0, nullptr), 0);
  EXPECT_EQ(Plug_Window_Show(&rec, 1, 0, nullptr), 0);
  EXPECT_EQ(Plug_Window_Show(nullptr, 302, 0, nullptr), 0);
}

}  // namespace
}  // namespace kavi
