// The real program with the real loader where no WebView2 runtime is
// installed (as under Wine): start-up shows the missing-runtime dialog, and
// once it is closed the process ends with the set-up hook's failure text.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/win32_app.h"
#include "platform/windows/win32_handle.h"
#include "platform/windows/win32_startup.h"
#include "platform/windows/win32_text.h"
#include "shell/context.h"
#include "shell/origins.h"

namespace kavren::win32 {
namespace {

std::wstring program_path() {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"kavren-ai.exe";
}

struct Found {
  DWORD process = 0;
  HWND dialog = nullptr;
};

BOOL CALLBACK find_dialog(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<Found*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t title[32] = {};
  GetWindowTextW(window, title, 32);
  if (process == found->process && IsWindowVisible(window) && title == RUNTIME_DIALOG_TITLE) {
    found->dialog = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK collect_texts(HWND window, LPARAM data) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  reinterpret_cast<std::wstring*>(data)->append(text).append(L"\n");
  return TRUE;
}

TEST(Win32Startup, TheContextThreadHasItsNameAndAn8MiBStack) {
  auto platform = make_startup_platform();
  DWORD caller = GetCurrentThreadId(), worker = 0;
  ULONG_PTR low = 0, high = 0;
  std::wstring name;
  ASSERT_TRUE(
      platform
          ->run_on_thread(CONTEXT_THREAD_NAME, CONTEXT_STACK_BYTES,
                          [&] {
                            worker = GetCurrentThreadId();
                            GetCurrentThreadStackLimits(&low, &high);
                            using GetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PWSTR*);
                            const auto describe = reinterpret_cast<GetThreadDescriptionFn>(
                                reinterpret_cast<void*>(GetProcAddress(
                                    GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
                            PWSTR text = nullptr;
                            if (describe && SUCCEEDED(describe(GetCurrentThread(), &text)))
                              name = text;
                            LocalFree(text);
                          })
          .ok());
  EXPECT_NE(worker, 0u);
  EXPECT_NE(worker, caller);
  EXPECT_EQ(high - low, CONTEXT_STACK_BYTES);
  EXPECT_EQ(name, L"gen-context");
}

TEST(Win32Startup, AMissingRuntimeShowsItsDialogAndEndsWithTheSetupFailure) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inherit, 1 << 16));
  const Handle reader(read_end), writer(write_end);
  SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = writer.get();
  startup.hStdOutput = writer.get();
  PROCESS_INFORMATION info{};
  std::wstring command = L"\"" + program_path() + L"\"";
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &info))
      << GetLastError();
  const Handle process(info.hProcess), thread(info.hThread);
  // Until the dialog is closed, a failed check must not leave the program
  // waiting for a user.
  struct Ender {
    HANDLE process;
    ~Ender() {
      if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 99);
    }
  } ender{process.get()};

  Found found{info.dwProcessId, nullptr};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!found.dialog && std::chrono::steady_clock::now() < deadline &&
         WaitForSingleObject(process.get(), 50) == WAIT_TIMEOUT) {
    EnumWindows(find_dialog, reinterpret_cast<LPARAM>(&found));
  }
  ASSERT_NE(found.dialog, nullptr) << "no dialog";

  // No owner, the three paragraphs with the download page as a link, one
  // button. Wine's task dialog keeps its texts in child windows (a SysLink
  // holds the paragraphs, its link as markup).
  EXPECT_EQ(GetWindow(found.dialog, GW_OWNER), nullptr);
  std::wstring texts;
  EnumChildWindows(found.dialog, collect_texts, reinterpret_cast<LPARAM>(&texts));
  const std::wstring page(RUNTIME_DOWNLOAD_PAGE);
  for (const std::wstring& part :
       {std::wstring(L"Could not find the WebView2 Runtime.\n\n"
                     L"Make sure it is installed or download it from "),
        L"href=\"" + page + L"\">" + page + L"</",
        std::wstring(L"\n\nYou may have it installed on another user account, but it is not "
                     L"available for this one.")}) {
    EXPECT_NE(texts.find(part), std::wstring::npos) << to_utf8_lossy(texts);
  }
  EXPECT_NE(FindWindowExW(found.dialog, nullptr, L"Button", L"OK"), nullptr);

  // OK ends the program with the set-up hook's text.
  PostMessageW(found.dialog, WM_COMMAND, IDOK, 0);
  ASSERT_EQ(WaitForSingleObject(process.get(), 60000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(process.get(), &code);
  EXPECT_EQ(code, 1u);
  CloseHandle(writer.get());
  std::string output;
  char buffer[4096];
  DWORD got = 0;
  while (PeekNamedPipe(reader.get(), nullptr, 0, nullptr, &got, nullptr) && got > 0 &&
         ReadFile(reader.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    output.append(buffer, got);
  }
  // The standard error stream is a text stream: its line break is CR LF.
  EXPECT_EQ(output,
            "Failed to setup app: error encountered during setup hook: runtime error: Could not "
            "find the webview runtime, make sure it is installed\r\n");

  // The profile folder was made before the web view was asked for.
  const std::wstring profile = profile_folder(app_identifier(SERVICE_DOMAIN));
  ASSERT_FALSE(profile.empty());
  EXPECT_NE(GetFileAttributesW(profile.c_str()), INVALID_FILE_ATTRIBUTES) << to_utf8_lossy(profile);
}

}  // namespace
}  // namespace kavren::win32
