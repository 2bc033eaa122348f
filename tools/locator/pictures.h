#pragma once

// The locator's pictures, drawn by art/ and carried in the program.

#include "platform/gfx/image.h"
#include "platform/ui/components.h"

namespace locator {

// Icons of the toolbar strip; the list's images are the first five on white.
enum Icon { kIconScan = 0, kIconConfigure, kIconUpgrade, kIconWeb, kIconUnreachable, kIconAutoIp, kIconWebsite };

plat::gfx::Image ToolIcon(int icon);  // empty when the pictures are missing
void LoadListImages(plat::ui::ImageList& list);
plat::gfx::Image WarningPicture();
plat::gfx::Image AboutPicture();

}  // namespace locator
