#pragma once
// Drawing from a clean start: the console state and the system configuration zeroed, the
// screen images loaded from this program's pictures, no popup image, the back buffer as the
// target.
#include <gtest/gtest.h>

#include "deskora/model/console_state.h"
#include "deskora/model/system_config.h"
#include "deskora/toolkit/draw.h"
#include "platform/sys/module.h"

namespace drawing_state {

// Fails with the loader's error when the screen images cannot be read.
inline ::testing::AssertionResult Reset() {
  State_Block() = ConsoleState{};
  SysCfg_Block() = SystemConfig{};
  const auto loaded = Draw_LoadScreenImagesFrom(plat::sys::ThisModule());
  if (!loaded.ok()) return ::testing::AssertionFailure() << loaded.error;
  Draw_SetPopupImage(nullptr);
  Draw_SelectTarget(0);
  return ::testing::AssertionSuccess();
}

}  // namespace drawing_state
