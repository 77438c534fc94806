/*
 * Decodes a PNG held in memory into 8-bit RGB with libpng. decode_png_rgb creates the libpng
 * structures inside a PngRead guard, then read_png does all the work that can longjmp: it reads
 * the header, checks the declared size against the limit, sets up the conversions and reads the
 * rows into the image. The Reader carries the input position and receives the error text or the
 * over-limit flag, which decode_png_rgb turns into its error.
 */
#include "codec/png_decode.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace kavren {
namespace {

// Shared with libpng as both the io pointer and the error pointer: input bytes, read offset, the
// last error text, and whether the limit stopped the read.
struct Reader {
  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
  char message[256] = {};
  bool over_limit = false;
};

// Records libpng's message, then jumps back to read_png's setjmp, since libpng requires that this
// handler not return.
void on_error(png_structp png, png_const_charp message) {
  auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
  std::snprintf(reader->message, sizeof reader->message, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// Feeds libpng from the span; asking for more than remains raises a libpng error, so a truncated
// file fails rather than reading past the end.
void on_read(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (reader->bytes.size() - reader->offset < length) png_error(png, "unexpected end of file");
  std::memcpy(out, reader->bytes.data() + reader->offset, length);
  reader->offset += length;
}

// Holds the libpng structures; destroyed on every way out.
struct PngRead {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Passing info only when it exists lets a failed info creation still free png.
  ~PngRead() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Everything that may longjmp runs here, with no object that needs a
// destructor created after setjmp.
bool read_png(PngRead& r, Reader& reader, std::uint64_t limit, Image& out,
              std::vector<png_bytep>& rows) {
  // On any libpng error the read ends here with false; the message is already in reader.
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_read_fn(r.png, &reader, on_read);
  // Raises libpng's own width and height caps so that only the memory limit below decides the
  // size.
  png_set_user_limits(r.png, 0x7fffffff, 0x7fffffff);
  png_read_info(r.png, r.info);

  const png_uint_32 width = png_get_image_width(r.png, r.info);
  const png_uint_32 height = png_get_image_height(r.png, r.info);
  const int colour = png_get_color_type(r.png, r.info);
  const int depth = png_get_bit_depth(r.png, r.info);
  std::uint64_t channels = png_get_channels(r.png, r.info);
  if (colour == PNG_COLOR_TYPE_PALETTE) {
    // A palette counts as RGB, or as RGBA with a tRNS chunk, because that is what expansion gives.
    channels = png_get_valid(r.png, r.info, PNG_INFO_tRNS) ? 4 : 3;
  }
  const std::uint64_t sample_bytes = depth == 16 ? 2 : 1;
  const std::uint64_t need = std::uint64_t{width} * height * channels * sample_bytes;
  // Both the stored form and the final RGB buffer must fit. For 1000 x 1000 16-bit RGBA, need is
  // 1000 * 1000 * 4 * 2 = 8,000,000 bytes.
  if (need > limit || std::uint64_t{width} * height * 3 > limit) {
    // Flagged so that the caller reports the limit rather than a format error.
    reader.over_limit = true;
    return false;
  }

  png_set_expand(r.png);  // palette to RGB, low-bit grey to 8 bits
  // Together these give 8 bits per sample, no alpha and three channels for every colour type.
  png_set_scale_16(r.png);
  png_set_strip_alpha(r.png);
  png_set_gray_to_rgb(r.png);
  // Interlaced images are assembled in full by png_read_image.
  png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  // After the conversions each row must be exactly three bytes per pixel, or the buffers below
  // would not match.
  if (png_get_rowbytes(r.png, r.info) != std::size_t{width} * 3)
    png_error(r.png, "unexpected row size");

  out.width = width;
  out.height = height;
  out.channels = 3;
  out.pixels.resize(std::size_t{width} * height * 3);
  rows.resize(height);
  // The row pointers point into the image's own buffer, so the rows are written in place.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = out.pixels.data() + std::size_t{y} * width * 3;
  png_read_image(r.png, rows.data());
  return true;
}

}  // namespace

Result<Image> decode_png_rgb(std::span<const std::uint8_t> bytes, std::uint64_t memory_limit) {
  Reader reader{bytes};
  PngRead r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, on_error, on_warning);
  if (r.png == nullptr) return error("Format error decoding Png: out of memory");
  r.info = png_create_info_struct(r.png);
  if (r.info == nullptr) return error("Format error decoding Png: out of memory");
  Image image;
  std::vector<png_bytep> rows;
  if (!read_png(r, reader, memory_limit, image, rows)) {
    // The over-limit case is reported first; otherwise libpng's text follows a fixed prefix.
    if (reader.over_limit) return error("Memory limit exceeded");
    return error(std::string("Format error decoding Png: ") + reader.message);
  }
  return image;
}

}  // namespace kavren
