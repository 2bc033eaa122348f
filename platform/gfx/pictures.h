#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/api.h"
#include "platform/gfx/image.h"
#include "platform/gfx/outcome.h"
#include "platform/sys/module.h"

namespace plat::gfx {

// Pictures and icons that a binary carries. art/ generates each module's table and the
// binary registers it when it loads; lookups are by (module, number) or (module, name),
// names compared without regard to case.
enum class PictureKind : std::uint8_t { Bitmap = 0, Icon = 1 };

// One entry of a generated table. `data` holds the pixels as runs: a count (7 bits per
// byte, low first, high bit set on every byte but the last) followed by one 0xAARRGGBB pixel
// in four bytes, little-endian; the counts add up to width x height.
struct EmbeddedPicture {
  PictureKind kind;
  int number;        // -1 for a picture known by name only
  const char* name;  // null for a picture known by number only
  int width;
  int height;
  const std::uint8_t* data;
  std::size_t size;
};

PLAT_API void RegisterPictures(const void* module_anchor, const EmbeddedPicture* table,
                               std::size_t count);
PLAT_API void UnregisterPictures(const void* module_anchor);

// A missing picture, or one whose data do not decode, gives an error naming it.
PLAT_API Outcome<Image> LoadPicture(sys::ModuleId module, int number);
PLAT_API Outcome<Image> LoadPicture(sys::ModuleId module, std::string_view name);
// Icons are 32 x 32 with alpha (see Canvas::DrawAlpha).
PLAT_API Outcome<Image> LoadIcon(sys::ModuleId module, int number);
PLAT_API Outcome<Image> LoadIcon(sys::ModuleId module, std::string_view name);

// Decodes the run format above (used by the registry; checked in tests).
PLAT_API Outcome<Image> DecodePictureRuns(int width, int height, const std::uint8_t* data,
                                          std::size_t size);

}  // namespace plat::gfx
