#include "codec/png_encode.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

namespace kavren {

namespace {

struct Sink {
  std::vector<std::uint8_t>* bytes;
  char text[256];
};

void on_write(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  sink->bytes->insert(sink->bytes->end(), data, data + length);
}

void on_flush(png_structp) {}

void on_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  std::snprintf(sink->text, sizeof sink->text, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// Only trivially destructible state lives in this frame, since libpng's
// errors leave it with longjmp.
bool write_png(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
               std::uint32_t channels, Sink* sink, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, on_error, on_warning);
  if (png == nullptr) {
    std::snprintf(sink->text, sizeof sink->text, "%s", "Insufficient memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(sink->text, sizeof sink->text, "%s", "Insufficient memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, on_write, on_flush);
  const int colour = channels == 4   ? PNG_COLOR_TYPE_RGB_ALPHA
                     : channels == 3 ? PNG_COLOR_TYPE_RGB
                                     : PNG_COLOR_TYPE_GRAY;
  png_set_IHDR(png, info, width, height, 8, colour, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // A screenshot is saved while the page waits: the cheap "up" filter at
  // zlib level 1 is as fast as run-length matching on screen content and
  // gives files about half as large.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_level(png, 1);
  png_set_compression_buffer_size(png, 1 << 20);
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < height; ++y) {
    rows[y] = const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * width * channels);
  }
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Result<std::vector<std::uint8_t>> encode_png(ImageView picture) {
  if (picture.channels != 1 && picture.channels != 3 && picture.channels != 4) {
    return error("PNG encoding needs a grey, RGB or RGBA picture");
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(picture.width) * picture.height * picture.channels / 4 +
                1024);
  Sink sink{&bytes, {}};
  std::vector<png_bytep> rows(picture.height);
  if (!write_png(picture.pixels, picture.width, picture.height, picture.channels, &sink,
                 rows.data())) {
    return error(sink.text);
  }
  return bytes;
}

}  // namespace kavren
