// Which window, from which page, may call which command.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace kavren {

// A remote page pattern, compiled once: https only, the host exactly, the
// default port only, and a path glob ("/*", "/" or "" take every path); any
// query and fragment.
struct UrlPattern {
  std::string text;
  std::string scheme;
  std::string host;
  std::string port;  // empty: the scheme's default port
  std::string path;  // empty: any path
};

// None when the pattern text is not an absolute address with a host.
std::optional<UrlPattern> compile_url_pattern(std::string_view text);
bool url_pattern_matches(const UrlPattern& pattern, std::string_view address);

struct AccessOrigin {
  bool local = false;
  std::optional<UrlPattern> remote;  // set when not local
};

struct AccessRule {
  AccessOrigin origin;
  std::vector<std::string> windows;   // glob patterns over window labels
  std::vector<std::string> webviews;  // glob patterns over web-view labels
};

using AccessTable = std::map<std::string, std::vector<AccessRule>, std::less<>>;

// A build-time selection of permissions for some windows and origins.
struct AccessGrant {
  std::string identifier;
  std::vector<std::string> windows;
  bool local = false;
  std::vector<std::string> remote;       // URL patterns, in order
  std::vector<std::string> permissions;  // permission or permission-set identifiers
};

// The framework's own commands that the built-in pages may call: the
// application information. The service's pages may call none of them.
inline constexpr std::string_view APP_NAME_COMMAND = "app:name";
inline constexpr std::string_view APP_VERSION_COMMAND = "app:version";
inline constexpr std::string_view APP_IDENTIFIER_COMMAND = "app:identifier";
// The command the link-click page script sends new-window links to; no rule
// names it, so it is always refused.
inline constexpr std::string_view OPEN_URL_COMMAND = "opener:open_url";

extern const std::vector<std::string_view> FRAMEWORK_DEFAULT_COMMANDS;
// The sixteen commands of the program, in ascending byte order.
extern const std::vector<std::string_view> APP_COMMANDS;

const std::vector<AccessGrant>& access_grants();
// Resolves the grants: per command, the rules of each grant in grant order.
AccessTable build_access_table();

// Passes or refuses one bridge call. `address` is the calling page's address
// at the moment of the call; pages on LOCAL_ORIGIN are local.
Result<void> check_access(const AccessTable& table, std::string_view command,
                          std::string_view window_label, std::string_view webview_label,
                          std::string_view address);

}  // namespace kavren
