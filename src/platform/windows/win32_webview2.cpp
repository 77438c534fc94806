/*
 * Loads WebView2's loader DLL by path and wraps its environment entry point in a factory that
 * keeps the DLL loaded. It also supplies the environment options object that the SDK would
 * otherwise build, plus helpers for the CoTaskMemAlloc'd strings that pass between this layer and
 * WebView2. program_folder feeds load_webview2_loader, whose result is shared with
 * loader_environment_factory.
 */
#include "platform/windows/win32_webview2.h"

#include <algorithm>

#include "platform/windows/win32_error.h"
#include "platform/windows/win32_text.h"

namespace kavren::win32 {

std::wstring program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A return value equal to the buffer size means the name was cut off, so the buffer doubles
    // and the call is repeated until the whole path fits.
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  // This keeps the separator. If the path had no separator, npos + 1 wraps to 0 and the result is
  // empty.
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

Result<WebView2Loader> load_webview2_loader(const std::wstring& folder) {
  const std::wstring path = folder + WEBVIEW2_LOADER_DLL;
  WebView2Loader loader;
  // Loading by full path, with these flags, limits the search for the DLL's own dependencies to
  // its folder and System32.
  loader.module.reset(LoadLibraryExW(
      path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
  if (!loader.module) {
    // The folder is converted lossily so that a path holding an unpaired surrogate still produces
    // a readable message.
    return error("WebView2Loader.dll could not be loaded from " + to_utf8_lossy(folder) + ": " +
                 last_os_error());
  }
  // GetProcAddress returns a generic function pointer; it passes through void* on its way to the
  // exact signature of the SDK's entry point.
  loader.create_environment = reinterpret_cast<CreateWebView2Environment>(reinterpret_cast<void*>(
      GetProcAddress(loader.module.get(), "CreateCoreWebView2EnvironmentWithOptions")));
  if (loader.create_environment == nullptr) {
    return error("WebView2Loader.dll in " + to_utf8_lossy(folder) +
                 " has no CreateCoreWebView2EnvironmentWithOptions: " + last_os_error());
  }
  return loader;
}

EnvironmentFactory loader_environment_factory(std::shared_ptr<const WebView2Loader> loader) {
  // The lambda holds its own shared_ptr, so the DLL stays loaded for as long as any copy of the
  // factory exists, even after the start-up code drops its reference.
  return [loader = std::move(loader)](
             const wchar_t* profile, ICoreWebView2EnvironmentOptions* options,
             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) -> HRESULT {
    // The null first argument leaves the browser executable folder unset, so the loader uses the
    // installed runtime.
    return loader->create_environment(nullptr, profile, options, handler);
  };
}

namespace {

// A copy the caller frees with CoTaskMemFree, as the SDK's getters hand out.
HRESULT co_copy(const std::wstring& text, LPWSTR* out) {
  if (out == nullptr) return E_POINTER;
  // The size counts the terminating null, which std::copy carries over. An empty text still
  // allocates one wide character.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (*out == nullptr) return E_OUTOFMEMORY;
  std::copy(text.c_str(), text.c_str() + text.size() + 1, *out);
  return S_OK;
}

class EnvironmentOptions final
    : public ComObject<EnvironmentOptions, ICoreWebView2EnvironmentOptions,
                       &IID_ICoreWebView2EnvironmentOptions> {
 public:
  explicit EnvironmentOptions(std::wstring arguments) : arguments_(std::move(arguments)) {}

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return co_copy(arguments_, value);
  }
  // A null value clears the stored text to empty. The same holds for each of the other text
  // setters.
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    arguments_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override {
    return co_copy(language_, value);
  }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    language_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return co_copy(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    target_version_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (allow == nullptr) return E_POINTER;
    *allow = single_sign_on_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    single_sign_on_ = allow;
    return S_OK;
  }

 private:
  std::wstring arguments_;
  std::wstring language_;
  // The SDK's own options default to the runtime version it was made for.
  std::wstring target_version_ = KAVREN_WEBVIEW2_TARGET_VERSION;
  BOOL single_sign_on_ = FALSE;
};

}  // namespace

ComPtr<ICoreWebView2EnvironmentOptions> environment_options(std::wstring browser_arguments) {
  return ComPtr<ICoreWebView2EnvironmentOptions>(
      new EnvironmentOptions(std::move(browser_arguments)));
}

// A null pointer yields an empty string, and nothing is freed. Otherwise the text is converted
// first and freed afterwards, so every unpaired surrogate becomes U+FFFD rather than failing.
std::string take_co_text(LPWSTR text) {
  if (text == nullptr) return {};
  std::string utf8 = to_utf8_lossy(text);
  CoTaskMemFree(text);
  return utf8;
}

}  // namespace kavren::win32
