/*
 * Handles the six inline commands. Each one reads its arguments and returns the first error it
 * meets; otherwise it answers null, except pc_stopped, which answers what the guard says. pc_open
 * and pc_open_path check the guard after reading their arguments, while open_external does not.
 * Both link commands share open_link, and pc_open_path passes the path on to the work facility.
 */
#include "main/sync_commands.h"

#include <string>

#include "core/text.h"
#include "main/arguments.h"
#include "main/flags.h"
#include "main/links.h"

namespace kavren {
namespace {

// The url is checked on a trimmed, lower-cased copy but handed on as sent.
Result<nlohmann::json> open_link(const std::string& url, Commands& commands) {
  // A refused link gets the fixed text, while an error from the opener is passed through
  // unchanged.
  if (!is_allowed_link(url)) return Error{std::string(LINK_REFUSED_TEXT)};
  if (auto opened = commands.host.opener().open(url); !opened) return Error{opened.error()};
  return nlohmann::json(nullptr);
}

}  // namespace

Result<nlohmann::json> pc_say(const Arguments& arguments, Commands& commands) {
  auto text = read_text(arguments, "pc_say", "text");
  if (!text) return Error{text.error()};
  // The status is sent only when the panel window exists, and the script's result is dropped.
  if (commands.host.has_window(PANEL_LABEL)) {
    // The bar's status line is its whole state: a reloaded bar shows it again.
    (void)commands.host.run_state_script(
        PANEL_LABEL,
        "window.setStatus && setStatus(" + js_string(first_scalars(*text, SAY_MAX_CHARS)) + ")");
  }
  return nlohmann::json(nullptr);
}

Result<nlohmann::json> pc_stop(const Arguments&, Commands& commands) {
  // STOP is set even when there is no panel window.
  STOP.store(true);
  if (commands.host.has_window(PANEL_LABEL)) {
    (void)commands.host.run_state_script(PANEL_LABEL, std::string(STOPPING_SCRIPT));
  }
  return nlohmann::json(nullptr);
}

Result<nlohmann::json> pc_stopped(const Arguments&, Commands&) {
  // This answers the guard's refusal state as a JSON value and reads no arguments.
  return nlohmann::json(guard_refuses());
}

Result<nlohmann::json> pc_open(const Arguments& arguments, Commands& commands) {
  auto url = read_text(arguments, "pc_open", "url");
  if (!url) return Error{url.error()};
  if (auto guard = check_guard(); !guard) return Error{guard.error()};
  return open_link(*url, commands);
}

Result<nlohmann::json> open_external(const Arguments& arguments, Commands& commands) {
  auto url = read_text(arguments, "open_external", "url");
  if (!url) return Error{url.error()};
  // This path skips check_guard, unlike pc_open.
  return open_link(*url, commands);
}

Result<nlohmann::json> pc_open_path(const Arguments& arguments, Commands& commands) {
  auto path = read_text(arguments, "pc_open_path", "path");
  if (!path) return Error{path.error()};
  // A bad name ends the call before the guard is checked.
  auto name = read_optional_text(arguments, "pc_open_path", "name");
  if (!name) return Error{name.error()};
  if (auto guard = check_guard(); !guard) return Error{guard.error()};
  // The work facility receives the path and name as read; any error from it becomes the command's
  // error.
  auto opened = commands.work.open_path(commands.host, std::move(*path), std::move(*name));
  if (!opened) return Error{opened.error()};
  return nlohmann::json(nullptr);
}

}  // namespace kavren
