#pragma once
// The EtherSound link against the simulated network: kavi's own EtherSound and remote-module
// code in-process over the simulated interface board, bound into deskora's table in place
// of kavi.so, so that the network's devices and remote boards can be looked at directly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "deskora/engine/ethersound_link.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "tests/support/scripted_operator.h"
#include "deskora/screens/screens.h"
#include "deskora/windows/debug.h"
#include "kavi/ethersound.h"
#include "kavi/link.h"
#include "kavi/remote_modules.h"
#include "platform/sys/random.h"
#include "platform/sys/settings.h"
#include "tests/engine/ethersound/inprocess_kavi.h"
#include "tests/kavi/recording_port.h"
#include "tests/kavi/sim_port.h"
#include "tests/model/model_fixture.h"
#include "tests/support/call_record.h"

namespace es_test {

// A local device, four cores with remote boards. Each core's rack: slot 0 analogue inputs
// (module kind 0x81), slot 1 a crossover output (kind 1, version 2), slot 2 an equalised
// output (kind 1, version 3), the others analogue outputs (kind 0).
inline constexpr const char* kNetwork = R"(
es_device local id 1 mac 0x10.0x2000.0x3000 version 4
es_guard 0x1234 0x4321
es_device core1 id 0x21 mac 0x10.0x2001.0x3001 version 4 firmware 0x4200 nex
es_device core2 id 0x22 mac 0x10.0x2002.0x3002 version 2 firmware 0x0031 nex
es_device core3 id 0x23 mac 0x10.0x2003.0x3003 version 4 firmware 0x1100 nex
es_device core4 id 0x24 mac 0x10.0x2004.0x3004 version 4 firmware 0x1100 nex
nex_module core1 0 0x81 0 0 0 0x0100 0 0x0002 5
nex_module core1 1 1 0 0 0x0304 0 0 0 0
nex_module core2 0 0x81 0 0 0 0x0100 0 0x0002 5
nex_module core2 1 1 0 0 0x0304 0 0 0 0
nex_module core3 0 0x81 0 0 0 0x0100 0 0x0002 5
nex_module core4 0 0x81 0 0 0 0x0100 0 0x0002 5
)";

inline std::array<int, 3> CoreMac(int core) { return {0x10, 0x2001 + core, 0x3001 + core}; }

inline void SetMac(int core, const std::array<int, 3>& mac) {
  for (int w = 0; w < 3; ++w)
    dk::StoreU16(State_Block().bytes.data() + cs::kCoreMacs + 8 * w + 2 * core,
                 static_cast<std::uint16_t>(mac[static_cast<std::size_t>(w)]));
}

class EsLinkTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    settings_root = std::filesystem::temp_directory_path() / ("es_link_" + std::to_string(::getpid()));
    std::filesystem::remove_all(settings_root);
    plat::sys::SetSettingsRoot(settings_root);
    ASSERT_TRUE(WriteUnlockSettings());
    call_record::Reset();
    msgbox_seam::Reset();
    EsLink_ResetForTest();
    // Every exchange watches the network, as the round robin's tests count exchanges.
    EsLink_SetIdlePollForTest(std::chrono::milliseconds(0));
    Debug_CreateForm();
    plat::sys::SeedRandom(7);
    State_Set(StateKey::PageCount, 1);
    State_Set(StateKey::CurrentPage, 0);
    // The setup screen: a state change re-enters no screen.
    Screen_SetStateForTests({2, 0, 2});
    Kavi_SystemRecord().racks[0].slots[KAVI_SLOT_DSP].board_type = BOARD_DSP;
    Kavi_SystemRecord().racks[1].header.es_local_mac[0] = 0x10;
    Kavi_SystemRecord().racks[1].header.es_local_mac[1] = 0x2000;
    Kavi_SystemRecord().racks[1].header.es_local_mac[2] = 0x3000;
    EsLink_SetUnitVersion(0, 4, 2);
    SysCfg_Set(41, 1);
    BindInProcess();
    Network(kNetwork);
  }
  void TearDown() override {
    scope.reset();
    kavi::ResetEtherSoundForTest();
    kavi::ResetRemoteModulesForTest();
    EsLink_ResetForTest();
    Debug_DestroyForm();
    plat::sys::SetSettingsRoot("");
    std::filesystem::remove_all(settings_root);
    ModelTest::TearDown();
  }

 public:
  sim::InterfaceBoard& Network(const std::string& config) {
    scope.reset();
    log_seen = 0;
    port = std::make_unique<kavi::test::SimPort>(config);
    scope = std::make_unique<kavi::test::PortScope>(port.get());
    kavi::ResetEtherSoundForTest();
    kavi::ResetRemoteModulesForTest();
    kavi::StatusPut(1);
    return port->board;
  }
  sim::InterfaceBoard& Board() { return port->board; }
  sim::EtherSoundNetwork& Net() { return port->board.config().ethersound; }
  sim::EsDevice& Device(const std::string& name) { return *Net().Find(name); }
  sim::NexBoard& Nex(int core) { return *Device("core" + std::to_string(core + 1)).nex; }

  // The cores with their MAC words, connected by four exchanges.
  void ConnectCores(int count = 4) {
    for (int c = 0; c < count; ++c) SetMac(c, CoreMac(c));
    for (int c = 0; c < 4; ++c) EsRemote_Exchange();
    for (int c = 0; c < count; ++c) ASSERT_EQ(Core_GetState(c), 3) << c;
  }
  // The log lines of the network since the last call.
  std::vector<std::string> TakeLog() {
    const auto& log = Board().log();
    std::vector<std::string> lines(log.begin() + static_cast<long>(log_seen), log.end());
    log_seen = log.size();
    return lines;
  }
  // The diagnostics window's graph of the samples, and all graphs emptied ("RAZ").
  static TStatisticGraph& Graph(DebugGraph graph) { return Debug_Form()->Graph(graph); }
  static void ClearGraphs() { Debug_Form()->Button3Click(); }

  std::filesystem::path settings_root;
  std::unique_ptr<kavi::test::SimPort> port;
  std::unique_ptr<kavi::test::PortScope> scope;
  std::size_t log_seen = 0;
};

}  // namespace es_test
