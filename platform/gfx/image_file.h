#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/gfx/image.h"
#include "platform/gfx/outcome.h"

namespace plat::gfx {

// Picture files: BMP (24- and 32-bit, also 8-bit with a palette on reading), PNG and JPEG.
// Every reader checks its input and reports a bad file as an error text, never a crash.
using Bytes = std::vector<std::uint8_t>;

PLAT_API Outcome<Image> DecodeBmp(const std::uint8_t* data, std::size_t size);
PLAT_API Outcome<Image> DecodePng(const std::uint8_t* data, std::size_t size);
PLAT_API Outcome<Image> DecodeJpeg(const std::uint8_t* data, std::size_t size);
// Chooses the format by the file's signature.
PLAT_API Outcome<Image> DecodeImage(const std::uint8_t* data, std::size_t size);

// `bits` is 24 or 32 (32 keeps alpha).
PLAT_API Bytes EncodeBmp(const Image& image, int bits = 24);
PLAT_API Outcome<Bytes> EncodePng(const Image& image);
// `quality` 1..100 (clamped); alpha is dropped.
PLAT_API Outcome<Bytes> EncodeJpeg(const Image& image, int quality = 75);

PLAT_API Outcome<Image> LoadImageFile(const std::string& path);
// Written to a temporary file beside `path` and renamed into place.
PLAT_API Status SaveBmp(const std::string& path, const Image& image, int bits = 24);
PLAT_API Status SavePng(const std::string& path, const Image& image);
PLAT_API Status SaveJpeg(const std::string& path, const Image& image, int quality = 75);

// Largest side and pixel count accepted from a file, so that a corrupt header cannot ask
// for absurd memory.
inline constexpr int kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = 64LL * 1024 * 1024;

}  // namespace plat::gfx
