/*
 * Loads the locator's pictures from the program's own module, giving an empty image for one that
 * fails to load.
 */
#include "tools/locator/pictures.h"

#include "platform/gfx/pictures.h"
#include "platform/sys/module.h"

namespace locator {
namespace {

plat::gfx::Image Load(const char* name) {
  auto loaded = plat::gfx::LoadPicture(plat::sys::ThisModule(), name);
  return loaded.ok() ? std::move(loaded.value()) : plat::gfx::Image{};
}

}  // namespace

plat::gfx::Image ToolIcon(int icon) {
  // Loaded once, at the first call, then kept; icon 2 is the square from x 32 to 48.
  static const plat::gfx::Image strip = Load("TOOLICONS");
  if (strip.empty()) return {};
  return strip.Crop(plat::gfx::Rect{16 * icon, 0, 16 * icon + 16, 16});
}

void LoadListImages(plat::ui::ImageList& list) {
  list.Clear();
  const plat::gfx::Image strip = Load("LISTIMAGES");
  if (!strip.empty()) list.AddStrip(strip);
}

plat::gfx::Image WarningPicture() { return Load("WARNING"); }
plat::gfx::Image AboutPicture() { return Load("ABOUT"); }

}  // namespace locator
