// A window's web view: made through the environment, with its settings,
// scripts, the built-in pages on the local origin, the navigation rule and no
// second windows.
#include "platform/windows/win32_api.h"  // <windows.h> before the shell headers

#include <shlwapi.h>

#include "platform/windows/win32_app_impl.h"
#include "platform/windows/win32_error.h"
#include "platform/windows/win32_text.h"
#include "shell/assets.h"
#include "shell/origins.h"
#include "shell/url.h"

namespace kavren::win32 {
namespace {

std::wstring wide(std::string_view text) { return to_utf16(text).value_or(L""); }

// Every handler finds its window again by id, so that the events of a web
// view whose window is gone, or that the window no longer has, reach nothing.
template <class Handler, class Body>
auto for_window(App::Impl& app, const WindowRecord& record, Body body) {
  return ComPtr(Handler::make(
      [&app, id = record.id, view_id = record.view_id, body](auto*, auto* args) -> HRESULT {
        const InWebViewEvent event(app);
        WindowRecord* target = app.find(id);
        if (target && target->view && target->view_id == view_id) body(*target, args);
        return S_OK;
      }));
}

std::optional<std::uint64_t> navigation_id(UINT64 id, HRESULT read) {
  if (FAILED(read)) return std::nullopt;
  return static_cast<std::uint64_t>(id);
}

// The filters that catch every request for the local host: the runtime
// matches each against the whole address, so the origin with a port and the
// host with a user part need patterns of their own. They also catch a host
// that merely begins like it, which serve() leaves to the network.
std::vector<std::string> local_host_filters() {
  return {std::string(LOCAL_ORIGIN) + "*",
          std::string(LOCAL_SCHEME) + "://*@" + std::string(LOCAL_HOST) + "*"};
}

bool is_local_host(const Url& url) {
  return url.scheme == LOCAL_SCHEME && url.has_host &&
         (url.host == LOCAL_HOST || url.host == std::string(LOCAL_HOST) + ".");
}

// Answers a request for the local host: the built-in assets on the origin
// itself, 404 for any other form of it (a port, a user part, a trailing dot),
// so that nothing listening on the loopback ever answers for it.
void serve(App::Impl& app, ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  LPWSTR uri = nullptr;
  if (FAILED(args->get_Request(request.put())) || !request || FAILED(request->get_Uri(&uri))) {
    return;
  }
  const std::string address = take_co_text(uri);
  const auto url = parse_url(address);
  if (url && !is_local_host(*url)) return;
  const bool origin =
      url && url->port.empty() && url->text.starts_with(std::string(LOCAL_ORIGIN) + "/");
  AssetResponse answer;
  if (origin) {
    answer = serve_asset(address, *app.context.assets);
  } else {
    answer.status = 404;
  }
  std::string headers;
  for (const auto& [name, value] : answer.headers) {
    if (!headers.empty()) headers += "\r\n";
    headers += name + ": " + value;
  }
  ComPtr<IStream> body(
      SHCreateMemStream(answer.body.data(), static_cast<UINT>(answer.body.size())));
  ComPtr<ICoreWebView2WebResourceResponse> response;
  const wchar_t* reason = answer.status == 200 ? L"OK" : L"Not Found";
  if (!app.environment ||
      FAILED(app.environment->CreateWebResourceResponse(body.get(), answer.status, reason,
                                                        wide(headers).c_str(), response.put()))) {
    return;
  }
  args->put_Response(response.get());
}

// Applies the window's rule to a navigation of its top-level document and
// answers whether it goes on; WebView2 reports sub-frames' navigations on
// another event.
bool judge(WindowRecord& record, ICoreWebView2NavigationStartingEventArgs* args) {
  if (!record.on_navigation) return true;
  LPWSTR uri = nullptr;
  if (FAILED(args->get_Uri(&uri))) return true;
  const auto target = parse_url(take_co_text(uri));
  // An address that does not parse is let through, as the web view reports
  // only absolute ones.
  if (!target || record.on_navigation(*target)) return true;
  args->put_Cancel(TRUE);
  return false;
}

// The navigation the page follows from now on. While a reload waits the
// page is gone: what the web view does meanwhile is not the page.
void follow(WindowRecord& record, ICoreWebView2NavigationStartingEventArgs* args) {
  if (record.reload_waiting) return;
  UINT64 id = 0;
  record.navigation = navigation_id(id, args->get_NavigationId(&id));
}

bool followed(const WindowRecord& record, std::optional<std::uint64_t> navigation) {
  return navigation && record.navigation == navigation;
}

void apply_settings(ICoreWebView2* view) {
  ComPtr<ICoreWebView2Settings> settings;
  if (FAILED(view->get_Settings(settings.put())) || !settings) return;
  settings->put_IsScriptEnabled(TRUE);
  settings->put_IsWebMessageEnabled(TRUE);
  settings->put_AreDevToolsEnabled(FALSE);
}

// Only opaque and fully transparent colours are supported. A transparent
// window shows the desktop where its page is transparent, except a layered
// one, which is composed as a whole: its page is drawn over black.
void set_background(ICoreWebView2Controller* controller, const WindowRecord& record) {
  const WindowSettings& s = record.settings;
  ComPtr<ICoreWebView2Controller2> controller2;
  if (FAILED(controller->QueryInterface(IID_ICoreWebView2Controller2, controller2.put_void())) ||
      !controller2) {
    return;
  }
  COREWEBVIEW2_COLOR colour{record.layered ? BYTE{255} : BYTE{0}, 0, 0, 0};
  if (!s.transparent && s.background) {
    colour = COREWEBVIEW2_COLOR{s.background->alpha, s.background->red, s.background->green,
                                s.background->blue};
  }
  if (s.transparent || s.background) controller2->put_DefaultBackgroundColor(colour);
}

}  // namespace

void add_document_script(WindowRecord& record, const std::string& script) {
  App::Impl& app = *record.app;
  ++record.scripts_pending;
  ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> done(
      AddScriptCompleted::make(
          [&app, id = record.id, view_id = record.view_id](HRESULT result, LPCWSTR) {
            WindowRecord* target = app.find(id);
            if (!target || target->view_id != view_id) return S_OK;
            --target->scripts_pending;
            if (FAILED(result) && SUCCEEDED(target->script_failure))
              target->script_failure = result;
            return S_OK;
          }));
  const HRESULT added = record.view->AddScriptToExecuteOnDocumentCreated(
      wide(top_frame_only(script)).c_str(), done.get());
  if (FAILED(added)) {
    --record.scripts_pending;
    if (SUCCEEDED(record.script_failure)) record.script_failure = added;
  }
}

namespace {

void add_handlers(App::Impl& app, WindowRecord& record) {
  ICoreWebView2* view = record.view.get();
  EventRegistrationToken token{};

  auto starting = for_window<NavigationStartingHandler>(
      app, record, [](WindowRecord& r, ICoreWebView2NavigationStartingEventArgs* args) {
        if (judge(r, args)) follow(r, args);
      });
  view->add_NavigationStarting(starting.get(), &token);

  auto loading = for_window<ContentLoadingHandler>(
      app, record, [](WindowRecord& r, ICoreWebView2ContentLoadingEventArgs* args) {
        ++r.document;
        UINT64 id = 0;
        if (!followed(r, navigation_id(id, args->get_NavigationId(&id)))) return;
        LPWSTR source = nullptr;
        if (FAILED(r.view->get_Source(&source))) return;
        if (std::string address = take_co_text(source); !address.empty()) r.address = address;
      });
  view->add_ContentLoading(loading.get(), &token);

  auto completed = for_window<NavigationCompletedHandler>(
      app, record, [](WindowRecord& r, ICoreWebView2NavigationCompletedEventArgs* args) {
        UINT64 id = 0;
        if (!followed(r, navigation_id(id, args->get_NavigationId(&id)))) return;
        for (const auto& script : r.scripts.finish_load()) execute_script(r, script);
      });
  view->add_NavigationCompleted(completed.get(), &token);

  auto failed = for_window<ProcessFailedHandler>(
      app, record,
      [](WindowRecord& r, ICoreWebView2ProcessFailedEventArgs* args) { process_failed(r, args); });
  view->add_ProcessFailed(failed.get(), &token);

  // No page opens a second window.
  auto new_window = for_window<NewWindowRequestedHandler>(
      app, record, [](WindowRecord&, ICoreWebView2NewWindowRequestedEventArgs* args) {
        args->put_Handled(TRUE);
      });
  view->add_NewWindowRequested(new_window.get(), &token);

  auto resource = for_window<WebResourceRequestedHandler>(
      app, record, [&app](WindowRecord&, ICoreWebView2WebResourceRequestedEventArgs* args) {
        serve(app, args);
      });
  view->add_WebResourceRequested(resource.get(), &token);
  // The older filter call catches only the top frame and same-origin frames;
  // where the runtime can, every frame and, for the one window that shows
  // the service, its workers (a worker's requests reach every web view of
  // the profile that filters them).
  ComPtr<ICoreWebView2_22> view22;
  if (FAILED(view->QueryInterface(IID_ICoreWebView2_22, view22.put_void()))) view22.reset();
  const auto kinds = record.settings.built_in_only
                         ? COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT
                         : COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL;
  for (const std::string& filter : local_host_filters()) {
    if (view22) {
      view22->AddWebResourceRequestedFilterWithRequestSourceKinds(
          wide(filter).c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL, kinds);
    } else {
      view->AddWebResourceRequestedFilter(wide(filter).c_str(),
                                          COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    }
  }
}

}  // namespace

std::string top_frame_only(std::string_view script) {
  return "if (window === window.top) {\n" + std::string(script) + "\n}\n";
}

void execute_script(WindowRecord& record, const std::string& script) {
  if (!record.view) return;
  // Fire and forget: nothing waits for the result, and a failure is dropped.
  ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> done(
      ExecuteScriptCompleted::make([](HRESULT, LPCWSTR) { return S_OK; }));
  record.view->ExecuteScript(wide(script).c_str(), done.get());
}

void run_when_loaded(WindowRecord& record, std::string script) {
  if (auto now = record.scripts.run(std::move(script))) execute_script(record, *now);
}

Result<void> attach_web_view(WindowRecord& record) {
  App::Impl& app = *record.app;
  const WindowSettings& s = record.settings;
  auto environment = app.web_environment();
  if (!environment) return Error{environment.error()};

  struct Outcome {
    bool done = false;
    HRESULT result = E_FAIL;
    ComPtr<ICoreWebView2Controller> controller;
  };
  auto outcome = std::make_shared<Outcome>();
  ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> handler(
      ControllerCompleted::make([outcome](HRESULT result, ICoreWebView2Controller* made) {
        outcome->done = true;
        outcome->result = result;
        outcome->controller = ComPtr<ICoreWebView2Controller>::share(made);
        return S_OK;
      }));
  const std::uint64_t id = record.id;
  const std::string closed =
      std::string(RUNTIME_ERROR) + "the window was closed while it was being built";
  HRESULT result = (*environment)->CreateCoreWebView2Controller(record.window, handler.get());
  if (SUCCEEDED(result)) {
    const auto end = app.wait_until([&] { return outcome->done || app.find(id) == nullptr; });
    if (end != App::Impl::WaitEnd::done || app.find(id) == nullptr) {
      if (outcome->controller) outcome->controller->Close();
      return error(app.find(id) == nullptr ? closed : app.wait_error(end, "making the web view"));
    }
    result = outcome->result;
  }
  if (SUCCEEDED(result) && !outcome->controller) result = E_POINTER;
  ComPtr<ICoreWebView2> view;
  if (SUCCEEDED(result)) result = outcome->controller->get_CoreWebView2(view.put());
  if (SUCCEEDED(result) && !view) result = E_POINTER;
  if (FAILED(result)) {
    if (outcome->controller) outcome->controller->Close();
    return error(std::string(RUNTIME_ERROR) + "creating the web view failed: " +
                 hresult_text(static_cast<std::uint32_t>(result)));
  }

  record.controller = std::move(outcome->controller);
  record.view = std::move(view);
  record.view_id = app.next_view_id++;
  record.environment = app.environment_made;
  record.navigation.reset();
  record.scripts_pending = 0;
  record.script_failure = S_OK;
  apply_settings(record.view.get());
  set_background(record.controller.get(), record);
  install_bridge(record);
  for (const auto& script : s.start_scripts) add_document_script(record, script);
  add_handlers(app, record);
  // A script is ready only once its completion has come: the first document
  // must not be created before every one of them is.
  const std::uint64_t view_id = record.view_id;
  const auto scripts_ready = [&] {
    WindowRecord* target = app.find(id);
    return target == nullptr || target->view_id != view_id || target->scripts_pending == 0;
  };
  const auto end = app.wait_until(scripts_ready);
  WindowRecord* target = app.find(id);
  if (target == nullptr || target->view_id != view_id) return error(closed);
  if (end != App::Impl::WaitEnd::done) return error(app.wait_error(end, "adding document scripts"));
  if (FAILED(target->script_failure)) {
    return error(std::string(RUNTIME_ERROR) + "adding a document script failed: " +
                 hresult_text(static_cast<std::uint32_t>(target->script_failure)));
  }
  RECT client{};
  GetClientRect(target->window, &client);
  target->controller->put_Bounds(client);
  target->controller->put_IsVisible(IsWindowVisible(target->window) ? TRUE : FALSE);
  target->view->Navigate(wide(target->address).c_str());
  return {};
}

}  // namespace kavren::win32
