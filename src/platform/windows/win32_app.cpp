#include "platform/windows/win32_app.h"  // <windows.h> before the shell headers

#include <bcrypt.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>

#include "platform/windows/win32_app_impl.h"
#include "platform/windows/win32_error.h"
#include "platform/windows/win32_icon.h"
#include "platform/windows/win32_text.h"
#include "shell/z85.h"

namespace kavren::win32 {
namespace {

constexpr UINT WORK_MESSAGE = WM_APP + 1;
constexpr wchar_t MESSAGE_WINDOW_CLASS[] = L"KavrenAIMainThread";

// 16 bytes from the system's random source; a run without a key could not
// trust any bridge call, so failing to get one ends start-up.
std::string draw_key() {
  std::uint8_t bytes[16];
  if (!BCRYPT_SUCCESS(
          BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    std::fputs("Kavren AI ishga tushmadi: no random source for the bridge key\n", stderr);
    std::abort();
  }
  return *z85_encode(bytes);
}

// Positions in actions and screenshots are physical pixels. The DPI
// functions of Windows 10 1703 are imported directly, so the program starts
// on no older system and needs no fallback; a process made aware by other
// means stays as it is.
void become_dpi_aware() {
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

// The opener as the windows and commands reach it. Inside one of WebView2's
// events, where only the navigation rule opens and drops the outcome, the
// opening is posted: ShellExecuteExW may run a modal loop, and the runtime
// does not support one inside its events.
class EventSafeOpener final : public Opener {
 public:
  explicit EventSafeOpener(App::Impl& app) : app_(app) {}
  Result<void> open(const std::string& target) const override {
    if (GetCurrentThreadId() != app_.main_thread || app_.in_webview_event == 0) {
      return app_.options.opener->open(target);
    }
    (void)app_.owner->post([&app = app_, target] { (void)app.options.opener->open(target); });
    return {};
  }

 private:
  App::Impl& app_;
};

LRESULT CALLBACK message_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WORK_MESSAGE) {
    auto* impl = reinterpret_cast<App::Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (impl) impl->run_queue();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HWND make_message_window(App::Impl* impl) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = message_window_proc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = MESSAGE_WINDOW_CLASS;
  RegisterClassExW(&window_class);  // fails harmlessly when already registered
  HWND window = CreateWindowExW(0, MESSAGE_WINDOW_CLASS, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl));
  return window;
}

}  // namespace

std::wstring profile_folder(std::string_view identifier) {
  PWSTR local = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local))) {
    CoTaskMemFree(local);
    return {};
  }
  std::wstring folder(local);
  CoTaskMemFree(local);
  return folder + L"\\" + to_utf16(identifier).value_or(L"");
}

App::App(AppContext context, AppOptions options) : impl_(std::make_unique<Impl>()) {
  become_dpi_aware();
  impl_->owner = this;
  impl_->context = std::move(context);
  impl_->options = std::move(options);
  impl_->main_thread = GetCurrentThreadId();
  if (impl_->options.regions) impl_->regions = impl_->options.regions;
  impl_->event_safe_opener = std::make_unique<EventSafeOpener>(*impl_);
  impl_->key = draw_key();
  impl_->message_window = make_message_window(impl_.get());
  // The context's default window icon, loaded at start-up.
  if (!impl_->context.default_window_icon.empty()) {
    const WindowIconImage& image = impl_->context.default_window_icon.front();
    impl_->icon = make_icon(WindowIcon{image.pixels, image.width, image.height});
  }

  // One profile for every web view: cookies and storage of the service's
  // application persist across runs. WebView2 falls back to its own folder
  // when there is none.
  impl_->profile = impl_->options.profile.empty() ? profile_folder(impl_->context.config.identifier)
                                                  : impl_->options.profile;
  if (!impl_->profile.empty()) SHCreateDirectoryExW(nullptr, impl_->profile.c_str(), nullptr);
}

App::~App() {
  impl_->running = false;
  impl_->loop_running = false;
  // Each window's destruction removes its record; what is left goes after.
  std::vector<HWND> windows;
  for (auto& [label, record] : impl_->windows) {
    if (record->window) windows.push_back(record->window);
  }
  for (HWND window : windows) DestroyWindow(window);
  impl_->windows.clear();
  if (impl_->message_window) DestroyWindow(impl_->message_window);
}

void App::Impl::window_destroyed(WindowRecord* record) {
  const auto it = windows.find(record->label);
  if (it == windows.end() || it->second.get() != record) return;
  windows.erase(it);
  // The last window gone ends the program; hidden windows count as windows.
  if (windows.empty() && loop_running) {
    loop_running = false;
    PostQuitMessage(0);
  }
}

void App::Impl::run_queue() {
  if (running_work || nested_waits > 0 || in_webview_event > 0) return;
  running_work = true;
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(queue_mutex);
      if (queue.empty()) break;
      work = std::move(queue.front());
      queue.pop_front();
    }
    work();
  }
  running_work = false;
}

void App::Impl::wake_queue() {
  if (running_work || nested_waits > 0 || in_webview_event > 0 || !message_window) return;
  std::lock_guard lock(queue_mutex);
  if (!queue.empty()) PostMessageW(message_window, WORK_MESSAGE, 0, 0);
}

App::Impl::WaitEnd App::Impl::wait_until(const std::function<bool()>& done) {
  ++nested_waits;
  const auto deadline = std::chrono::steady_clock::now() + options.web_view_wait;
  WaitEnd end = WaitEnd::done;
  MSG msg;
  while (!done()) {
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        end = WaitEnd::quit;
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      continue;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      end = WaitEnd::timed_out;
      break;
    }
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
  --nested_waits;
  // Work that arrived during the wait runs once the loop is back.
  wake_queue();
  return end;
}

std::string App::Impl::wait_error(WaitEnd end, std::string_view what) const {
  if (end == WaitEnd::quit) return std::string(RUNTIME_ERROR) + "the event loop ended";
  return std::string(RUNTIME_ERROR) + "WebView2 did not answer within " +
         std::to_string(options.web_view_wait.count()) + " ms (" + std::string(what) + ")";
}

Result<ICoreWebView2Environment*> App::Impl::web_environment() {
  if (environment) return environment.get();
  if (!options.create_environment) return error(std::string(RUNTIME_ERROR) + "no web view");
  struct Outcome {
    bool done = false;
    HRESULT result = E_FAIL;
    ComPtr<ICoreWebView2Environment> environment;
  };
  auto outcome = std::make_shared<Outcome>();
  ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> handler(
      EnvironmentCompleted::make([outcome](HRESULT result, ICoreWebView2Environment* made) {
        outcome->done = true;
        outcome->result = result;
        outcome->environment = ComPtr<ICoreWebView2Environment>::share(made);
        return S_OK;
      }));
  const auto environment_options = win32::environment_options(std::wstring(BROWSER_ARGUMENTS));
  HRESULT result = options.create_environment(profile.empty() ? nullptr : profile.c_str(),
                                              environment_options.get(), handler.get());
  if (SUCCEEDED(result)) {
    if (const WaitEnd end = wait_until([&] { return outcome->done; }); end != WaitEnd::done) {
      return error(wait_error(end, "making the environment"));
    }
    result = outcome->result;
  }
  if (SUCCEEDED(result) && !outcome->environment) result = E_POINTER;
  if (FAILED(result)) {
    // What the loader reports when no runtime is installed for this user;
    // the dialog is for a start without one, not for a retry after a crash.
    if (result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) && environment_made == 0) {
      if (options.show_missing_runtime) {
        options.show_missing_runtime();
      } else {
        show_missing_runtime_dialog(*options.opener);
      }
      return error(std::string(RUNTIME_ERROR) + std::string(NO_RUNTIME));
    }
    return error(std::string(RUNTIME_ERROR) + "creating the WebView2 environment failed: " +
                 hresult_text(static_cast<std::uint32_t>(result)));
  }
  environment = std::move(outcome->environment);
  ++environment_made;
  return environment.get();
}

Result<void> App::run(std::function<Result<void>(Host& host)> setup) {
  Result<void> outcome;
  bool setup_failed = false;
  // The hook runs inside the loop, as its first piece of work.
  auto first = post([&] {
    outcome = setup(*this);
    if (!outcome) {
      setup_failed = true;
      impl_->loop_running = false;
      PostQuitMessage(1);
      return;
    }
    if (impl_->windows.empty()) {
      impl_->loop_running = false;
      PostQuitMessage(0);
    }
  });
  if (!first) return first;
  impl_->loop_running = true;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  impl_->loop_running = false;
  impl_->running = false;
  // Work posted before the end still runs, so that nobody waits forever.
  impl_->run_queue();
  if (setup_failed) return outcome;
  return {};
}

bool App::on_main_thread() const { return GetCurrentThreadId() == impl_->main_thread; }

Result<void> App::post(std::function<void()> work) {
  if (!impl_->running || !impl_->message_window) return error("the main loop has ended");
  // Held while posting, so that work that cannot be announced leaves the
  // queue again, unrun.
  std::lock_guard lock(impl_->queue_mutex);
  impl_->queue.push_back(std::move(work));
  if (!PostMessageW(impl_->message_window, WORK_MESSAGE, 0, 0)) {
    impl_->queue.pop_back();
    return error("the main loop cannot be reached: " + last_os_error());
  }
  return {};
}

const AppContext& App::context() const { return impl_->context; }
const Opener& App::opener() { return *impl_->event_safe_opener; }

HWND App::window_handle(std::string_view label) {
  WindowRecord* record = impl_->find(label);
  return record ? record->window : nullptr;
}

}  // namespace kavren::win32
