#include "platform/windows/win32_screen.h"

#include <string>

#include <shellscalingapi.h>

#include "platform/windows/win32_error.h"
#include "platform/windows/win32_handle.h"
#include "platform/windows/win32_window_regions.h"

namespace kavren::win32 {
namespace {

HMONITOR to_handle(MonitorId id) {
  return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(id));
}

BOOL CALLBACK collect_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  reinterpret_cast<std::vector<HMONITOR>*>(list)->push_back(monitor);
  return TRUE;
}

Result<MONITORINFOEXW> monitor_info(HMONITOR monitor, CaptureError& failure) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;  // 104
  if (!GetMonitorInfoW(monitor, &info)) {
    failure = last_error_as_hresult();
    return error(capture_error_text(failure));
  }
  return info;
}

Result<DEVMODEW> display_mode(HMONITOR monitor) {
  CaptureError failure;
  auto info = monitor_info(monitor, failure);
  if (!info) return error(info.error());
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;  // 220
  if (!EnumDisplaySettingsW(info->szDevice, ENUM_CURRENT_SETTINGS, &mode)) {
    return error(capture_error_text(last_error_as_hresult()));
  }
  return mode;
}

Result<float> shcore_scale(HMONITOR monitor) {
  PROCESS_DPI_AWARENESS awareness = PROCESS_DPI_UNAWARE;
  HRESULT hr = GetProcessDpiAwareness(GetCurrentProcess(), &awareness);
  if (FAILED(hr)) return error(hresult_text(static_cast<std::uint32_t>(hr)));
  if (awareness == PROCESS_DPI_UNAWARE) return error("Process not DPI aware");
  UINT dpi_x = 0, dpi_y = 0;
  hr = GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y);
  if (FAILED(hr)) return error(hresult_text(static_cast<std::uint32_t>(hr)));
  return static_cast<float>(dpi_x) / 96.0f;
}

}  // namespace

std::optional<std::uint32_t> windows_build_number() {
  // 2048 bytes, as the registry read has always been sized.
  char16_t text[1024] = {};
  DWORD size = sizeof text;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                   L"CurrentBuildNumber", RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return parse_build_number(std::u16string_view(text, size / sizeof(char16_t)));
}

Result<std::vector<MonitorEntry>> Win32Screen::monitors() const {
  std::vector<HMONITOR> handles;
  if (!EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<LPARAM>(&handles))) {
    return error(capture_error_text(last_error_as_hresult()));
  }
  std::vector<MonitorEntry> entries;
  for (HMONITOR handle : handles) {
    MonitorEntry entry;
    entry.id = reinterpret_cast<std::uintptr_t>(handle);
    CaptureError ignored;
    if (auto info = monitor_info(handle, ignored)) entry.flags = info->dwFlags;
    entries.push_back(entry);
  }
  return entries;
}

Result<RgbaFrame> Win32Screen::capture(MonitorId monitor) const {
  auto mode = display_mode(to_handle(monitor));
  if (!mode) return error(mode.error());
  const int x = mode->dmPosition.x, y = mode->dmPosition.y;
  const int w = static_cast<int>(mode->dmPelsWidth), h = static_cast<int>(mode->dmPelsHeight);

  // Released in reverse order of creation: bitmap, memory context, window
  // context. The bitmap is not selected out first.
  const HWND desktop = GetDesktopWindow();
  const WindowDc screen(desktop);
  const MemoryDc memory(CreateCompatibleDC(screen.get()));
  const GdiObject bitmap(CreateCompatibleBitmap(screen.get(), w, h));
  SelectObject(memory.get(), bitmap.get());

  std::optional<std::string> failure;
  const auto copy = [&] {
    if (!BitBlt(memory.get(), 0, 0, w, h, screen.get(), x, y, SRCCOPY)) {
      failure = capture_error_text(last_error_as_hresult());
    }
  };
  if (hidden_from_capture_) {
    hidden_from_capture_->while_hidden(copy);
  } else {
    copy();
  }
  if (failure) return error(*failure);

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // rows top to bottom
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(w) * static_cast<DWORD>(h) * 4;
  RgbaFrame frame;
  frame.width = static_cast<std::uint32_t>(w);
  frame.height = static_cast<std::uint32_t>(h);
  frame.pixels.assign(static_cast<std::size_t>(info.bmiHeader.biSizeImage), 0);
  if (GetDIBits(memory.get(), static_cast<HBITMAP>(bitmap.get()), 0, static_cast<UINT>(h),
                frame.pixels.data(), &info, DIB_RGB_COLORS) == 0) {
    return error("Get RGBA data failed");
  }
  bgra_to_rgba(frame.pixels, alpha_stays(windows_build_number()));
  return frame;
}

Result<float> Win32Screen::scale_factor(MonitorId monitor) const {
  if (auto scale = shcore_scale(to_handle(monitor))) return *scale;

  CaptureError failure;
  auto info = monitor_info(to_handle(monitor), failure);
  if (!info) return error(info.error());
  const MemoryDc device(CreateDCW(info->szDevice, info->szDevice, nullptr, nullptr));
  // Without a context both capabilities read 0 and the ratio is NaN; the
  // screenshot code deals with that.
  const auto physical = static_cast<float>(GetDeviceCaps(device.get(), DESKTOPHORZRES));
  const auto reported = static_cast<float>(GetDeviceCaps(device.get(), HORZRES));
  return physical / reported;
}

}  // namespace kavren::win32
