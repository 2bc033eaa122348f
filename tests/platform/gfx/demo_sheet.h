#pragma once

#include "platform/gfx/image.h"

namespace gfx_demo {

// Draws every primitive and every mapped face at its sizes on one sheet.
plat::gfx::Image DrawDemoSheet();

}  // namespace gfx_demo
