#include "platform/linux/gtk_navigation.h"

#include <glib/gstdio.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>
#include <string_view>

namespace kavren::gtk {
namespace {

using json = nlohmann::json;

// Content-blocker expressions know no alternatives and few escapes; schemes
// and host names need only these.
std::string escape_pattern(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (std::string_view(".^$*+?()[]{}|\\/").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

json top_level_rule(std::string pattern, const char* action) {
  return {{"trigger",
           {{"url-filter", std::move(pattern)},
            {"url-filter-is-case-sensitive", true},
            {"resource-type", {"document"}},
            {"load-context", {"top-frame"}}}},
          {"action", {{"type", action}}}};
}

struct Compiling {
  std::weak_ptr<NavigationFilters> filters;
  std::string rules;
};

// A click on a link in the top frame opens a connection to the link's server
// (through a proxy: asks it for a tunnel) before any navigation decision; in
// a window whose navigations are judged first, no link may do that.
void stop_link_preconnect(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (std::string_view(webkit_feature_get_identifier(feature)) == "LinkPreconnect")
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
  }
  webkit_feature_list_unref(features);
}

void start_first_page(WindowRecord& record, WebKitUserContentFilter* filter) {
  if (filter) webkit_user_content_manager_add_filter(record.content.get(), filter);
  const std::string uri = std::move(record.pending_first_page);
  record.pending_first_page.clear();
  webkit_web_view_load_uri(record.view, uri.c_str());
}

void on_compiled(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Compiling> compiling(static_cast<Compiling*>(data));
  WebKitUserContentFilter* filter = webkit_user_content_filter_store_save_finish(
      WEBKIT_USER_CONTENT_FILTER_STORE(source), result, nullptr);
  const auto filters = compiling->filters.lock();
  if (!filters) {  // the application is gone
    if (filter) webkit_user_content_filter_unref(filter);
    return;
  }
  NavigationFilters::Entry& entry = filters->by_rules[compiling->rules];
  entry.ready = true;
  // Without a filter the first page loads all the same: the window's rule
  // still refuses what it must, only after the request.
  entry.filter = filter;
  for (const std::string& label : entry.waiting) {
    WindowRecord* record = filters->app.find(label);
    // A window of that label built since with another scope has its own entry.
    if (!record || !record->view || record->pending_first_page.empty() ||
        !record->navigation_scope ||
        navigation_filter_rules(*record->navigation_scope) != compiling->rules) {
      continue;
    }
    start_first_page(*record, entry.filter);
  }
  entry.waiting.clear();
}

}  // namespace

std::string navigation_filter_rules(const NavigationScope& scope) {
  json rules = json::array();
  rules.push_back(top_level_rule(".*", "block"));
  for (const std::string& scheme : scope.schemes) {
    rules.push_back(top_level_rule("^" + escape_pattern(scheme) + ":", "ignore-previous-rules"));
  }
  // The host ends the authority: a path, query or fragment follows, or nothing.
  for (const std::string& host : scope.hosts) {
    const std::string head =
        "^[a-z][-+.a-z0-9]*://([^/?#]*@)?" + escape_pattern(host) + "(:[0-9]*)?";
    rules.push_back(top_level_rule(head + "[/?#]", "ignore-previous-rules"));
    rules.push_back(top_level_rule(head + "$", "ignore-previous-rules"));
  }
  return rules.dump();
}

NavigationFilters::NavigationFilters(App::Impl& owner) : app(owner) {
  const std::string folder =
      profile_folder(owner.context.config.identifier) + "/cache/navigation-filters";
  g_mkdir_with_parents(folder.c_str(), 0700);
  store.reset(webkit_user_content_filter_store_new(folder.c_str()));
  cancellable.reset(g_cancellable_new());
}

NavigationFilters::~NavigationFilters() {
  g_cancellable_cancel(cancellable.get());
  for (auto& [rules, entry] : by_rules) {
    if (entry.filter) webkit_user_content_filter_unref(entry.filter);
  }
}

void load_first_page(App::Impl& app, WindowRecord& record, const std::string& uri) {
  if (!record.navigation_scope) {
    webkit_web_view_load_uri(record.view, uri.c_str());
    return;
  }
  if (!app.navigation_filters) app.navigation_filters = std::make_shared<NavigationFilters>(app);
  NavigationFilters& filters = *app.navigation_filters;
  stop_link_preconnect(record.view);
  std::string rules = navigation_filter_rules(*record.navigation_scope);
  record.pending_first_page = uri;
  const auto [it, made] = filters.by_rules.try_emplace(rules);
  NavigationFilters::Entry& entry = it->second;
  if (entry.ready) {
    start_first_page(record, entry.filter);
    return;
  }
  entry.waiting.push_back(record.label);
  if (!made) return;  // already being compiled
  entry.identifier = "navigation-" + std::to_string(filters.by_rules.size());
  GBytes* source = g_bytes_new(rules.data(), rules.size());
  webkit_user_content_filter_store_save(filters.store.get(), entry.identifier.c_str(), source,
                                        filters.cancellable.get(), on_compiled,
                                        new Compiling{app.navigation_filters, std::move(rules)});
  g_bytes_unref(source);
}

std::string failed_target(const WindowRecord& record, const std::string& failing_uri) {
  if (!record.navigation_scope || record.redirect_target.empty()) return failing_uri;
  const auto failed = parse_url(failing_uri);
  const auto redirect = parse_url(record.redirect_target);
  if (!failed || !redirect || !scope_admits(*record.navigation_scope, *failed) ||
      scope_admits(*record.navigation_scope, *redirect)) {
    return failing_uri;
  }
  return record.redirect_target;
}

}  // namespace kavren::gtk
