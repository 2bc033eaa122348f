/*
 * Runs board recognition in-process and checks the host record it fills. Most tests go through
 * Recognise, which puts a simulated interface board behind the link, sets the status, binds the
 * record with Init and calls Reco; the test then reads the slots and what the board saw. A few
 * tests install a port themselves, to script single readings or to leave the record unbound. The
 * port, the status and the bound record are state shared behind kavi's free functions, so the
 * fixture takes them down after each test.
 */
#include "kavi/reco.h"

#include <gtest/gtest.h>

#include <memory>

#include "kavi/frame.h"
#include "kavi/link.h"
#include "kavi/sysdeps.h"
#include "tests/kavi/recording_port.h"
#include "tests/kavi/sim_port.h"

namespace kavi {
namespace {

using test::PortScope;
using test::RecordingPort;
using test::SimPort;

// Slot 7 is left out on purpose, and the wt64 and dsp lines turn up as slots 8 and 9. The text
// ends in a newline, so a test can append another directive directly.
constexpr const char* kFullRack = R"(
wt64 3 2 0x41
board 0.0 PW8D
board 0.1 GN8D
board 0.2 QY8 memory 144 version 2.3
board 0.3 JQ8 version 1.4
board 0.4 KX8D memory 3 version 1.5
board 0.5 QB8 memory 9 version 3.1
board 0.6 PW8D
dsp id 22 version 4.2.25
)";

// A host record and kavi bound to it, over a port.
class RecoTest : public ::testing::Test {
 protected:
  // The two mode words differ so that a test can tell which one reached the board. The empty pause
  // hook returns at once.
  void SetUp() override {
    record = std::make_unique<Kavi_System_Record>();
    record->racks[0].header.dsp_mode_a = 193;
    record->racks[0].header.dsp_mode_b = 7;
    SetPauseHook([](int) {});
  }
  // The port is taken out of the link before the fixture's members are destroyed, and the
  // recognition state is reset while the record it was bound to still exists.
  void TearDown() override {
    scope.reset();
    SetPauseHook(nullptr);
    ResetRecoForTest();
  }

  // Runs recognition against a simulated interface configured by `config`.
  SimPort* Recognise(const std::string& config, int status = 1) {
    // The old scope must go first. Assigning over it would build the new scope and then run the
    // old destructor, which sets the port back to null and would undo the new one.
    scope.reset();
    sim = std::make_unique<SimPort>(config);
    scope = std::make_unique<PortScope>(sim.get());
    StatusPut(status);
    Init(record.get());
    Reco();
    // The pointer is good until the next Recognise, which replaces the simulated board. The record
    // is not replaced, so a second run in one test starts from what the first one left.
    return sim.get();
  }

  const Slot_Record& Slot(int rack, int slot) const { return record->racks[rack].slots[slot]; }

  std::unique_ptr<Kavi_System_Record> record;
  std::unique_ptr<SimPort> sim;
  std::unique_ptr<PortScope> scope;
};

// The odd reading comes last, first and in the middle in turn; three different readings give no
// value at all.
TEST(Vote, TwoOfThree) {
  EXPECT_EQ(Vote(4, 4, 4), 4);
  EXPECT_EQ(Vote(4, 4, 9), 4);
  EXPECT_EQ(Vote(9, 4, 4), 4);
  EXPECT_EQ(Vote(4, 9, 4), 4);
  EXPECT_EQ(Vote(0xFE, 0xFE, 0x7F), 0xFE);
  EXPECT_EQ(Vote(1, 2, 3), std::nullopt);
}

TEST_F(RecoTest, FullRackFillsTheRecord) {
  auto port = Recognise(kFullRack);
  struct Expect {
    int slot, type, v1, v2, v3, memory;
  };
  // Slots 0 to 7 are boards, 8 the WT64 and 9 the DSP. The memory column is the decoded size, not
  // the configured code: QY8 code 144 becomes 24576 and KX8D code 3 becomes 8191.
  const Expect expected[] = {
      {0, BOARD_PW8D, 0, 0, 0, 0},      {1, BOARD_GN8D, 0, 0, 0, 0},
      {2, BOARD_QY8, 2, 3, 0, 24576},   {3, BOARD_JQ8, 1, 4, 0, 0},
      {4, BOARD_KX8D, 1, 5, 0, 8191},   {5, BOARD_QB8, 3, 1, 0, 524287},
      {6, BOARD_PW8D, 0, 0, 0, 0},      {7, BOARD_EMPTY, 0, 0, 0, 0},
      {8, BOARD_WT64, 3, 2, 0x41, 0},   {9, BOARD_DSP, 4, 2, 25, 0},
  };
  for (const auto& e : expected) {
    const Slot_Record& s = Slot(0, e.slot);
    EXPECT_EQ(s.board_type, e.type) << "slot " << e.slot;
    EXPECT_EQ(s.version[0], e.v1) << "slot " << e.slot;
    EXPECT_EQ(s.version[1], e.v2) << "slot " << e.slot;
    EXPECT_EQ(s.version[2], e.v3) << "slot " << e.slot;
    EXPECT_EQ(s.memory_size, e.memory) << "slot " << e.slot;
  }
  EXPECT_EQ(record->dsp_address, 64);
  EXPECT_EQ(record->racks[0].header.dsp_selftest, 16);
  EXPECT_EQ(record->racks[0].header.es_firmware_high, 0);
  // Slot 6 holds the last PW8D, so the boundary is (6 + 1) * 8 = 56.
  EXPECT_EQ(port->board.boundary(), 56);
  EXPECT_EQ(port->board.dsp_mode_word(), 193);
  EXPECT_EQ(Slot(1, 0).board_type, BOARD_EMPTY);  // no partner in LOCAL
  EXPECT_EQ(Status(), 1);
}

// 12 is not accepted from word A, so word B, the 7 from SetUp, is sent.
TEST_F(RecoTest, ModeWordBWhenAIsNotADspMode) {
  record->racks[0].header.dsp_mode_a = 12;
  auto port = Recognise(kFullRack);
  EXPECT_EQ(port->board.dsp_mode_word(), 7);
}

TEST_F(RecoTest, KX8DMemoryCodes) {
  // The sizes for codes 2 and 9 are 2^(code + 10) - 1: 4095 and 524287. Code 1 still types the
  // board but gives 0, and code 10 leaves the slot empty, so its memory is not compared.
  for (auto [code, type, memory] : {std::tuple{1, BOARD_KX8D, 0}, {2, BOARD_KX8D, 4095},
                                    {9, BOARD_KX8D, 524287}, {10, BOARD_EMPTY, 0}}) {
    Recognise("board 0.1 KX8D version 2.0 memory " + std::to_string(code));
    EXPECT_EQ(Slot(0, 1).board_type, type) << code;
    if (type) {
      EXPECT_EQ(Slot(0, 1).memory_size, memory) << code;
    }
  }
}

TEST_F(RecoTest, QY8MemoryCodesAndJQ8) {
  // The code decides the type as well as the size: 200 turns the same slot into a JQ8 and 100 into
  // an empty one, while 130 stays a QY8 with no size.
  for (auto [code, type, memory] : {std::tuple{128, BOARD_QY8, 256}, {144, BOARD_QY8, 24576},
                                    {160, BOARD_QY8, 49152}, {176, BOARD_QY8, 98304},
                                    {130, BOARD_QY8, 0}, {200, BOARD_JQ8, 0},
                                    {100, BOARD_EMPTY, 0}}) {
    // The record is kept between rounds, so each row starts from 0 whatever the row before stored.
    record->racks[0].slots[3].memory_size = 0;
    Recognise("board 0.3 QY8 version 1.2 memory " + std::to_string(code));
    EXPECT_EQ(Slot(0, 3).board_type, type) << code;
    EXPECT_EQ(Slot(0, 3).memory_size, memory) << code;
  }
}

TEST_F(RecoTest, DspIdentity) {
  // 19 and 23 are the neighbours just outside the accepted ids.
  for (auto [id, found] : {std::pair{20, true}, {22, true}, {23, false}, {19, false}}) {
    Recognise("dsp id " + std::to_string(id) + " version 3.1.47");
    EXPECT_EQ(Slot(0, 9).board_type, found ? BOARD_DSP : BOARD_EMPTY) << id;
    // A version 1 of 3 or less has no third version.
    EXPECT_EQ(Slot(0, 9).version[2], 0) << id;
  }
}

// The boundary is eight per slot up to the last board that counts, and a GN8D does not: with a QY8
// in slot 5 and a GN8D in slot 6 it is (5 + 1) * 8 = 48. In master mode a partner board counts
// too.
TEST_F(RecoTest, InputBoundary) {
  struct Case {
    const char* config;
    int status;
    int boundary;
  };
  const Case cases[] = {
      {"board 0.5 PW8D", 1, 48},
      {"board 0.5 QY8\nboard 0.6 GN8D", 1, 48},
      {"partner master\nboard 1.5 PW8D", 2, 48},
      {"board 0.7 PW8D", 1, 64},
      {"board 0.3 PW8D\nboard 0.4 GN8D", 1, 32},
  };
  for (const auto& c : cases) {
    auto port = Recognise(c.config, c.status);
    EXPECT_EQ(port->board.boundary(), c.boundary) << c.config;
  }
}

TEST_F(RecoTest, PartnerRackInMasterMode) {
  const char* config = R"(
partner master
board 0.0 PW8D
board 1.0 PW8D
board 1.1 PW8D
board 1.3 GN8D
board 1.6 GN8D
)";
  Recognise(config, 2);
  const int expected[8] = {1, 1, 0, 2, 0, 0, 2, 0};
  for (int s = 0; s < 8; ++s) EXPECT_EQ(Slot(1, s).board_type, expected[s]) << s;
  // Without the partner link (LOCAL) the partner rack is not read.
  Recognise(config, 1);
  // The first run filled these slots in the same record, so this also shows that recognition
  // clears the partner rack.
  for (int s = 0; s < 8; ++s) EXPECT_EQ(Slot(1, s).board_type, 0) << s;
}

TEST_F(RecoTest, AbsentInterfaceEndsInNoSystemWithNoBoards) {
  // A stale board is planted so that a record left untouched would fail.
  record->racks[0].slots[2].board_type = BOARD_QY8;
  auto port = Recognise("present no");
  EXPECT_EQ(Status(), 5);
  EXPECT_EQ(TimeOutError(), 1);
  for (const auto& rack : record->racks) {
    for (const auto& slot : rack.slots) EXPECT_EQ(slot.board_type, 0);
  }
  // One handshake time-out, then nothing more is tried.
  EXPECT_LT(port->board.port_operations(), 220010);
}

// Status 4 and 5 keep recognition off the port entirely, yet the old slots must still be emptied.
TEST_F(RecoTest, OfflineInventsNoBoards) {
  for (int status : {4, 5}) {
    record->racks[0].slots[2].board_type = BOARD_QY8;
    auto port = Recognise(kFullRack, status);
    EXPECT_EQ(port->board.port_operations(), 0);
    for (const auto& slot : record->racks[0].slots) EXPECT_EQ(slot.board_type, 0);
  }
}

// The fixture's record exists but Init is not called, so neither function has one to work on.
TEST_F(RecoTest, WithoutARecordNothingHappens) {
  SimPort port(kFullRack);
  PortScope scope(&port);
  EXPECT_EQ(Reco(), 0);
  InitRK8(0, 1);
  EXPECT_EQ(port.board.port_operations(), 0);
}

TEST_F(RecoTest, UnconfirmedMaskReadingsTypeNothing) {
  struct Case {
    std::vector<int> inputs;
    int pw8d_slots;  // bit per slot
  };
  // A 0 bit marks a PW8D: 0xFE means slot 0 and 0x7F slot 7. The second case votes 0x7F, two
  // against one; the third has no majority, so no slot is typed.
  for (const Case& c : {Case{{0xFE, 0xFE, 0x7F}, 0x01}, Case{{0x7F, 0xFE, 0x7F}, 0x80},
                        Case{{0x00, 0x01, 0x02}, 0x00}}) {
    RecordingPort port;
    PortScope scope(&port);
    StatusPut(1);
    int mask_reads = 0;
    // The port asks once per byte, so the counter separates the three input mask readings from the
    // later ones.
    port.short_read = [&](std::uint8_t code) {
      if (code != 0) return 0;
      const int n = mask_reads++;
      return n < 3 ? c.inputs[n] : 0xFF;  // then the output masks: none
    };
    Init(record.get());
    Reco();
    for (int s = 0; s < 8; ++s) {
      EXPECT_EQ(Slot(0, s).board_type, (c.pw8d_slots >> s) & 1 ? BOARD_PW8D : BOARD_EMPTY) << s;
    }
  }
}

// A full pass counts 16 groups, so three bad ones leave 13.
TEST_F(RecoTest, SelfTestCountsMatchingGroups) {
  Recognise("dsp selftest_bad_groups 3");
  EXPECT_EQ(record->racks[0].header.dsp_selftest, 13);
}

TEST_F(RecoTest, FaultModesFallBackWithoutHanging) {
  // Replies with a wrong sum: no information request succeeds.
  Recognise(std::string(kFullRack) + "fault bad_sum");
  EXPECT_EQ(Slot(0, 9).board_type, BOARD_DSP);
  EXPECT_EQ(record->racks[0].header.dsp_selftest, 0);
  // A board that always asks for a resend: nothing confirmed, nothing typed from it.
  Recognise(std::string(kFullRack) + "fault resend");
  EXPECT_EQ(Slot(0, 4).board_type, BOARD_EMPTY);
  EXPECT_EQ(Slot(0, 9).board_type, BOARD_EMPTY);
  // The PW8D comes from the mask readings, so it survives a board that never completes a reply.
  EXPECT_EQ(Slot(0, 0).board_type, BOARD_PW8D);
  // No answer at all.
  Recognise(std::string(kFullRack) + "fault no_answer");
  EXPECT_EQ(Slot(0, 9).board_type, BOARD_EMPTY);
  EXPECT_EQ(Status(), 1);
  // ACK stuck high: no system.
  Recognise(std::string(kFullRack) + "fault stuck_ack");
  EXPECT_EQ(Status(), 5);
  EXPECT_EQ(Slot(0, 0).board_type, BOARD_EMPTY);
}

TEST_F(RecoTest, InitRK8AllocatesOnce) {
  Recognise("");
  InitRK8(0, 2);
  const Slot_Record& slot = Slot(0, 2);
  ASSERT_NE(slot.instances[7][3], nullptr);
  ASSERT_NE(slot.kinds[31], nullptr);
  ASSERT_NE(slot.kinds[0]->library, nullptr);
  const auto* instance = slot.instances[7][3];
  const auto* kind = slot.kinds[0];
  // A count the first call did not produce, to show that the second call leaves a prepared slot
  // alone.
  record->racks[0].slots[2].kind_count = 3;
  InitRK8(0, 2);
  EXPECT_EQ(slot.instances[7][3], instance);
  EXPECT_EQ(slot.kinds[0], kind);
  EXPECT_EQ(slot.kind_count, 3);
  // These two calls pass simply by returning.
  InitRK8(0, 10);  // no such slot
  InitRK8(6, 0);   // no such rack
}

// Stands in for the host's status entry. It is stored as a generic Kavi_Entry, so its real
// signature must match the one it is called through.
int32_t HostSaysNoSystem() { return 5; }

TEST_F(RecoTest, InitRK8AsksTheHostForTheStatus) {
  Recognise("");
  Slot_Record& slot = record->racks[0].slots[1];
  slot.board_type = BOARD_RK8;
  slot.version[0] = 4;
  InitRK8(0, 1);  // no status entry bound: kavi's own (LOCAL)
  EXPECT_EQ(slot.version[0], 4);
  record->table.entry[KAVI_POS_STATUS_KAVI] = reinterpret_cast<Kavi_Entry>(&HostSaysNoSystem);
  InitRK8(0, 1);
  // The planted version 4 is wiped only once the host's 5 is asked for, which shows that its
  // answer wins over kavi's own status 1.
  EXPECT_EQ(slot.version[0], 0);
  EXPECT_EQ(slot.kind_count, 0);  // the catalogue is empty
}

TEST_F(RecoTest, ClockSynchronisation) {
  auto port = Recognise("sample_count 95\nsync_status 5 3\ndsp sync_reply 77");
  for (int source = 0; source < 5; ++source) EXPECT_TRUE(Command_Synchro_WT(source)) << source;
  EXPECT_FALSE(Command_Synchro_WT(5));
  // Source 3 was accepted a moment ago; the changed register alone makes it fail.
  port->board.Apply("register 243 4");
  EXPECT_FALSE(Command_Synchro_WT(3));
  // The second configured number is the high nibble, the first the low one.
  EXPECT_EQ(Status_Synchro_WT(), 0x35);
  // The three frequencies fit 20000 / (512 - count): 95 gives 47.96, 0 gives 39.06 and 255 gives
  // 77.82.
  EXPECT_NEAR(FrequenceSysteme(), 47.96, 0.005);
  port->board.Apply("sample_count 0");
  EXPECT_NEAR(FrequenceSysteme(), 39.06, 0.005);
  port->board.Apply("sample_count 255");
  EXPECT_NEAR(FrequenceSysteme(), 77.82, 0.005);
  EXPECT_EQ(Command_Synchro_DSP(9), 77);
  // A reply of 253 is answered as 0, although the value 10 did reach the board.
  port->board.Apply("dsp sync_reply 253");
  EXPECT_EQ(Command_Synchro_DSP(10), 0);
  EXPECT_EQ(port->board.sync_values(), (std::vector<int>{9, 10}));
}

TEST_F(RecoTest, DspSynchronisationWithEveryByteKeepsTheBoardsFound) {
  // 0xEF, 0xFE and 0xFF are data here, not the end of a frame or the closing pair.
  auto port = Recognise(std::string(kFullRack) + "dsp sync_reply 77");
  std::vector<int> sent;
  for (int value = 0; value < 256; ++value) {
    EXPECT_EQ(Command_Synchro_DSP(value), 77) << value;
    sent.push_back(value);
  }
  EXPECT_EQ(port->board.sync_values(), sent);
  *record = Kavi_System_Record{};
  // The record was cleared in place, so the binding from Init still holds, but the mode word must
  // be set again. Recognising afresh proves that the link stayed in step after all 256 values.
  record->racks[0].header.dsp_mode_a = 193;
  Reco();
  for (int slot : {0, 1, 2, 3, 4, 5, 6, 8, 9}) EXPECT_NE(Slot(0, slot).board_type, BOARD_EMPTY) << slot;
  EXPECT_EQ(Slot(0, 4).board_type, BOARD_KX8D);
  EXPECT_EQ(Slot(0, 9).board_type, BOARD_DSP);
}

TEST_F(RecoTest, SynchronisationUnderFaults) {
  auto port = Recognise("dsp sync_reply 77\nfault resend 2");
  // The board asks twice for the command again, then answers.
  EXPECT_EQ(Command_Synchro_DSP(4), 77);
  port->board.Apply("fault resend");
  EXPECT_EQ(Command_Synchro_DSP(4), 252);  // gives up after a bounded number of sends
  port->board.Apply("fault none\npresent no");
  // Passes if the command fails or the status has become 5. The command runs first, so Status sees
  // its effect.
  EXPECT_FALSE(Command_Synchro_WT(0) && Status() != 5);
  EXPECT_EQ(Status(), 5);
  EXPECT_NEAR(FrequenceSysteme(), 39.06, 0.005);
}

}  // namespace
}  // namespace kavi
