/*
 * Turns the build-time grants into a per-command table of access rules and checks each bridge call
 * against that table. build_access_table expands each grant's permission identifiers into command
 * names. Each command then gets one local rule if the grant allows local pages, plus one rule per
 * remote URL pattern, each limited to the grant's window globs. check_access looks up the command,
 * decides once whether the calling address is local, and passes the call on the first rule whose
 * origin and label globs match.
 */
#include "shell/access.h"

#include <cstdlib>

#include "shell/glob.h"
#include "shell/origins.h"
#include "shell/url.h"

namespace kavren {

const std::vector<std::string_view> FRAMEWORK_DEFAULT_COMMANDS = {
    APP_IDENTIFIER_COMMAND,
    APP_NAME_COMMAND,
    APP_VERSION_COMMAND,
};

const std::vector<std::string_view> APP_COMMANDS = {
    "open_external", "pc_act",  "pc_begin",     "pc_end",         "pc_find", "pc_launch",
    "pc_list",       "pc_open", "pc_open_path", "pc_paint_image", "pc_say",  "pc_screenshot",
    "pc_shot_full",  "pc_stop", "pc_stopped",   "pc_wait",
};

namespace {

// "allow-pc-open-path" for "pc_open_path".
std::string allow_permission(std::string_view command) {
  std::string id = "allow-";
  // Each underscore becomes a hyphen, so every app command maps to exactly one permission
  // identifier.
  for (char c : command) id += c == '_' ? '-' : c;
  return id;
}

constexpr std::string_view FRAMEWORK_DEFAULT_SET = "framework-default";

// Expands a permission or permission-set identifier into the commands it allows.
void expand(std::string_view id, std::vector<std::string>& out) {
  // The framework-default set expands to the three app-information commands; any other identifier
  // must name one app command.
  if (id == FRAMEWORK_DEFAULT_SET) {
    for (auto command : FRAMEWORK_DEFAULT_COMMANDS) out.emplace_back(command);
    return;
  }
  for (auto command : APP_COMMANDS) {
    if (allow_permission(command) == id) {
      out.emplace_back(command);
      return;
    }
  }
  // An identifier that matches neither the set nor any command ends the process.
  std::abort();  // a grant that names nothing is a build fault
}

std::vector<std::string> all_app_permissions() {
  std::vector<std::string> ids;
  for (auto command : APP_COMMANDS) ids.push_back(allow_permission(command));
  return ids;
}

}  // namespace

const std::vector<AccessGrant>& access_grants() {
  // The grants are built on the first call and shared afterwards. local-ui gives the three local
  // windows only the framework commands plus the two stop commands. remote-app gives main every
  // app command, both from local pages and from the two service patterns.
  static const std::vector<AccessGrant> grants = {
      {"local-ui",
       {"main", "pc-overlay", "pc-panel"},
       true,
       {},
       {std::string(FRAMEWORK_DEFAULT_SET), "allow-pc-stop", "allow-pc-stopped"}},
      {"remote-app",
       {"main"},
       true,
       {"https://www." + std::string(SERVICE_DOMAIN) + "/*",
        "https://" + std::string(SERVICE_DOMAIN) + "/*"},
       all_app_permissions()},
  };
  return grants;
}

std::optional<UrlPattern> compile_url_pattern(std::string_view text) {
  auto url = parse_url(text);
  if (!url || !url->has_host || url->host.empty()) return std::nullopt;
  UrlPattern pattern;
  pattern.text = std::string(text);
  pattern.scheme = url->scheme;
  pattern.host = url->host;
  pattern.port = url->port;
  if (url->path != "/" && url->path != "/*" && !url->path.empty()) pattern.path = url->path;
  return pattern;
}

bool url_pattern_matches(const UrlPattern& pattern, std::string_view address) {
  const auto url = parse_url(address);
  if (!url || !url->has_host) return false;
  // Scheme, host and port must all be equal exactly; an empty port matches only an address that
  // also has the default port.
  if (url->scheme != pattern.scheme || url->host != pattern.host || url->port != pattern.port) {
    return false;
  }
  return pattern.path.empty() || glob_match(pattern.path, url->path);
}

AccessTable build_access_table() {
  AccessTable table;
  for (const auto& grant : access_grants()) {
    std::vector<std::string> commands;
    for (const auto& id : grant.permissions) expand(id, commands);
    for (const auto& command : commands) {
      // Rules are appended per command in grant order. For example, pc_act gets one local rule for
      // main and then two remote rules, all from remote-app.
      auto& rules = table[command];
      // The webview globs are left empty here, so these rules can pass only on the window label.
      if (grant.local) rules.push_back({AccessOrigin{true, std::nullopt}, grant.windows, {}});
      for (const auto& text : grant.remote) {
        auto pattern = compile_url_pattern(text);
        // A grant pattern that does not compile ends the process.
        if (!pattern) std::abort();  // the table's patterns are constants
        rules.push_back({AccessOrigin{false, std::move(pattern)}, grant.windows, {}});
      }
    }
  }
  return table;
}

namespace {

bool is_local(std::string_view address) {
  const auto url = parse_url(address);
  if (!url || url->scheme != LOCAL_SCHEME || !url->has_host || url->host != LOCAL_HOST)
    return false;
  // When LOCAL_EXACT is off, the scheme and host alone make an address local.
  if (!LOCAL_EXACT) return true;
  // The normalised text begins with the origin itself and its path only
  // when there is neither a port nor a user part.
  return url->port.empty() && url->text.starts_with(std::string(LOCAL_ORIGIN) + "/");
}

bool any_glob(const std::vector<std::string>& patterns, std::string_view label) {
  for (const auto& p : patterns) {
    if (glob_match(p, label)) return true;
  }
  return false;
}

}  // namespace

Result<void> check_access(const AccessTable& table, std::string_view command,
                          std::string_view window_label, std::string_view webview_label,
                          std::string_view address) {
  const auto refused = [&] {
    return error("Command " + std::string(command) + " not allowed by ACL");
  };
  const auto found = table.find(command);
  if (found == table.end()) return refused();
  // Locality is worked out once per call, not once per rule.
  const bool local = is_local(address);
  for (const auto& rule : found->second) {
    // A local page never passes a remote rule, and a remote page never passes a local one, even if
    // its address would match the pattern.
    const bool origin_ok =
        rule.origin.local
            ? local
            : !local && rule.origin.remote && url_pattern_matches(*rule.origin.remote, address);
    if (!origin_ok) continue;
    // Either label list matching is enough: the webview label first, then the window label.
    if (any_glob(rule.webviews, webview_label) || any_glob(rule.windows, window_label)) return {};
  }
  // An unknown command and a call that no rule passes get the same refusal text.
  return refused();
}

}  // namespace kavren
