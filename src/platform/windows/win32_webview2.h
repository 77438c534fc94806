// The WebView2 SDK's declarations for this layer (its MIDL header, which
// mingw-w64 compiles), and its loader. WebView2Loader.dll is loaded
// explicitly from the program's own folder, so that a missing DLL is an
// error start-up can report instead of the system's message box.
#pragma once

#include <string>

#include "core/result.h"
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

// The folder of the running executable, ending in a backslash. Any thread.
std::wstring program_folder();

// WebView2Loader.dll from `folder` (ending in a separator) and its
// CreateCoreWebView2EnvironmentWithOptions. Only the DLL's own folder and
// System32 serve its dependencies. The error names the DLL, the folder and
// the system's reason. Main thread (start-up).
Result<WebView2Loader> load_webview2_loader(const std::wstring& folder);

}  // namespace kavren::win32
