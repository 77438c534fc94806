// The default window icon as the window manager reads it: every window of
// the framework carries the embedded icon set in _NET_WM_ICON.
#include "platform/linux/gtk_icons.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <map>
#include <utility>

#include "codec/asset_store.h"
#include "platform/linux/gtk_app.h"

// Last: X11 defines None, which GoogleTest uses as a name.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace kavren::gtk {
namespace {

class NoOpener final : public Opener {
 public:
  Result<void> open(const std::string&) const override { return {}; }
};

// _NET_WM_ICON: for each picture its width, its height and its pixels as
// ARGB numbers, row by row.
using IconPictures = std::map<std::pair<long, long>, std::vector<unsigned long>>;

IconPictures net_wm_icon(std::uint64_t xid) {
  Display* display = gdk_x11_get_default_xdisplay();
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  IconPictures pictures;
  if (XGetWindowProperty(display, static_cast<Window>(xid),
                         XInternAtom(display, "_NET_WM_ICON", False), 0, 1L << 20, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) != Success ||
      !data) {
    return pictures;
  }
  // Format 32 comes as longs, whatever their size; only 32 bits of each count.
  std::vector<unsigned long> numbers(count);
  for (unsigned long i = 0; i < count; ++i)
    numbers[i] = reinterpret_cast<const unsigned long*>(data)[i] & 0xFFFFFFFFul;
  for (unsigned long at = 0; at + 2 <= count;) {
    const long width = static_cast<long>(numbers[at]), height = static_cast<long>(numbers[at + 1]);
    const auto size = static_cast<unsigned long>(width * height);
    if (width <= 0 || height <= 0 || at + 2 + size > count) break;
    pictures[{width, height}].assign(numbers.begin() + static_cast<long>(at + 2),
                                     numbers.begin() + static_cast<long>(at + 2 + size));
    at += 2 + size;
  }
  XFree(data);
  return pictures;
}

TEST(GtkIcons, EveryWindowCarriesTheIconSet) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  char profile[] = "/tmp/kavren-icon-test-XXXXXX";
  ASSERT_TRUE(mkdtemp(profile));
  g_setenv("XDG_DATA_HOME", profile, TRUE);
  NoOpener opener;
  AppOptions options;
  options.opener = &opener;
  auto app = std::make_unique<App>(
      generated_context(std::make_unique<BuiltInAssetSet>(brotli_decode), load_window_icons),
      std::move(options));

  for (const char* label : {"one", "two"}) {
    WindowSettings s;
    s.label = label;
    s.page = "index.html";
    s.title = label;
    s.visible = false;
    s.decorations = std::string(label) == "one";
    ASSERT_TRUE(app->build_window(s).ok());
    auto xid = app->native_handle(label);  // realizes the window
    ASSERT_TRUE(xid.ok()) << xid.error();
    const IconPictures pictures = net_wm_icon(*xid);
    std::vector<long> sizes;
    for (const auto& [size, pixels] : pictures) {
      EXPECT_EQ(size.first, size.second);
      sizes.push_back(size.first);
    }
    EXPECT_EQ(sizes, (std::vector<long>{16, 24, 32, 48, 64, 256})) << label;

    // The 256-pixel picture as drawn: clear outside the rounded corner, the
    // white square, the dark brackets and letter, the orange sparkle.
    const auto big = pictures.find({256, 256});
    ASSERT_NE(big, pictures.end());
    const auto argb = [&](int x, int y) {
      return big->second[static_cast<std::size_t>(y * 256 + x)];
    };
    EXPECT_EQ(argb(0, 0) >> 24, 0u);
    EXPECT_EQ(argb(2, 2) >> 24, 0u);
    EXPECT_EQ(argb(128, 20), 0xFFFFFFFFu);
    EXPECT_EQ(argb(29, 29), 0xFF111111u);
    EXPECT_EQ(argb(226, 226), 0xFF111111u);
    EXPECT_EQ(argb(100, 128), 0xFF111111u);
    EXPECT_EQ(argb(200, 62), 0xFFFF6A1Au);
  }
  app.reset();
  std::error_code ignored;
  std::filesystem::remove_all(profile, ignored);
}

TEST(GtkIcons, EachEmbeddedPictureDecodesAtItsSize) {
  const auto icons = load_window_icons();
  ASSERT_EQ(icons.size(), 6u);
  const std::uint32_t sizes[] = {16, 24, 32, 48, 64, 256};
  for (std::size_t i = 0; i < icons.size(); ++i) {
    EXPECT_EQ(icons[i].width, sizes[i]);
    EXPECT_EQ(icons[i].height, sizes[i]);
    EXPECT_EQ(icons[i].pixels.size(), std::size_t{sizes[i]} * sizes[i] * 4);
  }
}

}  // namespace
}  // namespace kavren::gtk
