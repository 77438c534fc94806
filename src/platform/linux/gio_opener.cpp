/*
 * Opens a target with the desktop's default handler through GIO. Absolute paths become file URIs,
 * anything else must already carry a URI scheme, and the launch goes through an app launch context
 * passed to give_user_backend.
 */
#include "platform/linux/gio_opener.h"

#include <gio/gio.h>

#include <cerrno>
#include <cstring>

#include "core/os_error.h"
#include "platform/linux/gtk_backend.h"
#include "platform/linux/gtk_object.h"
#include "platform/linux/posix_error.h"

namespace kavren::gtk {
namespace {

struct GErrorOwner {
  GError* value = nullptr;
  // Frees the GError that a GLib call filled in, on every return path.
  ~GErrorOwner() {
    if (value) g_error_free(value);
  }
  Error text() const {
    // Falls back to an empty message and code 0 when no GError was set.
    return error(os_error_text(value ? value->message : "", value ? value->code : 0));
  }
};

struct GFreeOwner {
  gchar* value = nullptr;
  ~GFreeOwner() { g_free(value); }
};

}  // namespace

Result<void> GioOpener::open(const std::string& target) const {
  std::string uri;
  // A leading slash marks an absolute path, for example "/tmp/a b.txt", which g_filename_to_uri
  // turns into an escaped file URI.
  if (!target.empty() && target.front() == '/') {
    GErrorOwner failure;
    GFreeOwner file_uri{g_filename_to_uri(target.c_str(), nullptr, &failure.value)};
    if (!file_uri.value) return failure.text();
    uri = file_uri.value;
  } else {
    GFreeOwner scheme{g_uri_parse_scheme(target.c_str())};
    // A relative path would depend on the working folder; nothing is opened.
    if (!scheme.value) return posix::errno_error(ENOENT);
    uri = target;
  }
  ObjectRef<GAppLaunchContext> context(g_app_launch_context_new());
  give_user_backend(context.get());
  GErrorOwner failure;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), context.get(), &failure.value)) {
    return failure.text();
  }
  return {};
}

}  // namespace kavren::gtk
