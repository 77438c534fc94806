#include "platform/windows/win32_webview2.h"

#include "platform/windows/win32_error.h"
#include "platform/windows/win32_text.h"

namespace kavren::win32 {

std::wstring program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

Result<WebView2Loader> load_webview2_loader(const std::wstring& folder) {
  const std::wstring path = folder + WEBVIEW2_LOADER_DLL;
  WebView2Loader loader;
  loader.module.reset(LoadLibraryExW(
      path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
  if (!loader.module) {
    return error("WebView2Loader.dll could not be loaded from " + to_utf8_lossy(folder) + ": " +
                 last_os_error());
  }
  loader.create_environment = reinterpret_cast<CreateWebView2Environment>(reinterpret_cast<void*>(
      GetProcAddress(loader.module.get(), "CreateCoreWebView2EnvironmentWithOptions")));
  if (loader.create_environment == nullptr) {
    return error("WebView2Loader.dll in " + to_utf8_lossy(folder) +
                 " has no CreateCoreWebView2EnvironmentWithOptions: " + last_os_error());
  }
  return loader;
}

EnvironmentFactory loader_environment_factory(std::shared_ptr<const WebView2Loader> loader) {
  return [loader = std::move(loader)](
             const wchar_t* profile,
             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) -> HRESULT {
    return loader->create_environment(nullptr, profile, nullptr, handler);
  };
}

std::string take_co_text(LPWSTR text) {
  if (text == nullptr) return {};
  std::string utf8 = to_utf8_lossy(text);
  CoTaskMemFree(text);
  return utf8;
}

}  // namespace kavren::win32
