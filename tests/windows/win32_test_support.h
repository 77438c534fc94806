// Helpers shared by the Win32 tests: a scratch folder, small file makers and
// a test's own environment variable.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/windows/win32_handle.h"
#include "platform/windows/win32_text.h"

namespace kavren::win32::testing_support {

// A new empty folder under the temporary folder, removed with its contents.
class ScratchFolder {
 public:
  ScratchFolder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    path_ = std::filesystem::path(std::wstring(temp, n)) /
            (L"kavren-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(counter()++));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of a name inside the folder, as UTF-8 with backslashes.
  std::string utf8(const std::wstring& name = L"") const {
    return *to_utf8(name.empty() ? path_.wstring() : (path_ / name).wstring());
  }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path path_;
};

inline void write_bytes(const std::filesystem::path& file, std::size_t count) {
  const Handle h(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  std::string bytes(count, 'k');
  DWORD written = 0;
  if (count > 0) WriteFile(h.get(), bytes.data(), static_cast<DWORD>(count), &written, nullptr);
}

inline std::string read_all(const std::filesystem::path& file) {
  const Handle h(
      CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  std::string out;
  char buffer[4096];
  DWORD got = 0;
  while (h && ReadFile(h.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
    out.append(buffer, got);
  return out;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
    wchar_t old[32768];
    const DWORD n = GetEnvironmentVariableW(name, old, 32768);
    if (n > 0) old_ = std::wstring(old, n);
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~ScopedVariable() { SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }

 private:
  const wchar_t* name_;
  std::optional<std::wstring> old_;
};

}  // namespace kavren::win32::testing_support
