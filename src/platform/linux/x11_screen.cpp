#include "platform/linux/x11_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <mutex>
#include <optional>

#include "platform/linux/x11_display.h"
#include "platform/linux/x11_monitors.h"
#include "platform/linux/x11_pixels.h"
#include "platform/linux/x11_window_shapes.h"

namespace kavren::x11 {
namespace {

// The error of a capture whose pixels could not be read.
constexpr const char* GET_RGBA_FAILED = "Get RGBA data failed";

struct XImageDeleter {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using XImagePtr = std::unique_ptr<XImage, XImageDeleter>;

// A shared-memory image attached to the server, kept between captures of the
// same size. The segment is marked for removal as soon as both sides have
// attached, so it disappears with the process whatever way it ends.
class ShmImage {
 public:
  static std::unique_ptr<ShmImage> create(Display* display, unsigned width, unsigned height) {
    auto shm = std::unique_ptr<ShmImage>(new ShmImage(display));
    const int screen = DefaultScreen(display);
    shm->image_.reset(XShmCreateImage(display, DefaultVisual(display, screen),
                                      static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap,
                                      nullptr, &shm->info_, width, height));
    if (!shm->image_) return nullptr;
    const auto bytes = static_cast<std::size_t>(shm->image_->bytes_per_line) * height;
    shm->info_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shm->info_.shmid < 0) return nullptr;
    void* address = shmat(shm->info_.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
      shmctl(shm->info_.shmid, IPC_RMID, nullptr);
      shm->info_.shmid = -1;
      return nullptr;
    }
    shm->info_.shmaddr = shm->image_->data = static_cast<char*>(address);
    shm->info_.readOnly = False;
    take_x_error(display);
    const bool attached = XShmAttach(display, &shm->info_) && take_x_error(display) == 0;
    shmctl(shm->info_.shmid, IPC_RMID, nullptr);
    if (!attached) return nullptr;
    shm->attached_ = true;
    return shm;
  }

  ~ShmImage() {
    if (attached_) {
      XShmDetach(display_, &info_);
      XSync(display_, False);
    }
    if (image_) image_->data = nullptr;
    image_.reset();
    if (info_.shmaddr) shmdt(info_.shmaddr);
  }
  ShmImage(const ShmImage&) = delete;
  ShmImage& operator=(const ShmImage&) = delete;

  XImage* image() const { return image_.get(); }
  unsigned width() const { return static_cast<unsigned>(image_->width); }
  unsigned height() const { return static_cast<unsigned>(image_->height); }

 private:
  explicit ShmImage(Display* display) : display_(display) {
    info_.shmid = -1;
    info_.shmaddr = nullptr;
  }

  Display* display_;
  XShmSegmentInfo info_{};
  XImagePtr image_;
  bool attached_ = false;
};

bool is_bgrx(const XImage& image) {
  return std::endian::native == std::endian::little && image.bits_per_pixel == 32 &&
         image.byte_order == LSBFirst && image.red_mask == 0xFF0000 && image.green_mask == 0xFF00 &&
         image.blue_mask == 0xFF;
}

// One 8-bit channel out of a pixel by its mask, scaled to 0..255.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const unsigned long max = mask >> shift;
  const unsigned long value = (pixel & mask) >> shift;
  return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
}

RgbaFrame to_rgba(XImage& image, unsigned width, unsigned height) {
  RgbaFrame frame;
  frame.width = width;
  frame.height = height;
  frame.pixels.resize(std::size_t{width} * height * 4);
  if (is_bgrx(image)) {
    bgrx_to_rgba(reinterpret_cast<const std::uint8_t*>(image.data),
                 static_cast<std::size_t>(image.bytes_per_line), width, height,
                 frame.pixels.data());
    return frame;
  }
  // Any other TrueColor layout: slow, but never met on a usual 24-bit desktop.
  std::uint8_t* out = frame.pixels.data();
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(&image, static_cast<int>(x), static_cast<int>(y));
      *out++ = channel(pixel, image.red_mask);
      *out++ = channel(pixel, image.green_mask);
      *out++ = channel(pixel, image.blue_mask);
      *out++ = 255;
    }
  }
  return frame;
}

}  // namespace

struct X11Screen::State {
  std::mutex mutex;
  DisplayPtr display;
  bool shm_usable = true;
  std::unique_ptr<ShmImage> shm;  // after display: released before it closes

  // The connection, opened on first use and kept. Null without a display.
  Display* connection() {
    if (!display) {
      display = open_display();
      if (!display) return nullptr;
      int major = 0, minor = 0;
      Bool pixmaps = False;
      shm_usable = XShmQueryVersion(display.get(), &major, &minor, &pixmaps);
    }
    return display.get();
  }

  std::optional<MonitorRect> find_monitor(MonitorId id) {
    for (const X11Monitor& record : list_monitors(display.get())) {
      if (record.entry.id == id) return record.rect;
    }
    return std::nullopt;
  }

  // The picture through the kept segment, or null when shared memory fails
  // (it is then not tried again on this connection).
  XImage* shm_capture(const MonitorRect& rect) {
    if (!shm_usable) return nullptr;
    Display* d = display.get();
    if (!shm || shm->width() != rect.width || shm->height() != rect.height) {
      shm.reset();
      shm = ShmImage::create(d, rect.width, rect.height);
      if (!shm) {
        shm_usable = false;
        return nullptr;
      }
    }
    const bool read =
        XShmGetImage(d, DefaultRootWindow(d), shm->image(), rect.x, rect.y, AllPlanes);
    if (!read || take_x_error(d, false) != 0) {
      shm.reset();
      return nullptr;
    }
    return shm->image();
  }
};

X11Screen::X11Screen(WindowShapes* hidden_from_capture)
    : state_(std::make_unique<State>()), hidden_from_capture_(hidden_from_capture) {}
X11Screen::~X11Screen() = default;

Result<std::vector<MonitorEntry>> X11Screen::monitors() const {
  std::lock_guard lock(state_->mutex);
  std::vector<MonitorEntry> entries;
  Display* display = state_->connection();
  if (!display) return entries;
  // Flagged by the one primary rule, so that the portable choice of the
  // flagged monitor picks the same one as placement and input do.
  const std::vector<X11Monitor> records = list_monitors(display);
  const std::optional<std::size_t> primary = primary_index(records);
  for (std::size_t i = 0; i < records.size(); ++i) {
    entries.push_back({records[i].entry.id, primary == i ? MONITORINFOF_PRIMARY : 0u});
  }
  return entries;
}

Result<RgbaFrame> X11Screen::capture(MonitorId monitor) const {
  std::lock_guard lock(state_->mutex);
  Display* display = state_->connection();
  if (!display) return error(std::string(NO_MONITOR));
  const std::optional<MonitorRect> rect = state_->find_monitor(monitor);
  if (!rect) return error(std::string(NO_MONITOR));
  if (rect->width == 0 || rect->height == 0) return error(GET_RGBA_FAILED);
  // Only the copy runs while excluded windows are hidden; the conversion
  // follows once they are back.
  XImage* image = nullptr;
  XImagePtr copied;
  const auto grab = [&] {
    image = state_->shm_capture(*rect);
    if (image) return;
    take_x_error(display);
    copied.reset(XGetImage(display, DefaultRootWindow(display), rect->x, rect->y, rect->width,
                           rect->height, AllPlanes, ZPixmap));
    if (copied && take_x_error(display, false) == 0) image = copied.get();
  };
  if (hidden_from_capture_) {
    hidden_from_capture_->while_hidden(display, grab);
  } else {
    grab();
  }
  if (!image) return error(GET_RGBA_FAILED);
  return to_rgba(*image, rect->width, rect->height);
}

Result<float> X11Screen::scale_factor(MonitorId) const {
  if (!scale_source_) return 1.0f;
  Result<double> scale = scale_source_();
  if (!scale) return Error{scale.error()};
  return static_cast<float>(*scale);
}

void X11Screen::set_scale_source(std::function<Result<double>()> source) {
  scale_source_ = std::move(source);
}

}  // namespace kavren::x11
