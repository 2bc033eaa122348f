#pragma once
// deskora's surface port against an in-process simulated surface, pumped from the test's
// virtual clock: the surface answers during the link check's wait, and tests read what
// deskora sent from the surface's decoded display.
#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "deskora/engine/desk_input.h"
#include "deskora/engine/desk_output.h"
#include "deskora/engine/desk_port.h"
#include "deskora/engine/input_event.h"
#include "deskora/model/system_config.h"
#include "platform/sys/settings.h"
#include "sim/surface.h"

namespace desk_test {

// Bytes straight into the parser, as if read from the port.
inline void Feed(std::initializer_list<int> bytes) {
  for (int b : bytes) Desk_ParseByte(b);
}
// One event pass.
inline InputEvent Pass() {
  InputEvent e;
  Desk_ProcessEvents(e.code, e.value1, e.value2);
  return e;
}

class SurfaceRig {
 public:
  // The test's clock must be installed first. COM1 is named in a settings root of the rig's
  // own.
  SurfaceRig() {
    old_root_ = plat::sys::SettingsRoot();
    char dir[] = "/tmp/desk_rig_XXXXXX";
    if (::mkdtemp(dir) != nullptr) root_ = dir;
    plat::sys::SetSettingsRoot(root_);
    std::string error;
    surface_ = sim::Surface::Create(&error);
    EXPECT_TRUE(surface_) << error;
    if (!surface_) return;
    EXPECT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM1", surface_->device()).ok());
    SysCfg_Set(10, 0);
    surface_->StartPumping();
    Desk_ResetInputState();
    Desk_ResetOutputState();
    Desk_OpenPort();
  }
  ~SurfaceRig() {
    Desk_ClosePort();
    if (surface_) surface_->StopPumping();
    Desk_ResetInputState();
    Desk_ResetOutputState();
    plat::sys::SetSettingsRoot(old_root_);
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  SurfaceRig(const SurfaceRig&) = delete;
  SurfaceRig& operator=(const SurfaceRig&) = delete;

  sim::Surface& surface() { return *surface_; }

  // The link check until connected. A loaded machine can miss the handshake's wait, so
  // the check runs again, as the program's own watchdog would.
  bool Connect() {
    for (int tries = 0; tries < 20; ++tries)
      if (Desk_PollLink() == 1) return true;
    return false;
  }

  // What deskora sent since the last call.
  std::vector<std::uint8_t> HostBytes() {
    surface_->Pump();
    auto bytes = surface_->Received();
    surface_->ClearReceived();
    return bytes;
  }

  // The surface's frames read, then one event pass.
  InputEvent Events() {
    surface_->Pump();
    Desk_ReadPort();
    InputEvent e;
    Desk_ProcessEvents(e.code, e.value1, e.value2);
    return e;
  }

 private:
  std::filesystem::path old_root_, root_;
  std::unique_ptr<sim::Surface> surface_;
};

}  // namespace desk_test
