/*
 * Encodes pictures for the Windows build, JPEG through the program's baseline writer and PNG
 * through WIC. png writes into a growable memory stream with a blue-first pixel format matching
 * the channel count. It feeds the rows in strips of about a megabyte with red and blue swapped,
 * commits the frame, then the encoder, and copies the stream's bytes out.
 */
#include "platform/windows/wic_image_encoder.h"

#include "platform/windows/wic_session.h"  // <windows.h> before the COM headers

#include <objidl.h>
#include <oleauto.h>

#include <algorithm>
#include <cstring>

#include "pc/baseline_jpeg.h"
#include "platform/windows/win32_error.h"

namespace kavren::win32 {
namespace {

Error failed(HRESULT hr) {
  return error("PNG encoding failed: " + hresult_text(static_cast<DWORD>(hr)));
}

// A screenshot is saved while the page waits: the cheap "up" filter, as the
// Linux build uses. Systems without the option keep their own choice.
void prefer_up_filter(IPropertyBag2* options) {
  PROPBAG2 name{};
  name.pstrName = const_cast<LPOLESTR>(L"FilterOption");
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_UI1;
  value.bVal = WICPngFilterUp;
  options->Write(1, &name, &value);
}

// The stream's bytes, from its start to its size.
Result<std::vector<std::uint8_t>> stream_bytes(IStream* stream) {
  HGLOBAL memory = nullptr;
  // The stream's memory block can be larger than what was written, so the size comes from Stat.
  HRESULT hr = GetHGlobalFromStream(stream, &memory);
  if (FAILED(hr)) return failed(hr);
  STATSTG stat{};
  hr = stream->Stat(&stat, STATFLAG_NONAME);
  if (FAILED(hr)) return failed(hr);
  const auto* data = static_cast<const std::uint8_t*>(GlobalLock(memory));
  if (data == nullptr) return error("PNG encoding failed: " + last_os_error());
  std::vector<std::uint8_t> bytes(data, data + stat.cbSize.QuadPart);
  GlobalUnlock(memory);
  return bytes;
}

}  // namespace

Result<std::vector<std::uint8_t>> WicImageEncoder::jpeg(ImageView rgb) const {
  return encode_baseline_jpeg(rgb, JPEG_QUALITY);
}

Result<std::vector<std::uint8_t>> WicImageEncoder::jpeg_as_rows_come(ImageView rgb,
                                                                     const RowsReady& ready) const {
  return encode_baseline_jpeg(rgb, JPEG_QUALITY, &ready);
}

Result<std::vector<std::uint8_t>> WicImageEncoder::png(ImageView picture) const {
  const std::uint32_t channels = picture.channels;
  if (channels != 1 && channels != 3 && channels != 4) {
    return error("PNG encoding needs a grey, RGB or RGBA picture");
  }
  WicSession wic;
  if (wic.factory() == nullptr) return error(wic.error());

  ComPtr<IStream> stream;
  // A new memory block, which the stream frees when it is released; its bytes are copied out at
  // the end.
  HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
  if (FAILED(hr)) return failed(hr);
  ComPtr<IWICBitmapEncoder> encoder;
  hr = wic.factory()->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put());
  if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> options;
  if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(frame.put(), options.put());
  if (FAILED(hr)) return failed(hr);
  if (options) prefer_up_filter(options.get());
  // The frame takes its options here, so the filter is written before this call.
  hr = frame->Initialize(options.get());
  if (SUCCEEDED(hr)) hr = frame->SetSize(picture.width, picture.height);
  // WIC's PNG writer takes blue first; the rows are swapped on the way.
  const WICPixelFormatGUID wanted = channels == 4   ? GUID_WICPixelFormat32bppBGRA
                                    : channels == 3 ? GUID_WICPixelFormat24bppBGR
                                                    : GUID_WICPixelFormat8bppGray;
  WICPixelFormatGUID format = wanted;
  if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
  if (FAILED(hr)) return failed(hr);
  // SetPixelFormat may answer with a nearby format, in which these bytes would be misread, so any
  // substitute is refused.
  if (!IsEqualGUID(format, wanted)) return failed(WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT);

  // Bounds the row stride, so that the stride and each strip's byte count (about a megabyte, or a
  // single row) stay within UINT.
  if (std::uint64_t{picture.width} * channels > UINT32_MAX / 2) {
    return failed(WINCODEC_ERR_VALUEOUTOFRANGE);
  }
  const UINT stride = picture.width * channels;
  // About a megabyte of rows at a time: a 4K capture needs no second copy.
  const UINT strip_rows = std::max<UINT>(1, (1u << 20) / std::max<UINT>(stride, 1));
  std::vector<std::uint8_t> strip(std::size_t{stride} * strip_rows);
  for (std::uint32_t y = 0; y < picture.height; y += strip_rows) {
    // The last strip is shorter: 2160 rows are 31 strips of 68 and one of 52.
    const UINT rows = std::min(strip_rows, picture.height - y);
    const UINT size = rows * stride;
    std::memcpy(strip.data(), picture.pixels + std::size_t{y} * stride, size);
    if (channels >= 3) {
      // Swaps the first and third byte of each pixel; alpha stays fourth, and grey needs no swap.
      for (std::size_t i = 0; i < size; i += channels) std::swap(strip[i], strip[i + 2]);
    }
    hr = frame->WritePixels(rows, stride, size, strip.data());
    if (FAILED(hr)) return failed(hr);
  }
  hr = frame->Commit();
  if (SUCCEEDED(hr)) hr = encoder->Commit();
  if (FAILED(hr)) return failed(hr);
  return stream_bytes(stream.get());
}

}  // namespace kavren::win32
