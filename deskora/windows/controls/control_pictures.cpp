/*
 * Loads pictures by name from the program's module and keeps them until it ends; a std::map does
 * not move its entries, so returned references stay valid while others load.
 */
#include "deskora/windows/controls/control_pictures.h"

#include <map>
#include <string>

#include "platform/gfx/pictures.h"
#include "platform/sys/module.h"

const plat::gfx::Image& ControlPicture(std::string_view name) {
  static std::map<std::string, plat::gfx::Image, std::less<>> loaded;
  if (auto it = loaded.find(name); it != loaded.end()) return it->second;
  auto picture = plat::gfx::LoadPicture(plat::sys::ThisModule(), name);
  // A failed load is stored as an empty image and not tried again.
  return loaded.emplace(std::string(name), picture.ok() ? std::move(picture.value()) : plat::gfx::Image{})
      .first->second;
}
