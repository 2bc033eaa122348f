// kavi.so as the hosts load it, over io32.so and its sim backend, in a run tree of its own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "kavi/kavi_api.h"
#include "platform/io32/io32.h"
#include "platform/sys/dynlib.h"
#include "platform/ui/message_box_script.h"
#include "sim/sim_socket.h"
#include "tests/kavi/run_tree.h"

namespace fs = std::filesystem;

// A host that exports functions named like kavi's: kavi must never call these.
namespace {
// Counts calls that land in the host's functions below. SetUp clears it, and tests expect it to
// stay 0.
int host_calls = 0;
}
// Default visibility lets the dynamic linker see this name when the test program exports its
// symbols, and the program is searched before libraries loaded later. A kavi.so that resolved its
// own calls through that lookup would end up here. The 4 also differs from the statuses 1, 2 and 5
// that the tests expect.
extern "C" __attribute__((visibility("default"))) std::int32_t status_kavi() {
  ++host_calls;
  return 4;
}
extern "C" __attribute__((visibility("default"))) void OutPort(std::int32_t, std::int32_t) {
  ++host_calls;
}
extern "C" __attribute__((visibility("default"))) std::int32_t LecRap(std::int32_t) {
  ++host_calls;
  return 0;
}
// Returning 0 makes a wrong binding visible in the result as well: Synchronisation expects 77 from
// kavi's own function.
extern "C" __attribute__((visibility("default"))) std::int32_t kavi_send_CRC(std::int32_t,
                                                                             const std::uint8_t*) {
  ++host_calls;
  return 0;
}

namespace {

// The text must end with a newline, because tests append further settings such as "log" to it.
// Boards are given as rack.slot. Slot 0.7 is left out on purpose by the expectations, which want
// type 0 there, while the wt64 and dsp id lines show up as slots 8 and 9.
constexpr const char* kFullRack = R"(
wt64 3 2 0x41
sample_count 95
sync_status 7 2
dsp sync_reply 77
board 0.0 PW8D
board 0.1 GN8D
board 0.2 QY8 memory 144 version 2.3
board 0.3 JQ8 version 1.4
board 0.4 KX8D memory 3 version 1.5
board 0.5 QB8 memory 9 version 3.1
board 0.6 PW8D
dsp id 22 version 4.2.25
)";

// A run tree with kavi.so, io32.so and io32sim.so copied from the build, io32.cfg and a
// program folder that is the current directory.
class RunTree : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      // Parameterised tests have slashes in their names, as in Io32/NoBoard, which would otherwise
      // turn into nested folders.
      if (c == '/') c = '_';
    }
    root_ = fs::temp_directory_path() / ("kavi_e2e_" + name + "_" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left behind.
    fs::remove_all(root_);
    fs::create_directories(root_ / "kavi");
    fs::create_directories(root_ / "PROGRAM");
    // Saved before the change of folder, so that TearDown can go back.
    old_cwd_ = fs::current_path();
    fs::current_path(root_ / "PROGRAM");
    // Taking the list empties it, so a test sees just the message boxes shown during its own run.
    plat::ui::TakeShownMessageBoxes();
    host_calls = 0;
  }
  void TearDown() override {
    record_.reset();
    // The process has to leave the tree before it is deleted. Otherwise its current folder would
    // no longer exist and the next SetUp could not read it.
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }

  // How much of the chain from kavi.so through io32.so to io32sim.so is present in the tree.
  enum Libraries { kKaviOnly, kWithoutSimulator, kAll };
  // Call it before Bind, which loads kavi.so from the folder filled here. io32.cfg is written even
  // when its text is empty, whereas rack.sim appears only when there is text for it. The streams
  // are temporaries, so both files are closed and complete when this returns.
  void Install(const std::string& io32_cfg, const std::string& sim_cfg = "",
               Libraries libraries = kAll) {
    kavi_test::CopyFromRunTree(root_ / "kavi", {"kavi.so"});
    if (libraries != kKaviOnly) kavi_test::CopyFromRunTree(root_ / "kavi", {"io32.so"});
    if (libraries == kAll) kavi_test::CopyFromRunTree(root_ / "kavi", {"io32sim.so"});
    std::ofstream(root_ / "kavi" / "io32.cfg") << io32_cfg;
    if (!sim_cfg.empty()) std::ofstream(root_ / "kavi" / "rack.sim") << sim_cfg;
  }

  // Loads kavi as deskora does and hands it a record with the host's entries bound to
  // kavi's own status and tap-tempo functions.
  void Bind() {
    kavi_ = std::make_unique<plat::sys::Library>(kavi_test::Load(root_ / "kavi" / "kavi.so"));
    // make_unique value-initialises the record. kavi keeps working on it after Init, since Reco
    // takes no argument and its results are read from here, so the record has to stay alive while
    // kavi is in use.
    record_ = std::make_unique<Kavi_System_Record>();
    record_->racks[0].header.dsp_mode_a = 193;
    // The entry must be in the table before Init receives the record.
    record_->table.entry[KAVI_POS_STATUS_KAVI] = Entry("status_kavi");
    auto init = Fn<Kavi_Init_Fn>("Init");
    init(record_.get());
  }

  // F has to match the real signature: a C symbol carries no type information, so a wrong type
  // would compile and fail only when called.
  template <class F>
  F Fn(const char* name) {
    return kavi_test::Need<F>(*kavi_, name);
  }
  Kavi_Entry Entry(const char* name) { return Fn<Kavi_Entry>(name); }

  int Status() { return Fn<Kavi_status_kavi_Fn>("status_kavi")(); }
  // Returns a reference into the live record, so a call after another Reco shows the new result.
  // Slots 0 to 7 are boards, 8 is the WT64 and 9 the DSP.
  const Slot_Record& Slot(int rack, int slot) { return record_->racks[rack].slots[slot]; }

  fs::path root_;
  fs::path old_cwd_;
  std::unique_ptr<plat::sys::Library> kavi_;
  std::unique_ptr<Kavi_System_Record> record_;
};

TEST_F(RunTree, RecognisesARackThroughIo32) {
  const fs::path log = root_ / "sim.log";
  Install("backend sim\nsim rack.sim\n", std::string(kFullRack) + "log " + log.string() + "\n");
  Bind();
  // Reco works with the status it finds, so the host's status is set first: 1 here, and 2 in the
  // partner test.
  Fn<Kavi_status_kavi_put_Fn>("status_kavi_put")(1);
  Fn<Kavi_Reco_Fn>("Reco")();
  const int types[10] = {1, 2, 3, 4, 5, 6, 1, 0, 14, 15};
  for (int s = 0; s < 10; ++s) EXPECT_EQ(Slot(0, s).board_type, types[s]) << s;
  EXPECT_EQ(Slot(0, 2).memory_size, 24576);
  EXPECT_EQ(Slot(0, 5).memory_size, 524287);
  EXPECT_EQ(Slot(0, 9).version[2], 25);
  // The version bytes come from the rack text: 25 above is the end of 4.2.25, and 0x41 is the last
  // number of the wt64 line.
  EXPECT_EQ(Slot(0, 8).version[2], 0x41);
  EXPECT_EQ(record_->racks[0].header.dsp_selftest, 16);
  EXPECT_EQ(Status(), 1);
  EXPECT_EQ(host_calls, 0);
  for (int s = 0; s < 8; ++s) Fn<Kavi_InitRK8_Fn>("InitRK8")(0, s);
  // Slot 7 has no board, and InitRK8 must still set up an instance there.
  EXPECT_NE(Slot(0, 7).instances[0][0], nullptr);

  // The libraries are still loaded at this point, so the simulator must have put its log lines on
  // disk already.
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("input boundary 56"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("dsp mode 193"), std::string::npos) << text.str();
}

TEST_F(RunTree, PartnerRackInMasterMode) {
  // Both sides have to agree: the simulated partner is in master mode and the host sets status 2
  // below. Boards written as 1.x then appear in racks[1].
  Install("backend sim\nsim rack.sim\n",
          "partner master\nboard 0.0 PW8D\nboard 1.2 PW8D\nboard 1.4 GN8D\n");
  Bind();
  Fn<Kavi_status_kavi_put_Fn>("status_kavi_put")(2);
  Fn<Kavi_Reco_Fn>("Reco")();
  EXPECT_EQ(Slot(0, 0).board_type, BOARD_PW8D);
  EXPECT_EQ(Slot(1, 2).board_type, BOARD_PW8D);
  EXPECT_EQ(Slot(1, 4).board_type, BOARD_GN8D);
  EXPECT_EQ(Status(), 2);
  // The partner link answers the partner query on the transfer bit.
  Fn<Kavi_OutPort_Fn>("OutPort")(20, 3);
  Fn<Kavi_waitACK_Fn>("waitACK")(0);
  EXPECT_EQ(Fn<Kavi_bit_trans_Fn>("bit_trans")(), 1);
}

TEST_F(RunTree, InterfaceSwitchedOffAtRunTime) {
  Install("backend sim\nsim rack.sim\n", kFullRack);
  Bind();
  Fn<Kavi_status_kavi_put_Fn>("status_kavi_put")(1);
  Fn<Kavi_Reco_Fn>("Reco")();
  // Shows that the slot was filled, so that the zeros further down prove clearing and not a rack
  // that was never read.
  EXPECT_EQ(Slot(0, 9).board_type, BOARD_DSP);
  // The same io32 that kavi loaded.
  auto io32 = kavi_test::Load(root_ / "kavi" / "io32.so");
  auto control = kavi_test::Need<Io32_SimControl_Fn>(io32, "Io32_SimControl");
  EXPECT_EQ(control("present no"), 0);
  EXPECT_EQ(control("no such setting"), -1);
  Fn<Kavi_Reco_Fn>("Reco")();
  // A silent interface changes the status to 5, raises the time-out flag and empties the slots
  // found earlier.
  EXPECT_EQ(Status(), 5);
  EXPECT_EQ(Fn<Kavi_TimeOutErrorGet_Fn>("TimeOutErrorGet")(), 1);
  for (int s = 0; s < 10; ++s) EXPECT_EQ(Slot(0, s).board_type, 0) << s;
  // Back on: the host's link check sets a status again.
  EXPECT_EQ(control("present yes"), 0);
  // Status 5 came from the failed Reco, so the host sets 1 again before the next one.
  Fn<Kavi_status_kavi_put_Fn>("status_kavi_put")(1);
  Fn<Kavi_Reco_Fn>("Reco")();
  EXPECT_EQ(Slot(0, 9).board_type, BOARD_DSP);
}

TEST_F(RunTree, TheBoardAnswersTheControlToolDuringPortCalls) {
  const std::string socket = (root_ / "board.sock").string();
  Install("backend sim\nsim rack.sim\n", std::string(kFullRack) + "control_socket " + socket + "\n");
  Bind();
  Fn<Kavi_status_kavi_put_Fn>("status_kavi_put")(1);
  auto io32 = kavi_test::Load(root_ / "kavi" / "io32.so");
  auto port_in = kavi_test::Need<Io32_PortIn_Fn>(io32, "PortIn");
  // The board has no thread: it answers while the host keeps calling io32.
  const auto ask = [&](const std::string& line) {
    std::string reply;
    std::atomic<bool> done{false};
    std::thread client([&] {
      sim::AskLocal(socket, line, reply, nullptr);
      done = true;
    });
    while (!done) {
      // The value read is of no interest; the call gives the board its turn to serve the socket.
      port_in(0x379);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The reply is read only after the join, when the client thread has finished with it.
    client.join();
    return reply;
  };
  // One header and four data bytes: the dump then shows the data as counts 1 2 3 4 and a stream of
  // 5 bytes.
  for (int b : {0xFA, 1, 2, 3, 4}) Fn<Kavi_OutDsp_Fn>("OutDsp")(b);
  const std::string dump = ask("dump");
  EXPECT_NE(dump.find("counts 1 2 3 4\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("stream_bytes 5\n"), std::string::npos) << dump;
  // rfind with position 0 can match only at the start, so this tests for the prefix.
  EXPECT_EQ(ask("no such setting").rfind("error: ", 0), 0u);
  EXPECT_EQ(ask("present no"), "ok\n");
  Fn<Kavi_Reco_Fn>("Reco")();
  EXPECT_EQ(Status(), 5);
  // An identical dump also means that the Reco on a silent interface added nothing to the 5 stream
  // bytes.
  EXPECT_EQ(ask("dump"), dump) << "the DSP keeps what it holds";
}

TEST_F(RunTree, Synchronisation) {
  Install("backend sim\nsim rack.sim\n", kFullRack);
  Bind();
  Fn<Kavi_status_kavi_put_Fn>("status_kavi_put")(1);
  EXPECT_EQ(Fn<Kavi_Command_Synchro_WT_Fn>("Command_Synchro_WT")(4), 1);
  // Built from "sync_status 7 2": the second number is the high half and the first the low half,
  // so 2 x 16 + 7 = 0x27.
  EXPECT_EQ(Fn<Kavi_Status_Synchro_WT_Fn>("Status_Synchro_WT")(), 0x27);
  EXPECT_NEAR(Fn<Kavi_FrequenceSysteme_Fn>("FrequenceSysteme")(), 47.96, 0.005);
  EXPECT_EQ(Fn<Kavi_Command_Synchro_DSP_Fn>("Command_Synchro_DSP")(3), 77);
  std::int32_t values[32] = {};
  EXPECT_EQ(Fn<Kavi_RequeteInfoDSP_Fn>("RequeteInfoDSP")(8, values, 0, 32), 1);
  EXPECT_EQ(values[0], 0x53);
  EXPECT_EQ(values[3], 0x45);
  const std::uint8_t sync[3] = {0xF6, 0x41, 1};
  // A hand-built frame must bring back the same reply, the 77 of "dsp sync_reply", as
  // Command_Synchro_DSP does above.
  EXPECT_EQ(Fn<Kavi_kavi_send_CRC_Fn>("kavi_send_CRC")(3, sync), 77);
  EXPECT_EQ(host_calls, 0);
}

// What the firmware loader does with a DSP board: version, erase, write and read back.
TEST_F(RunTree, DspFirmwareThroughIo32) {
  Install("backend sim\nsim rack.sim\n", "flash fpga_version 0x42\n");
  Bind();
  Fn<Kavi_status_kavi_put_Fn>("status_kavi_put")(1);
  // An ASSERT, because erasing and writing make no sense outside programming mode.
  ASSERT_EQ(Fn<Kavi_UpdateFlash_ModeProg_DSP_Fn>("UpdateFlash_ModeProg_DSP")(), 1);
  std::uint8_t version = 0;
  EXPECT_EQ(Fn<Kavi_UpdateFlash_Version_FPGA_DSP_Fn>("UpdateFlash_Version_FPGA_DSP")(&version), 1);
  EXPECT_EQ(version, 0x42);
  // The erase has to precede the writes, since programming flash can only clear bits.
  ASSERT_EQ(Fn<Kavi_UpdateFlash_EraseFlash_DSP_Fn>("UpdateFlash_EraseFlash_DSP")(), 1);
  auto write = Fn<Kavi_UpdateFlash_WriteFlash_DSP_Fn>("UpdateFlash_WriteFlash_DSP");
  auto read = Fn<Kavi_UpdateFlash_ReadFlash_DSP_Fn>("UpdateFlash_ReadFlash_DSP");
  EXPECT_EQ(write(0xFFFFE, 12), 1);
  EXPECT_EQ(write(0xFFFFF, 0), 1);
  // The start values differ from those written, 12 and 0. A read that left its output untouched
  // would be noticed, even for the 0.
  std::uint8_t major = 0, minor = 9;
  EXPECT_EQ(read(0xFFFFE, &major), 1);
  EXPECT_EQ(read(0xFFFFF, &minor), 1);
  EXPECT_EQ(major, 12);
  EXPECT_EQ(minor, 0);
  Fn<Kavi_UpdateFlash_Fin_ModeProg_DSP_Fn>("UpdateFlash_Fin_ModeProg_DSP")();
  // A DSP command after the boot loader reaches the DSP stream again.
  Fn<Kavi_DSP_sinus_Fn>("DSP_sinus")(0, 0, 1);
  EXPECT_EQ(host_calls, 0);
}

class NoBoard : public RunTree, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoBoard, MeansNoSystem) {
  // With a real port present, the plain ppdev setting could reach actual hardware, so that case is
  // skipped. The other ppdev case names a device path that does not exist and runs anyway.
  if (std::string(GetParam()) == "backend ppdev\n" && fs::exists("/dev/parport0")) {
    GTEST_SKIP() << "this machine has a parallel port";
  }
  Install(GetParam());
  Bind();
  Fn<Kavi_Reco_Fn>("Reco")();
  EXPECT_EQ(Status(), 5);
  for (int s = 0; s < 10; ++s) EXPECT_EQ(Slot(0, s).board_type, 0);
  // Having no board is an ordinary state and shows no message, unlike a missing io32.so in
  // MissingIo32IsReportedOnce.
  EXPECT_TRUE(plat::ui::TakeShownMessageBoxes().empty());
}

// The last case names missing.sim, a file Install does not create, as it writes only rack.sim.
INSTANTIATE_TEST_SUITE_P(Io32, NoBoard,
                         ::testing::Values("", "backend none\n", "backend ppdev\n",
                                           "backend ppdev\nppdev 0x378 /nonexistent/parport0\n",
                                           "backend sim\nsim missing.sim\n"));

TEST_F(RunTree, TheSampleSimulatorFileDescribesARack) {
  Install("backend sim\nsim sample.sim\n");
  // The file is copied from the build's own output, so a change to the sample that alters its rack
  // fails here.
  fs::copy_file(fs::path(DK_DIST) / "kavi" / "sample.sim", root_ / "kavi" / "sample.sim");
  Bind();
  Fn<Kavi_status_kavi_put_Fn>("status_kavi_put")(1);
  Fn<Kavi_Reco_Fn>("Reco")();
  const int types[10] = {BOARD_PW8D, BOARD_PW8D, BOARD_GN8D, 0, BOARD_KX8D, BOARD_QB8,
                         BOARD_RK8,  0,          BOARD_WT64, BOARD_DSP};
  for (int s = 0; s < 10; ++s) EXPECT_EQ(Slot(0, s).board_type, types[s]) << s;
  EXPECT_EQ(Status(), 1);
}

TEST_F(RunTree, MissingSimulatorLibraryMeansNoSystem) {
  // A product run tree configured for the simulator: a clear error, then no board.
  Install("backend sim\nsim rack.sim\n", kFullRack, kWithoutSimulator);
  Bind();
  Fn<Kavi_status_kavi_put_Fn>("status_kavi_put")(1);
  ::testing::internal::CaptureStderr();
  // Capturing starts just before this call, so the error must be printed during Reco and not while
  // kavi is loaded or bound.
  Fn<Kavi_Reco_Fn>("Reco")();
  const std::string error = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(error.find("backend sim: the simulator library cannot be loaded"), std::string::npos)
      << error;
  EXPECT_NE(error.find("io32sim.so"), std::string::npos) << error;
  EXPECT_EQ(Status(), 5);
  for (int s = 0; s < 10; ++s) EXPECT_EQ(Slot(0, s).board_type, 0) << s;
  auto io32 = kavi_test::Load(root_ / "kavi" / "io32.so");
  // The same text is accepted with 0 when a simulator is loaded; without one, control returns -1.
  EXPECT_EQ(kavi_test::Need<Io32_SimControl_Fn>(io32, "Io32_SimControl")("present yes"), -1);
}

TEST_F(RunTree, MissingIo32IsReportedOnce) {
  Install("", "", kKaviOnly);
  Bind();
  Fn<Kavi_Reco_Fn>("Reco")();
  Fn<Kavi_status_kavi_put_Fn>("status_kavi_put")(1);
  // The second Reco meets the same missing library, and the count of 1 below shows that the
  // message is not repeated.
  Fn<Kavi_Reco_Fn>("Reco")();
  EXPECT_EQ(Status(), 5);
  const auto shown = plat::ui::TakeShownMessageBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "io32.dll error");
}

TEST_F(RunTree, VersionOfTheLibrary) {
  Install("");
  Bind();
  EXPECT_STREQ(Fn<Kavi_VersionDLL_Fn>("VersionDLL")(), "12.0.0.0");
}

// The names a library of the run tree's kavi folder exports.
std::set<std::string> Exported(const std::string& file) {
  const std::string path = std::string(DK_DIST) + "/kavi/" + file;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(
      popen(("nm -D --defined-only '" + path + "'").c_str(), "r"), pclose);
  std::set<std::string> exported;
  if (!pipe) return exported;
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get())) {
    std::istringstream in(line);
    std::string address, type, name;
    in >> address >> type >> name;
    // Lines with fewer than three fields leave the name empty and are passed over.
    if (!name.empty()) exported.insert(name);
  }
  return exported;
}

TEST(Exports, Io32AndItsSimulatorOnlyTheirCInterfaces) {
  // The sets are compared for equality, so a helper that becomes visible by accident fails as
  // surely as a lost function.
  EXPECT_EQ(Exported("io32.so"),
            (std::set<std::string>{"PortOut", "PortIn", "Io32_LockPort", "Io32_SimControl", "Io32_SimDump"}));
  EXPECT_EQ(Exported("io32sim.so"),
            (std::set<std::string>{"Io32Sim_Open", "Io32Sim_Out", "Io32Sim_In",
                                   "Io32Sim_Control", "Io32Sim_Dump", "Io32Sim_Close"}));
}

TEST(KaviExports, ExactlyTheFamiliesBuilt) {
  const std::set<std::string> exported = Exported("kavi.so");
  const std::set<std::string> expected = {
      // link and frames
      "status_kavi", "status_kavi_put", "OutPort", "InPort", "OutDsp", "LecRap", "waitACK",
      "bit_trans", "Tempo_Micro_Seconde", "TimeOutErrorGet", "RazPortParallele",
      "Init_Port_Parallele", "kavi_send_CRC", "RequeteInfoDSP", "FirmwareGet", "FirmwareSet",
      "VersionDLL",
      // recognition and synchronisation
      "Init", "Reco", "InitRK8", "Command_Synchro_WT", "Status_Synchro_WT", "FrequenceSysteme",
      "Command_Synchro_DSP",
      // EtherSound
      "Es_Read", "Es_Write", "CommandES2", "Es_Semaphore", "Es_ReadId", "Es_WriteId",
      "Es_WriteBroadcast", "Es_Roe", "Es_WriteMacAdress", "FirmwareRead", "Es_Read_AVIOM",
      "Reco_AVIOM", "MonoStereo_AVIOM",
      // remote rack modules
      "RemoteVIRO_NEX", "RemoteKX8D_NEX", "RemoteQB8KX_Equ31_NEX", "Nex_Status_Read",
      "Nex_Status_Changed", "Nex_Status_Raz", "reco_RackES",
      // board flash update
      "UpdateFlash_ModeProg_DSP", "UpdateFlash_Fin_ModeProg_DSP", "UpdateFlash_Version_FPGA_DSP",
      "UpdateFlash_ReadFlash_DSP", "UpdateFlash_EraseFlash_DSP", "UpdateFlash_WriteFlash_DSP",
      "UpdateFlash_ModeProg_QB8", "UpdateFlash_Fin_ModeProg_QB8", "UpdateFlash_CS_FLASH_QB8",
      "UpdateFlash_EraseFlash_QB8", "UpdateFlash_WriteFlash_QB8", "UpdateFlash_ReadFlash_QB8",
      "UpdateFlash_TestCRC_QB8",
      // DSP commands
      "DSP_sinus", "DSP_MesureAudio", "DSP_ConfigWriteKavi", "DSP_PatchOutKavi", "DSP_Delay",
      "DSP_Process", "DSP_MixProcess", "DSP_MixMix", "DSP_Balistique", "SendPW", "SendGN",
      "SendQY", "SendKX",
      // effects boards
      "SendPlug", "SendPlugDiff", "ReadPlug", "PlugRunQB8", "PlugPatchIn", "PlugPatchKeyIn",
      "PatchPlugDelay", "ParamPlugDelay", "QB8PatchInKavi", "QB8PatchOutKavi", "QB8GainInKavi",
      "QB8GainOutKavi", "RessourcePlugFreeQB8", "QB8plug", "QB8plugCheck", "TAPTimingQB8",
      "FreeCPUCycle_Measure", "QB8test", "ReadVumeter"};
  // A set swallows duplicates, so the count catches a name listed twice. When an export is added
  // or removed, change both the list and this number.
  EXPECT_EQ(expected.size(), 89u);
  EXPECT_EQ(exported, expected);
}

}  // namespace
