// The Win32 host on a fake WebView2: windows read back through Win32, the
// web view's settings, scripts, pages, bridge and navigation as the fake saw
// them, and control mode through the bridge into the real commands.
#include "platform/windows/win32_app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "main/control_mode.h"
#include "platform/windows/win32_icon.h"
#include "shell/bridge_message.h"
#include "win32_app_fixture.h"

namespace kavren::win32 {
namespace {

using nlohmann::json;
using testing_support::drain;
using testing_support::FakeWebView2;
using testing_support::LOCAL_PAGE;
using testing_support::pump_until;
using testing_support::ScratchFolder;
using testing_support::ViewRecord;

RECT window_rect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

SIZE client_size(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return SIZE{r.right, r.bottom};
}

int at_dpi(int logical, UINT dpi) { return static_cast<int>(std::lround(logical * dpi / 96.0)); }

TEST_F(Win32App, MainWindowIsBuiltCentredAtTheMonitorsScale) {
  ViewRecord& view = build_main();
  const HWND main = app_->window_handle(MAIN_LABEL);
  ASSERT_NE(main, nullptr);

  wchar_t title[64] = {};
  GetWindowTextW(main, title, 64);
  EXPECT_STREQ(title, L"Kavren AI");
  EXPECT_TRUE(IsWindowVisible(main));
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(main, GWL_STYLE));
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, static_cast<DWORD>(WS_OVERLAPPEDWINDOW));
  const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(main, GWL_EXSTYLE));
  EXPECT_EQ(ex_style & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED), 0u);

  // Inner size and the smallest size at the primary monitor's DPI.
  const HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  const UINT dpi = GetDpiForWindow(main);
  const SIZE inner = client_size(main);
  EXPECT_EQ(inner.cx, at_dpi(1180, dpi));
  EXPECT_EQ(inner.cy, at_dpi(800, dpi));
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
  MINMAXINFO limits{};
  SendMessageW(main, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, at_dpi(380, dpi) + frame.right - frame.left);
  EXPECT_EQ(limits.ptMinTrackSize.y, at_dpi(560, dpi) + frame.bottom - frame.top);

  // Centred in the work area with the frame's width and its top part only.
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
  const RECT& work = info.rcWork;
  const RECT outer = window_rect(main);
  EXPECT_EQ(outer.left,
            work.left + (work.right - work.left - (inner.cx + frame.right - frame.left)) / 2);
  EXPECT_EQ(outer.top, work.top + (work.bottom - work.top - (inner.cy - frame.top)) / 2);

  // The default icon, and the background wherever nothing is painted.
  const auto icon = reinterpret_cast<HICON>(SendMessageW(main, WM_GETICON, ICON_BIG, 0));
  ASSERT_NE(icon, nullptr);
  const auto expected_icon = load_default_window_icon();
  ASSERT_TRUE(expected_icon.has_value());
  const auto shown_icon = icon_image(icon, static_cast<int>(expected_icon->width),
                                     static_cast<int>(expected_icon->height));
  ASSERT_TRUE(shown_icon.ok()) << shown_icon.error();
  EXPECT_EQ(shown_icon->rgba, expected_icon->rgba);
  ASSERT_TRUE(view.background.has_value());
  EXPECT_EQ(view.background->A, 255);
  EXPECT_EQ(view.background->R, 0x0b);
  EXPECT_EQ(view.background->G, 0x0d);
  EXPECT_EQ(view.background->B, 0x10);
  RedrawWindow(main, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ERASENOW);
  const HDC dc = GetDC(main);
  EXPECT_EQ(GetPixel(dc, 20, 20), RGB(0x0b, 0x0d, 0x10));
  ReleaseDC(main, dc);

  // The web view fills the inner area, on the local origin, with its
  // settings, in the one profile folder.
  ASSERT_TRUE(view.bounds.has_value());
  EXPECT_EQ(view.bounds->right - view.bounds->left, inner.cx);
  EXPECT_EQ(view.bounds->bottom - view.bounds->top, inner.cy);
  EXPECT_EQ(view.visible, std::optional<BOOL>(TRUE));
  EXPECT_EQ(view.navigations, std::vector<std::string>{"http://kavren.localhost/index.html"});
  ASSERT_EQ(view.filters.size(), 2u);
  EXPECT_EQ(view.filters[0].uri, "http://kavren.localhost*");
  EXPECT_EQ(view.filters[1].uri, "http://*@kavren.localhost*");
  for (const auto& filter : view.filters) {
    EXPECT_EQ(filter.context, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    EXPECT_EQ(filter.kinds, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
  }
  EXPECT_EQ(view.settings.web_message, std::optional<BOOL>(TRUE));
  EXPECT_EQ(view.settings.dev_tools, std::optional<BOOL>(FALSE));
  EXPECT_EQ(view.settings.script, std::optional<BOOL>(TRUE));
  ASSERT_EQ(web_.profiles.size(), 1u);
  EXPECT_EQ(web_.profiles[0], profile_.path().wstring());
  // Its page keeps its pace while control mode minimises the window.
  EXPECT_EQ(web_.browser_arguments,
            std::vector<std::wstring>{
                L"--disable-background-timer-throttling --disable-backgrounding-occluded-windows"});
}

TEST_F(Win32App, EveryWindowsFirstDocumentAlreadyRunsItsScripts) {
  // The runtime answers an added script only after a navigation started
  // with it would be under way; the first page calls the bridge at once.
  ViewRecord& main_view = build_main();
  ASSERT_EQ(main_view.document_scripts.size(), 3u);
  ASSERT_FALSE(main_view.documents.empty());
  EXPECT_EQ(main_view.documents.front().uri, LOCAL_PAGE);
  EXPECT_TRUE(main_view.documents.front().scripts == main_view.document_scripts)
      << main_view.documents.front().scripts.size() << " of 3 scripts ran";
  ASSERT_TRUE(app_->build_window(panel_settings()).ok());
  ViewRecord& panel = *web_.view_of(app_->window_handle(PANEL_LABEL));
  ASSERT_TRUE(pump_until([&] { return !panel.documents.empty(); }));
  EXPECT_TRUE(panel.documents.front().scripts == panel.document_scripts)
      << panel.documents.front().scripts.size() << " of 2 scripts ran";

  // A script the runtime refuses fails the build with its HRESULT, before
  // any page is asked for.
  web_.script_failure = E_ACCESSDENIED;
  const auto built = app_->build_window(overlay_settings());
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error().rfind("runtime error: adding a document script failed: ", 0), 0u)
      << built.error();
  EXPECT_NE(built.error().find("(0x80070005)"), std::string::npos) << built.error();
  EXPECT_FALSE(app_->has_window(OVERLAY_LABEL));
  EXPECT_TRUE(web_.views.back()->navigations.empty());
}

TEST_F(Win32App, AWebViewIsVisibleWhileItsWindowIsShownAndKeepsItsBoundsWhenMinimised) {
  const auto client = [](HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return r;
  };
  const auto same = [](const std::optional<RECT>& a, const RECT& b) {
    return a && a->left == b.left && a->top == b.top && a->right == b.right &&
           a->bottom == b.bottom;
  };
  // Created hidden, shown later, as the agent windows are.
  ASSERT_TRUE(app_->build_window(panel_settings()).ok());
  const HWND panel = app_->window_handle(PANEL_LABEL);
  ViewRecord& bar = *web_.view_of(panel);
  EXPECT_EQ(bar.visible, std::optional<BOOL>(FALSE));
  for (const bool shown : {true, false, true}) {
    bar.bounds.reset();
    ASSERT_TRUE((shown ? app_->show(PANEL_LABEL) : app_->hide(PANEL_LABEL)).ok());
    ASSERT_TRUE(pump_until([&] { return (IsWindowVisible(panel) != FALSE) == shown; }));
    drain();
    EXPECT_EQ(bar.visible, std::optional<BOOL>(shown ? TRUE : FALSE));
    if (shown) {
      EXPECT_TRUE(same(bar.bounds, client(panel)));
    }
  }

  // Minimised for control mode, the main window's page keeps its layout and
  // counts as shown.
  ViewRecord& main_view = build_main();
  const HWND main = app_->window_handle(MAIN_LABEL);
  EXPECT_EQ(main_view.visible, std::optional<BOOL>(TRUE));
  const RECT before = client(main);
  ASSERT_TRUE(same(main_view.bounds, before));
  ASSERT_TRUE(app_->minimise(MAIN_LABEL).ok());
  ASSERT_TRUE(pump_until([&] { return IsIconic(main) != FALSE; }));
  drain();
  EXPECT_TRUE(same(main_view.bounds, before));
  EXPECT_EQ(main_view.visible, std::optional<BOOL>(TRUE));
  ASSERT_TRUE(app_->unminimise(MAIN_LABEL).ok());
  ASSERT_TRUE(pump_until([&] { return !IsIconic(main); }));
  EXPECT_TRUE(same(main_view.bounds, client(main)));
}

TEST_F(Win32App, OpeningNeverRunsPostedWorkInsideAWebView2Event) {
  ViewRecord& view = build_main();
  ACTIVE.store(true);  // pc_open is guarded
  // The system's handler may run a modal loop, as ShellExecuteExW does;
  // work posted meanwhile must not run inside one of the runtime's events.
  std::vector<std::string> log;
  while_opening_ = [&] {
    log.push_back(web_.in_handler() ? "opened inside an event" : "opened");
    (void)app_->post(
        [&] { log.push_back(web_.in_handler() ? "work inside an event" : "posted work"); });
    drain();
  };
  EXPECT_EQ(call(view, "pc_open", {{"url", "https://example.com/a"}}), json({{"value", nullptr}}));
  EXPECT_EQ(call(view, "open_external", {{"url", "https://example.com/b"}}),
            json({{"value", nullptr}}));
  EXPECT_TRUE(web_.navigate_top(view, "https://example.com/c")->cancel);
  ASSERT_TRUE(pump_until([&] { return log.size() == 6; }));
  EXPECT_EQ(log, (std::vector<std::string>{"opened", "posted work", "opened", "posted work",
                                           "opened", "posted work"}));
  EXPECT_EQ(opener_.opened(),
            (std::vector<std::string>{"https://example.com/a", "https://example.com/b",
                                      "https://example.com/c"}));
}

TEST_F(Win32App, PagesGetTheBridgeWithTheKeyAndTheStartScriptsInTheTopFrameOnly) {
  ViewRecord& view = build_main();
  ASSERT_EQ(view.document_scripts.size(), 3u);
  for (const auto& script : view.document_scripts) {
    EXPECT_EQ(script.rfind("if (window === window.top) {\n", 0), 0u) << script;
  }
  const std::string key = key_of(view);
  EXPECT_EQ(key.size(), 20u);
  EXPECT_NE(view.document_scripts[0].find("window.chrome && window.chrome.webview"),
            std::string::npos);
  EXPECT_NE(view.document_scripts[1].find("opener:open_url"), std::string::npos);
  EXPECT_NE(view.document_scripts[2].find(std::string(WINDOW_OPEN_OVERRIDE)), std::string::npos);

  // Another run draws another key.
  ScratchFolder other_profile;
  AppOptions options;
  options.opener = &opener_;
  options.create_environment = web_.factory();
  options.profile = other_profile.path().wstring();
  App other(generated_context(std::make_unique<BuiltInAssetSet>(zlib::gzip_decode),
                              default_window_icon_images),
            std::move(options));
  ASSERT_TRUE(other.build_window(overlay_settings()).ok());
  ViewRecord* overlay = web_.view_of(other.window_handle(OVERLAY_LABEL));
  ASSERT_NE(overlay, nullptr);
  EXPECT_NE(key_of(*overlay), key);
  EXPECT_EQ(overlay->document_scripts.size(), 2u);  // no start script of its own
}

TEST_F(Win32App, TopFrameMessagesReachTheCommandsAndAnswersComeBack) {
  ViewRecord& view = build_main();
  EXPECT_EQ(call(view, "pc_stopped"), json({{"value", true}}));
  EXPECT_EQ(call(view, "app:version"), json({{"value", "1.7.4"}}));
  EXPECT_EQ(call(view, "pc_wait", {{"ms", 1}}), json({{"value", nullptr}}));
  // Judged by the address the message came from.
  EXPECT_EQ(call(view, "pc_stopped", json::object(), "https://evil.example/"),
            json({{"error", "Command pc_stopped not allowed by ACL"}}));
  EXPECT_EQ(call(view, "pc_stopped", json::object(), "kavren://localhost/index.html"),
            json({{"error", "Command pc_stopped not allowed by ACL"}}));

  // A wrong key, and a message that is not a call at all.
  web_.post_from_top_frame(
      view, LOCAL_PAGE,
      json{{"id", 1}, {"key", "x"}, {"command", "pc_stopped"}, {"args", "{}"}}.dump());
  web_.post_from_top_frame(view, LOCAL_PAGE, "\"hello\"");
  ASSERT_TRUE(pump_until([&] { return view.posted.size() == 7; }));
  EXPECT_EQ(
      json::parse(view.posted[5]),
      json({{"id", 1},
            {"reply", json({{"error", "Bridge call refused: missing or wrong key"}}).dump()}}));
  EXPECT_EQ(json::parse(view.posted[6])["id"], nullptr);
}

TEST_F(Win32App, NamesAreTakenWholeAsThePageWroteThem) {
  ViewRecord& view = build_main();
  // U+0000 and a lone surrogate reach the host as escapes of the name's JSON
  // text; the rest of the message stays JSON that the host reads.
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {R"("pc_wait\u0000x")", std::string("pc_wait\0x", 9)},
      {R"("pc_wait\ud800")", "pc_wait\xEF\xBF\xBD"},
      {R"("\udc00pc_wait")", "\xEF\xBF\xBDpc_wait"},
      {R"("pc_waitx")", "pc_waitx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call_named(view, c.name, {{"ms", 1}}),
              json({{"error", "Command " + c.shown + " not allowed by ACL"}}))
        << c.name;
  }
  EXPECT_EQ(call_named(view, "pc_wait", {{"ms", 1}}), json({{"error", REFUSED_MALFORMED}}));
  EXPECT_EQ(call_named(view, R"("pc_wait")", {{"ms", 1}}), json({{"value", nullptr}}));
}

TEST_F(Win32App, SubFrameMessagesAndAnswersForAReplacedDocumentGoNowhere) {
  ViewRecord& view = build_main();
  // WebView2 hands a sub-frame's messages only to that frame's own object,
  // which the host would have to ask for (FrameCreated, on ICoreWebView2_4).
  for (const IID& asked : view.refused_interfaces) {
    EXPECT_FALSE(IsEqualIID(asked, IID_ICoreWebView2_4));
  }

  // The page asks, then the window loads another document before the
  // answer is delivered: the new document gets nothing.
  const std::size_t before = view.posted.size();
  web_.post_from_top_frame(
      view, LOCAL_PAGE,
      json{{"id", 40}, {"key", key_of(view)}, {"command", R"("pc_stopped")"}, {"args", "{}"}}
          .dump());
  web_.navigate_top(view, LOCAL_PAGE);
  EXPECT_EQ(call(view, "pc_stopped"), json({{"value", true}}));
  EXPECT_EQ(view.posted.size(), before + 1);
}

TEST_F(Win32App, TopLevelNavigationsFollowTheRuleAndSubFramesAreNotJudged) {
  ViewRecord& view = build_main();
  struct Case {
    std::string target;
    bool cancelled;
    std::vector<std::string> opened;
  };
  const std::string service = "https://www." + std::string(SERVICE_DOMAIN) + "/app/";
  for (const Case& c : std::vector<Case>{
           {"http://kavren.localhost/pc-panel.html", false, {}},
           {service, false, {}},
           {"http://localhost:5173/", false, {}},
           {"about:blank", false, {}},
           {"https://example.com/x", true, {"https://example.com/x"}},
           {"mailto:a@b.uz", true, {"mailto:a@b.uz"}},
           {"file:///C:/Windows/", true, {}},
       }) {
    const auto before = opener_.opened().size();
    auto args = web_.navigate_top(view, c.target);
    EXPECT_EQ(args->cancel != FALSE, c.cancelled) << c.target;
    drain();  // the opening leaves the event, as posted work
    const auto opened = opener_.opened();
    EXPECT_EQ(std::vector<std::string>(opened.begin() + static_cast<long>(before), opened.end()),
              c.opened)
        << c.target;
  }
  const auto before = opener_.opened().size();
  auto frame = web_.navigate_sub_frame(view, "https://example.com/ad");
  EXPECT_FALSE(frame->cancel);
  EXPECT_EQ(opener_.opened().size(), before);
}

// A web view that never comes fails its window's build once the wait is
// over, with a text that says so, instead of holding the main thread.
class Win32AppShortWait : public Win32App {
 protected:
  Win32AppShortWait() { web_view_wait_ = std::chrono::milliseconds(200); }
};

TEST_F(Win32AppShortWait, AWebViewThatNeverComesFailsTheBuildAfterTheWait) {
  web_.hold_controllers = true;
  const auto built = app_->build_window(panel_settings());
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error(),
            "runtime error: WebView2 did not answer within 200 ms (making the web view)");
  EXPECT_FALSE(app_->has_window(PANEL_LABEL));
  EXPECT_TRUE(app_->post([] {}).ok());
}

TEST_F(Win32App, NoPageOpensASecondWindow) {
  ViewRecord& view = build_main();
  const std::size_t views = web_.views.size();
  auto args = web_.open_window(view, "https://example.com/");
  EXPECT_TRUE(args->handled);
  EXPECT_EQ(args->new_window, nullptr);
  EXPECT_EQ(web_.views.size(), views);
  EXPECT_TRUE(opener_.opened().empty());
}

TEST_F(Win32App, BuiltInPagesAreServedOnTheLocalOrigin) {
  ViewRecord& view = build_main();
  const std::filesystem::path offline = KAVREN_OFFLINE_DIR;
  struct Case {
    std::string uri, type;
    std::filesystem::path file;
  };
  for (const Case& c : std::vector<Case>{
           {"http://kavren.localhost/logo.png", "image/png", offline / "logo.png"},
           {"http://kavren.localhost/pc-panel", "text/html", offline / "pc-panel.html"},
           {"http://kavren.localhost/pc-overlay.html?x=1", "text/html",
            offline / "pc-overlay.html"},
       }) {
    auto args = web_.request(view, c.uri);
    ASSERT_TRUE(args->response) << c.uri;
    auto* response = static_cast<testing_support::FakeResponse*>(args->response.get());
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->reason, L"OK");
    EXPECT_NE(response->headers.find(L"Content-Type: " + testing_support::wide(c.type)),
              std::wstring::npos)
        << c.uri;
    EXPECT_NE(response->headers.find(L"Access-Control-Allow-Origin: http://kavren.localhost"),
              std::wstring::npos);
    EXPECT_EQ(response->headers.find(L"Content-Security-Policy"), std::wstring::npos);
    EXPECT_EQ(response->body(), testing_support::read_all(c.file)) << c.uri;
  }
}

TEST_F(Win32App, NothingButTheProgramAnswersForTheLocalHostAndOnlyItsOriginIsLocal) {
  using testing_support::RequestFrom;
  using testing_support::runtime_address;
  enum class Answer { page, not_found, network };
  struct Case {
    std::string address;
    RequestFrom from;
    Answer answer;
    bool local;  // may call the commands
    bool loads;  // in the main window, by the navigation rule
  };
  const std::vector<Case> cases = {
      {"http://kavren.localhost/index.html", RequestFrom::top_frame, Answer::page, true, true},
      // As the runtime normalises them: the same origin.
      {"http://KAVREN.LocalHost/index.html", RequestFrom::top_frame, Answer::page, true, true},
      {"http://kavren%2Elocalhost/index.html", RequestFrom::top_frame, Answer::page, true, true},
      {"http://kavren.localhost:80/index.html#x", RequestFrom::same_origin_frame, Answer::page,
       true, true},
      {"http://kavren.localhost/index.html", RequestFrom::cross_origin_frame, Answer::page, true,
       true},
      // The same host in another form: answered here, never local.
      {"http://kavren.localhost:8080/index.html", RequestFrom::top_frame, Answer::not_found, false,
       true},
      {"http://user@kavren.localhost/index.html", RequestFrom::top_frame, Answer::not_found, false,
       true},
      {"http://user:pw@kavren.localhost:8080/", RequestFrom::cross_origin_frame, Answer::not_found,
       false, true},
      {"http://kavren.localhost:8080/sw.js", RequestFrom::service_worker, Answer::not_found, false,
       true},
      // Another host to the navigation rule, which hands it to the browser.
      {"http://kavren.localhost./index.html", RequestFrom::top_frame, Answer::not_found, false,
       false},
      // Other hosts the wide filters catch go on to the network.
      {"http://kavren.localhost.example.com/", RequestFrom::top_frame, Answer::network, false,
       false},
      {"http://example.com/?u=x@kavren.localhost", RequestFrom::top_frame, Answer::network, false,
       false},
  };
  ViewRecord& view = build_main();
  for (const Case& c : cases) {
    const std::size_t sent = view.sent_to_network.size();
    auto args = web_.request(view, c.address, c.from);
    auto* response = static_cast<testing_support::FakeResponse*>(args->response.get());
    switch (c.answer) {
      case Answer::page:
        ASSERT_NE(response, nullptr) << c.address;
        EXPECT_EQ(response->status, 200) << c.address;
        EXPECT_EQ(response->body(), testing_support::read_all(
                                        std::filesystem::path(KAVREN_OFFLINE_DIR) / "index.html"));
        break;
      case Answer::not_found:
        ASSERT_NE(response, nullptr) << c.address;
        EXPECT_EQ(response->status, 404) << c.address;
        EXPECT_EQ(response->reason, L"Not Found");
        EXPECT_TRUE(response->body().empty()) << c.address;
        break;
      case Answer::network:
        EXPECT_EQ(response, nullptr) << c.address;
        break;
    }
    EXPECT_EQ(view.sent_to_network.size(), sent + (c.answer == Answer::network ? 1 : 0))
        << c.address;
    // A page there, as the runtime names its address to the access check.
    const json expected = c.local ? json({{"value", true}})
                                  : json({{"error", "Command pc_stopped not allowed by ACL"}});
    EXPECT_EQ(call(view, "pc_stopped", json::object(), runtime_address(c.address)), expected)
        << c.address;
    EXPECT_EQ(!web_.navigate_top(view, runtime_address(c.address))->cancel, c.loads) << c.address;
  }

  // A runtime without filters by source kind misses frames of another
  // origin: what they load is not the program's, and not local either.
  web_.source_kinds = false;
  ASSERT_TRUE(app_->build_window(panel_settings()).ok());
  ViewRecord& panel = *web_.view_of(app_->window_handle(PANEL_LABEL));
  for (const auto& filter : panel.filters) EXPECT_FALSE(filter.kinds.has_value());
  EXPECT_NE(
      web_.request(panel, "http://kavren.localhost:8080/", RequestFrom::top_frame)->response.get(),
      nullptr);
  EXPECT_EQ(web_.request(panel, "http://kavren.localhost:8080/", RequestFrom::cross_origin_frame)
                ->response.get(),
            nullptr);
  EXPECT_EQ(panel.sent_to_network, std::vector<std::string>{"http://kavren.localhost:8080/"});
}

TEST_F(Win32App, TheAgentWindowsGoBackOnThePrimaryMonitorAfterADpiOrDisplayChange) {
  const auto equal = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  ViewRecord& main_view = build_main();
  EXPECT_EQ(call(main_view, "pc_begin"), json({{"value", nullptr}}));
  const HWND overlay = app_->window_handle(OVERLAY_LABEL);
  const HWND panel = app_->window_handle(PANEL_LABEL);
  ASSERT_TRUE(pump_until([&] { return IsWindowVisible(overlay) && IsWindowVisible(panel); }));
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
  const RECT screen = info.rcMonitor;
  const RECT corner = window_rect(panel);
  ASSERT_TRUE(equal(window_rect(overlay), screen));

  // Windows suggests a rectangle of the same logical size at the new DPI;
  // the overlay stays the monitor's exact rectangle.
  RECT suggested{100, 100, 700, 500};
  SendMessageW(overlay, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  ASSERT_TRUE(pump_until([&] { return equal(window_rect(overlay), screen); }))
      << window_rect(overlay).left << "," << window_rect(overlay).top;

  // A display change puts both back where control mode places them.
  SetWindowPos(overlay, nullptr, 40, 40, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(panel, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(panel, WM_DISPLAYCHANGE, 32, MAKELPARAM(screen.right, screen.bottom));
  ASSERT_TRUE(pump_until(
      [&] { return equal(window_rect(overlay), screen) && equal(window_rect(panel), corner); }));
}

TEST_F(Win32App, ControlModeShowsPlacesHidesAndRestoresTheWindows) {
  ViewRecord& main_view = build_main();
  const HWND main = app_->window_handle(MAIN_LABEL);
  EXPECT_EQ(call(main_view, "pc_begin"), json({{"value", nullptr}}));
  const HWND overlay = app_->window_handle(OVERLAY_LABEL);
  const HWND panel = app_->window_handle(PANEL_LABEL);
  ASSERT_NE(overlay, nullptr);
  ASSERT_NE(panel, nullptr);
  ViewRecord* overlay_view = web_.view_of(overlay);
  ViewRecord* panel_view = web_.view_of(panel);
  ASSERT_TRUE(overlay_view && panel_view);
  // The show steps are posted; the overlay's start call waits for its page.
  ASSERT_TRUE(pump_until(
      [&] { return IsWindowVisible(panel) && IsIconic(main) && !overlay_view->executed.empty(); }));

  const HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
  const RECT& screen = info.rcMonitor;
  const double scale = GetDpiForWindow(panel) / 96.0;

  // The overlay: the whole primary monitor, frameless, on top, out of the
  // task bar, click-through, transparent.
  EXPECT_TRUE(IsWindowVisible(overlay));
  const RECT o = window_rect(overlay);
  EXPECT_EQ(o.left, screen.left);
  EXPECT_EQ(o.top, screen.top);
  EXPECT_EQ(o.right, screen.right);
  EXPECT_EQ(o.bottom, screen.bottom);
  const auto overlay_style = static_cast<DWORD>(GetWindowLongPtrW(overlay, GWL_STYLE));
  EXPECT_EQ(overlay_style & (WS_CAPTION | WS_THICKFRAME), 0u);
  EXPECT_NE(overlay_style & WS_POPUP, 0u);
  const auto overlay_ex = static_cast<DWORD>(GetWindowLongPtrW(overlay, GWL_EXSTYLE));
  for (const DWORD bit : std::initializer_list<DWORD>{WS_EX_TOPMOST, WS_EX_TOOLWINDOW,
                                                      WS_EX_LAYERED, WS_EX_TRANSPARENT}) {
    EXPECT_NE(overlay_ex & bit, 0u) << std::hex << bit;
  }
  ASSERT_TRUE(overlay_view->background.has_value());
  EXPECT_EQ(overlay_view->background->A, 255);
  EXPECT_EQ(overlay_view->navigations,
            std::vector<std::string>{"http://kavren.localhost/pc-overlay.html"});
  EXPECT_EQ(overlay_view->executed, std::vector<std::string>{std::string(OVERLAY_START)});

  // The control bar: its inner size at the scale, in the bottom-right
  // corner, taking clicks, not activated.
  EXPECT_NE(GetForegroundWindow(), panel);
  EXPECT_NE(GetForegroundWindow(), overlay);
  wchar_t title[64] = {};
  GetWindowTextW(panel, title, 64);
  EXPECT_STREQ(title, L"Kavren AI \u2014 boshqaruv");
  const SIZE inner = client_size(panel);
  EXPECT_EQ(inner.cx, at_dpi(440, GetDpiForWindow(panel)));
  EXPECT_EQ(inner.cy, at_dpi(76, GetDpiForWindow(panel)));
  const RECT p = window_rect(panel);
  EXPECT_EQ(p.left, screen.right - static_cast<int>(16 * scale) - static_cast<int>(440 * scale));
  EXPECT_EQ(p.top, screen.bottom - static_cast<int>(72 * scale) - static_cast<int>(76 * scale));
  const auto panel_ex = static_cast<DWORD>(GetWindowLongPtrW(panel, GWL_EXSTYLE));
  EXPECT_NE(panel_ex & WS_EX_TOPMOST, 0u);
  EXPECT_NE(panel_ex & WS_EX_TOOLWINDOW, 0u);
  EXPECT_EQ(panel_ex & WS_EX_TRANSPARENT, 0u);

  // All three are kept out of captures.
  const auto excluded = exclusion_.excluded();
  for (HWND window : {main, overlay, panel}) {
    EXPECT_NE(std::find(excluded.begin(), excluded.end(), reinterpret_cast<std::uintptr_t>(window)),
              excluded.end());
  }

  // The end hides both and brings the main window back.
  EXPECT_EQ(call(main_view, "pc_end"), json({{"value", nullptr}}));
  ASSERT_TRUE(pump_until([&] {
    return !IsWindowVisible(overlay) && !IsWindowVisible(panel) && !IsIconic(main) &&
           overlay_view->executed.size() == 2;
  }));
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_EQ(overlay_view->executed.back(), OVERLAY_STOP);

  // A second begin builds nothing and puts a moved control bar back.
  SetWindowPos(panel, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const std::size_t views = web_.views.size();
  EXPECT_EQ(call(main_view, "pc_begin"), json({{"value", nullptr}}));
  ASSERT_TRUE(pump_until([&] { return IsWindowVisible(panel) && IsWindowVisible(overlay); }));
  EXPECT_EQ(web_.views.size(), views);
  EXPECT_EQ(window_rect(panel).left, p.left);
  EXPECT_EQ(window_rect(panel).top, p.top);
}

TEST_F(Win32App, AgentWindowsAreCreatedHidden) {
  ASSERT_TRUE(app_->build_window(panel_settings()).ok());
  const HWND panel = app_->window_handle(PANEL_LABEL);
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(IsWindowVisible(panel));
  EXPECT_TRUE(app_->build_window(panel_settings()).error().find("already exists") !=
              std::string::npos);
}

TEST_F(Win32App, AMissingRuntimeShowsTheDialogAndFailsTheBuild) {
  web_.fail_with = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  const auto built = app_->build_window(main_window_settings(opener_));
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error(),
            "runtime error: Could not find the webview runtime, make sure it is installed");
  EXPECT_EQ(dialogs_, 1);
  EXPECT_FALSE(app_->has_window(MAIN_LABEL));

  // Any other failure says what it was, with no dialog.
  web_.fail_with = E_ACCESSDENIED;
  const auto again = app_->build_window(main_window_settings(opener_));
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().rfind("runtime error: creating the WebView2 environment failed: ", 0), 0u)
      << again.error();
  EXPECT_EQ(dialogs_, 1);
}

TEST_F(Win32App, RunEndsWithTheLastWindowOrTheHooksError) {
  const auto ran = app_->run([&](Host& host) -> Result<void> {
    auto built = host.build_window(main_window_settings(opener_));
    if (!built) return built;
    // What closing the window does.
    (void)app_->post([&] { PostMessageW(app_->window_handle(MAIN_LABEL), WM_CLOSE, 0, 0); });
    return {};
  });
  EXPECT_TRUE(ran.ok()) << ran.error();
  EXPECT_FALSE(app_->has_window(MAIN_LABEL));
  EXPECT_FALSE(app_->post([] {}).ok());
}

TEST(Win32AppHook, AFailingHookEndsTheLoopWithItsText) {
  FakeWebView2 web;
  fake::FakeOpener opener;
  ScratchFolder profile;
  AppOptions options;
  options.opener = &opener;
  options.create_environment = web.factory();
  options.profile = profile.path().wstring();
  App app(generated_context(std::make_unique<BuiltInAssetSet>(zlib::gzip_decode),
                            default_window_icon_images),
          std::move(options));
  const auto ran = app.run([](Host&) -> Result<void> { return error("no window"); });
  ASSERT_FALSE(ran.ok());
  EXPECT_EQ(ran.error(), "no window");
}

}  // namespace
}  // namespace kavren::win32
