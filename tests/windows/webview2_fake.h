// A fake WebView2 for the host's tests: an environment, controllers, web
// views and event arguments made of test-only COM objects over the SDK's own
// interfaces. It records what the host asks of it and raises the events a
// page would cause, and the failures of its processes. It keeps the runtime's
// documented contract where a fake that answers at once would hide faults:
// completions (a controller made, a document script added) and navigations
// come later through the thread's message loop, after the call returned; a
// document script applies only to documents created after its completion;
// resource filters match by the documented wildcard rule over the whole
// address, and whatever no filter catches goes to the network; a renderer
// that stops answering is reported again every few seconds; a background
// colour is only opaque or fully transparent. Everything runs on the thread
// that made the fake.
#pragma once

#include <atomic>
#include <chrono>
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
#include "shell/url.h"
#include "webview2_stubs.h"

namespace kavren::win32::testing_support {

inline LPWSTR co_text(const std::wstring& text) {
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  std::copy(text.c_str(), text.c_str() + text.size() + 1, out);
  return out;
}

inline std::wstring wide(const std::string& text) { return *to_utf16(text); }
inline std::string narrow(const std::wstring& text) { return *to_utf8(text); }

// The documented filter rule: `*` matches any run of characters, `?` one,
// and a backslash makes either stand for itself; the whole text must match.
inline bool wildcard_match(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    const bool escaped = p + 1 < pattern.size() && pattern[p] == '\\' &&
                         (pattern[p + 1] == '*' || pattern[p + 1] == '?');
    if (p < pattern.size() && !escaped && pattern[p] == '*') {
      star = ++p;
      resume = t;
    } else if (p < pattern.size() &&
               (escaped ? pattern[p + 1] == text[t] : pattern[p] == '?' || pattern[p] == text[t])) {
      p += escaped ? 2 : 1;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// The address as the runtime matches filters against it: normalised as the
// URL standard says (scheme and host in lower case, escapes in the host
// decoded, the default port dropped, an empty path made "/"), without its
// fragment.
inline std::string runtime_address(const std::string& uri) {
  std::string text = uri;
  if (const auto slashes = text.find("://"); slashes != std::string::npos) {
    const auto start = slashes + 3;
    const auto end = std::min(text.find_first_of("/?#", start), text.size());
    const auto at = text.rfind('@', end);
    const auto host = at == std::string::npos || at < start ? start : at + 1;
    std::string decoded;
    for (std::size_t i = host; i < end; ++i) {
      if (text[i] == '%' && i + 2 < end && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
          std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
        decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        decoded += text[i];
      }
    }
    text = text.substr(0, host) + decoded + text.substr(end);
  }
  const auto url = parse_url(text);
  if (!url) return uri;
  return url->text.substr(0, url->text.find('#'));
}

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

// Where a request comes from, as WebView2's filters tell them apart: the
// older call catches the top frame and same-origin frames only.
enum class RequestFrom { top_frame, same_origin_frame, cross_origin_frame, service_worker };

// A resource filter the host added; no kinds: the older call.
struct FilterRecord {
  std::string uri;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context{};
  std::optional<COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS> kinds;
};

// A top-level document the web view created, and the document scripts that
// were ready for it.
struct DocumentRecord {
  std::string uri;
  std::vector<std::string> scripts;
};

// One web view and its controller, as the fake world records them.
struct ViewRecord {
  HWND parent = nullptr;
  int environment = 0;  // which environment made it, counted from 1
  SettingsRecord settings;
  std::vector<std::string> document_scripts;  // as added, in order
  std::vector<std::string> ready_scripts;     // as their completions came
  std::vector<DocumentRecord> documents;
  std::vector<std::string> executed;
  std::vector<std::string> posted;       // PostWebMessageAsJson, in order
  std::vector<std::string> navigations;  // Navigate, in order
  std::vector<FilterRecord> filters;
  // Requests no filter caught, or whose handler gave no response.
  std::vector<std::string> sent_to_network;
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
  // The options' browser arguments, one per environment asked for.
  std::vector<std::wstring> browser_arguments;
  // Web views have ICoreWebView2_22 and its filters by source kind, as
  // runtimes from 2024 on do.
  bool source_kinds = true;
  // The completion of every document script added from now on carries this.
  HRESULT script_failure = S_OK;
  // While set, a controller asked for never comes.
  bool hold_controllers = false;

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
  // A request for `uri`: the host's handler sees it when one of its filters
  // catches it, and it goes to the network when none does or the handler
  // answers nothing.
  ComPtr<FakeResourceArgs> request(ViewRecord& view, const std::string& uri,
                                   RequestFrom from = RequestFrom::top_frame);

  // A process of the view fails, as WebView2 reports it. The browser
  // process's end is reported to every view of its environment, which
  // makes no web view any more and whose views take no navigation.
  void fail_process(ViewRecord& view, COREWEBVIEW2_PROCESS_FAILED_KIND kind);
  // The view's renderer stops answering for `lasting`: reported at once and
  // again every UNRESPONSIVE_EVERY while it lasts, the clock moved on by
  // `advance_clock` between reports and to the end.
  static constexpr std::chrono::seconds UNRESPONSIVE_EVERY{5};
  void stall(ViewRecord& view, std::chrono::milliseconds lasting);
  std::function<void(std::chrono::milliseconds)> advance_clock;
  // What the runtime shows by itself after a renderer ended: an error page
  // that loads with no navigation the host was asked about.
  void show_error_page(ViewRecord& view);
  // Ends the load held under way: committed and loaded, or failed without
  // a document (as when its renderer died).
  void end_load(ViewRecord& view, bool success);

  // How many of the runtime's calls into the host (events, completions) are
  // on the stack now: work the host runs while it is above 0 runs inside one.
  int in_handler() const { return depth_; }
  // Calls a handler of the host's, as the runtime does.
  template <class Handler, class... Args>
  void raise(Handler* handler, Args... args) {
    ++depth_;
    handler->Invoke(args...);
    --depth_;
  }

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
  int depth_ = 0;
};

}  // namespace kavren::win32::testing_support

#include "webview2_fake_impl.h"
