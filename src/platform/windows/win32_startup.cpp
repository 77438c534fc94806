#include "platform/windows/win32_startup.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/windows/win32_app.h"
#include "platform/windows/win32_error.h"
#include "platform/windows/win32_icon.h"
#include "platform/windows/win32_platform.h"
#include "platform/windows/win32_text.h"
#include "platform/windows/zlib_stream.h"
#include "shell/built_in_assets.h"

namespace kavren::win32 {
namespace {

std::string os_diagnostic(DWORD code) {
  return "Os { code: " + std::to_string(code) + ", message: \"" + system_message(code) + "\" }";
}

// Windows 10 1607 and later name threads; this mingw-w64 does not declare it.
void name_thread(HANDLE thread, std::string_view name) {
  using SetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  const auto describe = reinterpret_cast<SetThreadDescriptionFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  const auto wide_name = to_utf16(name);
  if (describe && wide_name) describe(thread, wide_name->c_str());
}

DWORD WINAPI run_work(void* data) {
  (*static_cast<std::function<void()>*>(data))();
  return 0;
}

// Start-up's facilities on Win32 and WebView2.
class Win32StartupPlatform final : public StartupPlatform {
 public:
  Result<void> run_on_thread(std::string_view name, std::size_t stack_bytes,
                             std::function<void()> work) override {
    // Named before it runs, so that it has its name from its first step.
    const Handle thread(CreateThread(nullptr, stack_bytes, run_work, &work,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION | CREATE_SUSPENDED,
                                     nullptr));
    if (!thread) return error(os_diagnostic(GetLastError()));
    name_thread(thread.get(), name);
    if (ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
      const DWORD code = GetLastError();
      TerminateThread(thread.get(), 1);
      return error(os_diagnostic(code));
    }
    WaitForSingleObject(thread.get(), INFINITE);
    return {};
  }

  std::unique_ptr<const AssetSource> built_in_assets() override {
    return std::make_unique<BuiltInAssetSet>(zlib::gzip_decode);
  }

  std::vector<WindowIconImage> default_window_icon() override {
    return default_window_icon_images();
  }

  Result<std::unique_ptr<Application>> make_application(AppContext context,
                                                        Dispatch dispatch) override {
    auto loader = load_webview2_loader(program_folder());
    if (!loader) return error("Runtime(CreateWebview(\"" + loader.error() + "\"))");
    AppOptions options;
    options.opener = &desktop_.opener;
    options.dispatch = std::move(dispatch);
    options.regions = &desktop_.regions;
    options.create_environment =
        loader_environment_factory(std::make_shared<const WebView2Loader>(std::move(*loader)));
    return std::unique_ptr<Application>(
        std::make_unique<App>(std::move(context), std::move(options)));
  }

  Facilities facilities() override {
    return desktop_.facilities(desktop_.opener, desktop_.processes);
  }

  [[noreturn]] void fail(const std::string& text) override {
    std::fputs((text + "\n").c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
  }

 private:
  DesktopPlatform desktop_;
};

}  // namespace

std::unique_ptr<StartupPlatform> make_startup_platform() {
  return std::make_unique<Win32StartupPlatform>();
}

int run_program() { return kavren::run_program(*make_startup_platform()); }

}  // namespace kavren::win32
