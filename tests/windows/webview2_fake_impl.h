// The fake's web view, controller and environment, and the world's methods.
// Included by webview2_fake.h only.
#pragma once

namespace kavren::win32::testing_support {

// The web view's interfaces from ICoreWebView2_2 on, each a step of one
// chain: the fake answers for all of them or, as an old runtime, for none.
inline const IID* const LATER_WEB_VIEW_INTERFACES[] = {
    &IID_ICoreWebView2_2,  &IID_ICoreWebView2_3,  &IID_ICoreWebView2_4,  &IID_ICoreWebView2_5,
    &IID_ICoreWebView2_6,  &IID_ICoreWebView2_7,  &IID_ICoreWebView2_8,  &IID_ICoreWebView2_9,
    &IID_ICoreWebView2_10, &IID_ICoreWebView2_11, &IID_ICoreWebView2_12, &IID_ICoreWebView2_13,
    &IID_ICoreWebView2_14, &IID_ICoreWebView2_15, &IID_ICoreWebView2_16, &IID_ICoreWebView2_17,
    &IID_ICoreWebView2_18, &IID_ICoreWebView2_19, &IID_ICoreWebView2_20, &IID_ICoreWebView2_21,
    &IID_ICoreWebView2_22};

// Answers as ICoreWebView2 through ComObject and writes everything the host asks of it into its
// ViewRecord. It keeps references to the world and the record, not COM references, so both must
// outlive it.
class FakeWebView final
    : public ComObject<ICoreWebView2_22Stub<ICoreWebView2Stub<ICoreWebView2_22>>> {
 public:
  FakeWebView(FakeWebView2& world, ViewRecord& record)
      : ComObject({&IID_ICoreWebView2}), world_(world), record_(record) {}

  // When source_kinds is set, any IID of the later chain gets this same object cast to
  // ICoreWebView2_22; that works because each later interface extends the one before, so one
  // vtable serves them all. Otherwise the base answers. For example, with source_kinds false,
  // asking for IID_ICoreWebView2_22 gives E_NOINTERFACE and that IID is appended to
  // refused_interfaces.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (world_.source_kinds) {
      for (const IID* later : LATER_WEB_VIEW_INTERFACES) {
        if (!IsEqualIID(iid, *later)) continue;
        *out = static_cast<ICoreWebView2_22*>(this);
        AddRef();
        return S_OK;
      }
    }
    const HRESULT result = ComObject::QueryInterface(iid, out);
    if (result == E_NOINTERFACE) record_.refused_interfaces.push_back(iid);
    return result;
  }
  // Each call makes a new FakeSettings whose one reference goes to the caller. All of them write
  // into the same record_.settings, so values persist across calls.
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
    *settings = new FakeSettings(record_.settings);
    return S_OK;
  }
  // Gives the address of the last committed document, in CoTaskMem memory the caller frees.
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override {
    *uri = co_text(wide(record_.source));
    return S_OK;
  }
  // Once the browser process is gone, the call is refused and nothing is recorded. Otherwise the
  // address is recorded now, but NavigationStarting comes only on a later turn of the message
  // loop, never inside this call.
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    if (record_.browser_gone) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    const std::string target = narrow(uri);
    record_.navigations.push_back(target);
    world_.later([this, target] { world_.navigate_top(record_, target); });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
    const std::string text = narrow(script);
    record_.document_scripts.push_back(text);
    // The runtime answers once its renderer side has the script, after a
    // navigation started with it would already be under way; only documents
    // created from then on run it.
    auto done =
        std::make_shared<ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>>(
            ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::share(
                handler));
    // The outcome is read now, so changing script_failure after this call does not alter this
    // script's completion.
    const HRESULT outcome = world_.script_failure;
    // Two nested turns of the loop. If the host adds a script and then calls Navigate, the queue
    // is [outer, nav]; the outer turn queues the inner one behind nav. The navigation then commits
    // a document without the script, and the script becomes ready only after that, so only later
    // documents carry it.
    world_.later([this, done, text, outcome] {
      world_.later([this, done, text, outcome] {
        if (SUCCEEDED(outcome)) record_.ready_scripts.push_back(text);
        // The handler may be null; a failed script is never added to ready_scripts and completes
        // with a null result.
        if (*done) world_.raise(done->get(), outcome, SUCCEEDED(outcome) ? L"script" : nullptr);
      });
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override {
    record_.executed.push_back(narrow(script));
    // Unlike the other completions, this one is raised before ExecuteScript returns, always with
    // S_OK and the JSON text null.
    if (handler) world_.raise(handler, S_OK, L"null");
    return S_OK;
  }
  // Only recorded; nothing is delivered to a page.
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
    record_.posted.push_back(narrow(json));
    return S_OK;
  }
  // All add_ methods keep the handler for the life of the view; there is no way to remove one.
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                   EventRegistrationToken* token) override {
    return add(record_.navigation_starting, h, token);
  }
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
      ICoreWebView2NavigationStartingEventHandler* h, EventRegistrationToken* token) override {
    return add(record_.frame_navigation_starting, h, token);
  }
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* h,
                                               EventRegistrationToken* token) override {
    return add(record_.content_loading, h, token);
  }
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* h,
                                                    EventRegistrationToken* token) override {
    return add(record_.navigation_completed, h, token);
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                   EventRegistrationToken* token) override {
    return add(record_.web_message, h, token);
  }
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* h,
                                              EventRegistrationToken* token) override {
    return add(record_.process_failed, h, token);
  }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                   EventRegistrationToken* token) override {
    return add(record_.new_window, h, token);
  }
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
      ICoreWebView2WebResourceRequestedEventHandler* h, EventRegistrationToken* token) override {
    return add(record_.resource, h, token);
  }
  HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override {
    // An empty optional kinds marks the older call, which request() limits to top and same-origin
    // frames. A null address is stored as empty text.
    record_.filters.push_back(FilterRecord{uri ? narrow(uri) : "", context, std::nullopt});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override {
    // The NONE kinds value is rejected and no filter is recorded.
    if (kinds == COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_NONE) return E_INVALIDARG;
    record_.filters.push_back(FilterRecord{uri ? narrow(uri) : "", context, kinds});
    return S_OK;
  }

 private:
  // The handler is shared, so the record holds a reference to it. The token is its 1-based
  // position in that list, so the first handler of each event gets 1.
  template <class Handler>
  static HRESULT add(std::vector<ComPtr<Handler>>& list, Handler* handler,
                     EventRegistrationToken* token) {
    list.push_back(ComPtr<Handler>::share(handler));
    token->value = static_cast<INT64>(list.size());
    return S_OK;
  }
  FakeWebView2& world_;
  ViewRecord& record_;
};

// Holds a reference to its web view and records visibility, bounds, background and closing into
// the same ViewRecord as the view.
class FakeController final
    : public ComObject<
          ICoreWebView2Controller2Stub<ICoreWebView2ControllerStub<ICoreWebView2Controller2>>> {
 public:
  FakeController(ViewRecord& record, ICoreWebView2* view)
      : ComObject({&IID_ICoreWebView2Controller, &IID_ICoreWebView2Controller2}),
        record_(record),
        view_(ComPtr<ICoreWebView2>::share(view)) {}
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) override {
    // The caller receives its own reference.
    view_->AddRef();
    *view = view_.get();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL v) override {
    record_.visible = v;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    record_.bounds = bounds;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR colour) override {
    // Only alpha 0 or 255 is accepted. For example, A=128 gives E_INVALIDARG and leaves the
    // recorded background as it was.
    if (colour.A != 0 && colour.A != 255) return E_INVALIDARG;
    record_.background = colour;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
  // Only marks the record. fail_process then skips the view, but a later navigate_top still raises
  // its events.
  HRESULT STDMETHODCALLTYPE Close() override {
    record_.closed = true;
    return S_OK;
  }

 private:
  ViewRecord& record_;
  ComPtr<ICoreWebView2> view_;
};

// number_ is this environment's 1-based position in the world's environments_alive_ list.
class FakeEnvironment final : public ComObject<ICoreWebView2EnvironmentStub<>> {
 public:
  FakeEnvironment(FakeWebView2& world, int number)
      : ComObject({&IID_ICoreWebView2Environment}), world_(world), number_(number) {}
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    // After its browser process ended, the environment refuses new controllers.
    if (!world_.environments_alive_[static_cast<std::size_t>(number_ - 1)]) {
      return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    // The record is made before the completion comes, even when controllers are held, so view_of
    // finds it at once.
    auto& record = *world_.views.emplace_back(std::make_unique<ViewRecord>());
    record.parent = parent;
    record.environment = number_;
    ICoreWebView2* view = world_.web_view(record);
    auto controller = make_fake<FakeController>(record, view);
    auto done = ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::share(handler);
    // With hold_controllers set, the record and web view stay, but the completion is never queued
    // and the controller's only reference ends at return.
    if (world_.hold_controllers) return S_OK;
    // Both references are wrapped in shared_ptr so the lambda stays copyable, as std::function
    // requires.
    world_.later([this, done = std::make_shared<decltype(done)>(std::move(done)),
                  controller = std::make_shared<ComPtr<FakeController>>(std::move(controller))] {
      // The controller's last world-side reference goes with the lambda, so the host must AddRef
      // it to keep it.
      world_.raise(done->get(), S_OK, static_cast<ICoreWebView2Controller*>(controller->get()));
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) override {
    *response = new FakeResponse(content, status, reason, headers);
    return S_OK;
  }

 private:
  FakeWebView2& world_;
  int number_;
};

// Each posted WM_APP + 7 runs one queued item. The world pointer is read from the window's user
// data and is null until the constructor stores it.
inline LRESULT CALLBACK fake_queue_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_APP + 7) {
    auto* world = reinterpret_cast<FakeWebView2*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (world) world->run_later();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// A message-only window made on the constructing thread, so queued work runs only when that
// thread's message loop dispatches.
inline FakeWebView2::FakeWebView2() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = fake_queue_proc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"KavrenFakeWebView2";
  RegisterClassExW(&window_class);
  queue_window_ = CreateWindowExW(0, L"KavrenFakeWebView2", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(queue_window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// The window is destroyed first, so no later message reaches run_later. The queue is cleared next,
// releasing the handlers and controllers its lambdas hold, before the web views and environments
// go.
inline FakeWebView2::~FakeWebView2() {
  DestroyWindow(queue_window_);
  queue_.clear();
  web_views_.clear();
  environments_.clear();
}

// One posted message per item, in first-in first-out order.
inline void FakeWebView2::later(std::function<void()> work) {
  queue_.push_back(std::move(work));
  PostMessageW(queue_window_, WM_APP + 7, 0, 0);
}

// A message arriving after the queue was cleared finds it empty and does nothing. The item is
// moved out before it runs, so it may call later itself.
inline void FakeWebView2::run_later() {
  if (queue_.empty()) return;
  auto work = std::move(queue_.front());
  queue_.pop_front();
  work();
}

// One FakeWebView per record, made on first use and kept by the world. The pointer returned
// carries no new reference.
inline ICoreWebView2* FakeWebView2::web_view(ViewRecord& view) {
  auto& slot = web_views_[&view];
  if (!slot) slot = ComPtr<ICoreWebView2>(new FakeWebView(*this, view));
  return slot.get();
}

// The profile and browser arguments are recorded before the failure check. With fail_with set to
// E_FAIL, both lists still grow, but no environment is made and E_FAIL returns at once with no
// completion.
inline EnvironmentFactory FakeWebView2::factory() {
  return [this](const wchar_t* profile, ICoreWebView2EnvironmentOptions* options,
                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) -> HRESULT {
    profiles.push_back(profile ? std::optional<std::wstring>(profile) : std::nullopt);
    LPWSTR arguments = nullptr;
    if (options && SUCCEEDED(options->get_AdditionalBrowserArguments(&arguments)) && arguments) {
      browser_arguments.emplace_back(arguments);
      CoTaskMemFree(arguments);
    } else {
      browser_arguments.emplace_back();
    }
    if (FAILED(fail_with)) return fail_with;
    environments_alive_.push_back(true);
    // Counted after the push, so the first environment is 1, matching ViewRecord::environment and
    // the index number - 1.
    const int number = static_cast<int>(environments_alive_.size());
    ICoreWebView2Environment* made =
        environments_.emplace_back(new FakeEnvironment(*this, number)).get();
    auto done =
        std::make_shared<ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>>(
            ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(handler));
    // The environment is owned by environments_; the completion comes on a later loop turn.
    later([this, done, made] { raise(done->get(), S_OK, made); });
    return S_OK;
  };
}

// An id is used up even when the browser is gone or the navigation is cancelled. The arguments are
// returned so a test can read cancel.
inline ComPtr<FakeNavigationArgs> FakeWebView2::navigate_top(ViewRecord& view,
                                                             const std::string& uri) {
  const UINT64 id = next_navigation_++;
  auto args = make_fake<FakeNavigationArgs>(wide(uri), id);
  if (view.browser_gone) return args;
  for (auto& handler : view.navigation_starting) raise(handler.get(), web_view(view), args.get());
  // Every handler runs, but if any one set cancel, nothing commits.
  if (args->cancel) return args;
  // While loads are held, nothing more is raised until end_load. A second held navigation replaces
  // the first.
  if (view.hold_loads) {
    view.load_under_way.emplace(uri, id);
  } else {
    commit(view, uri, id, FALSE);
  }
  return args;
}

// Raises only FrameNavigationStarting. Nothing commits, cancel has no effect, and browser_gone is
// not checked.
inline ComPtr<FakeNavigationArgs> FakeWebView2::navigate_sub_frame(ViewRecord& view,
                                                                   const std::string& uri) {
  auto args = make_fake<FakeNavigationArgs>(wide(uri), next_navigation_++);
  for (auto& handler : view.frame_navigation_starting) {
    raise(handler.get(), web_view(view), args.get());
  }
  return args;
}

// The document takes a copy of the scripts ready at this moment. completed_loads rises before
// NavigationCompleted, so completion handlers already see the new count; success is the inverse of
// error_page.
inline void FakeWebView2::commit(ViewRecord& view, const std::string& uri, UINT64 id,
                                 BOOL error_page) {
  view.source = uri;
  view.documents.push_back(DocumentRecord{uri, view.ready_scripts});
  auto loading = make_fake<FakeContentLoadingArgs>(id, error_page);
  for (auto& handler : view.content_loading) raise(handler.get(), web_view(view), loading.get());
  ++view.completed_loads;
  auto completed = make_fake<FakeCompletedArgs>(id, !error_page);
  for (auto& handler : view.navigation_completed) {
    raise(handler.get(), web_view(view), completed.get());
  }
}

// Kinds other than browser exit reach only this view. A browser exit marks the environment dead
// and tells each open view of it not already gone, including this one, so a second exit reaches no
// view.
inline void FakeWebView2::fail_process(ViewRecord& view, COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  auto args = make_fake<FakeProcessFailedArgs>(kind);
  if (kind != COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
    for (auto& handler : view.process_failed) raise(handler.get(), web_view(view), args.get());
    return;
  }
  environments_alive_[static_cast<std::size_t>(view.environment - 1)] = false;
  for (auto& each : views) {
    if (each->environment != view.environment || each->closed || each->browser_gone) continue;
    each->browser_gone = true;
    for (auto& handler : each->process_failed) raise(handler.get(), web_view(*each), args.get());
  }
}

// For example, lasting 12 s gives three reports, with the clock advanced 5, 5 and 2 s; lasting 0
// gives one report and an advance of 0.
inline void FakeWebView2::stall(ViewRecord& view, std::chrono::milliseconds lasting) {
  std::chrono::milliseconds passed{0};
  for (;;) {
    fail_process(view, COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
    const auto step = std::min<std::chrono::milliseconds>(UNRESPONSIVE_EVERY, lasting - passed);
    if (advance_clock) advance_clock(step);
    passed += step;
    if (passed >= lasting) return;
  }
}

// Commits the current address again under a new id with no NavigationStarting, and
// NavigationCompleted reports failure.
inline void FakeWebView2::show_error_page(ViewRecord& view) {
  commit(view, view.source, next_navigation_++, TRUE);
}

// Does nothing when no load is held. On failure only NavigationCompleted is raised: no document is
// recorded and the source stays unchanged.
inline void FakeWebView2::end_load(ViewRecord& view, bool success) {
  if (!view.load_under_way) return;
  const auto [uri, id] = *std::exchange(view.load_under_way, std::nullopt);
  if (success) {
    commit(view, uri, id, FALSE);
    return;
  }
  auto completed = make_fake<FakeCompletedArgs>(id, FALSE);
  for (auto& handler : view.navigation_completed) {
    raise(handler.get(), web_view(view), completed.get());
  }
}

// The JSON text goes to the handlers unchanged, with no check.
inline void FakeWebView2::post_from_top_frame(ViewRecord& view, const std::string& source,
                                              const std::string& json) {
  auto args = make_fake<FakeMessageArgs>(wide(source), wide(json));
  for (auto& handler : view.web_message) raise(handler.get(), web_view(view), args.get());
}

// Returned so a test can read handled and new_window after the handlers ran.
inline ComPtr<FakeNewWindowArgs> FakeWebView2::open_window(ViewRecord& view,
                                                           const std::string& uri) {
  auto args = make_fake<FakeNewWindowArgs>(wide(uri));
  for (auto& handler : view.new_window) raise(handler.get(), web_view(view), args.get());
  return args;
}

// The handlers see the normalised address, not the one given. For example, a filter added by the
// older call does not catch a request from a cross-origin frame, so it goes to the network.
inline ComPtr<FakeResourceArgs> FakeWebView2::request(ViewRecord& view, const std::string& uri,
                                                      RequestFrom from) {
  const std::string address = runtime_address(uri);
  auto args = make_fake<FakeResourceArgs>(wide(address));
  const auto caught = [&](const FilterRecord& filter) {
    if (!wildcard_match(filter.uri, address)) return false;
    // The fake's requests are all documents, so only ALL and DOCUMENT filters can catch them.
    if (filter.context != COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL &&
        filter.context != COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT) {
      return false;
    }
    if (!filter.kinds)
      return from == RequestFrom::top_frame || from == RequestFrom::same_origin_frame;
    const auto kind = from == RequestFrom::service_worker
                          ? COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SERVICE_WORKER
                          : COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT;
    return (*filter.kinds & kind) != 0;
  };
  // Handlers run once, however many filters match.
  if (std::any_of(view.filters.begin(), view.filters.end(), caught)) {
    for (auto& handler : view.resource) raise(handler.get(), web_view(view), args.get());
  }
  // Also reached when a filter caught the request but no handler set a response.
  if (!args->response) view.sent_to_network.push_back(address);
  return args;
}

}  // namespace kavren::win32::testing_support
