/*
 * Checks Win32Screen against a real desktop: listing monitors, finding the primary one, capturing
 * it, the alpha rule, the error for an unknown monitor and the scale factor. PaintedWindow puts a
 * two-colour popup at fixed screen coordinates. The capture test then reads pixels from the
 * returned RGBA frame through pixel(), so the expected colours depend on where the window sits on
 * the primary monitor.
 */
#include "platform/windows/win32_screen.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/windows/win32_handle.h"

namespace kavren::win32 {
namespace {

// A borderless top-most window that paints its left half in one colour and
// its right half in another.
class PaintedWindow {
 public:
  // The result of RegisterClassW is not checked, so a second PaintedWindow in the same process
  // reuses the class that is already registered. The closing pump(300) lets WM_PAINT run and the
  // window appear before any capture.
  PaintedWindow(int x, int y, int w, int h) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KavrenCaptureTest";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName, L"capture",
                              WS_POPUP, x, y, w, h, nullptr, nullptr, wc.hInstance, nullptr);
    // SW_SHOWNOACTIVATE shows the window without taking focus, and WS_EX_TOPMOST keeps it above
    // other windows so the capture sees its pixels.
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    UpdateWindow(window_);
    pump(300);
  }
  ~PaintedWindow() { DestroyWindow(window_); }
  HWND get() const { return window_; }

  // Dispatches queued messages for at least ms milliseconds, sleeping 5 ms between rounds; the
  // do-while runs one round even when ms is 0.
  static void pump(DWORD ms) {
    const ULONGLONG until = GetTickCount64() + ms;
    do {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      Sleep(5);
    } while (GetTickCount64() < until);
  }

 private:
  static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT r;
      GetClientRect(window, &r);
      RECT left = r, right = r;
      // Splits the client area at its midpoint: for width 200 the left half covers x 0..99 and the
      // right half x 100..199, because RECT.right is exclusive.
      left.right = right.left = r.right / 2;
      const GdiObject red(CreateSolidBrush(RGB(230, 40, 20)));
      const GdiObject blue(CreateSolidBrush(RGB(10, 60, 200)));
      FillRect(dc, &left, static_cast<HBRUSH>(red.get()));
      FillRect(dc, &right, static_cast<HBRUSH>(blue.get()));
      EndPaint(window, &ps);
      return 0;
    }
    return DefWindowProcW(window, message, w, l);
  }
  HWND window_;
};

// Rows are packed with 4 bytes per pixel, so the offset is (y*width + x)*4; with width 1920,
// (105,160) gives (307200+105)*4 = 1229220. The size_t casts keep the product from overflowing
// int.
const std::uint8_t* pixel(const RgbaFrame& frame, int x, int y) {
  return &frame.pixels[(static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) *
                       4];
}

TEST(Win32Screen, ThePrimaryMonitorIsFound) {
  Win32Screen screen;
  auto monitors = screen.monitors();
  ASSERT_TRUE(monitors.ok()) << monitors.error();
  ASSERT_FALSE(monitors->empty());
  auto primary = primary_monitor(screen);
  ASSERT_TRUE(primary.ok()) << primary.error();
  // The primary monitor is the one containing the origin, and MonitorId is compared with the
  // HMONITOR's integer value.
  const HMONITOR expected = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  EXPECT_EQ(*primary, reinterpret_cast<std::uintptr_t>(expected));
}

TEST(Win32Screen, CaptureReturnsThePaintedPixels) {
  // The window covers screen x 100..299 and y 120..199, with red at x 100..199 and blue at x
  // 200..299.
  PaintedWindow painted(100, 120, 200, 80);
  Win32Screen screen;
  const MonitorId primary = primary_monitor(screen).value();
  auto frame = screen.capture(primary);
  ASSERT_TRUE(frame.ok()) << frame.error();
  EXPECT_EQ(frame->width, static_cast<std::uint32_t>(GetSystemMetrics(SM_CXSCREEN)));
  EXPECT_EQ(frame->height, static_cast<std::uint32_t>(GetSystemMetrics(SM_CYSCREEN)));
  ASSERT_EQ(frame->pixels.size(), std::size_t{frame->width} * frame->height * 4);

  // R, G, B, A; this system's build is below 9200, so alpha 0 became 255.
  const std::uint8_t red[] = {230, 40, 20, 255};
  const std::uint8_t blue[] = {10, 60, 200, 255};
  // y 160 is inside the window; these x values fall inside the red half, and those on the next
  // line inside the blue half.
  for (int x : {105, 150, 195}) EXPECT_EQ(std::memcmp(pixel(*frame, x, 160), red, 4), 0) << x;
  for (int x : {205, 250, 295}) EXPECT_EQ(std::memcmp(pixel(*frame, x, 160), blue, 4), 0) << x;
  // y 210 lies below the window's bottom edge at 200.
  EXPECT_NE(std::memcmp(pixel(*frame, 150, 210), red, 4), 0);  // below the window
}

TEST(Win32Screen, TheBuildNumberDecidesTheAlphaRule) {
  const auto build = windows_build_number();
  ASSERT_TRUE(build.has_value());
  EXPECT_EQ(*build, 7601u);  // what Wine reports: the "below 9200" branch
  // The test pins the reported build and checks that alpha_stays is false for it, which matches
  // the opaque alpha the capture test expects.
  EXPECT_FALSE(alpha_stays(build));
}

TEST(Win32Screen, CaptureOfAnUnknownMonitorFailsWithAWindowsText) {
  Win32Screen screen;
  // 0x1234 is not a value returned by monitors(); the error must include a hexadecimal code in
  // parentheses.
  auto frame = screen.capture(0x1234);
  ASSERT_FALSE(frame.ok());
  EXPECT_NE(frame.error().find("(0x"), std::string::npos) << frame.error();
}

TEST(Win32Screen, ScaleFactorAt96Dpi) {
  Win32Screen screen;
  auto scale = screen.scale_factor(primary_monitor(screen).value());
  ASSERT_TRUE(scale.ok()) << scale.error();
  // Expects exactly 1.0, so the test assumes the primary monitor runs at 96 DPI.
  EXPECT_FLOAT_EQ(*scale, 1.0f);
}

}  // namespace
}  // namespace kavren::win32
