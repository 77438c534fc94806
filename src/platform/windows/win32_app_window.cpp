// Windows with web views: building them and the operations on them.
#include "platform/windows/win32_api.h"  // <windows.h> before the shell headers

#include <dwmapi.h>
#include <shellscalingapi.h>

#include <algorithm>
#include <cmath>

#include "main/control_mode.h"
#include "platform/windows/win32_app.h"
#include "platform/windows/win32_app_impl.h"
#include "platform/windows/win32_error.h"
#include "platform/windows/win32_text.h"
#include "shell/origins.h"

namespace kavren::win32 {
namespace {

constexpr wchar_t WINDOW_CLASS[] = L"KavrenAIWindow";
// The framework's size for a window built without one, logical pixels.
constexpr LogicalSize DEFAULT_INNER_SIZE{800, 600};

WindowRecord* record_of(HWND window) {
  return reinterpret_cast<WindowRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

int scaled(int logical, UINT dpi) {
  return static_cast<int>(std::lround(logical * dpi_scale(dpi)));
}

// The outer rectangle around an inner one of the given size at the origin.
RECT outer_rect(int width, int height, DWORD style, DWORD ex_style, UINT dpi) {
  RECT r{0, 0, width, height};
  AdjustWindowRectExForDpi(&r, style, FALSE, ex_style, dpi);
  return r;
}

// A minimised window keeps its web view's last bounds: its client area is
// 0 x 0 then, and the page would be laid out anew at nothing.
void fit_web_view(WindowRecord& record) {
  if (!record.controller || IsIconic(record.window)) return;
  RECT client{};
  GetClientRect(record.window, &client);
  record.controller->put_Bounds(client);
}

bool is_agent_window(const WindowRecord& record) {
  return record.label == OVERLAY_LABEL || record.label == PANEL_LABEL;
}

// The agent windows belong on the primary monitor, whatever the screen's
// resolution or scale became: placed anew as control mode places them.
void place_again(App::Impl& app) {
  (void)app.owner->post([&app] { (void)place_agent_windows(*app.owner); });
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    auto* record = static_cast<WindowRecord*>(create->lpCreateParams);
    record->window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
    return DefWindowProcW(window, message, wparam, lparam);
  }
  WindowRecord* record = record_of(window);
  if (record == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(window, &client);
      // Black is what a transparent window's glass shows through.
      const HBRUSH brush = record->background ? static_cast<HBRUSH>(record->background.get())
                                              : static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
      FillRect(reinterpret_cast<HDC>(wparam), &client, brush);
      return 1;
    }
    case WM_WINDOWPOSCHANGED: {
      // The web view is visible exactly while its window is shown, and
      // takes its bounds again once it is.
      const auto* position = reinterpret_cast<const WINDOWPOS*>(lparam);
      if (record->controller && (position->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))) {
        const bool shown = (position->flags & SWP_SHOWWINDOW) != 0;
        record->controller->put_IsVisible(shown ? TRUE : FALSE);
        if (shown) fit_web_view(*record);
      }
      break;  // DefWindowProcW sends WM_SIZE and WM_MOVE
    }
    case WM_SIZE:
      fit_web_view(*record);
      return 0;
    case WM_MOVE:
      if (record->controller) record->controller->NotifyParentWindowPositionChanged();
      return 0;
    case WM_GETMINMAXINFO:
      if (record->min_inner) {
        const UINT dpi = GetDpiForWindow(window);
        const RECT r = outer_rect(scaled(record->min_inner->width, dpi),
                                  scaled(record->min_inner->height, dpi), record->style,
                                  record->ex_style, dpi);
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        limits->ptMinTrackSize = POINT{r.right - r.left, r.bottom - r.top};
        return 0;
      }
      break;
    case WM_DPICHANGED: {
      if (record->cut) cut_again(*record);
      // The rectangle Windows suggests keeps the window's logical size; the
      // overlay must stay the monitor's exact rectangle.
      if (is_agent_window(*record)) {
        place_again(*record->app);
        return 0;
      }
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_DISPLAYCHANGE:
      if (is_agent_window(*record)) place_again(*record->app);
      break;
    case REGION_MESSAGE:
      record->app->regions->apply(window);
      return 0;
    case WM_TIMER:
      if (wparam != RELOAD_TIMER) break;
      KillTimer(window, RELOAD_TIMER);
      reload_timer_fired(*record);
      return 0;
    case WM_SETFOCUS:
      if (record->controller)
        record->controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
      return 0;
    case WM_DESTROY: {
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      record->app->regions->forget(window);
      if (record->controller) record->controller->Close();
      record->controller.reset();
      record->view.reset();
      record->window = nullptr;
      record->app->window_destroyed(record);  // the record is gone after this
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void register_window_class() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = WINDOW_CLASS;
  RegisterClassExW(&window_class);  // fails harmlessly when already registered
}

// Makes the window's glass show through wherever the page is transparent:
// DWM composes its client area with the alpha the web view draws.
void make_see_through(HWND window) {
  DWM_BLURBEHIND blur{};
  blur.dwFlags = DWM_BB_ENABLE | DWM_BB_BLURREGION;
  blur.fEnable = TRUE;
  // A region that holds no pixel: transparency without blur.
  blur.hRgnBlur = CreateRectRgn(0, 0, -1, -1);
  DwmEnableBlurBehindWindow(window, &blur);
  if (blur.hRgnBlur) DeleteObject(blur.hRgnBlur);
}

}  // namespace

HMONITOR primary_monitor_handle() {
  return MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
}

UINT monitor_dpi(HMONITOR monitor) {
  UINT dpi_x = 96, dpi_y = 96;
  if (monitor == nullptr || FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) ||
      dpi_x == 0) {
    return 96;
  }
  return dpi_x;
}

Result<void> App::build_window(const WindowSettings& s) {
  if (!on_main_thread()) return error("windows are built on the main thread");
  if (impl_->find(s.label)) return error("a window with label `" + s.label + "` already exists");
  register_window_class();

  auto owned = std::make_unique<WindowRecord>();
  WindowRecord& record = *owned;
  record.app = impl_.get();
  record.id = impl_->next_window_id++;
  record.label = s.label;
  record.on_navigation = s.on_navigation;
  record.settings = s;
  record.address = std::string(LOCAL_ORIGIN) + "/" + s.page;
  record.activate_on_show = s.focused;
  record.transparent = s.transparent;
  record.cut = s.transparent;
  record.min_inner = s.min_inner_size;
  if (!s.transparent && s.background) {
    const Rgba& c = *s.background;
    record.background.reset(CreateSolidBrush(RGB(c.red, c.green, c.blue)));
  }

  if (s.decorations) {
    record.style = WS_OVERLAPPEDWINDOW;
    if (!s.resizable) record.style &= ~static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX);
  } else {
    record.style = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX;
    if (s.resizable) record.style |= WS_MAXIMIZEBOX;
  }
  record.style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (s.always_on_top) record.ex_style |= WS_EX_TOPMOST;
  // A tool window has no task-bar button.
  if (s.skip_taskbar) record.ex_style |= WS_EX_TOOLWINDOW;
  // A layered window marked transparent lets every pointer event through to
  // what lies beneath; layered from the start, so that its styles are final
  // before it is excluded from capture.
  if (s.click_through) {
    record.ex_style |= WS_EX_LAYERED | WS_EX_TRANSPARENT;
    record.layered = true;
  }

  // Sizes at the primary monitor's scale, where the window is placed.
  const HMONITOR monitor = primary_monitor_handle();
  const UINT dpi = monitor_dpi(monitor);
  LogicalSize inner = s.inner_size.value_or(DEFAULT_INNER_SIZE);
  if (s.min_inner_size) {
    inner.width = std::max(inner.width, s.min_inner_size->width);
    inner.height = std::max(inner.height, s.min_inner_size->height);
  }
  const int inner_width = scaled(inner.width, dpi), inner_height = scaled(inner.height, dpi);
  const RECT outer = outer_rect(inner_width, inner_height, record.style, record.ex_style, dpi);
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  if (s.centred) {
    // Centred with the frame's full width and its top part (title bar and
    // top border) only; halves truncated toward zero.
    MONITORINFO info{};
    info.cbSize = sizeof info;
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (monitor && GetMonitorInfoW(monitor, &info)) {
      area = IsRectEmpty(&info.rcWork) ? info.rcMonitor : info.rcWork;
    }
    const int width = outer.right - outer.left;
    const int height = inner_height - outer.top;
    x = area.left + (area.right - area.left - width) / 2;
    y = area.top + (area.bottom - area.top - height) / 2;
  }

  const std::wstring title = to_utf16(s.title).value_or(L"");
  HWND window = CreateWindowExW(record.ex_style, WINDOW_CLASS, title.c_str(), record.style, x, y,
                                outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                nullptr, GetModuleHandleW(nullptr), &record);
  if (window == nullptr) return error("the window system refused the window: " + last_os_error());
  impl_->windows.emplace(s.label, std::move(owned));
  if (impl_->icon) {
    const auto icon = reinterpret_cast<LPARAM>(impl_->icon.get());
    SendMessageW(window, WM_SETICON, ICON_BIG, icon);
    SendMessageW(window, WM_SETICON, ICON_SMALL, icon);
  }
  // A layered window shows nothing until it has its attributes: opaque as a
  // layer, so that what shows is cut by its region alone.
  if (record.layered) SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA);
  if (s.transparent && !record.layered) make_see_through(window);
  if (record.cut) start_cutting(record);

  // The window stays hidden until its web view exists; a failure leaves no
  // window behind.
  const std::uint64_t id = record.id;
  auto attached = attach_web_view(record);
  WindowRecord* still = impl_->find(id);
  if (!attached) {
    if (still && still->window) DestroyWindow(still->window);
    return attached;
  }
  if (!still || !still->window) return error("the window was closed while it was being built");
  if (s.visible) {
    ShowWindow(window, s.focused ? SW_SHOW : SW_SHOWNA);
    if (s.focused) SetFocus(window);
  }
  return {};
}

namespace {

// Runs `op` on the window later on the main thread; a window that is gone by
// then is skipped.
template <class Op>
Result<void> post_to_window(App& app, App::Impl& impl, std::string_view label, Op op) {
  return app.post([&impl, label = std::string(label), op = std::move(op)] {
    if (WindowRecord* record = impl.find(label); record && record->window) op(*record);
  });
}

}  // namespace

bool App::has_window(std::string_view label) {
  auto found = call<bool>([this, label = std::string(label)]() -> Result<bool> {
    return impl_->find(label) != nullptr;
  });
  return found && *found;
}

Result<void> App::show(std::string_view label) {
  return post_to_window(*this, *impl_, label, [](WindowRecord& r) {
    ShowWindow(r.window, r.activate_on_show ? SW_SHOW : SW_SHOWNA);
  });
}

Result<void> App::hide(std::string_view label) {
  return post_to_window(*this, *impl_, label,
                        [](WindowRecord& r) { ShowWindow(r.window, SW_HIDE); });
}

Result<void> App::minimise(std::string_view label) {
  return post_to_window(*this, *impl_, label,
                        [](WindowRecord& r) { ShowWindow(r.window, SW_MINIMIZE); });
}

Result<void> App::unminimise(std::string_view label) {
  return post_to_window(*this, *impl_, label, [](WindowRecord& r) {
    if (IsIconic(r.window)) ShowWindow(r.window, SW_RESTORE);
  });
}

Result<void> App::focus(std::string_view label) {
  return post_to_window(*this, *impl_, label, [](WindowRecord& r) {
    SetForegroundWindow(r.window);
    SetFocus(r.window);
  });
}

Result<void> App::set_position(std::string_view label, std::int32_t x, std::int32_t y) {
  return post_to_window(*this, *impl_, label, [x, y](WindowRecord& r) {
    SetWindowPos(r.window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  });
}

Result<void> App::set_size(std::string_view label, std::int32_t width, std::int32_t height) {
  return post_to_window(*this, *impl_, label, [width, height](WindowRecord& r) {
    const RECT outer = outer_rect(std::max(width, 1), std::max(height, 1), r.style, r.ex_style,
                                  GetDpiForWindow(r.window));
    SetWindowPos(r.window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  });
}

Result<void> App::set_click_through(std::string_view label, bool through) {
  return post_to_window(*this, *impl_, label, [through](WindowRecord& r) {
    // As build_window does for a window built click-through; one that was
    // not becomes layered here, opaque as a layer.
    if (through && !r.layered) {
      r.layered = true;
      r.ex_style |= WS_EX_LAYERED;
      SetWindowLongPtrW(r.window, GWL_EXSTYLE, static_cast<LONG_PTR>(r.ex_style));
      SetLayeredWindowAttributes(r.window, 0, 255, LWA_ALPHA);
    }
    r.ex_style = through ? (r.ex_style | WS_EX_TRANSPARENT) : (r.ex_style & ~WS_EX_TRANSPARENT);
    SetWindowLongPtrW(r.window, GWL_EXSTYLE, static_cast<LONG_PTR>(r.ex_style));
  });
}

Result<void> App::run_script(std::string_view label, std::string script) {
  return post_to_window(*this, *impl_, label, [script = std::move(script)](WindowRecord& r) {
    run_when_loaded(r, script);
  });
}

Result<std::uint64_t> App::native_handle(std::string_view label) {
  return call<std::uint64_t>([this, label = std::string(label)]() -> Result<std::uint64_t> {
    WindowRecord* record = impl_->find(label);
    if (!record || !record->window) return error("window `" + label + "` not found");
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(record->window));
  });
}

Result<double> App::scale_factor(std::string_view label) {
  return call<double>([this, label = std::string(label)]() -> Result<double> {
    WindowRecord* record = impl_->find(label);
    if (!record || !record->window) return error("window `" + label + "` not found");
    return dpi_scale(GetDpiForWindow(record->window));
  });
}

Result<std::optional<MonitorArea>> App::primary_monitor() {
  return call<std::optional<MonitorArea>>([]() -> Result<std::optional<MonitorArea>> {
    const HMONITOR monitor = primary_monitor_handle();
    if (monitor == nullptr) return std::optional<MonitorArea>();
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return error(last_os_error());
    const RECT& r = info.rcMonitor;
    return std::optional<MonitorArea>(MonitorArea{r.left, r.top, r.right - r.left, r.bottom - r.top,
                                                  dpi_scale(monitor_dpi(monitor))});
  });
}

}  // namespace kavren::win32
