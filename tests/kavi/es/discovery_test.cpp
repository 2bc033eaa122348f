// The EtherSound network as its users walk it: recognition's firmware step and a discovery
// loop of the kind the engine runs, against the simulated network.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "kavi/ethersound.h"
#include "kavi/reco.h"
#include "kavi/sysdeps.h"
#include "tests/kavi/es/es_fixture.h"

namespace kavi {
namespace {

using test::EsTest;

struct Device {
  int mac[3];
  int id;
};

struct Discovery {
  int found = 0;
  std::vector<Device> cores;
};

// Every device of type 259 answers once; each is marked by its MAC so the next search
// passes it by; an id seen before in the round is replaced.
Discovery Discover(int (*next_random)()) {
  Discovery d;
  std::set<int> seen;
  for (int round = 0; round < 100 && Es_Roe(254, 3836, 259) == 1; ++round) {
    ++d.found;
    Device device{{Es_Read(227), Es_Read(228), Es_Read(229)}, Es_Read(232)};
    EXPECT_EQ(Es_WriteMacAdress(device.mac[0], device.mac[1], device.mac[2], 240, 0), 0);
    if (seen.count(device.id)) {
      device.id = next_random() % 0xFFFF;
      EXPECT_EQ(Es_WriteMacAdress(device.mac[0], device.mac[1], device.mac[2], 247, device.id), 0);
    }
    seen.insert(device.id);
    const int version = Es_ReadId(device.id, 253);
    if ((version == 2 || version == 4) && Es_ReadId(device.id, 133) == 4335) {
      d.cores.push_back(device);
    }
  }
  Es_WriteBroadcast(240, 0x8000);
  return d;
}

constexpr const char* kThreeCores = R"(
es_device local id 1 mac 0x10.0x11.0x12
es_device core0 id 20 mac 0x20.0x21.0x22 nex
es_device core1 id 20 mac 0x30.0x31.0x32 version 2 nex
es_device core2 id 40 mac 0x40.0x41.0x42 nex
es_device other id 50 mac 0x50.0x51.0x52 version 3 product 4335
)";

TEST_F(EsTest, DiscoveryFindsTheCoresAndRenumbersADuplicateId) {
  Sim(kThreeCores);
  ASSERT_EQ(Es_Semaphore(1), 1);
  const Discovery d = Discover([] { return 0x12345; });
  EXPECT_EQ(d.found, 5);
  ASSERT_EQ(d.cores.size(), 3u);
  EXPECT_EQ(d.cores[0].id, 20);
  EXPECT_EQ(d.cores[0].mac[0], 0x20);
  EXPECT_EQ(d.cores[1].mac[0], 0x30);
  EXPECT_EQ(d.cores[1].id, 0x12345 % 0xFFFF);
  EXPECT_EQ(d.cores[2].id, 40);
  EXPECT_EQ(Device("core1").registers[247], 0x12345 % 0xFFFF);
  // Each core now answers on its own id.
  EXPECT_EQ(Es_ReadId(0x12345 % 0xFFFF, 248), 0x30);
  EXPECT_EQ(Es_ReadId(20, 248), 0x20);
  // The search ended: every device is unmarked again, and a second round finds the same.
  for (const auto& device : Network().devices) EXPECT_EQ(device.registers[240], 0x8000);
  const Discovery again = Discover([] { return 7; });
  EXPECT_EQ(again.cores.size(), 3u);
  EXPECT_EQ(Device("core1").registers[247], 0x12345 % 0xFFFF);
}

TEST_F(EsTest, SearchFindsADeviceByItsTag) {
  Sim(kThreeCores);
  ASSERT_EQ(Es_Semaphore(1), 1);
  ASSERT_EQ(Es_WriteBroadcast(221, 0), 0);
  ASSERT_EQ(Es_WriteMacAdress(0x40, 0x41, 0x42, 221, 777), 0);
  EXPECT_EQ(Es_Roe(221, ~777, 777), 1);
  EXPECT_EQ(Es_Read(227), 0x40);
  EXPECT_EQ(Es_Read(231), 40);
  EXPECT_EQ(Es_Roe(221, ~778, 778), 0);
  // No device has this MAC address.
  EXPECT_EQ(Es_WriteMacAdress(0x99, 0x41, 0x42, 221, 1), -1);
}

// ---- recognition reads the local device ----

class RecoEs : public EsTest {
 protected:
  void SetUp() override { SetPauseHook([](int) {}); }
  void TearDown() override {
    EsTest::TearDown();
    SetPauseHook(nullptr);
    ResetRecoForTest();
  }
  void Recognise(const std::string& config) {
    Sim("dsp id 22 version 4.2.25\n" + config);
    Init(&record);
    ASSERT_EQ(Reco(), 1);
  }
  Kavi_System_Record record{};
};

TEST_F(RecoEs, FirmwareNibblesOfAVersion4Device) {
  Recognise("es_device local version 4 firmware 0x1234 mac 0x10.0x11.0x12\n");
  EXPECT_EQ(record.racks[0].header.es_firmware_high, 1);
  EXPECT_EQ(record.racks[0].header.es_firmware_low, 2);
  EXPECT_EQ(record.racks[1].header.es_local_mac[0], 0x10);
  EXPECT_EQ(record.racks[1].header.es_local_mac[1], 0x11);
  EXPECT_EQ(record.racks[1].header.es_local_mac[2], 0x12);
  EXPECT_EQ(Device("local").registers[136], 256);
  EXPECT_EQ(Device("local").registers[133], 255);
  EXPECT_EQ(record.racks[0].slots[KAVI_SLOT_DSP].board_type, BOARD_DSP);
}

TEST_F(RecoEs, FirmwareNibblesOfAVersion2Device) {
  Recognise("es_device local version 2 firmware 0x1234\n");
  EXPECT_EQ(record.racks[0].header.es_firmware_high, 3);
  EXPECT_EQ(record.racks[0].header.es_firmware_low, 4);
}

TEST_F(RecoEs, NoEtherSoundMeansNoFirmware) {
  record.racks[0].header.es_firmware_high = 9;
  Recognise("");
  EXPECT_EQ(record.racks[0].header.es_firmware_high, 0);
  EXPECT_EQ(record.racks[0].header.es_firmware_low, 0);
}

TEST_F(RecoEs, ADeviceOfAnotherTypeIsNotRead) {
  Recognise("es_device local type 258 firmware 0x1234\n");
  EXPECT_EQ(record.racks[0].header.es_firmware_high, 0);
  EXPECT_EQ(Device("local").registers[136], 0);
}

}  // namespace
}  // namespace kavi
