// The EtherSound and remote-module entry points of kavi.so, over io32.so's sim backend.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "kavi/kavi_api.h"
#include "platform/sys/dynlib.h"
#include "tests/kavi/run_tree.h"

namespace fs = std::filesystem;

namespace {

// Script for the simulated rack, written to rack.sim by SetUp. The first test expects its numbers
// back: firmware 0x5678 on a version 4 device gives the nibbles 5 and 6, and 0x0304 in the second
// module line gives a w1_low of 4.
constexpr const char* kRack = R"(
dsp id 22 version 4.2.25
es_device local id 1 mac 0x10.0x11.0x12 version 4 firmware 0x5678
es_device core0 id 20 mac 0x20.0x21.0x22 nex
es_device core1 id 30 mac 0x30.0x31.0x32 nex
nex_rack core0 1 3
nex_module core0 0 0x81 0x0102 0 0 0 0 0 0x11
nex_module core0 1 0x01 0x0304 0 0 0 0 0 0
)";

class EsRunTree : public ::testing::Test {
 protected:
  // The process id in the directory name keeps parallel runs apart, and remove_all clears what a
  // run with the same id left behind. Libraries and both configuration files are in place before
  // the load, and the working directory is PROGRAM, beside kavi rather than inside it.
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = fs::temp_directory_path() / ("kavi_es_e2e_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "kavi");
    fs::create_directories(root_ / "PROGRAM");
    kavi_test::CopyFromRunTree(root_ / "kavi", {"kavi.so", "io32.so", "io32sim.so"});
    std::ofstream(root_ / "kavi" / "io32.cfg") << "backend sim\nsim rack.sim\n";
    std::ofstream(root_ / "kavi" / "rack.sim") << kRack;
    old_cwd_ = fs::current_path();
    fs::current_path(root_ / "PROGRAM");
    kavi_ = std::make_unique<plat::sys::Library>(kavi_test::Load(root_ / "kavi" / "kavi.so"));
  }
  void TearDown() override {
    // The library handle goes first, while its files still exist, and the working directory leaves
    // the tree before the tree is deleted.
    kavi_.reset();
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }

  // F has to match the exported function's real signature: the lookup goes by a string, so the
  // compiler can't check the pair.
  template <class F>
  F Fn(const char* name) {
    return kavi_test::Need<F>(*kavi_, name);
  }

  fs::path root_;
  fs::path old_cwd_;
  std::unique_ptr<plat::sys::Library> kavi_;
};

TEST_F(EsRunTree, RecognitionSemaphoreAndACoreRack) {
  auto record = std::make_unique<Kavi_System_Record>();
  Fn<Kavi_Init_Fn>("Init")(record.get());
  Fn<Kavi_status_kavi_put_Fn>("status_kavi_put")(1);
  ASSERT_EQ(Fn<Kavi_Reco_Fn>("Reco")(), 1);
  EXPECT_EQ(record->racks[0].header.es_firmware_high, 5);
  EXPECT_EQ(record->racks[0].header.es_firmware_low, 6);
  EXPECT_EQ(record->racks[1].header.es_local_mac[2], 0x12);

  EXPECT_EQ(Fn<Kavi_FirmwareRead_Fn>("FirmwareRead")(), 0x5678);
  std::uint16_t block[256] = {};
  EXPECT_EQ(Fn<Kavi_CommandES2_Fn>("CommandES2")(1, 0, 8, block), 1);
  EXPECT_EQ(block[247], 1);

  // Access by id needs the semaphore, so this read gives -1 although device 20 exists; the local
  // reads above did without it.
  EXPECT_EQ(Fn<Kavi_Es_ReadId_Fn>("Es_ReadId")(20, 247), -1);
  ASSERT_EQ(Fn<Kavi_Es_Semaphore_Fn>("Es_Semaphore")(1), 1);
  EXPECT_EQ(Fn<Kavi_Es_ReadId_Fn>("Es_ReadId")(30, 248), 0x30);
  EXPECT_EQ(Fn<Kavi_Es_WriteId_Fn>("Es_WriteId")(30, 100, 0x1234), 0);
  EXPECT_EQ(Fn<Kavi_Es_ReadId_Fn>("Es_ReadId")(30, 100), 0x1234);
  EXPECT_EQ(Fn<Kavi_Es_Roe_Fn>("Es_Roe")(247, 0, 30), 1);

  EXPECT_EQ(Fn<Kavi_Nex_Status_Read_Fn>("Nex_Status_Read")(20), 1);
  EXPECT_EQ(Fn<Kavi_Nex_Status_Raz_Fn>("Nex_Status_Raz")(20), 1);
  EXPECT_EQ(Fn<Kavi_Nex_Status_Changed_Fn>("Nex_Status_Changed")(20), 0);
  const Nex_Rack_Description* rack = Fn<Kavi_reco_RackES_Fn>("reco_RackES")(20, 0);
  ASSERT_NE(rack, nullptr);
  EXPECT_EQ(rack->header_1, 1);
  EXPECT_EQ(rack->header_2, 3);
  EXPECT_EQ(rack->modules[0].kind, 0x81);
  EXPECT_EQ(rack->modules[0].w7_high, 0x11);
  EXPECT_EQ(rack->modules[1].kind, 0x01);
  EXPECT_EQ(rack->modules[1].w1_low, 4);

  const std::uint8_t levels[8] = {1, 2, 3, 4, 5, 6, 7, 8}, zeros[8] = {};
  EXPECT_EQ(Fn<Kavi_RemoteVIRO_NEX_Fn>("RemoteVIRO_NEX")(20, 221, 0, 8, levels, zeros, zeros), 0);

  // Giving the semaphore back shuts off remote requests: the status read that gave 1 above now
  // gives 0.
  EXPECT_EQ(Fn<Kavi_Es_Semaphore_Fn>("Es_Semaphore")(0), 0);
  EXPECT_EQ(Fn<Kavi_Nex_Status_Read_Fn>("Nex_Status_Read")(20), 0);
}

TEST_F(EsRunTree, TheBoardGoneMeansNoAnswer) {
  // Replaces the rack after SetUp has loaded the library, so the test relies on the simulator
  // reading rack.sim later than that. The temporary stream closes at the end of the statement,
  // which writes the text out before the first call.
  std::ofstream(root_ / "kavi" / "rack.sim") << "present no\n";
  Fn<Kavi_status_kavi_put_Fn>("status_kavi_put")(1);
  EXPECT_EQ(Fn<Kavi_Es_Read_Fn>("Es_Read")(254), -1);
  EXPECT_EQ(Fn<Kavi_status_kavi_Fn>("status_kavi")(), 5);
  EXPECT_EQ(Fn<Kavi_Es_Semaphore_Fn>("Es_Semaphore")(1), 0);
  EXPECT_EQ(Fn<Kavi_reco_RackES_Fn>("reco_RackES")(20, 0), nullptr);
}

}  // namespace
