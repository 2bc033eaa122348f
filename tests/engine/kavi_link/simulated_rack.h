#pragma once
// A run tree in a temporary folder with kavi on io32's simulated backend and a console
// described in the simulator's configuration language; while entered, the current folder is
// its DESKORA and kavi is bound and connected (local rack, control board version 7).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "deskora/engine/boards.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/toolkit/message_box_seam.h"
#include "platform/io32/io32.h"
#include "tests/kavi/run_tree.h"
#include "tests/support/call_record.h"

class SimulatedRackTree {
 public:
  // Call through ASSERT_NO_FATAL_FAILURE: a failed step leaves the test.
  void Enter(const std::string& folder_name, const char* rack) {
    namespace fs = std::filesystem;
    root = fs::temp_directory_path() / folder_name;
    fs::remove_all(root);
    fs::create_directories(root / "DESKORA");
    kavi_test::CopyFromRunTree(root / "kavi", {"kavi.so", "io32.so", "io32sim.so"});
    std::ofstream(root / "kavi" / "io32.cfg") << "backend sim\nsim rack.sim\n";
    std::ofstream(root / "kavi" / "rack.sim") << rack;
    old_cwd_ = fs::current_path();
    fs::current_path(root / "DESKORA");
    call_record::Reset();
    msgbox_seam::Reset();
    KaviLink_ResetForTest();
    ASSERT_EQ(Kavi_Bind(&Kavi_SystemRecord()), 0);
    io32 = std::make_unique<plat::sys::Library>(kavi_test::Load(root / "kavi" / "io32.so"));
    KaviLink_Connect();
    ASSERT_EQ(status_kavi(), kKaviLocal);
    Boards_ReadConfiguration();
    Boards_SetVersion(KAVI_SLOT_CONTROL, 0, 0, 7);
    ASSERT_TRUE(Boards_HasDspBoard());
  }
  void Leave() {
    io32.reset();
    if (!old_cwd_.empty()) std::filesystem::current_path(old_cwd_);
    std::filesystem::remove_all(root);
  }

  std::filesystem::path root;
  std::unique_ptr<plat::sys::Library> io32;  // the simulator's controls (dump, control lines)

 private:
  std::filesystem::path old_cwd_;
};
