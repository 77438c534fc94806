// Capture of the primary monitor on the real X server, RGBA conversion
// included, and the conversion alone; and the same capture while windows
// like control mode's are kept out of it, with what hiding them costs. Needs
// DISPLAY; skips without one. Run it once as the display is and once with a
// compositing manager on it (xcompmgr &) to see both cases.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/linux/x11_compositor.h"
#include "platform/linux/x11_pixels.h"
#include "platform/linux/x11_screen.h"
#include "platform/linux/x11_window_shapes.h"

namespace {

using kavren::MonitorId;

bool have_display() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

void BM_CapturePrimary(benchmark::State& state) {
  if (!have_display()) {
    state.SkipWithError("no DISPLAY");
    return;
  }
  kavren::x11::X11Screen screen;
  auto id = kavren::primary_monitor(screen);
  if (!id) {
    state.SkipWithError(id.error().c_str());
    return;
  }
  for (auto _ : state) {
    auto frame = screen.capture(*id);
    if (!frame) {
      state.SkipWithError(frame.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(frame->pixels.data());
    state.counters["width"] = frame->width;
    state.counters["height"] = frame->height;
  }
}
BENCHMARK(BM_CapturePrimary)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// What lies beneath the agent windows.
enum class Beneath { desktop, application, animation };

// Windows of a client of their own: unless the bare desktop lies beneath, one
// that covers the screen and draws itself again whenever it is exposed, as an
// application under the overlay does, or 60 times a second, as a video does;
// over it two like control mode's, an overlay and a bar, cut down to an edge,
// a pill and a card when no compositor runs.
class AgentWindows {
 public:
  explicit AgentWindows(Beneath beneath)
      : display_(XOpenDisplay(nullptr)), animated_(beneath == Beneath::animation) {
    const bool painter = beneath != Beneath::desktop;
    const int screen = DefaultScreen(display_);
    const unsigned width = static_cast<unsigned>(DisplayWidth(display_, screen));
    const unsigned height = static_cast<unsigned>(DisplayHeight(display_, screen));
    if (painter) {
      XSetWindowAttributes attributes{};
      attributes.override_redirect = True;
      attributes.background_pixmap = None;
      attributes.event_mask = ExposureMask;
      painter_ = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, width, height, 0,
                               CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixmap | CWEventMask, &attributes);
      XMapWindow(display_, painter_);
    }
    overlay_ = make(0, 0, width, height, 0xFF8A3D);
    panel_ = make(static_cast<int>(width) - 456, static_cast<int>(height) - 148, 440, 76, 0x0E1016);
    XSync(display_, False);
    if (painter) thread_ = std::thread([this] { paint(); });
  }
  ~AgentWindows() {
    stop_ = true;
    if (thread_.joinable()) {
      XEvent wake{};
      wake.xclient.type = ClientMessage;
      wake.xclient.window = painter_;
      wake.xclient.format = 32;
      Display* sender = XOpenDisplay(nullptr);
      XSendEvent(sender, painter_, False, 0, &wake);
      XCloseDisplay(sender);
      thread_.join();
    }
    XCloseDisplay(display_);
  }

  // Registers both with `shapes`, cut down the way the program cuts them.
  void exclude(kavren::x11::WindowShapes& shapes, bool composited) {
    using kavren::x11::ShapeRect;
    const int screen = DefaultScreen(display_);
    const auto width = static_cast<std::uint32_t>(DisplayWidth(display_, screen));
    const auto height = static_cast<std::uint32_t>(DisplayHeight(display_, screen));
    if (!composited) {
      shapes.set_shape(overlay_,
                       std::vector<ShapeRect>{{0, 0, width, 4},
                                              {0, static_cast<int>(height) - 4, width, 4},
                                              {0, 0, 4, height},
                                              {static_cast<int>(width) - 4, 0, 4, height},
                                              {static_cast<int>(width / 2) - 110, 18, 220, 38}});
      shapes.set_shape(panel_, std::vector<ShapeRect>{{6, 6, 428, 64}});
    }
    (void)shapes.exclude(overlay_);
    (void)shapes.exclude(panel_);
  }

 private:
  Window make(int x, int y, unsigned width, unsigned height, unsigned long rgb) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = rgb;
    const Window window =
        XCreateWindow(display_, DefaultRootWindow(display_), x, y, width, height, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, window);
    return window;
  }

  void paint() {
    GC gc = XCreateGC(display_, painter_, 0, nullptr);
    XSetForeground(display_, gc, 0x286E5A);
    while (!stop_) {
      if (animated_) {
        XFillRectangle(display_, painter_, gc, 0, 0, 1920, 1080);
        XFlush(display_);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        continue;
      }
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != Expose) continue;
      XFillRectangle(display_, painter_, gc, event.xexpose.x, event.xexpose.y,
                     static_cast<unsigned>(event.xexpose.width),
                     static_cast<unsigned>(event.xexpose.height));
      XFlush(display_);
    }
    XFreeGC(display_, gc);
  }

  Display* display_;
  bool animated_;
  Window painter_ = 0, overlay_ = 0, panel_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

// Arg 0: the bare desktop beneath; 1: an application beneath that has to draw
// the uncovered parts again; 2: one that draws 60 times a second. Counters: how long the windows
// stayed hidden (the blink the user sees; here with the RGBA conversion, which the program does
// once they are back) and the share of captures that saw the screen settle
// before the limit.
void BM_CapturePrimaryHidingAgentWindows(benchmark::State& state) {
  if (!have_display()) {
    state.SkipWithError("no DISPLAY");
    return;
  }
  kavren::x11::X11Screen screen;
  auto id = kavren::primary_monitor(screen);
  if (!id) {
    state.SkipWithError(id.error().c_str());
    return;
  }
  Display* watch = XOpenDisplay(nullptr);
  const bool composited = kavren::x11::compositing_manager_running(watch);
  kavren::x11::WindowShapes shapes;
  AgentWindows windows(static_cast<Beneath>(state.range(0)));
  windows.exclude(shapes, composited);
  double hidden_ms = 0, settled = 0, count = 0;
  for (auto _ : state) {
    kavren::Result<kavren::RgbaFrame> frame = kavren::error("not taken");
    const auto report = shapes.while_hidden(watch, [&] { frame = screen.capture(*id); });
    if (!frame || report.windows != 2) {
      state.SkipWithError(frame ? "the windows were not hidden" : frame.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(frame->pixels.data());
    hidden_ms += static_cast<double>(report.hidden.count()) / 1000.0;
    settled += report.settled ? 1 : 0;
    ++count;
  }
  state.counters["hidden_ms"] = count > 0 ? hidden_ms / count : 0;
  state.counters["settled"] = count > 0 ? settled / count : 0;
  state.counters["composited"] = composited;
  XCloseDisplay(watch);
}
BENCHMARK(BM_CapturePrimaryHidingAgentWindows)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_BgrxToRgba1080p(benchmark::State& state) {
  constexpr std::uint32_t width = 1920, height = 1080;
  std::vector<std::uint8_t> source(std::size_t{width} * height * 4, 0x5A);
  std::vector<std::uint8_t> target(source.size());
  for (auto _ : state) {
    kavren::x11::bgrx_to_rgba(source.data(), std::size_t{width} * 4, width, height, target.data());
    benchmark::DoNotOptimize(target.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_BgrxToRgba1080p)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
