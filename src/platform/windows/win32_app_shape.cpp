// Transparent windows cut to what their pages draw (main/drawn_parts.h): a
// window region of the parts, rounded corners as rounded-rectangle regions.
// A region clips the window and the web view's child window alike, both
// what they show and where they take clicks, so whatever the desktop
// composes of the window, everything outside the parts stays the user's
// screen, seen and clickable. Before its page has named them the window
// shows nothing.
#include "platform/windows/win32_api.h"  // <windows.h> before the shell headers

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/windows/win32_app_impl.h"

namespace kavren::win32 {
namespace {

int physical(double css, double scale) { return static_cast<int>(std::lround(css * scale)); }

// A box with corners rounded by `radius`, CSS pixels at `scale`.
HRGN rounded_box(double x, double y, double width, double height, double radius, double scale) {
  const int left = physical(x, scale), top = physical(y, scale);
  const int right = physical(x + width, scale), bottom = physical(y + height, scale);
  const int diameter =
      std::min({physical(2 * std::max(radius, 0.0), scale), right - left, bottom - top});
  if (diameter < 2) return CreateRectRgn(left, top, right, bottom);
  // A rounded rectangle's region leaves out its right and bottom edges.
  return CreateRoundRectRgn(left, top, right + 1, bottom + 1, diameter, diameter);
}

HRGN drawn_region(const std::vector<DrawnPart>& parts, double scale) {
  HRGN all = CreateRectRgn(0, 0, 0, 0);
  for (const DrawnPart& p : parts) {
    if (p.width <= 0 || p.height <= 0) continue;
    HRGN part = rounded_box(p.x, p.y, p.width, p.height, p.radius, scale);
    if (p.band > 0 && 2 * p.band < std::min(p.width, p.height)) {
      HRGN inside = rounded_box(p.x + p.band, p.y + p.band, p.width - 2 * p.band,
                                p.height - 2 * p.band, p.radius - p.band, scale);
      CombineRgn(part, part, inside, RGN_DIFF);
      DeleteObject(inside);
    }
    CombineRgn(all, all, part, RGN_OR);
    DeleteObject(part);
  }
  return all;
}

// The page's CSS pixels at the window's scale: WebView2 follows the
// monitor's DPI.
void cut(WindowRecord& record) {
  const double scale = dpi_scale(GetDpiForWindow(record.window));
  record.app->regions->set(record.window, GdiObject(drawn_region(record.drawn_parts, scale)));
}

}  // namespace

void start_cutting(WindowRecord& record) {
  record.drawn_parts.clear();
  cut(record);
}

void cut_again(WindowRecord& record) { cut(record); }

bool take_drawn_message(WindowRecord& record, ICoreWebView2WebMessageReceivedEventArgs* args) {
  LPWSTR json = nullptr;
  if (FAILED(args->get_WebMessageAsJson(&json))) return false;
  const auto message = nlohmann::json::parse(take_co_text(json), nullptr, false);
  if (!message.is_object() || message.size() != 1 || !message.contains("drawn")) return false;
  if (auto parts = read_drawn_parts(message["drawn"].dump())) {
    record.drawn_parts = std::move(*parts);
    cut(record);
    // A layered window shows its page over black: the page need draw only
    // what shows, as on a screen without a compositor.
    if (record.layered) execute_script(record, "document.documentElement.classList.add(\"cut\")");
  }
  return true;
}

}  // namespace kavren::win32
