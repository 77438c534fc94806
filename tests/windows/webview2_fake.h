// A fake WebView2 for the host's tests: an environment, controllers, web
// views and event arguments made of test-only COM objects over the SDK's own
// interfaces. It records what the host asks of it and raises the events a
// page would cause, and the failures of its processes. Events the real
// runtime raises on its own (a controller made, a navigation committed) come
// later through the thread's message loop, as WebView2's do; everything runs
// on the thread that made the fake.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/windows/win32_text.h"
#include "webview2_stubs.h"

namespace kavren::win32::testing_support {

inline LPWSTR co_text(const std::wstring& text) {
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  std::copy(text.c_str(), text.c_str() + text.size() + 1, out);
  return out;
}

inline std::wstring wide(const std::string& text) { return *to_utf16(text); }
inline std::string narrow(const std::wstring& text) { return *to_utf8(text); }

// IUnknown for a fake: the interfaces it answers for, and a count of
// references that ends it.
template <class Base>
class ComObject : public Base {
 public:
  explicit ComObject(std::initializer_list<const IID*> iids) : iids_(iids) {}
  virtual ~ComObject() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    bool known = IsEqualIID(iid, IID_IUnknown);
    for (const IID* each : iids_) known = known || IsEqualIID(iid, *each);
    if (!known) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = this;
    this->AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::vector<const IID*> iids_;
  std::atomic<ULONG> references_{1};
};

// A new fake with one reference, owned by the returned pointer.
template <class T, class... Args>
ComPtr<T> make_fake(Args&&... args) {
  return ComPtr<T>(new T(std::forward<Args>(args)...));
}

struct SettingsRecord {
  std::optional<BOOL> script, web_message, dev_tools;
};

class FakeSettings final : public ComObject<ICoreWebView2SettingsStub<>> {
 public:
  explicit FakeSettings(SettingsRecord& record)
      : ComObject({&IID_ICoreWebView2Settings}), record_(record) {}
  HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL v) override { return set(record_.script, v); }
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL v) override {
    return set(record_.web_message, v);
  }
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL v) override {
    return set(record_.dev_tools, v);
  }

 private:
  static HRESULT set(std::optional<BOOL>& slot, BOOL v) {
    slot = v;
    return S_OK;
  }
  SettingsRecord& record_;
};

class FakeNavigationArgs final : public ComObject<ICoreWebView2NavigationStartingEventArgsStub<>> {
 public:
  FakeNavigationArgs(std::wstring uri, UINT64 id)
      : ComObject({&IID_ICoreWebView2NavigationStartingEventArgs}), uri_(std::move(uri)), id_(id) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = co_text(uri_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* v) override {
    *v = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* v) override {
    *v = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* v) override {
    *v = cancel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL v) override {
    cancel = v;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* v) override {
    *v = id_;
    return S_OK;
  }
  BOOL cancel = FALSE;

 private:
  std::wstring uri_;
  UINT64 id_;
};

class FakeContentLoadingArgs final : public ComObject<ICoreWebView2ContentLoadingEventArgs> {
 public:
  FakeContentLoadingArgs(UINT64 id, BOOL error_page)
      : ComObject({&IID_ICoreWebView2ContentLoadingEventArgs}), id_(id), error_page_(error_page) {}
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* v) override {
    *v = error_page_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* v) override {
    *v = id_;
    return S_OK;
  }

 private:
  UINT64 id_;
  BOOL error_page_;
};

class FakeCompletedArgs final : public ComObject<ICoreWebView2NavigationCompletedEventArgs> {
 public:
  FakeCompletedArgs(UINT64 id, BOOL success)
      : ComObject({&IID_ICoreWebView2NavigationCompletedEventArgs}), id_(id), success_(success) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* v) override {
    *v = success_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* v) override {
    *v = success_ ? COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN
                  : COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* v) override {
    *v = id_;
    return S_OK;
  }

 private:
  UINT64 id_;
  BOOL success_;
};

class FakeProcessFailedArgs final : public ComObject<ICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit FakeProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind)
      : ComObject({&IID_ICoreWebView2ProcessFailedEventArgs}), kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* v) override {
    *v = kind_;
    return S_OK;
  }

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

class FakeMessageArgs final : public ComObject<ICoreWebView2WebMessageReceivedEventArgsStub<>> {
 public:
  FakeMessageArgs(std::wstring source, std::wstring json)
      : ComObject({&IID_ICoreWebView2WebMessageReceivedEventArgs}),
        source_(std::move(source)),
        json_(std::move(json)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override {
    *source = co_text(source_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) override {
    *json = co_text(json_);
    return S_OK;
  }

 private:
  std::wstring source_, json_;
};

class FakeNewWindowArgs final : public ComObject<ICoreWebView2NewWindowRequestedEventArgsStub<>> {
 public:
  explicit FakeNewWindowArgs(std::wstring uri)
      : ComObject({&IID_ICoreWebView2NewWindowRequestedEventArgs}), uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = co_text(uri_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* view) override {
    new_window = view;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL v) override {
    handled = v;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* v) override {
    *v = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* v) override {
    *v = TRUE;
    return S_OK;
  }
  BOOL handled = FALSE;
  ICoreWebView2* new_window = nullptr;

 private:
  std::wstring uri_;
};

class FakeRequest final : public ComObject<ICoreWebView2WebResourceRequestStub<>> {
 public:
  explicit FakeRequest(std::wstring uri)
      : ComObject({&IID_ICoreWebView2WebResourceRequest}), uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = co_text(uri_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override {
    *method = co_text(L"GET");
    return S_OK;
  }

 private:
  std::wstring uri_;
};

// A response as the environment makes it: what the host gave, read back.
class FakeResponse final : public ComObject<ICoreWebView2WebResourceResponseStub<>> {
 public:
  FakeResponse(IStream* content, int status, std::wstring reason, std::wstring headers)
      : ComObject({&IID_ICoreWebView2WebResourceResponse}),
        content(ComPtr<IStream>::share(content)),
        status(status),
        reason(std::move(reason)),
        headers(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* v) override {
    *v = status;
    return S_OK;
  }
  // The whole body.
  std::string body() const {
    std::string bytes;
    if (!content) return bytes;
    content->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    char buffer[4096];
    ULONG got = 0;
    while (SUCCEEDED(content->Read(buffer, sizeof buffer, &got)) && got > 0)
      bytes.append(buffer, got);
    return bytes;
  }
  ComPtr<IStream> content;
  int status;
  std::wstring reason, headers;
};

class FakeResourceArgs final : public ComObject<ICoreWebView2WebResourceRequestedEventArgsStub<>> {
 public:
  explicit FakeResourceArgs(std::wstring uri)
      : ComObject({&IID_ICoreWebView2WebResourceRequestedEventArgs}),
        request_(make_fake<FakeRequest>(std::move(uri))) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    request_->AddRef();
    *request = request_.get();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* r) override {
    response = ComPtr<ICoreWebView2WebResourceResponse>::share(r);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* c) override {
    *c = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
    return S_OK;
  }
  ComPtr<ICoreWebView2WebResourceResponse> response;

 private:
  ComPtr<FakeRequest> request_;
};

class FakeWebView2;

// One web view and its controller, as the fake world records them.
struct ViewRecord {
  HWND parent = nullptr;
  int environment = 0;  // which environment made it, counted from 1
  SettingsRecord settings;
  std::vector<std::string> document_scripts;
  std::vector<std::string> executed;
  std::vector<std::string> posted;       // PostWebMessageAsJson, in order
  std::vector<std::string> navigations;  // Navigate, in order
  std::vector<std::pair<std::string, COREWEBVIEW2_WEB_RESOURCE_CONTEXT>> filters;
  std::string source;
  int completed_loads = 0;
  std::optional<RECT> bounds;
  std::optional<BOOL> visible;
  std::optional<COREWEBVIEW2_COLOR> background;
  bool closed = false;
  // Gone with its environment's browser process: it takes no navigation.
  bool browser_gone = false;
  // While set, a top-level navigation the host lets through stays under way
  // until end_load.
  bool hold_loads = false;
  std::optional<std::pair<std::string, UINT64>> load_under_way;
  std::vector<ComPtr<ICoreWebView2NavigationStartingEventHandler>> navigation_starting,
      frame_navigation_starting;
  std::vector<ComPtr<ICoreWebView2ContentLoadingEventHandler>> content_loading;
  std::vector<ComPtr<ICoreWebView2NavigationCompletedEventHandler>> navigation_completed;
  std::vector<ComPtr<ICoreWebView2WebMessageReceivedEventHandler>> web_message;
  std::vector<ComPtr<ICoreWebView2NewWindowRequestedEventHandler>> new_window;
  std::vector<ComPtr<ICoreWebView2WebResourceRequestedEventHandler>> resource;
  std::vector<ComPtr<ICoreWebView2ProcessFailedEventHandler>> process_failed;
  // Interfaces asked of the web view that it does not have.
  std::vector<IID> refused_interfaces;
};

// The world of the fake: the environments, every view they made, and the
// message-loop queue through which its own events arrive.
class FakeWebView2 {
 public:
  FakeWebView2();
  ~FakeWebView2();
  FakeWebView2(const FakeWebView2&) = delete;
  FakeWebView2& operator=(const FakeWebView2&) = delete;

  // The factory the host is given: a new environment each time, until
  // `fail_with` makes it fail as the loader does.
  EnvironmentFactory factory();
  HRESULT fail_with = S_OK;
  std::vector<std::optional<std::wstring>> profiles;  // one per environment asked for

  std::vector<std::unique_ptr<ViewRecord>> views;
  // The window's latest web view.
  ViewRecord* view_of(HWND parent) {
    for (auto view = views.rbegin(); view != views.rend(); ++view) {
      if ((*view)->parent == parent) return view->get();
    }
    return nullptr;
  }

  // What a page does. Each raises its event now and returns its arguments.
  // A top-level navigation that the host lets through commits at once.
  ComPtr<FakeNavigationArgs> navigate_top(ViewRecord& view, const std::string& uri);
  ComPtr<FakeNavigationArgs> navigate_sub_frame(ViewRecord& view, const std::string& uri);
  void post_from_top_frame(ViewRecord& view, const std::string& source, const std::string& json);
  ComPtr<FakeNewWindowArgs> open_window(ViewRecord& view, const std::string& uri);
  ComPtr<FakeResourceArgs> request(ViewRecord& view, const std::string& uri);

  // A process of the view fails, as WebView2 reports it. The browser
  // process's end is reported to every view of its environment, which
  // makes no web view any more and whose views take no navigation.
  void fail_process(ViewRecord& view, COREWEBVIEW2_PROCESS_FAILED_KIND kind);
  // What the runtime shows by itself after a renderer ended: an error page
  // that loads with no navigation the host was asked about.
  void show_error_page(ViewRecord& view);
  // Ends the load held under way: committed and loaded, or failed without
  // a document (as when its renderer died).
  void end_load(ViewRecord& view, bool success);

  // Runs `work` later from the message loop, as WebView2's own events come.
  void later(std::function<void()> work);
  void run_later();

  ICoreWebView2* web_view(ViewRecord& view);

 private:
  friend class FakeEnvironment;
  void commit(ViewRecord& view, const std::string& uri, UINT64 id, BOOL error_page);

  std::vector<ComPtr<ICoreWebView2Environment>> environments_;
  std::vector<bool> environments_alive_;  // by number - 1
  UINT64 next_navigation_ = 1;
  std::map<ViewRecord*, ComPtr<ICoreWebView2>> web_views_;
  HWND queue_window_ = nullptr;
  std::deque<std::function<void()>> queue_;
};

}  // namespace kavren::win32::testing_support

#include "webview2_fake_impl.h"
