/*
 * Builds one WebKit web context with a profile that persists per identifier and a fresh bridge key
 * for the run. It then runs the GTK main loop with the set-up hook as its first piece of work, and
 * moves work from any thread onto the main thread through GLib idle sources. Each piece of posted
 * work is a heap std::function handed to GLib as source data: run_posted calls it once, and
 * free_posted deletes it when the source goes. Windows live in Impl::windows, keyed by label.
 * window_destroyed removes them and quits the loop once none remain, and `running`, cleared after
 * the loop, makes later posts fail.
 */
#include "platform/linux/gtk_app.h"

#include <glib.h>
#include <gtk/gtk.h>
#include <sys/random.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

#include "platform/linux/gtk_app_impl.h"
#include "platform/linux/gtk_icons.h"
#include "shell/origins.h"
#include "shell/z85.h"

namespace kavren::gtk {
namespace {

// 16 bytes from the system's random source; a run without a key could not
// trust any bridge call, so failing to get one ends start-up.
std::string draw_key() {
  // getrandom may return fewer bytes than asked, so each pass asks only for what is still missing;
  // a first read of 10 bytes leaves 6 to ask for on the next pass.
  std::uint8_t bytes[16];
  std::size_t have = 0;
  while (have < sizeof bytes) {
    const ssize_t n = getrandom(bytes + have, sizeof bytes - have, 0);
    if (n < 0) {
      std::fputs("Kavren AI ishga tushmadi: no random source for the bridge key\n", stderr);
      std::abort();
    }
    have += static_cast<std::size_t>(n);
  }
  // Z85 turns each 4 bytes into 5 characters, so the 16 bytes become a 20-character key.
  return *z85_encode(bytes);
}

gboolean run_posted(gpointer data) {
  auto* work = static_cast<std::function<void()>*>(data);
  (*work)();
  // Removing the source makes each posted piece run once; GLib then passes the same pointer to
  // free_posted.
  return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

std::string profile_folder(std::string_view identifier) {
  const char* data_home = g_getenv("XDG_DATA_HOME");
  std::string base;
  // Only an absolute XDG_DATA_HOME counts: with XDG_DATA_HOME=/data and identifier "app" the
  // folder is "/data/app"; unset, with home /home/u, it is "/home/u/.local/share/app".
  if (data_home && *data_home == '/') {
    base = data_home;
  } else {
    base = std::string(g_get_home_dir()) + "/.local/share";
  }
  return base + "/" + std::string(identifier);
}

App::App(AppContext context, AppOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->owner = this;
  impl_->context = std::move(context);
  impl_->options = std::move(options);
  impl_->main_thread = std::this_thread::get_id();
  impl_->key = draw_key();
  set_default_window_icons(impl_->context.default_window_icon);

  // One profile for every web view: cookies and storage of the service's
  // application persist across runs.
  const std::string profile = profile_folder(impl_->context.config.identifier);
  // Mode 0700 lets only the owner read or enter the profile, which holds cookies and storage.
  g_mkdir_with_parents(profile.c_str(), 0700);
  const std::string cache = profile + "/cache";
  // The web context takes the data manager when it is made, so the manager comes first; the cache
  // goes to a subfolder of the profile.
  impl_->data_manager.reset(webkit_website_data_manager_new(
      "base-data-directory", profile.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  impl_->web_context.reset(
      webkit_web_context_new_with_website_data_manager(impl_->data_manager.get()));

  // The asset scheme is registered on the context before any web view exists, then marked secure
  // and CORS-enabled in WebKit's security manager.
  register_asset_scheme(*impl_);
  WebKitSecurityManager* security =
      webkit_web_context_get_security_manager(impl_->web_context.get());
  const std::string scheme(LOCAL_SCHEME);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

App::~App() {
  // Cleared first, so that a post from another thread fails instead of queueing work that no loop
  // will run.
  impl_->running = false;
  for (auto& [label, record] : impl_->windows) {
    if (record->window) {
      // Handlers that carry this record as data are disconnected first, so none of them runs
      // against the record while its window is being destroyed.
      g_signal_handlers_disconnect_by_data(record->window, record.get());
      gtk_widget_destroy(record->window);
    }
  }
  impl_->windows.clear();
}

void App::Impl::window_destroyed(WindowRecord* record) {
  const auto it = windows.find(record->label);
  // The label may already name a newer window; only the record registered under it is erased.
  if (it == windows.end() || it->second.get() != record) return;
  windows.erase(it);
  // The last window gone ends the program; hidden windows count as windows.
  if (windows.empty() && loop_running) {
    // loop_running keeps gtk_main_quit from being called when no loop is running, for example for
    // windows destroyed before run.
    loop_running = false;
    gtk_main_quit();
  }
}

Result<void> App::run(std::function<Result<void>(Host& host)> setup) {
  Result<void> outcome;
  bool setup_failed = false;
  // The hook runs inside the loop, as its first piece of work.
  std::function<void()> first = [&] {
    // outcome and setup_failed are captured by reference; this is sound because gtk_main below
    // runs this before returning.
    outcome = setup(*this);
    if (!outcome) {
      setup_failed = true;
      gtk_main_quit();
      return;
    }
    // A hook that built no window would leave a loop with nothing to end it.
    if (impl_->windows.empty()) gtk_main_quit();
  };
  impl_->loop_running = true;
  // High priority puts the hook ahead of any default-priority work posted in the meantime.
  g_idle_add_full(G_PRIORITY_HIGH, run_posted, new std::function<void()>(std::move(first)),
                  free_posted);
  gtk_main();
  impl_->loop_running = false;
  impl_->running = false;
  // Work posted before the end still runs, so that nobody waits forever.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  // A hook error is returned; a loop ended by its last window returns success.
  if (setup_failed) return outcome;
  return {};
}

bool App::on_main_thread() const { return std::this_thread::get_id() == impl_->main_thread; }

Result<void> App::post(std::function<void()> work) {
  // Once run has returned, nothing would dispatch the source, so the caller gets an error; call()
  // passes it on as its own result.
  if (!impl_->running) return error("the main loop has ended");
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(work)),
                  free_posted);
  return {};
}

const AppContext& App::context() const { return impl_->context; }
// The opener from AppOptions must be set and must outlive the App.
const Opener& App::opener() { return *impl_->options.opener; }

WebKitWebView* App::web_view(std::string_view label) {
  auto* record = impl_->find(label);
  return record ? record->view : nullptr;
}
WebKitWebContext* App::web_context() { return impl_->web_context.get(); }
WebKitWebsiteDataManager* App::data_manager() { return impl_->data_manager.get(); }

}  // namespace kavren::gtk
