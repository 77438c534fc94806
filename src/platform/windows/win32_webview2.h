// The WebView2 SDK's declarations for this layer (its MIDL header, which
// mingw-w64 compiles), and its loader. WebView2Loader.dll is loaded
// explicitly from the program's own folder, so that a missing DLL is an
// error start-up can report instead of the system's message box.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/result.h"
#include "platform/windows/win32_com.h"
#include "platform/windows/win32_handle.h"

#include <WebView2.h>

namespace kavren::win32 {

inline constexpr wchar_t WEBVIEW2_LOADER_DLL[] = L"WebView2Loader.dll";

using CreateWebView2Environment = decltype(&::CreateCoreWebView2EnvironmentWithOptions);

// The loader, loaded for as long as the object lives.
struct WebView2Loader {
  Library module;
  CreateWebView2Environment create_environment = nullptr;
};

// Starts making the web-view environment on the calling thread, which must be
// an STA thread running a message loop: the handler is called once through
// that loop with the result, unless the call fails at once. `profile` is the
// user data folder (null for WebView2's own default). The real one is the
// loader's entry; tests hand the host an environment of their own.
using EnvironmentFactory =
    std::function<HRESULT(const wchar_t* profile, ICoreWebView2EnvironmentOptions* options,
                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)>;

// The loader's entry with the installed runtime; the loader stays loaded
// while the factory lives.
EnvironmentFactory loader_environment_factory(std::shared_ptr<const WebView2Loader> loader);

// The environment's options: these browser arguments, and otherwise what
// the SDK's own options give (the runtime version this SDK was made for).
// mingw-w64 cannot compile the SDK's implementation, which needs WRL.
ComPtr<ICoreWebView2EnvironmentOptions> environment_options(std::wstring browser_arguments);

// The handlers the host gives WebView2, one small COM object each.
using EnvironmentCompleted =
    ComCallback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                &IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                ICoreWebView2Environment*>;
using ControllerCompleted =
    ComCallback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                &IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                ICoreWebView2Controller*>;
using NavigationStartingHandler =
    ComCallback<ICoreWebView2NavigationStartingEventHandler,
                &IID_ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                ICoreWebView2NavigationStartingEventArgs*>;
using ContentLoadingHandler = ComCallback<ICoreWebView2ContentLoadingEventHandler,
                                          &IID_ICoreWebView2ContentLoadingEventHandler,
                                          ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*>;
using NavigationCompletedHandler =
    ComCallback<ICoreWebView2NavigationCompletedEventHandler,
                &IID_ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
                ICoreWebView2NavigationCompletedEventArgs*>;
using WebMessageReceivedHandler =
    ComCallback<ICoreWebView2WebMessageReceivedEventHandler,
                &IID_ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                ICoreWebView2WebMessageReceivedEventArgs*>;
using NewWindowRequestedHandler =
    ComCallback<ICoreWebView2NewWindowRequestedEventHandler,
                &IID_ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                ICoreWebView2NewWindowRequestedEventArgs*>;
using WebResourceRequestedHandler =
    ComCallback<ICoreWebView2WebResourceRequestedEventHandler,
                &IID_ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                ICoreWebView2WebResourceRequestedEventArgs*>;
using ProcessFailedHandler =
    ComCallback<ICoreWebView2ProcessFailedEventHandler, &IID_ICoreWebView2ProcessFailedEventHandler,
                ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>;
using ExecuteScriptCompleted =
    ComCallback<ICoreWebView2ExecuteScriptCompletedHandler,
                &IID_ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>;
using AddScriptCompleted =
    ComCallback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                &IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT,
                LPCWSTR>;

// A text WebView2 hands out (CoTaskMemAlloc'd), as UTF-8; the memory is freed.
std::string take_co_text(LPWSTR text);

// The folder of the running executable, ending in a backslash. Any thread.
std::wstring program_folder();

// WebView2Loader.dll from `folder` (ending in a separator) and its
// CreateCoreWebView2EnvironmentWithOptions. Only the DLL's own folder and
// System32 serve its dependencies. The error names the DLL, the folder and
// the system's reason. Main thread (start-up).
Result<WebView2Loader> load_webview2_loader(const std::wstring& folder);

}  // namespace kavren::win32
