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

namespace kavren::win32 {
namespace {

std::wstring wide(std::string_view text) { return to_utf16(text).value_or(L""); }

// Every handler finds its window again by id, so that the events of a web
// view whose window is gone reach nothing.
template <class Handler, class Body>
auto for_window(App::Impl& app, std::uint64_t id, Body body) {
  return ComPtr(Handler::make([&app, id, body](auto*, auto* args) -> HRESULT {
    if (WindowRecord* record = app.find(id); record && record->view) body(*record, args);
    return S_OK;
  }));
}

// Answers a request for the local origin from the built-in assets.
void serve(App::Impl& app, ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  LPWSTR uri = nullptr;
  if (FAILED(args->get_Request(request.put())) || !request || FAILED(request->get_Uri(&uri))) {
    return;
  }
  const AssetResponse answer = serve_asset(take_co_text(uri), *app.context.assets);
  std::string headers;
  for (const auto& [name, value] : answer.headers) {
    if (!headers.empty()) headers += "\r\n";
    headers += name + ": " + value;
  }
  ComPtr<IStream> body(
      SHCreateMemStream(answer.body.data(), static_cast<UINT>(answer.body.size())));
  ComPtr<ICoreWebView2WebResourceResponse> response;
  if (!app.environment || FAILED(app.environment->CreateWebResourceResponse(
                              body.get(), answer.status, answer.status == 200 ? L"OK" : L"",
                              wide(headers).c_str(), response.put()))) {
    return;
  }
  args->put_Response(response.get());
}

// Applies the window's rule to a navigation of its top-level document;
// WebView2 reports sub-frames' navigations on another event.
void judge(WindowRecord& record, ICoreWebView2NavigationStartingEventArgs* args) {
  if (!record.on_navigation) return;
  LPWSTR uri = nullptr;
  if (FAILED(args->get_Uri(&uri))) return;
  const auto target = parse_url(take_co_text(uri));
  // An address that does not parse is let through, as the web view reports
  // only absolute ones.
  if (!target || record.on_navigation(*target)) return;
  args->put_Cancel(TRUE);
}

void apply_settings(ICoreWebView2* view) {
  ComPtr<ICoreWebView2Settings> settings;
  if (FAILED(view->get_Settings(settings.put())) || !settings) return;
  settings->put_IsScriptEnabled(TRUE);
  settings->put_IsWebMessageEnabled(TRUE);
  settings->put_AreDevToolsEnabled(FALSE);
}

void set_background(ICoreWebView2Controller* controller, const WindowSettings& s) {
  ComPtr<ICoreWebView2Controller2> controller2;
  if (FAILED(controller->QueryInterface(IID_ICoreWebView2Controller2, controller2.put_void())) ||
      !controller2) {
    return;
  }
  COREWEBVIEW2_COLOR colour{0, 0, 0, 0};  // transparent
  if (!s.transparent && s.background) {
    colour = COREWEBVIEW2_COLOR{s.background->alpha, s.background->red, s.background->green,
                                s.background->blue};
  }
  if (s.transparent || s.background) controller2->put_DefaultBackgroundColor(colour);
}

}  // namespace

void add_document_script(ICoreWebView2* view, const std::string& script) {
  ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> done(
      AddScriptCompleted::make([](HRESULT, LPCWSTR) { return S_OK; }));
  view->AddScriptToExecuteOnDocumentCreated(wide(top_frame_only(script)).c_str(), done.get());
}

namespace {

void add_handlers(App::Impl& app, WindowRecord& record) {
  ICoreWebView2* view = record.view.get();
  const std::uint64_t id = record.id;
  EventRegistrationToken token{};

  auto starting = for_window<NavigationStartingHandler>(
      app, id,
      [](WindowRecord& r, ICoreWebView2NavigationStartingEventArgs* args) { judge(r, args); });
  view->add_NavigationStarting(starting.get(), &token);

  auto loading = for_window<ContentLoadingHandler>(
      app, id, [](WindowRecord& r, ICoreWebView2ContentLoadingEventArgs*) { ++r.document; });
  view->add_ContentLoading(loading.get(), &token);

  auto completed = for_window<NavigationCompletedHandler>(
      app, id, [](WindowRecord& r, ICoreWebView2NavigationCompletedEventArgs*) {
        if (r.first_load_done) return;
        r.first_load_done = true;
        auto scripts = std::move(r.waiting_scripts);
        r.waiting_scripts.clear();
        for (const auto& script : scripts) execute_script(r, script);
      });
  view->add_NavigationCompleted(completed.get(), &token);

  // No page opens a second window.
  auto new_window = for_window<NewWindowRequestedHandler>(
      app, id, [](WindowRecord&, ICoreWebView2NewWindowRequestedEventArgs* args) {
        args->put_Handled(TRUE);
      });
  view->add_NewWindowRequested(new_window.get(), &token);

  auto resource = for_window<WebResourceRequestedHandler>(
      app, id, [&app](WindowRecord&, ICoreWebView2WebResourceRequestedEventArgs* args) {
        serve(app, args);
      });
  view->add_WebResourceRequested(resource.get(), &token);
  view->AddWebResourceRequestedFilter(wide(std::string(LOCAL_ORIGIN) + "/*").c_str(),
                                      COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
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

Result<void> attach_web_view(WindowRecord& record, const WindowSettings& s) {
  App::Impl& app = *record.app;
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
  HRESULT result = (*environment)->CreateCoreWebView2Controller(record.window, handler.get());
  if (SUCCEEDED(result)) {
    if (!app.wait_until([&] { return outcome->done || app.find(id) == nullptr; }) ||
        app.find(id) == nullptr) {
      if (outcome->controller) outcome->controller->Close();
      return error(std::string(RUNTIME_ERROR) + "the window was closed while it was being built");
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
  apply_settings(record.view.get());
  set_background(record.controller.get(), s);
  install_bridge(record);
  for (const auto& script : s.start_scripts) add_document_script(record.view.get(), script);
  add_handlers(app, record);
  RECT client{};
  GetClientRect(record.window, &client);
  record.controller->put_Bounds(client);
  record.controller->put_IsVisible(TRUE);
  record.view->Navigate(wide(std::string(LOCAL_ORIGIN) + "/" + s.page).c_str());
  return {};
}

}  // namespace kavren::win32
