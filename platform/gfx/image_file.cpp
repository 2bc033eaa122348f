/*
 * Turns BMP, PNG and JPEG bytes into an Image and back, and moves them from and to files.
 * LoadImageFile reads a whole file and DecodeImage picks the decoder by its first bytes; the Save
 * functions encode in memory first and then hand the bytes to WriteFileAtomically. BMP is read and
 * written by hand. PNG and JPEG go through libpng and libjpeg, whose errors come back by longjmp
 * to a setjmp in the calling function, so their working state sits in a heap State that outlives
 * the jump.
 */
#include "platform/gfx/image_file.h"

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <cstdlib>

namespace plat::gfx {
namespace {

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}
void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// The sides are tested before the product, so the multiplication only sees values within
// kMaxImageSide. The decoders call this before they allocate pixels, as the size comes from the
// file.
bool SizeAcceptable(std::int64_t w, std::int64_t h) {
  return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

// Bit position and width of a channel mask, for BI_BITFIELDS files.
struct Channel {
  int shift = 0;
  int bits = 0;
  // Counts the zeros below the lowest run of ones, then that run: 0x7C00 gives shift 10 and bits
  // 5. A zero mask returns at once, since the first loop would never end on it.
  explicit Channel(std::uint32_t mask) {
    if (mask == 0) return;
    while (!(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    while (mask & 1) {
      mask >>= 1;
      ++bits;
    }
  }
  std::uint32_t Get(std::uint32_t v) const {
    if (bits == 0) return 0;
    // Shifting a 32-bit value by 32 is undefined, so a mask of all 32 bits is a case of its own.
    // Wide channels then drop their low bits, and narrow ones are scaled so that the largest value
    // becomes 255: in 5 bits, 31 gives 255 and 16 gives 16 x 255 / 31 = 131.
    std::uint32_t x = (v >> shift) & ((bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1));
    if (bits >= 8) return x >> (bits - 8);
    return (x * 255u) / ((1u << bits) - 1);
  }
};

// Writes to a temporary file in the same folder and renames it over the target, so a failed write
// leaves an earlier file at that path as it was. The inner block closes the stream before the
// rename.
Status WriteFileAtomically(const std::string& path, const Bytes& bytes) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return Status::Fail("cannot create " + tmp);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream buffers, so a full disk may show only once the bytes are pushed out; the test
    // below has to come after this.
    out.flush();
    if (!out) {
      out.close();
      std::remove(tmp.c_str());
      return Status::Fail("cannot write " + tmp);
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return Status::Fail("cannot replace " + path);
  }
  return Status::Ok();
}

}  // namespace

// ---- BMP ----

Outcome<Image> DecodeBmp(const std::uint8_t* d, std::size_t size) {
  // The checks go from the outside in: signature, header, size, palette, then the extent of the
  // pixel data. Each must hold before the bytes it covers are read. 26 bytes is the smallest file
  // header plus info header, enough for the fields of the 12-byte kind.
  if (size < 2 || d[0] != 'B' || d[1] != 'M') return Outcome<Image>::Fail("not a BMP file");
  if (size < 14 + 12) return Outcome<Image>::Fail("truncated BMP header");
  std::uint32_t offset = Le32(d + 10);
  std::uint32_t header = Le32(d + 14);
  std::int64_t w, h;
  int bpp;
  std::uint32_t compression = 0, colours = 0;
  std::uint32_t masks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0};
  bool has_alpha_mask = false;
  if (header == 12) {
    // The 12-byte header has 16-bit sides and no compression or colour count, so those keep their
    // zero defaults.
    w = Le16(d + 18);
    h = static_cast<std::int16_t>(Le16(d + 20));
    bpp = Le16(d + 24);
  } else if (header >= 40) {
    if (size < 14 + 40) return Outcome<Image>::Fail("truncated BMP header");
    w = static_cast<std::int32_t>(Le32(d + 18));
    h = static_cast<std::int32_t>(Le32(d + 22));
    bpp = Le16(d + 28);
    compression = Le32(d + 30);
    colours = Le32(d + 46);
    if (compression == 3 || compression == 6) {
      std::size_t at = 14 + 40;
      if (header >= 52) at = 14 + 40;  // masks are part of a V4/V5 header, same place
      if (size < at + 12) return Outcome<Image>::Fail("truncated BMP header");
      masks[0] = Le32(d + at);
      masks[1] = Le32(d + at + 4);
      masks[2] = Le32(d + at + 8);
      // The fourth mask is there only if the header is long enough to hold it or the compression
      // is 6. Without one, or with a zero one, the pixels come out opaque.
      if ((header >= 56 || compression == 6) && size >= at + 16) {
        masks[3] = Le32(d + at + 12);
        has_alpha_mask = masks[3] != 0;
      }
    } else if (compression != 0) {
      return Outcome<Image>::Fail("compressed BMP files are not supported");
    }
  } else {
    return Outcome<Image>::Fail("unknown BMP header");
  }
  // A negative height means that the rows are stored top first. h has 64 bits, so even the lowest
  // 32-bit value can be negated.
  bool top_down = h < 0;
  if (top_down) h = -h;
  if (!SizeAcceptable(w, h)) return Outcome<Image>::Fail("BMP size out of range");
  if (bpp != 8 && bpp != 24 && bpp != 32 && bpp != 1 && bpp != 4)
    return Outcome<Image>::Fail("unsupported BMP depth " + std::to_string(bpp));
  if (bpp == 32 && compression == 0) has_alpha_mask = false;

  std::vector<std::uint32_t> palette;
  if (bpp <= 8) {
    // A colour count of zero stands for the full palette of the depth, 16 entries at 4 bits.
    // Entries take 3 bytes after the 12-byte header and 4 after the others, in the order blue,
    // green, red.
    std::uint32_t n = colours ? colours : (1u << bpp);
    if (n > 256) return Outcome<Image>::Fail("bad BMP palette");
    std::size_t entry = header == 12 ? 3 : 4;
    std::size_t at = 14 + header;
    if (at + n * entry > size) return Outcome<Image>::Fail("truncated BMP palette");
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint8_t* e = d + at + i * entry;
      palette.push_back(0xFF000000u | (std::uint32_t{e[2]} << 16) | (std::uint32_t{e[1]} << 8) | e[0]);
    }
  }
  // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, so 16 bytes for 15 of pixels.
  std::uint64_t stride = ((static_cast<std::uint64_t>(w) * bpp + 31) / 32) * 4;
  // The offset is tested first, as size - offset would wrap round if it lay past the end.
  if (offset > size || stride * static_cast<std::uint64_t>(h) > size - offset)
    return Outcome<Image>::Fail("truncated BMP pixel data");

  Image img(static_cast<int>(w), static_cast<int>(h));
  Channel cr(masks[0]), cg(masks[1]), cb(masks[2]), ca(masks[3]);
  for (int row = 0; row < img.height(); ++row) {
    const std::uint8_t* src = d + offset + stride * static_cast<std::uint64_t>(row);
    // Unless the height was negative, the first row in the file is the bottom one: in a 10 high
    // image, file row 0 goes to image row 9.
    std::uint32_t* dst = img.Row(top_down ? row : img.height() - 1 - row);
    for (int x = 0; x < img.width(); ++x) {
      std::uint32_t p;
      switch (bpp) {
        case 32: {
          std::uint32_t v = Le32(src + 4 * x);
          if (compression == 0) {
            // Without masks the fourth byte is ignored and the pixel made opaque.
            p = 0xFF000000u | (v & 0xFFFFFFu);
          } else {
            p = (has_alpha_mask ? ca.Get(v) << 24 : 0xFF000000u) | (cr.Get(v) << 16) |
                (cg.Get(v) << 8) | cb.Get(v);
          }
          break;
        }
        case 24:
          p = 0xFF000000u | (std::uint32_t{src[3 * x + 2]} << 16) |
              (std::uint32_t{src[3 * x + 1]} << 8) | src[3 * x];
          break;
        default: {
          // Pixels are packed from the high bits down. At 4 bits and x = 3, per is 2, the byte is
          // src[1] and the shift 8 - 4 x 2 = 0, so the low half is taken. The palette may be
          // shorter than the depth allows; an index past it gives black.
          int per = 8 / bpp;
          std::uint8_t byte = src[x / per];
          int shift = 8 - bpp * (x % per + 1);
          std::uint32_t index = (byte >> shift) & ((1u << bpp) - 1);
          p = index < palette.size() ? palette[index] : 0xFF000000u;
        }
      }
      dst[x] = p;
    }
  }
  return img;
}

Bytes EncodeBmp(const Image& image, int bits) {
  // Any depth but 32 becomes 24, which drops alpha. 32 bits use a 56-byte header with four masks,
  // from which DecodeBmp gets the alpha back; a plain 40-byte header would make it read the pixels
  // as opaque.
  bits = bits == 32 ? 32 : 24;
  const std::uint32_t stride = ((static_cast<std::uint32_t>(image.width()) * bits + 31) / 32) * 4;
  const std::uint32_t data = stride * static_cast<std::uint32_t>(image.height());
  const std::uint32_t header = bits == 32 ? 56 : 40;
  const std::uint32_t offset = 14 + header;
  Bytes b;
  b.reserve(offset + data);
  b.push_back('B');
  b.push_back('M');
  Put32(b, offset + data);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, header);
  Put32(b, static_cast<std::uint32_t>(image.width()));
  Put32(b, static_cast<std::uint32_t>(image.height()));
  Put16(b, 1);
  Put16(b, static_cast<std::uint32_t>(bits));
  Put32(b, bits == 32 ? 3 : 0);
  Put32(b, data);
  Put32(b, 3780);  // 96 dpi in pixels per metre
  Put32(b, 3780);
  Put32(b, 0);
  Put32(b, 0);
  if (bits == 32) {
    Put32(b, 0x00FF0000u);
    Put32(b, 0x0000FF00u);
    Put32(b, 0x000000FFu);
    Put32(b, 0xFF000000u);
  }
  // The height was written as positive, so the bottom row goes first. Zeros fill each row up to
  // the stride: 3 pixels at 24 bits take 9 bytes and get 3 more.
  for (int row = image.height() - 1; row >= 0; --row) {
    const std::uint32_t* src = image.Row(row);
    std::size_t start = b.size();
    for (int x = 0; x < image.width(); ++x) {
      std::uint32_t p = src[x];
      b.push_back(static_cast<std::uint8_t>(p));
      b.push_back(static_cast<std::uint8_t>(p >> 8));
      b.push_back(static_cast<std::uint8_t>(p >> 16));
      if (bits == 32) b.push_back(static_cast<std::uint8_t>(p >> 24));
    }
    while (b.size() - start < stride) b.push_back(0);
  }
  return b;
}

// ---- PNG ----
namespace {

struct PngReadSource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at;
};

struct PngErrorState {
  std::jmp_buf jump;
  char message[200] = "";
};

// libpng requires that its error handler does not return. The message is copied, cut to fit,
// because the caller reads it after the png struct is destroyed.
void PngError(png_structp png, png_const_charp msg) {
  auto* st = static_cast<PngErrorState*>(png_get_error_ptr(png));
  std::snprintf(st->message, sizeof st->message, "%s", msg ? msg : "PNG error");
  std::longjmp(st->jump, 1);
}
void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, png_size_t n) {
  auto* src = static_cast<PngReadSource*>(png_get_io_ptr(png));
  // at never passes size, so the subtraction cannot wrap, while at + n could. png_error does not
  // return, so the copy runs only with enough bytes left.
  if (n > src->size - src->at) png_error(png, "truncated PNG file");
  std::memcpy(out, src->data + src->at, n);
  src->at += n;
}

void PngWrite(png_structp png, png_bytep in, png_size_t n) {
  auto* b = static_cast<Bytes*>(png_get_io_ptr(png));
  b->insert(b->end(), in, in + n);
}
void PngFlush(png_structp) {}

}  // namespace

Outcome<Image> DecodePng(const std::uint8_t* data, std::size_t size) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return Outcome<Image>::Fail("not a PNG file");
  // Whatever the error jump may skip lives behind one pointer set before setjmp.
  struct State {
    PngErrorState err;
    PngReadSource src;
    Image image;
    std::vector<png_bytep> rows;
    png_structp png = nullptr;
    png_infop info = nullptr;
  };
  const auto st = std::make_unique<State>();
  st->src = PngReadSource{data, size, 0};
  st->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st->err, PngError, PngWarning);
  if (!st->png) return Outcome<Image>::Fail("out of memory");
  st->info = png_create_info_struct(st->png);
  // Errors raised from here on land in this branch, which frees what libpng holds; State goes with
  // its pointer. info may still be null here, which libpng accepts.
  if (setjmp(st->err.jump)) {
    png_destroy_read_struct(&st->png, &st->info, nullptr);
    return Outcome<Image>::Fail(std::string("bad PNG file: ") + st->err.message);
  }
  png_structp png = st->png;
  png_infop info = st->info;
  // Tested only now because png_error jumps, and the jump needs the setjmp above to have run.
  if (!info) png_error(png, "out of memory");
  png_set_read_fn(png, &st->src, PngRead);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (!SizeAcceptable(w, h)) png_error(png, "size out of range");
  // These settings bring the colour types of PNG to one layout: palettes and low depths widened to
  // 8 bits, 16 bits cut to 8, grey spread to three channels, and 0xFF added where there is no
  // alpha. The bytes end up as blue, green, red, alpha, which a little-endian machine reads as
  // 0xAARRGGBB.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Makes png_get_rowbytes count the row after the conversions. The test below then guards the row
  // writes: 10 pixels must come to exactly 40 bytes.
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(w) * 4) png_error(png, "unexpected layout");
  st->image = Image::Uninitialized(static_cast<int>(w), static_cast<int>(h));  // read whole or failed
  st->rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y)
    st->rows[y] = reinterpret_cast<png_bytep>(st->image.Row(static_cast<int>(y)));
  // Takes all row pointers at once because an interlaced picture is read in several passes over
  // the same rows.
  png_read_image(png, st->rows.data());
  // Reads on to the closing chunk, so a file cut off after its pixels fails too.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&st->png, &st->info, nullptr);
  // A member is not moved out by a plain return, so the move is asked for, to spare a copy of the
  // pixels.
  return std::move(st->image);
}

Outcome<Bytes> EncodePng(const Image& image) {
  if (image.empty()) return Outcome<Bytes>::Fail("empty image");
  struct State {
    PngErrorState err;
    Bytes out;
    png_structp png = nullptr;
    png_infop info = nullptr;
  };
  const auto st = std::make_unique<State>();
  st->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &st->err, PngError, PngWarning);
  if (!st->png) return Outcome<Bytes>::Fail("out of memory");
  st->info = png_create_info_struct(st->png);
  if (setjmp(st->err.jump)) {
    png_destroy_write_struct(&st->png, &st->info);
    return Outcome<Bytes>::Fail(std::string("cannot encode PNG: ") + st->err.message);
  }
  png_structp png = st->png;
  png_infop info = st->info;
  if (!info) png_error(png, "out of memory");
  png_set_write_fn(png, &st->out, PngWrite, PngFlush);
  // One pixel that is not opaque is enough to store an alpha channel; otherwise the file is
  // written as plain RGB.
  bool alpha = false;
  for (int y = 0; y < image.height() && !alpha; ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.Row(y)[x] >> 24) != 0xFF) {
        alpha = true;
        break;
      }
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
               static_cast<png_uint_32>(image.height()), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  png_set_bgr(png);
  // When writing, the filler setting works the other way round: the rows handed over have four
  // bytes a pixel, and the last one is dropped.
  if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < image.height(); ++y)
    png_write_row(png, reinterpret_cast<png_const_bytep>(image.Row(y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&st->png, &st->info);
  return std::move(st->out);
}

// ---- JPEG ----
namespace {

// libjpeg's own handler ends the process; this one returns to the caller.
struct JpegError {
  // Must stay the first member: libjpeg knows only the address of mgr, and JpegErrorExit casts it
  // back to the whole JpegError.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = "";
};

void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}
void JpegOutputMessage(j_common_ptr) {}

// Warnings pass, except running out of data: a cut file is an error, not a grey picture.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
  // When the bytes run out, libjpeg's memory source only warns and supplies an end marker, so
  // decoding would go on; this turns the warning into a failure.
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) JpegErrorExit(cinfo);
  if (level < 0) cinfo->err->num_warnings++;
}

// Compressed bytes go straight into a vector, so an error path frees everything.
struct JpegVectorDest {
  // First member for the same reason as in JpegError: the callbacks cast cinfo->dest back to
  // JpegVectorDest.
  jpeg_destination_mgr mgr;
  Bytes* out;
  std::uint8_t chunk[16384];
};

void JpegInitDest(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<JpegVectorDest*>(cinfo->dest);
  d->mgr.next_output_byte = d->chunk;
  d->mgr.free_in_buffer = sizeof d->chunk;
}
// Called when the chunk is full, so all of it is appended whatever free_in_buffer says. TRUE tells
// libjpeg that the buffer is empty again and it can go on.
boolean JpegEmptyDest(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<JpegVectorDest*>(cinfo->dest);
  d->out->insert(d->out->end(), d->chunk, d->chunk + sizeof d->chunk);
  d->mgr.next_output_byte = d->chunk;
  d->mgr.free_in_buffer = sizeof d->chunk;
  return TRUE;
}
void JpegTermDest(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<JpegVectorDest*>(cinfo->dest);
  // The last chunk is mostly part full: with 16000 bytes free, 384 are appended.
  d->out->insert(d->out->end(), d->chunk, d->chunk + (sizeof d->chunk - d->mgr.free_in_buffer));
}

}  // namespace

Outcome<Image> DecodeJpeg(const std::uint8_t* data, std::size_t size) {
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return Outcome<Image>::Fail("not a JPEG file");
  struct State {
    jpeg_decompress_struct cinfo{};
    JpegError err;
    Image image;
    std::vector<std::uint8_t> line;
  };
  const auto st = std::make_unique<State>();
  jpeg_decompress_struct& cinfo = st->cinfo;
  // Fills in the default handlers, so the replacements must come after it.
  cinfo.err = jpeg_std_error(&st->err.mgr);
  st->err.mgr.error_exit = JpegErrorExit;
  st->err.mgr.output_message = JpegOutputMessage;
  st->err.mgr.emit_message = JpegEmitMessage;
  // Set before the decompressor is created, as creating it can already fail. cinfo starts zeroed,
  // so destroying it is harmless even then.
  if (setjmp(st->err.jump)) {
    jpeg_destroy_decompress(&st->cinfo);
    return Outcome<Image>::Fail(std::string("bad JPEG file: ") + st->err.message);
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  // jpeg_read_header chooses an output colour space itself, so this has to follow it, and
  // jpeg_start_decompress acts on it, so it has to come before that.
  cinfo.out_color_space = JCS_RGB;
  if (!SizeAcceptable(cinfo.image_width, cinfo.image_height)) {
    // The failure is found here and not by libjpeg, so the message is written by hand before
    // taking the same way out.
    std::snprintf(st->err.message, sizeof st->err.message, "size out of range");
    std::longjmp(st->err.jump, 1);
  }
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) {
    std::snprintf(st->err.message, sizeof st->err.message, "unexpected colour layout");
    std::longjmp(st->err.jump, 1);
  }
  st->image = Image::Uninitialized(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
  st->line.resize(static_cast<std::size_t>(cinfo.output_width) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Read before jpeg_read_scanlines, which moves output_scanline on.
    int y = static_cast<int>(cinfo.output_scanline);
    JSAMPROW row = st->line.data();
    jpeg_read_scanlines(&cinfo, &row, 1);
    std::uint32_t* dst = st->image.Row(y);
    const std::uint8_t* s = st->line.data();
    for (unsigned x = 0; x < cinfo.output_width; ++x)
      dst[x] = 0xFF000000u | (std::uint32_t{s[3 * x]} << 16) | (std::uint32_t{s[3 * x + 1]} << 8) |
               s[3 * x + 2];
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return std::move(st->image);
}

Outcome<Bytes> EncodeJpeg(const Image& image, int quality) {
  if (image.empty()) return Outcome<Bytes>::Fail("empty image");
  // Quality outside 1 to 100 is clamped, not refused. Alpha is lost, as only red, green and blue
  // go into the lines.
  quality = quality < 1 ? 1 : quality > 100 ? 100 : quality;
  struct State {
    jpeg_compress_struct cinfo{};
    JpegError err;
    JpegVectorDest dest;
    Bytes out;
    std::vector<std::uint8_t> line;
  };
  const auto st = std::make_unique<State>();
  jpeg_compress_struct& cinfo = st->cinfo;
  cinfo.err = jpeg_std_error(&st->err.mgr);
  st->err.mgr.error_exit = JpegErrorExit;
  st->err.mgr.output_message = JpegOutputMessage;
  st->line.resize(static_cast<std::size_t>(image.width()) * 3);
  if (setjmp(st->err.jump)) {
    jpeg_destroy_compress(&st->cinfo);
    return Outcome<Bytes>::Fail(std::string("cannot encode JPEG: ") + st->err.message);
  }
  jpeg_create_compress(&cinfo);
  // The destination is attached after jpeg_create_compress, which clears the struct except for its
  // error manager.
  st->dest.mgr.init_destination = JpegInitDest;
  st->dest.mgr.empty_output_buffer = JpegEmptyDest;
  st->dest.mgr.term_destination = JpegTermDest;
  st->dest.out = &st->out;
  cinfo.dest = &st->dest.mgr;
  cinfo.image_width = static_cast<JDIMENSION>(image.width());
  cinfo.image_height = static_cast<JDIMENSION>(image.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; they also set a quality, so the
  // caller's comes after.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    const std::uint32_t* src = image.Row(static_cast<int>(cinfo.next_scanline));
    std::uint8_t* line = st->line.data();
    for (int x = 0; x < image.width(); ++x) {
      line[3 * x] = static_cast<std::uint8_t>(src[x] >> 16);
      line[3 * x + 1] = static_cast<std::uint8_t>(src[x] >> 8);
      line[3 * x + 2] = static_cast<std::uint8_t>(src[x]);
    }
    JSAMPROW row = line;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::move(st->out);
}

// ---- Files ----

Outcome<Image> DecodeImage(const std::uint8_t* data, std::size_t size) {
  // Only the signature is looked at here; the lengths are tested first, so empty input reads
  // nothing and ends as an unknown format. The decoder then makes its own, fuller checks.
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return DecodeBmp(data, size);
  if (size >= 8 && png_sig_cmp(data, 0, 8) == 0) return DecodePng(data, size);
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) return DecodeJpeg(data, size);
  return Outcome<Image>::Fail("unknown picture format");
}

Outcome<Image> LoadImageFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Outcome<Image>::Fail("cannot open " + path);
  // The extra parentheses keep this from being parsed as a function declaration.
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto r = DecodeImage(bytes.data(), bytes.size());
  if (!r) return Outcome<Image>::Fail(path + ": " + r.error());
  return r;
}

Status SaveBmp(const std::string& path, const Image& image, int bits) {
  return WriteFileAtomically(path, EncodeBmp(image, bits));
}

Status SavePng(const std::string& path, const Image& image) {
  auto bytes = EncodePng(image);
  // A failed encode returns before any file is touched.
  if (!bytes) return Status::Fail(bytes.error());
  return WriteFileAtomically(path, bytes.value());
}

Status SaveJpeg(const std::string& path, const Image& image, int quality) {
  auto bytes = EncodeJpeg(image, quality);
  if (!bytes) return Status::Fail(bytes.error());
  return WriteFileAtomically(path, bytes.value());
}

}  // namespace plat::gfx
