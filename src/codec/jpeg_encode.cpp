/*
 * Encodes an RGB picture to an in-memory baseline JPEG with libjpeg, then reorders the file's
 * header segments. encode_jpeg checks the picture and owns the output buffer, the row-pointer
 * array and the error manager. compress sets every parameter, turns libjpeg's fatal errors into a
 * longjmp back to its own setjmp, and may wait on a RowsReady gate before each band.
 * frame_header_first then rebuilds the file with its segments grouped by kind.
 */
#include "codec/jpeg_encode.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kavren {

namespace {

// Extends jpeg_error_mgr with a jump target and a message buffer; base must stay first so that the
// err pointer can be cast back to the whole struct.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's exit on fatal errors: it formats the message into the manager's buffer, then
// jumps back to compress's setjmp.
void on_error(j_common_ptr cinfo) {
  auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, manager->text);
  std::longjmp(manager->jump, 1);
}

// Drops libjpeg's warning and trace output.
void on_message(j_common_ptr) {}

// Only trivially destructible state lives in this frame, since libjpeg's
// errors leave it with longjmp. Returns false with the library's text.
// The rows handed to libjpeg at a time when they come in as they are made:
// two of its eight-row bands.
constexpr std::uint32_t ROWS_PER_WRITE = 16;

bool compress(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, int quality,
              unsigned char** out, unsigned long* out_size, ErrorManager* errors, JSAMPROW* rows,
              const RowsReady* ready) {
  jpeg_compress_struct cinfo;
  cinfo.err = jpeg_std_error(&errors->base);
  errors->base.error_exit = on_error;
  errors->base.output_message = on_message;
  // On a fatal error control returns here with cinfo partly built; destroying it frees libjpeg's
  // memory, and the caller frees the output buffer.
  if (setjmp(errors->jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  // libjpeg allocates and grows *out itself; the caller releases it with free.
  jpeg_mem_dest(&cinfo, out, out_size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Defaults come first because they reset the fields that are set after them.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.write_JFIF_header = TRUE;
  cinfo.JFIF_major_version = 1;
  cinfo.JFIF_minor_version = 2;
  cinfo.density_unit = 0;
  cinfo.X_density = 1;
  cinfo.Y_density = 1;
  cinfo.write_Adobe_marker = FALSE;
  cinfo.optimize_coding = FALSE;
  cinfo.restart_interval = 0;
  cinfo.restart_in_rows = 0;
  // Sampling of 1 x 1 on every component gives 4:4:4, with no chroma subsampling.
  for (int c = 0; c < cinfo.num_components; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&cinfo, TRUE);
  // One pointer per row into the caller's array, all set before any write.
  for (std::uint32_t y = 0; y < height; ++y) {
    rows[y] = const_cast<JSAMPROW>(pixels + static_cast<std::size_t>(y) * width * 3);
  }
  while (cinfo.next_scanline < cinfo.image_height) {
    JDIMENSION count = cinfo.image_height - cinfo.next_scanline;
    if (ready) {
      // With a gate, rows go in bands of at most 16, and the encoder waits until they exist: for
      // 40 rows it waits for 16, then 32, then 40.
      count = std::min<JDIMENSION>(count, ROWS_PER_WRITE);
      ready->wait(cinfo.next_scanline + count);
    }
    // Without a gate all remaining rows are offered at once; the loop resumes from next_scanline
    // if fewer are taken.
    jpeg_write_scanlines(&cinfo, rows + cinfo.next_scanline, count);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// libjpeg writes its tables before the frame header; the file keeps the
// frame header first, then the quantisation and Huffman tables.
std::vector<std::uint8_t> frame_header_first(const unsigned char* data, std::size_t size) {
  std::vector<std::uint8_t> out;
  out.reserve(size);
  std::vector<std::pair<std::size_t, std::size_t>> app, frame, quant, huff, other;
  std::size_t pos = 2;
  // Walks the marker segments after SOI up to SOS (0xDA); a segment's length counts its own two
  // bytes but not the marker, hence 2 + length.
  while (pos + 4 <= size && data[pos] == 0xFF && data[pos + 1] != 0xDA) {
    const std::size_t length = (std::size_t{data[pos + 2]} << 8) | data[pos + 3];
    const std::pair<std::size_t, std::size_t> segment{pos, 2 + length};
    switch (data[pos + 1]) {
      case 0xE0:
        app.push_back(segment);
        break;
      case 0xC0:
        frame.push_back(segment);
        break;
      case 0xDB:
        quant.push_back(segment);
        break;
      case 0xC4:
        huff.push_back(segment);
        break;
      default:
        other.push_back(segment);
        break;
    }
    pos += 2 + length;
  }
  out.insert(out.end(), data, data + 2);
  // The new order is APP0, other segments, SOF0, DQT, DHT; within each kind the original order is
  // kept.
  for (const auto* group : {&app, &other, &frame, &quant, &huff}) {
    for (const auto& [start, length] : *group)
      out.insert(out.end(), data + start, data + start + length);
  }
  // Everything from SOS on, the scan data and the end marker, is copied unchanged.
  out.insert(out.end(), data + pos, data + size);
  return out;
}

}  // namespace

Result<std::vector<std::uint8_t>> encode_jpeg(ImageView rgb, int quality, const RowsReady* ready) {
  if (rgb.channels != 3) return error("JPEG encoding needs an RGB picture");
  // Zero sides, and sides past 65535 (JPEG's largest dimension), are refused before libjpeg is
  // called.
  if (rgb.width == 0 || rgb.height == 0 || rgb.width > 65535 || rgb.height > 65535) {
    return error("Image dimensions are too large or zero for JPEG");
  }
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  ErrorManager errors{};
  // One row pointer per row, owned here so that compress's frame holds only trivially destructible
  // state.
  std::vector<JSAMPROW> rows(rgb.height);
  const bool ok = compress(rgb.pixels, rgb.width, rgb.height, quality, &buffer, &size, &errors,
                           rows.data(), ready);
  if (!ok) {
    // libjpeg may have allocated output before it failed; free does nothing on null.
    std::free(buffer);
    return error(errors.text);
  }
  std::vector<std::uint8_t> file = frame_header_first(buffer, size);
  std::free(buffer);
  return file;
}

}  // namespace kavren
