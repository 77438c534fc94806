// Pages whose web process ended, loaded anew: the window's address after
// the back-off of main/page_recovery.h, through the navigation rule, with the
// state script the page was last given ahead of the scripts posted meanwhile
// (main/page_scripts.h).
//
// A renderer that ended, or that has not answered for a while, leaves the
// web view usable, and the page is navigated to again. A browser process
// that ended takes the whole environment and every web view with it: each
// window gets a web view made anew, in a new environment, under the same
// rule.
#include "platform/windows/win32_api.h"  // <windows.h> before the shell headers

#include <chrono>
#include <string>
#include <utility>

#include "platform/windows/win32_app.h"
#include "platform/windows/win32_app_impl.h"
#include "platform/windows/win32_text.h"

namespace kavren::win32 {
namespace {

void reload_due(App::Impl& app, std::uint64_t id, std::uint64_t number);

void wait_for_reload(WindowRecord& record, std::chrono::milliseconds delay) {
  App::Impl& app = *record.app;
  record.reload_waiting = true;
  const std::uint64_t number = ++record.reload_number;
  if (app.options.reload_timer) {
    app.options.reload_timer(record.label, delay,
                             [&app, id = record.id, number] { reload_due(app, id, number); });
    return;
  }
  const auto elapse = static_cast<UINT>(delay.count());
  if (SetTimer(record.window, RELOAD_TIMER, elapse, nullptr) == 0) {
    // No timer to be had: at once, as the first reloads are.
    (void)app.owner->post([&app, id = record.id, number] { reload_due(app, id, number); });
  }
}

// Made in posted work, as windows are built, so that the wait for the new
// web view never runs inside another such wait.
void remake_web_view(App::Impl& app, std::uint64_t id, std::uint64_t number) {
  WindowRecord* record = app.find(id);
  if (!record || !record->window || !record->reload_waiting || record->reload_number != number) {
    return;
  }
  record->reload_waiting = false;
  record->view_lost = false;
  record->scripts.reload(std::chrono::steady_clock::now());
  if (record->controller) record->controller->Close();
  record->controller.reset();
  record->view.reset();
  if (attach_web_view(*record)) return;
  // A browser that cannot start yet is tried again, held back as a page
  // that dies at once would be.
  record = app.find(id);
  if (!record || !record->window) return;
  record->view_lost = true;
  wait_for_reload(*record, record->scripts.lose(std::chrono::steady_clock::now()));
}

void reload_due(App::Impl& app, std::uint64_t id, std::uint64_t number) {
  WindowRecord* record = app.find(id);
  if (!record || !record->window || !record->reload_waiting || record->reload_number != number) {
    return;
  }
  if (record->view_lost || !record->view) {
    (void)app.owner->post([&app, id, number] { remake_web_view(app, id, number); });
    return;
  }
  record->reload_waiting = false;
  record->scripts.reload(std::chrono::steady_clock::now());
  record->view->Navigate(to_utf16(record->address).value_or(L"").c_str());
}

// Counts a report of the renderer not answering, and answers whether the
// stall it belongs to has lasted STALL_RELOAD_AFTER: reports further apart
// than STALL_ENDED belong to stalls of their own.
bool stalled_too_long(WindowRecord& record) {
  const auto now = record.app->now();
  if (!record.stall_reported || now - *record.stall_reported > STALL_ENDED) {
    record.stall_began = now;
  }
  record.stall_reported = now;
  return now - *record.stall_began >= STALL_RELOAD_AFTER;
}

}  // namespace

void process_failed(WindowRecord& record, ICoreWebView2ProcessFailedEventArgs* args) {
  COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
  if (!args || FAILED(args->get_ProcessFailedKind(&kind))) return;
  switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED: {
      // The environment went with it; the next web view needs a new one.
      App::Impl& app = *record.app;
      if (record.environment == app.environment_made) app.environment.reset();
      record.view_lost = true;
      break;
    }
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
      break;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
      // A busy machine stalls a page for a moment, and the page keeps its
      // state; one that goes on not answering is loaded anew as after a
      // crash.
      if (!stalled_too_long(record)) return;
      break;
    default:
      // Sub-frames' renderers, and helpers the runtime starts again itself:
      // the top-level document is untouched.
      return;
  }
  if (record.reload_waiting) return;
  // The page is gone with its process: scripts wait for the new one, behind
  // its state, and nothing the web view shows meanwhile counts as the page.
  record.stall_began.reset();
  record.stall_reported.reset();
  record.navigation.reset();
  wait_for_reload(record, record.scripts.lose(std::chrono::steady_clock::now()));
}

void reload_timer_fired(WindowRecord& record) {
  reload_due(*record.app, record.id, record.reload_number);
}

Result<void> App::run_state_script(std::string_view label, std::string script) {
  // Kept and run in one step on the main thread, so that the kept script is
  // always the one that ran last.
  return post([impl = impl_.get(), label = std::string(label), script = std::move(script)] {
    WindowRecord* record = impl->find(label);
    if (!record || !record->window) return;
    record->scripts.keep_state(script);
    run_when_loaded(*record, script);
  });
}

}  // namespace kavren::win32
