// The WebView2 SDK's header and the real loader from the build's SDK, which
// the build puts beside the programs.
#include "platform/windows/win32_webview2.h"

#include <gtest/gtest.h>

#include "win32_test_support.h"

namespace kavren::win32 {
namespace {

using testing_support::ScratchFolder;

// Environment creation's completion handler: counts its calls.
class CompletionHandler final : public ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler {
 public:
  // Answers IUnknown and the handler interface with this same object and adds a reference as COM
  // requires; any other IID gets null and E_NOINTERFACE.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) ||
        IsEqualIID(iid, IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // Release never deletes the object, so the count reaching zero has no effect.
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }
  // Records the number of calls and the last HRESULT; the environment pointer is ignored.
  HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Environment*) override {
    ++calls;
    last = result;
    return S_OK;
  }

  int calls = 0;
  HRESULT last = S_OK;

 private:
  ULONG references_ = 1;  // lives on the test's stack
};

TEST(WebView2Loader, LoadsFromTheProgramFolder) {
  const std::wstring folder = program_folder();
  ASSERT_FALSE(folder.empty());
  // The folder ends in a backslash, so a DLL name can be appended to it directly.
  EXPECT_EQ(folder.back(), L'\\');
  Result<WebView2Loader> loader = load_webview2_loader(folder);
  ASSERT_TRUE(loader.ok()) << loader.error();
  EXPECT_NE(loader->create_environment, nullptr);

  // A browser folder that holds no runtime fails on every machine, with or
  // without an installed runtime, and reports it as an HRESULT.
  ScratchFolder empty;
  CompletionHandler handler;
  // The failure may come back at once or through the handler. One round of message dispatch gives
  // a completion posted to this thread the chance to run.
  const HRESULT hr =
      loader->create_environment(empty.path().c_str(), empty.path().c_str(), nullptr, &handler);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  // Passes on either path: a synchronous failure, or exactly one handler call carrying a failure.
  EXPECT_TRUE(FAILED(hr) || (handler.calls == 1 && FAILED(handler.last)))
      << std::hex << hr << " " << handler.last;
}

TEST(WebView2Loader, TheEnvironmentOptionsCarryTheArgumentsAndTheSdksRuntimeVersion) {
  auto options = environment_options(L"--a --b");
  // Reads one string property through a member pointer and frees it with CoTaskMemFree. A null
  // value becomes "(none)", so null and empty stay distinguishable.
  const auto text = [](HRESULT (ICoreWebView2EnvironmentOptions::*get)(LPWSTR*),
                       ICoreWebView2EnvironmentOptions* from) {
    LPWSTR value = nullptr;
    EXPECT_EQ((from->*get)(&value), S_OK);
    std::wstring copy = value ? value : L"(none)";
    CoTaskMemFree(value);
    return copy;
  };
  EXPECT_EQ(text(&ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments, options.get()),
            L"--a --b");
  EXPECT_EQ(
      text(&ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion, options.get()),
      KAVREN_WEBVIEW2_TARGET_VERSION);
  // Language must be an empty string, not null.
  EXPECT_EQ(text(&ICoreWebView2EnvironmentOptions::get_Language, options.get()), L"");
  ComPtr<ICoreWebView2EnvironmentOptions2> later;
  // The options object implements only the first options interface.
  EXPECT_EQ(options->QueryInterface(IID_ICoreWebView2EnvironmentOptions2, later.put_void()),
            E_NOINTERFACE);
}

TEST(WebView2Loader, MissingDllIsAClearError) {
  ScratchFolder empty;
  // A trailing backslash is added because the loader takes a folder ending in a separator, as
  // program_folder returns it.
  const std::wstring folder = empty.path().wstring() + L"\\";
  Result<WebView2Loader> loader = load_webview2_loader(folder);
  ASSERT_FALSE(loader.ok());
  const std::string text = loader.error();
  // rfind with position 0 returning 0 is a starts-with test: the message must begin with the
  // folder path.
  EXPECT_EQ(text.rfind("WebView2Loader.dll could not be loaded from " + empty.utf8() + "\\: ", 0),
            0u)
      << text;
  // 126 is the Windows code for a module that could not be found.
  EXPECT_NE(text.find("(os error 126)"), std::string::npos) << text;
}

TEST(WebView2Loader, ADllWithoutTheEntryIsAClearError) {
  // Any DLL by that name that lacks the export: a copy of a system DLL.
  ScratchFolder folder;
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  // version.dll copied under the loader's name loads normally but lacks the expected export.
  ASSERT_TRUE(CopyFileW((std::wstring(system) + L"\\version.dll").c_str(),
                        (folder.path() / WEBVIEW2_LOADER_DLL).c_str(), FALSE));
  Result<WebView2Loader> loader = load_webview2_loader(folder.path().wstring() + L"\\");
  ASSERT_FALSE(loader.ok());
  EXPECT_NE(loader.error().find("has no CreateCoreWebView2EnvironmentWithOptions: "),
            std::string::npos)
      << loader.error();
  // 127 is the Windows code for a procedure that could not be found.
  EXPECT_NE(loader.error().find("(os error 127)"), std::string::npos) << loader.error();
}

}  // namespace
}  // namespace kavren::win32
