/*
 * Decodes the window icons embedded at build time through GdkPixbuf's PNG loader into tightly
 * packed RGBA images, and hands such images to GTK as its default icon list. load_window_icons
 * decodes each of the six embedded PNGs and keeps only those that come out as 8-bit RGBA.
 * set_default_window_icons turns the images back into pixbufs, each owning a copy of its pixels,
 * and drops its own references once GTK has the list.
 */
#include "platform/linux/gtk_icons.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "platform/linux/gtk_object.h"

namespace kavren {

// Made from icons/ when the program is built.
extern const std::span<const std::uint8_t> WINDOW_ICON_16_PNG;
extern const std::span<const std::uint8_t> WINDOW_ICON_24_PNG;
extern const std::span<const std::uint8_t> WINDOW_ICON_32_PNG;
extern const std::span<const std::uint8_t> WINDOW_ICON_48_PNG;
extern const std::span<const std::uint8_t> WINDOW_ICON_64_PNG;
extern const std::span<const std::uint8_t> WINDOW_ICON_256_PNG;

namespace gtk {
namespace {

// An 8-bit RGBA picture as straight-alpha rows without padding.
std::optional<WindowIconImage> decode(std::span<const std::uint8_t> png) {
  ObjectRef<GdkPixbufLoader> owned(gdk_pixbuf_loader_new_with_type("png", nullptr));
  GdkPixbufLoader* loader = owned.get();
  if (!loader) return std::nullopt;
  // Close runs even after a failed write, so the loader is always finished, and both steps must
  // succeed before a pixbuf is read.
  const bool written = gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr);
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  std::optional<WindowIconImage> image;
  // Only 8-bit RGB with alpha in 4 channels is copied; a PNG without alpha, with 3 channels, gives
  // no image.
  if (pixbuf && gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB &&
      gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 && gdk_pixbuf_get_has_alpha(pixbuf) &&
      gdk_pixbuf_get_n_channels(pixbuf) == 4) {
    const auto width = static_cast<std::size_t>(gdk_pixbuf_get_width(pixbuf));
    const auto height = static_cast<std::size_t>(gdk_pixbuf_get_height(pixbuf));
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
    const guint8* rows = gdk_pixbuf_read_pixels(pixbuf);
    image.emplace();
    image->width = static_cast<std::uint32_t>(width);
    image->height = static_cast<std::uint32_t>(height);
    image->pixels.resize(width * height * 4);
    for (std::size_t y = 0; y < height; ++y) {
      // Rows are copied one at a time because the pixbuf's rowstride may exceed width*4; at width
      // 24 each row yields exactly 96 bytes, whatever the stride.
      std::memcpy(image->pixels.data() + y * width * 4, rows + y * stride, width * 4);
    }
  }
  return image;
}

// The pixbuf calls this when it is finalized, which frees that pixbuf's g_memdup2 copy.
void free_pixels(guchar* pixels, gpointer) { g_free(pixels); }

}  // namespace

std::vector<WindowIconImage> load_window_icons() {
  const std::array<std::span<const std::uint8_t>, 6> pngs = {
      WINDOW_ICON_16_PNG, WINDOW_ICON_24_PNG, WINDOW_ICON_32_PNG,
      WINDOW_ICON_48_PNG, WINDOW_ICON_64_PNG, WINDOW_ICON_256_PNG};
  std::vector<WindowIconImage> icons;
  for (const auto& png : pngs) {
    if (auto image = decode(png)) icons.push_back(std::move(*image));
  }
  return icons;
}

void set_default_window_icons(const std::vector<WindowIconImage>& icons) {
  GList* list = nullptr;
  for (const WindowIconImage& icon : icons) {
    // An image whose buffer is not exactly width*height*4 bytes is skipped; 16x16 needs exactly
    // 1024.
    if (icon.width == 0 || icon.height == 0 ||
        icon.pixels.size() != std::size_t{icon.width} * icon.height * 4) {
      continue;
    }
    // GTK keeps the pixbufs, so each gets its own copy of the pixels.
    auto* pixels = static_cast<guchar*>(g_memdup2(icon.pixels.data(), icon.pixels.size()));
    const auto width = static_cast<int>(icon.width);
    list = g_list_append(list, gdk_pixbuf_new_from_data(pixels, GDK_COLORSPACE_RGB, TRUE, 8, width,
                                                        static_cast<int>(icon.height), width * 4,
                                                        free_pixels, nullptr));
  }
  // With no usable image, GTK's current default list stays as it is.
  if (!list) return;
  gtk_window_set_default_icon_list(list);
  // The list and this function's references are released once GTK has been handed the list.
  g_list_free_full(list, g_object_unref);
}

}  // namespace gtk
}  // namespace kavren
