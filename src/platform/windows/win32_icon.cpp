/*
 * Converts between Windows icons and WindowIcon, a top-down RGBA pixel buffer with its size.
 * load_window_icon feeds icon_image, which reads the icon's colour and mask bitmaps through
 * read_bitmap_bits. make_icon goes the other way through a 32-bit DIB section. GDI objects sit in
 * owners so they are freed on each return.
 */
#include "platform/windows/win32_icon.h"

#include <algorithm>
#include <string>

#include "platform/windows/win32_error.h"

namespace kavren::win32 {
namespace {

constexpr WORD DEFAULT_ICON_GROUP = 32512;

// Reports the calling thread's last error as HRESULT text, so it must run right after the call
// that failed.
Error last_error() { return error(capture_error_text(last_error_as_hresult())); }

// GetSystemMetrics returns 0 when it fails, and 32 takes its place.
int positive_or_32(int metric) { return metric > 0 ? metric : 32; }

}  // namespace

Result<std::vector<std::uint8_t>> read_bitmap_bits(HBITMAP bitmap, int width, int height) {
  // The size is computed in 64 bits: a 32 × 32 bitmap needs 32 × 32 × 4 = 4096 bytes.
  const auto count = static_cast<std::uint64_t>(static_cast<std::uint32_t>(width)) *
                     static_cast<std::uint32_t>(height) * 4;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(count), 0);

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows top to bottom
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;

  const MemoryDc dc(CreateCompatibleDC(nullptr));
  // With a 32-bit BI_RGB request, each pixel arrives as blue, green, red and then a fourth byte.
  const int copied = GetDIBits(dc.get(), bitmap, 0, static_cast<UINT>(height), pixels.data(), &info,
                               DIB_RGB_COLORS);
  if (copied == height) return pixels;

  const DWORD last = GetLastError();
  if (last != 0) return error(hresult_text(hresult_from_win32(last)));
  // No system error to tell: the text says what went wrong (E_FAIL).
  return error("GetDIBits copied " + std::to_string(copied) + " of " + std::to_string(height) +
               " scan lines");
}

Result<WindowIcon> load_window_icon(HMODULE module, int width, int height) {
  if (module == nullptr) return last_error();
  const Icon icon(static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(DEFAULT_ICON_GROUP),
                                                IMAGE_ICON, width, height, LR_DEFAULTCOLOR)));
  if (!icon) return last_error();
  return icon_image(icon.get(), width, height);
}

Result<WindowIcon> icon_image(HICON icon, int width, int height) {
  ICONINFO parts{};
  // GetIconInfo hands out new colour and mask bitmaps that the caller must delete. The two owners
  // below take them before any early return.
  if (!GetIconInfo(icon, &parts)) return last_error();
  const GdiObject colour(parts.hbmColor);
  const GdiObject mask(parts.hbmMask);
  if (!colour) return error("monochrome icons are not supported");  // ERROR_NOT_SUPPORTED

  auto pixels = read_bitmap_bits(parts.hbmColor, width, height);
  if (!pixels) return error(pixels.error());
  std::vector<std::uint8_t>& rgba = *pixels;

  // An icon without any alpha takes its transparency from the mask: black
  // (0) in the mask is opaque.
  bool any_alpha = false;
  for (std::size_t i = 3; i < rgba.size(); i += 4) any_alpha = any_alpha || rgba[i] != 0;
  if (!any_alpha) {
    auto mask_bits = read_bitmap_bits(parts.hbmMask, width, height);
    if (!mask_bits) return error(mask_bits.error());
    const std::size_t n = std::min(rgba.size(), mask_bits->size()) / 4;
    // The mask's first byte for each pixel decides its alpha: 0 gives 255, and anything else gives
    // 0.
    for (std::size_t i = 0; i < n; ++i) rgba[i * 4 + 3] = (*mask_bits)[i * 4] == 0 ? 255 : 0;
  }
  // Swapping bytes 0 and 2 of each pixel turns BGRA into RGBA.
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);

  return WindowIcon{std::move(rgba), static_cast<std::uint32_t>(width),
                    static_cast<std::uint32_t>(height)};
}

std::optional<WindowIcon> load_default_window_icon() {
  const int width = positive_or_32(GetSystemMetrics(SM_CXICON));
  const int height = positive_or_32(GetSystemMetrics(SM_CYICON));
  auto icon = load_window_icon(GetModuleHandleW(nullptr), width, height);
  // Any failure along the way is dropped; the caller only learns that no icon came.
  if (!icon) return std::nullopt;
  return std::move(*icon);
}

Icon make_icon(const WindowIcon& image) {
  const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
  // The buffer must hold exactly width × height × 4 bytes, or no icon is made.
  if (width <= 0 || height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return {};
  }
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = width;
  header.bV5Height = -height;  // rows top to bottom
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00ff0000;
  header.bV5GreenMask = 0x0000ff00;
  header.bV5BlueMask = 0x000000ff;
  header.bV5AlphaMask = 0xff000000;
  void* bits = nullptr;
  // A null window gives the screen's device context.
  const WindowDc screen(nullptr);
  const GdiObject colour(CreateDIBSection(screen.get(), reinterpret_cast<BITMAPINFO*>(&header),
                                          DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!colour || bits == nullptr) return {};
  auto* out = static_cast<std::uint8_t*>(bits);
  // Converts RGBA back into the BGRA order that the masks above describe.
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    out[i] = image.rgba[i + 2];
    out[i + 1] = image.rgba[i + 1];
    out[i + 2] = image.rgba[i];
    out[i + 3] = image.rgba[i + 3];
  }
  // The alpha channel decides; the mask only has to exist.
  const std::vector<std::uint8_t> clear(static_cast<std::size_t>((width + 15) / 16 * 2 * height),
                                        0);
  // Monochrome rows are padded to 16 bits, so each row takes (width + 15) / 16 × 2 bytes. For
  // example, width 20 gives 4 bytes per row.
  const GdiObject mask(CreateBitmap(width, height, 1, 1, clear.data()));
  ICONINFO parts{};
  parts.fIcon = TRUE;
  parts.hbmColor = static_cast<HBITMAP>(colour.get());
  parts.hbmMask = static_cast<HBITMAP>(mask.get());
  // CreateIconIndirect copies both bitmaps, so the owners can still delete theirs on return. A
  // failure gives an empty Icon.
  return Icon(CreateIconIndirect(&parts));
}

std::vector<WindowIconImage> default_window_icon_images() {
  std::vector<WindowIconImage> images;
  if (auto icon = load_default_window_icon()) {
    // The vector stays empty when no icon could be loaded.
    images.push_back({std::move(icon->rgba), icon->width, icon->height});
  }
  return images;
}

}  // namespace kavren::win32
