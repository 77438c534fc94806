// The agent windows on WebView2: cut to what their pages draw, layered and
// click-through from the start where they must be, and kept out of captures
// by the system or, where it will not, by the program's own captures.
#include <gtest/gtest.h>

#include <future>
#include <nlohmann/json.hpp>

#include "main/control_mode.h"
#include "win32_app_fixture.h"

namespace kavren::win32 {
namespace {

using nlohmann::json;
using testing_support::drain;
using testing_support::pump_until;
using testing_support::ViewRecord;

const json DONE = {{"value", nullptr}};
const std::string OVERLAY_PAGE = std::string(LOCAL_ORIGIN) + "/pc-overlay.html";
const std::string PANEL_PAGE = std::string(LOCAL_ORIGIN) + "/pc-panel.html";
const std::string CUT_SCRIPT = "document.documentElement.classList.add(\"cut\")";

RECT window_rect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

// What GetWindowRgn reads back: NULLREGION, SIMPLEREGION, COMPLEXREGION or
// ERROR (no region: the whole window).
int region_kind(HWND window) {
  const HRGN region = CreateRectRgn(0, 0, 0, 0);
  const int kind = GetWindowRgn(window, region);
  DeleteObject(region);
  return kind;
}

// Whether the window shows at this point of its own, as its region says.
bool shows(HWND window, int x, int y) {
  const HRGN region = CreateRectRgn(0, 0, 0, 0);
  const int kind = GetWindowRgn(window, region);
  const bool inside = kind == ERROR || PtInRegion(region, x, y) != FALSE;
  DeleteObject(region);
  return inside;
}

std::string drawn(const json& parts) { return json{{"drawn", parts}}.dump(); }

const json CARD =
    json::array({{{"x", 6}, {"y", 6}, {"width", 428}, {"height", 64}, {"radius", 18}}});

// A window that paints itself green wherever it is drawn, whatever its page
// does: the App's own procedure, but for the background.
constexpr COLORREF GREEN = RGB(20, 200, 40);
WNDPROC app_procedure = nullptr;
LRESULT CALLBACK green_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_ERASEBKGND) {
    RECT client{};
    GetClientRect(window, &client);
    const GdiObject brush(CreateSolidBrush(GREEN));
    FillRect(reinterpret_cast<HDC>(wparam), &client, static_cast<HBRUSH>(brush.get()));
    return 1;
  }
  return CallWindowProcW(app_procedure, window, message, wparam, lparam);
}

class Win32AppAgentWindows : public Win32App {
 protected:
  // pc_begin from the main window, both agent pages loaded and shown.
  void begin() {
    ViewRecord& main_view = build_main();
    ASSERT_EQ(call(main_view, "pc_begin"), DONE);
    overlay_ = app_->window_handle(OVERLAY_LABEL);
    panel_ = app_->window_handle(PANEL_LABEL);
    ASSERT_TRUE(overlay_ && panel_);
    overlay_view_ = web_.view_of(overlay_);
    panel_view_ = web_.view_of(panel_);
    ASSERT_TRUE(pump_until([&] {
      return IsWindowVisible(overlay_) && IsWindowVisible(panel_) &&
             overlay_view_->completed_loads > 0 && panel_view_->completed_loads > 0;
    }));
  }

  HWND overlay_ = nullptr, panel_ = nullptr;
  ViewRecord* overlay_view_ = nullptr;
  ViewRecord* panel_view_ = nullptr;
};

TEST_F(Win32AppAgentWindows, ShowOnlyWhatTheirPagesNameAsDrawn) {
  begin();
  // Before the pages have named their parts, neither shows anything.
  EXPECT_EQ(region_kind(overlay_), NULLREGION);
  EXPECT_EQ(region_kind(panel_), NULLREGION);

  // The overlay names the glow's edge and the pill, the bar its card.
  const RECT o = window_rect(overlay_);
  const int w = o.right - o.left, h = o.bottom - o.top, pill = (w - 200) / 2;
  web_.post_from_top_frame(
      *overlay_view_, OVERLAY_PAGE,
      drawn(json::array(
          {{{"x", 0}, {"y", 0}, {"width", w}, {"height", h}, {"radius", 12}, {"band", 4}},
           {{"x", pill}, {"y", 18}, {"width", 200}, {"height", 38}, {"radius", 19}}})));
  web_.post_from_top_frame(*panel_view_, PANEL_PAGE, drawn(CARD));
  struct Point {
    HWND window;
    int x, y;
    bool shows;
    const char* where;
  };
  for (const Point& p : std::vector<Point>{
           {overlay_, 0, h / 2, true, "the screen's left edge"},
           {overlay_, 3, h / 2, true, "the band's inner edge"},
           {overlay_, 4, h / 2, false, "just inside the band"},
           {overlay_, w / 2, h / 2, false, "the middle of the screen"},
           {overlay_, w - 1, h / 2, true, "the screen's right edge"},
           {overlay_, w - 5, h / 2, false, "just inside the right band"},
           {overlay_, w / 2, h - 1, true, "the screen's bottom edge"},
           {overlay_, 0, 0, false, "the band's rounded corner"},
           {overlay_, w / 2, 37, true, "the pill"},
           {overlay_, pill, 18, false, "the pill's rounded end"},
           {overlay_, w / 2, 60, false, "below the pill"},
           {panel_, 220, 38, true, "the card"},
           {panel_, 3, 38, false, "beside the card"},
           {panel_, 7, 7, false, "the card's rounded corner"},
           {panel_, 433, 38, true, "the card's right edge"},
           {panel_, 434, 38, false, "right of the card"},
       }) {
    EXPECT_EQ(shows(p.window, p.x, p.y), p.shows) << p.where;
  }

  // The overlay is composed as a whole: drawn over black, its page told it
  // is cut. The bar keeps its transparency.
  ASSERT_TRUE(pump_until([&] {
    return std::count(overlay_view_->executed.begin(), overlay_view_->executed.end(), CUT_SCRIPT) >
           0;
  }));
  EXPECT_EQ(std::count(panel_view_->executed.begin(), panel_view_->executed.end(), CUT_SCRIPT), 0);

  // A message that names no parts changes nothing and is no command call;
  // the bar's stop button still reaches the commands.
  const std::size_t answers = panel_view_->posted.size();
  web_.post_from_top_frame(*panel_view_, PANEL_PAGE, drawn("everything"));
  drain();
  EXPECT_TRUE(shows(panel_, 220, 38));
  EXPECT_FALSE(shows(panel_, 3, 38));
  EXPECT_EQ(panel_view_->posted.size(), answers);
  EXPECT_EQ(call(*panel_view_, "pc_stop", json::object(), PANEL_PAGE), DONE);
}

TEST_F(Win32AppAgentWindows, TheOverlayIsLayeredAndClickThroughFromTheStartTheBarKeepsItsAlpha) {
  ASSERT_TRUE(app_->build_window(overlay_settings()).ok());
  ASSERT_TRUE(app_->build_window(panel_settings()).ok());
  const HWND overlay = app_->window_handle(OVERLAY_LABEL);
  const HWND panel = app_->window_handle(PANEL_LABEL);
  // Before anything is posted to it: its styles are final when it is built.
  const auto overlay_ex = static_cast<DWORD>(GetWindowLongPtrW(overlay, GWL_EXSTYLE));
  EXPECT_EQ(overlay_ex & (WS_EX_LAYERED | WS_EX_TRANSPARENT),
            static_cast<DWORD>(WS_EX_LAYERED | WS_EX_TRANSPARENT));
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(overlay, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 255);
  EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
  const auto panel_ex = static_cast<DWORD>(GetWindowLongPtrW(panel, GWL_EXSTYLE));
  EXPECT_EQ(panel_ex & (WS_EX_LAYERED | WS_EX_TRANSPARENT), 0u);
  // Only opaque and fully transparent backgrounds exist: the overlay's is
  // black, the bar's transparent.
  const auto overlay_background = web_.view_of(overlay)->background;
  const auto panel_background = web_.view_of(panel)->background;
  ASSERT_TRUE(overlay_background && panel_background);
  EXPECT_EQ(overlay_background->A, 255);
  EXPECT_EQ(overlay_background->R | overlay_background->G | overlay_background->B, 0);
  EXPECT_EQ(panel_background->A, 0);
}

TEST_F(Win32AppAgentWindows, AWindowTheSystemWillNotKeepOutOfCapturesIsHiddenByTheProgramsOwn) {
  // The exclusion the program makes, with the system's answer given here:
  // it keeps the overlay out and refuses the bar.
  std::vector<std::pair<HWND, DWORD>> asked;  // each window, its styles then
  const Win32CaptureExclusion exclusion(desktop_.regions, [&](HWND window) {
    asked.emplace_back(window, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    return window != app_->window_handle(PANEL_LABEL);
  });
  const Facilities pc{desktop_.input,   desktop_.screen,   exclusion,
                      desktop_.encoder, desktop_.decoder,  desktop_.environment,
                      desktop_.files,   desktop_.registry, desktop_.processes,
                      opener_,          desktop_.clock};
  commands_ = std::make_unique<Commands>(Commands{*app_, runtime_, make_work(pc)});
  commands_->sleep_blocking = [](std::uint64_t) {};
  begin();

  // Asked once each window's styles are final.
  const auto styles_when_asked = [&](HWND window) -> std::optional<DWORD> {
    for (const auto& [each, styles] : asked) {
      if (each == window) return styles;
    }
    return std::nullopt;
  };
  ASSERT_TRUE(styles_when_asked(overlay_).has_value());
  EXPECT_EQ(*styles_when_asked(overlay_) & (WS_EX_LAYERED | WS_EX_TRANSPARENT),
            static_cast<DWORD>(WS_EX_LAYERED | WS_EX_TRANSPARENT));
  EXPECT_TRUE(styles_when_asked(panel_).has_value());
  EXPECT_TRUE(styles_when_asked(app_->window_handle(MAIN_LABEL)).has_value());
  EXPECT_FALSE(desktop_.regions.hidden_in_captures(overlay_));
  EXPECT_TRUE(desktop_.regions.hidden_in_captures(panel_));

  // The bar's card in a colour of its own, where only the desktop lies
  // beneath.
  web_.post_from_top_frame(*panel_view_, PANEL_PAGE, drawn(CARD));
  app_procedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(panel_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&green_procedure)));
  RedrawWindow(panel_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ERASENOW);
  // Wine puts what a window painted on the X server a moment later.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  pump_until([&] { return std::chrono::steady_clock::now() > until; });
  const RECT p = window_rect(panel_);
  const auto card_in_picture = [&](const Screen& screen) {
    // Captured elsewhere, as the commands capture, while this thread runs
    // the windows' loop.
    auto captured = std::async(std::launch::async,
                               [&] { return screen.capture(primary_monitor(screen).value()); });
    EXPECT_TRUE(pump_until(
        [&] { return captured.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    const auto frame = captured.get();
    EXPECT_TRUE(frame.ok());
    const std::size_t at = (static_cast<std::size_t>(p.top + 38) * frame->width +
                            static_cast<std::size_t>(p.left + 220)) *
                           4;
    return RGB(frame->pixels[at], frame->pixels[at + 1], frame->pixels[at + 2]) == GREEN;
  };
  EXPECT_TRUE(card_in_picture(Win32Screen()));  // a capture that hides nothing
  // Wine hands the region to the X server on another connection than the
  // capture's, which may read the screen first; a few tries allow for that.
  bool left_out = false;
  for (int i = 0; i < 10 && !left_out; ++i) {
    left_out = !card_in_picture(desktop_.screen);
    ASSERT_TRUE(pump_until([&] { return shows(panel_, 220, 38); }));
  }
  EXPECT_TRUE(left_out);
  // It shows again, cut as before.
  ASSERT_TRUE(pump_until([&] { return shows(panel_, 220, 38); }));
  EXPECT_FALSE(shows(panel_, 3, 38));
}

}  // namespace
}  // namespace kavren::win32
