// Pages whose web process ended, loaded anew.
#include "platform/linux/gtk_recovery.h"

#include <glib.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <string>
#include <utility>

#include "platform/linux/gtk_app.h"
#include "platform/linux/gtk_app_impl.h"

namespace kavren::gtk {
namespace {

gboolean reload(gpointer data) {
  auto* record = static_cast<WindowRecord*>(data);
  record->recovery.reload_source = 0;
  if (!record->view) return G_SOURCE_REMOVE;
  // What the window showed: its committed address, which the navigation
  // rule judges again; a page that died before committing is asked for anew.
  std::string uri = record->committed_uri;
  if (uri.empty()) {
    const char* asked = webkit_web_view_get_uri(record->view);
    uri = asked ? asked : "";
  }
  if (uri.empty()) return G_SOURCE_REMOVE;
  record->scripts.reload(std::chrono::steady_clock::now());
  webkit_web_view_load_uri(record->view, uri.c_str());
  return G_SOURCE_REMOVE;
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto* record = static_cast<WindowRecord*>(data);
  PageRecovery& recovery = record->recovery;
  if (recovery.reload_source != 0) return;
  // The page is gone with its process: scripts wait for the new one, behind
  // its state.
  const std::chrono::milliseconds delay = record->scripts.lose(std::chrono::steady_clock::now());
  record->provisional = false;
  record->refused_uri.clear();
  recovery.reload_source = g_timeout_add(static_cast<guint>(delay.count()), reload, record);
}

}  // namespace

PageRecovery::~PageRecovery() {
  if (reload_source != 0) g_source_remove(reload_source);
}

void watch_web_process(WindowRecord& record) {
  g_signal_connect(record.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                   &record);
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

}  // namespace kavren::gtk
