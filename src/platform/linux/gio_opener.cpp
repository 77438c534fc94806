#include "platform/linux/gio_opener.h"

#include <gio/gio.h>

namespace kavren::gtk {

Result<void> GioOpener::open(const std::string& target) const {
  std::string uri = target;
  if (!target.empty() && target.front() == '/') {
    GError* failure = nullptr;
    gchar* file_uri = g_filename_to_uri(target.c_str(), nullptr, &failure);
    if (!file_uri) {
      std::string text = failure ? failure->message : "not a valid path";
      if (failure) g_error_free(failure);
      return error(text);
    }
    uri = file_uri;
    g_free(file_uri);
  }
  GError* failure = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &failure)) {
    std::string text = failure ? failure->message : "no default handler";
    if (failure) g_error_free(failure);
    return error(text);
  }
  return {};
}

}  // namespace kavren::gtk
