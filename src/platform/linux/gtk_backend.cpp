/*
 * Forces GDK_BACKEND to x11 for this process while remembering the user's value, and rebuilds the
 * user's environment for programs started on the user's behalf. use_x11_backend records the
 * original value only on its first call. user_environment and give_user_backend put that value
 * back, and they leave the environment as it is if the switch never happened.
 */
#include "platform/linux/gtk_backend.h"

#include <gio/gio.h>

#include <cstdlib>
#include <string_view>

extern char** environ;

namespace kavren::gtk {
namespace {

// Whether use_x11_backend ran, and the user's value then. Written once
// before any other thread starts, only read afterwards.
bool backend_set = false;
std::optional<std::string> user_backend;

}  // namespace

void use_x11_backend() {
  if (!backend_set) {
    if (const char* value = std::getenv(GDK_BACKEND_VARIABLE)) user_backend = value;
    backend_set = true;
  }
  setenv(GDK_BACKEND_VARIABLE, "x11", 1);
}

std::vector<std::string> with_backend(char** environment,
                                      const std::optional<std::string>& backend) {
  const std::string prefix = std::string(GDK_BACKEND_VARIABLE) + "=";
  std::vector<std::string> entries;
  for (char** entry = environment; entry && *entry; ++entry) {
    // Every existing GDK_BACKEND entry is dropped: {"A=1","GDK_BACKEND=x11"} with "wayland" gives
    // {"A=1","GDK_BACKEND=wayland"}, and with no backend just {"A=1"}.
    if (std::string_view(*entry).starts_with(prefix)) continue;
    entries.emplace_back(*entry);
  }
  if (backend) entries.push_back(prefix + *backend);
  return entries;
}

std::vector<std::string> user_environment() {
  if (backend_set) return with_backend(environ, user_backend);
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}

void give_user_backend(GAppLaunchContext* context) {
  if (!backend_set) return;
  if (user_backend) {
    g_app_launch_context_setenv(context, GDK_BACKEND_VARIABLE, user_backend->c_str());
  } else {
    // The user had no value, so it is removed rather than left as x11.
    g_app_launch_context_unsetenv(context, GDK_BACKEND_VARIABLE);
  }
}

}  // namespace kavren::gtk
