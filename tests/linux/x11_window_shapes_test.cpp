// The program's window shapes and the hiding of excluded windows around a
// capture, against the real X server (without a compositor; the e2e tests
// cover one).
#include "platform/linux/x11_window_shapes.h"

#include <X11/Xatom.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/linux/x11_screen.h"

// Last: X11 defines None, which GoogleTest uses as a name.
#include <X11/extensions/shape.h>

#include "x11_test_window.h"
#include "x11_window_manager.h"

namespace kavren {
namespace {

using Rgb = std::array<std::uint8_t, 3>;
using test::TestWindow;
using x11::ShapeRect;

constexpr unsigned long BENEATH = 0x2040C0, MINE = 0xE0A010, LATE = 0x30D050;
constexpr Rgb BENEATH_RGB{0x20, 0x40, 0xC0}, MINE_RGB{0xE0, 0xA0, 0x10}, LATE_RGB{0x30, 0xD0, 0x50};

class WindowShapesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::have_display()) GTEST_SKIP() << "needs a display";
  }

  // What a capture of the primary monitor shows at each point.
  static std::vector<Rgb> captured(const Screen& screen, std::vector<std::array<int, 2>> points) {
    auto id = primary_monitor(screen);
    EXPECT_TRUE(id.ok());
    auto frame = screen.capture(id.ok() ? *id : 0);
    EXPECT_TRUE(frame.ok()) << (frame.ok() ? "" : frame.error());
    std::vector<Rgb> colours;
    for (const auto& [x, y] : points) {
      if (!frame) break;
      const std::size_t at = (static_cast<std::size_t>(y) * frame->width + x) * 4;
      colours.push_back(Rgb{frame->pixels[at], frame->pixels[at + 1], frame->pixels[at + 2]});
    }
    return colours;
  }

  // set_shape does not wait for the server: captures of another connection
  // see it a moment later.
  static std::vector<Rgb> eventually(const Screen& screen, std::vector<std::array<int, 2>> points,
                                     const std::vector<Rgb>& expected) {
    std::vector<Rgb> seen;
    for (int i = 0; i < 100; ++i) {
      seen = captured(screen, points);
      if (seen == expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return seen;
  }

  x11::WindowShapes shapes;
  x11::X11Screen screen{&shapes};  // hides what `shapes` excludes
  x11::X11Screen plain;            // shows the screen as it is
};

TEST_F(WindowShapesTest, CapturesHideExcludedWindowsAndBringBackTheirShapes) {
  TestWindow beneath(1100, 100, 400, 300, BENEATH);
  TestWindow mine(1200, 150, 200, 200, MINE);
  shapes.set_shape(mine.window(), std::vector<ShapeRect>{{0, 0, 100, 200}});
  ASSERT_TRUE(shapes.exclude(mine.window()).ok());
  const std::vector<std::array<int, 2>> points = {{1250, 250}, {1350, 250}, {1150, 250}};

  const std::vector<Rgb> shaped{MINE_RGB, BENEATH_RGB, BENEATH_RGB};
  EXPECT_EQ(eventually(plain, points, shaped), shaped);
  EXPECT_EQ(captured(screen, points), (std::vector<Rgb>{BENEATH_RGB, BENEATH_RGB, BENEATH_RGB}));
  // Back with its own shape, not whole.
  EXPECT_EQ(captured(plain, points), (std::vector<Rgb>{MINE_RGB, BENEATH_RGB, BENEATH_RGB}));
  shapes.set_shape(mine.window(), std::nullopt);
  const std::vector<Rgb> whole{MINE_RGB, MINE_RGB, BENEATH_RGB};
  EXPECT_EQ(eventually(plain, points, whole), whole);
}

// A shape set while a capture hides the window (the main thread following
// its page, say) must neither show it inside the capture nor be undone by
// the capture's end.
TEST_F(WindowShapesTest, AShapeSetDuringACaptureTakesEffectWhenItEnds) {
  TestWindow beneath(1100, 500, 400, 300, BENEATH);
  TestWindow mine(1200, 550, 200, 200, MINE);
  ASSERT_TRUE(shapes.exclude(mine.window()).ok());
  Display* watch = XOpenDisplay(nullptr);
  std::vector<Rgb> inside;
  const x11::HideReport report = shapes.while_hidden(watch, [&] {
    std::thread main_thread([&] {
      shapes.set_shape(mine.window(), std::vector<ShapeRect>{{100, 0, 100, 200}});
    });
    main_thread.join();
    inside = captured(plain, {{1250, 650}, {1350, 650}});
  });
  XCloseDisplay(watch);
  EXPECT_EQ(report.windows, 1u);
  EXPECT_EQ(inside, (std::vector<Rgb>{BENEATH_RGB, BENEATH_RGB}));
  EXPECT_EQ(captured(plain, {{1250, 650}, {1350, 650}}), (std::vector<Rgb>{BENEATH_RGB, MINE_RGB}));
}

// A compositing manager as far as its selection goes: it owns it until its
// connection ends, and composites nothing.
class CompositorSelection {
 public:
  CompositorSelection() : display_(XOpenDisplay(nullptr)) {
    const Window owner =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display_));
    XSetSelectionOwner(display_, XInternAtom(display_, name.c_str(), False), owner, CurrentTime);
    XSync(display_, False);
  }
  ~CompositorSelection() { XCloseDisplay(display_); }
  CompositorSelection(const CompositorSelection&) = delete;
  CompositorSelection& operator=(const CompositorSelection&) = delete;

 private:
  Display* display_;
};

// The X server shows a window's transparent pixels black from the moment
// the compositing manager ends, so the shape for a screen without one comes
// from the object itself then, with nothing else to tell it; and it comes
// once: a shape set afterwards stands.
TEST_F(WindowShapesTest, AWindowTakesItsCutTheMomentTheCompositorEnds) {
  TestWindow beneath(1100, 500, 400, 300, BENEATH);
  TestWindow mine(1200, 550, 200, 200, MINE);
  const std::vector<std::array<int, 2>> points = {{1250, 650}, {1350, 650}};
  auto compositor = std::make_optional<CompositorSelection>();
  shapes.set_shape(mine.window(), std::nullopt, std::vector<ShapeRect>{{0, 0, 100, 200}});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(captured(plain, points), (std::vector<Rgb>{MINE_RGB, MINE_RGB}));

  compositor.reset();
  const std::vector<Rgb> cut{MINE_RGB, BENEATH_RGB};
  EXPECT_EQ(eventually(plain, points, cut), cut);

  shapes.set_shape(mine.window(), std::nullopt);
  compositor.emplace();
  compositor.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(captured(plain, points), (std::vector<Rgb>{MINE_RGB, MINE_RGB}));
}

// A window beneath with no background of its own shows stale pixels until
// its client draws it again; the capture waits for that drawing.
class LatePainter {
 public:
  LatePainter(int x, int y, unsigned width, unsigned height)
      : display_(XOpenDisplay(nullptr)), width_(width), height_(height) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), x, y, width, height, 0,
                            CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixmap | CWEventMask, &attributes);
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    XSetForeground(display_, gc_, LATE);
    XMapRaised(display_, window_);
    XSync(display_, False);
    thread_ = std::thread([this] { run(); });
  }
  ~LatePainter() {
    stop_ = true;
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = window_;
    wake.xclient.format = 32;
    Display* sender = XOpenDisplay(nullptr);
    XSendEvent(sender, window_, False, 0, &wake);
    XCloseDisplay(sender);
    thread_.join();
    XFreeGC(display_, gc_);
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  LatePainter(const LatePainter&) = delete;
  LatePainter& operator=(const LatePainter&) = delete;

  bool painted() const { return painted_; }

 private:
  void run() {
    while (!stop_) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != Expose || event.xexpose.count != 0) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      XFillRectangle(display_, window_, gc_, 0, 0, width_, height_);
      XSync(display_, False);
      painted_ = true;
    }
  }

  Display* display_;
  unsigned width_, height_;
  Window window_ = 0;
  GC gc_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false}, painted_{false};
};

TEST_F(WindowShapesTest, TheCaptureWaitsForTheWindowBeneathToDrawItselfAgain) {
  LatePainter beneath(200, 600, 400, 300);
  // Painted once mapped; the window above then covers part of it.
  for (int i = 0; i < 200 && !beneath.painted(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(beneath.painted());
  TestWindow mine(300, 650, 200, 200, MINE);
  ASSERT_TRUE(shapes.exclude(mine.window()).ok());
  EXPECT_EQ(captured(screen, {{400, 750}}), (std::vector<Rgb>{LATE_RGB}));
}

TEST_F(WindowShapesTest, HiddenAndGoneWindowsAreLeftAlone) {
  TestWindow unmapped(100, 100, 50, 50, MINE);
  XUnmapWindow(unmapped.display(), unmapped.window());
  XSync(unmapped.display(), False);
  ASSERT_TRUE(shapes.exclude(unmapped.window()).ok());
  Window gone = 0;
  {
    TestWindow destroyed(200, 100, 50, 50, MINE);
    gone = destroyed.window();
  }
  (void)shapes.exclude(gone);
  shapes.set_shape(gone, std::vector<ShapeRect>{{0, 0, 1, 1}});
  Display* watch = XOpenDisplay(nullptr);
  int grabs = 0;
  const x11::HideReport report = shapes.while_hidden(watch, [&] { ++grabs; });
  XCloseDisplay(watch);
  EXPECT_EQ(grabs, 1);
  EXPECT_EQ(report.windows, 0u);
}

TEST_F(WindowShapesTest, WindowsFramedWithDecorationsCannotBeExcluded) {
  struct Case {
    std::array<long, 4> extents;  // left, right, top, bottom
    bool excluded;
  };
  for (const Case& c : {Case{{1, 1, 24, 1}, false}, Case{{0, 0, 0, 0}, true}}) {
    TestWindow window(100, 300, 50, 50, MINE);
    XChangeProperty(window.display(), window.window(),
                    XInternAtom(window.display(), "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(c.extents.data()), 4);
    XSync(window.display(), False);
    const auto excluded = shapes.exclude(window.window());
    EXPECT_EQ(excluded.ok(), c.excluded) << c.extents[2];
    if (!excluded.ok()) {
      EXPECT_EQ(excluded.error(), "not available");
    }
  }
}

// The window manager reparents a managed window into a frame of its own,
// which a capture hides too and which comes back with it.
TEST_F(WindowShapesTest, AManagedWindowIsHiddenWithItsFrame) {
  ASSERT_TRUE(test::wait_for_window_manager()) << "the window manager does not answer";
  Display* display = XOpenDisplay(nullptr);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = MINE;
  attributes.event_mask = StructureNotifyMask;
  const Window managed =
      XCreateWindow(display, DefaultRootWindow(display), 750, 150, 200, 200, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  // Motif hints without decorations, and placed where it asked to be.
  const long hints[5] = {2, 0, 0, 0, 0};
  XChangeProperty(display, managed, XInternAtom(display, "_MOTIF_WM_HINTS", False),
                  XInternAtom(display, "_MOTIF_WM_HINTS", False), 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
  XSizeHints size{};
  size.flags = USPosition | PPosition;
  size.x = 750;
  size.y = 150;
  XSetWMNormalHints(display, managed, &size);
  XMapRaised(display, managed);
  XSync(display, False);
  ASSERT_TRUE(test::wait_for_window_manager());
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display, managed, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  // Under every managed window, wherever the window manager put this one.
  TestWindow beneath(x - 50, y - 50, 300, 300, BENEATH);
  XLowerWindow(beneath.display(), beneath.window());
  XSync(beneath.display(), False);
  const std::vector<std::array<int, 2>> at = {{x + 100, y + 100}};
  ASSERT_EQ(captured(plain, at), (std::vector<Rgb>{MINE_RGB}));

  ASSERT_TRUE(shapes.exclude(managed).ok());
  EXPECT_EQ(captured(screen, at), (std::vector<Rgb>{BENEATH_RGB}));
  ASSERT_TRUE(test::wait_for_window_manager());
  EXPECT_EQ(captured(plain, at), (std::vector<Rgb>{MINE_RGB}));
  XDestroyWindow(display, managed);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace kavren
