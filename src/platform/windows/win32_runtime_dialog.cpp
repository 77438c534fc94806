// The dialog that says the WebView2 runtime is missing.
#include "platform/windows/win32_api.h"  // <windows.h> before the shell headers

#include <commctrl.h>

#include "platform/windows/win32_app.h"
#include "platform/windows/win32_handle.h"
#include "platform/windows/win32_text.h"

namespace kavren::win32 {
namespace {

using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

HRESULT CALLBACK on_dialog_event(HWND, UINT event, WPARAM, LPARAM lparam, LONG_PTR data) {
  if (event == TDN_HYPERLINK_CLICKED) {
    const auto* opener = reinterpret_cast<const Opener*>(data);
    (void)opener->open(to_utf8_lossy(reinterpret_cast<LPCWSTR>(lparam)));
  }
  return S_OK;
}

}  // namespace

void show_missing_runtime_dialog(const Opener& opener) {
  const std::wstring page(RUNTIME_DOWNLOAD_PAGE);
  const std::wstring text =
      L"Could not find the WebView2 Runtime.\n\n"
      L"Make sure it is installed or download it from <A href=\"" +
      page + L"\">" + page +
      L"</A>\n\n"
      L"You may have it installed on another user account, but it is not available for this one.";
  const std::wstring title(RUNTIME_DIALOG_TITLE);

  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = title.c_str();
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszContent = text.c_str();
  config.pfCallback = on_dialog_event;
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(&opener);

  // Common Controls 6, which the program's manifest asks for, has the task
  // dialog; it is looked up so that a system without it still gets a box.
  const Library controls(LoadLibraryW(L"comctl32.dll"));
  const auto task_dialog =
      controls ? reinterpret_cast<TaskDialogIndirectFn>(
                     reinterpret_cast<void*>(GetProcAddress(controls.get(), "TaskDialogIndirect")))
               : nullptr;
  if (task_dialog && SUCCEEDED(task_dialog(&config, nullptr, nullptr, nullptr))) return;
  const std::wstring plain =
      L"Could not find the WebView2 Runtime.\n\n"
      L"Make sure it is installed or download it from " +
      page +
      L"\n\nYou may have it installed on another user account, but it is "
      L"not available for this one.";
  MessageBoxW(nullptr, plain.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace kavren::win32
