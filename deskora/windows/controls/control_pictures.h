#pragma once
// The pictures deskora's own controls draw from, loaded once by name from the program's
// own pictures.
#include <string_view>

#include "platform/gfx/image.h"

// The picture of that name; an empty image when the program carries none.
const plat::gfx::Image& ControlPicture(std::string_view name);
