// The bounding shapes of the program's own windows, and keeping some of them
// out of screen captures.
//
// X has no way for a window to stay out of another client's capture, so a
// capture hides the excluded windows for as long as it takes: an empty
// bounding shape (for the X server and the compositors that follow shapes)
// and opacity 0 on the top-level window (for those that follow only that),
// then everything back. All of it goes through one connection of this
// object's own, in the order its lock admits the callers: a shape the main
// thread sets never lands inside a capture, and the end of a capture never
// undoes it.
//
// Units: physical pixels of the X screen.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/result.h"

struct _XDisplay;

namespace kavren::x11 {

// One rectangle of a window's shape, from the window's top-left corner.
struct ShapeRect {
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
  bool operator==(const ShapeRect&) const = default;
};

// What hiding cost one capture: how many windows were hidden and for how
// long (the user sees them blink that long), and whether the screen was seen
// to show what lies beneath them before the limit ran out.
struct HideReport {
  unsigned windows = 0;
  std::chrono::microseconds hidden{0};
  bool settled = true;
};

// The longest a capture waits for the area the hidden windows uncover to be
// drawn again.
inline constexpr std::chrono::milliseconds SETTLE_LIMIT{300};
// How long the drawing over that area must then have stopped when other
// clients or a compositor draw it (the X server paints the bare root at
// once), and the longest that is waited for: something beneath may never
// stop drawing.
inline constexpr std::chrono::milliseconds SETTLE_QUIET{20};
inline constexpr std::chrono::milliseconds SETTLE_BUSY{60};

class WindowShapes {
 public:
  WindowShapes();
  ~WindowShapes();
  WindowShapes(const WindowShapes&) = delete;
  WindowShapes& operator=(const WindowShapes&) = delete;

  // Keeps the window out of captures from now on. "not available" without a
  // display and for a window that the window manager frames with a title bar
  // or borders, which would stay in the picture. Any thread.
  Result<void> exclude(std::uint64_t window);

  // The bounding shape the window shows outside captures; none: the whole
  // window. Applied at once, or when the capture that hides it ends. Any
  // thread; never waits for the server.
  //
  // `without_compositor`: the shape it takes the moment the compositing
  // manager goes, from a thread of this object's own that watches the
  // manager's selection. The X server then shows the window's pixels as they
  // are, its transparent ones black, until the shape comes; the program's
  // main thread hears of it tens of milliseconds later. None: it keeps
  // `shape`.
  void set_shape(std::uint64_t window, std::optional<std::vector<ShapeRect>> shape,
                 std::optional<std::vector<ShapeRect>> without_compositor = std::nullopt);

  // Hides every excluded window that is shown, waits until the screen shows
  // what lies beneath them (X Damage on the root over the uncovered area,
  // watched on `watch`, the caller's own connection), runs `grab` and shows
  // them again. With no excluded window shown it only runs `grab`. Any
  // thread; one call at a time per `watch` connection.
  HideReport while_hidden(_XDisplay* watch, const std::function<void()>& grab);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kavren::x11
