/*
 * Decodes a PNG into packed 8-bit RGB through WIC. Before WIC sees the bytes, declared_picture
 * reads the size and sample layout from the signature and header chunk, so png_rgb can refuse an
 * oversized picture early. WIC then decodes the first frame and converts it to BGRA, and the
 * pixels are repacked in place to RGB, dropping alpha.
 */
#include "platform/windows/wic_image_decoder.h"

#include "platform/windows/wic_session.h"  // <windows.h> before the COM headers

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/windows/win32_error.h"

namespace kavren::win32 {
namespace {

std::uint32_t big_endian(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

// What the file declares before its first image data: the size, and the
// samples per pixel at the size they are stored in.
struct DeclaredPicture {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t channels = 0;
  std::uint64_t sample_bytes = 1;
};

// None when the bytes hold no signature and header chunk; WIC then reports
// the fault itself.
std::optional<DeclaredPicture> declared_picture(std::span<const std::uint8_t> bytes) {
  static const std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 33 bytes are the 8-byte signature, then the header chunk's length, type, 13 data bytes and
  // checksum.
  if (bytes.size() < 33 || !std::equal(SIGNATURE, SIGNATURE + 8, bytes.begin())) {
    return std::nullopt;
  }
  const std::uint8_t* header = bytes.data() + 8;
  if (big_endian(header) != 13 || std::memcmp(header + 4, "IHDR", 4) != 0) return std::nullopt;
  DeclaredPicture picture;
  picture.width = big_endian(header + 8);
  picture.height = big_endian(header + 12);
  // Depths below 8 are counted as one byte per sample.
  picture.sample_bytes = header[16] == 16 ? 2 : 1;
  const std::uint8_t colour = header[17];
  // Colour type 2 is RGB, 4 is grey with alpha and 6 is RGBA; grey (0) and any other value count
  // as one channel.
  picture.channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
  if (colour == 3) {
    // A palette expands to RGB, or RGBA when it has a transparency chunk.
    picture.channels = 3;
    // Walks the chunks after the header, each 12 bytes plus its declared length, until the first
    // image data or the end of the bytes.
    for (std::size_t at = 33; at + 8 <= bytes.size();) {
      const std::uint8_t* chunk = bytes.data() + at;
      if (std::memcmp(chunk + 4, "IDAT", 4) == 0) break;
      if (std::memcmp(chunk + 4, "tRNS", 4) == 0) picture.channels = 4;
      at += std::uint64_t{12} + big_endian(chunk);
    }
  }
  return picture;
}

Error format_error(HRESULT hr) {
  return error("Format error decoding Png: " + hresult_text(static_cast<DWORD>(hr)));
}

}  // namespace

Result<Image> WicImageDecoder::png_rgb(std::span<const std::uint8_t> bytes) const {
  if (const auto declared = declared_picture(bytes)) {
    const std::uint64_t pixels = declared->width * declared->height;
    // Both the stored samples and the RGB result must fit: a 10000 by 10000 RGBA 8-bit picture
    // declares 400,000,000 bytes here and 300,000,000 as RGB.
    if (pixels * declared->channels * declared->sample_bytes > DECODE_MEMORY_LIMIT ||
        pixels * 3 > DECODE_MEMORY_LIMIT) {
      return error("Memory limit exceeded");
    }
  }
  // The memory stream takes its size as a DWORD.
  if (bytes.size() > UINT32_MAX) return format_error(WINCODEC_ERR_VALUEOUTOFRANGE);

  WicSession wic;
  if (wic.factory() == nullptr) return error(wic.error());
  ComPtr<IWICStream> stream;
  HRESULT hr = wic.factory()->CreateStream(stream.put());
  if (SUCCEEDED(hr)) {
    hr = stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                      static_cast<DWORD>(bytes.size()));
  }
  ComPtr<IWICBitmapDecoder> decoder;
  if (SUCCEEDED(hr))
    hr = wic.factory()->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.put());
  if (SUCCEEDED(hr)) hr = decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand);
  ComPtr<IWICBitmapFrameDecode> frame;
  if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, frame.put());
  UINT width = 0, height = 0;
  if (SUCCEEDED(hr)) hr = frame->GetSize(&width, &height);
  ComPtr<IWICFormatConverter> converter;
  if (SUCCEEDED(hr)) hr = wic.factory()->CreateFormatConverter(converter.put());
  if (SUCCEEDED(hr)) {
    hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                               nullptr, 0.0, WICBitmapPaletteTypeCustom);
  }
  if (FAILED(hr)) return format_error(hr);

  // Checked again with the size WIC reports, which also covers files the header check passed over;
  // the buffer must fit a UINT for CopyPixels.
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (pixels * 3 > DECODE_MEMORY_LIMIT || pixels * 4 > UINT32_MAX) {
    return error("Memory limit exceeded");
  }
  // Sized at four bytes a pixel to take BGRA, then cut to three after repacking.
  Image image{width, height, 3, std::vector<std::uint8_t>(pixels * 4)};
  hr =
      converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels * 4), image.pixels.data());
  if (FAILED(hr)) return format_error(hr);
  // B, G, R, A into R, G, B in place: each pixel moves to a lower offset.
  std::uint8_t* p = image.pixels.data();
  for (std::uint64_t i = 0; i < pixels; ++i) {
    // Pixel 2 is read from bytes 8 to 10 and written to 6 to 8 only after that read, so no pixel
    // is overwritten before it is read.
    const std::uint8_t b = p[i * 4], g = p[i * 4 + 1], r = p[i * 4 + 2];
    p[i * 3] = r;
    p[i * 3 + 1] = g;
    p[i * 3 + 2] = b;
  }
  image.pixels.resize(pixels * 3);
  return image;
}

}  // namespace kavren::win32
