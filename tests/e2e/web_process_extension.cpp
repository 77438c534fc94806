// Loaded by the e2e runner into every web process of the program: each page
// tells its web view which process serves it, so that a test can end exactly
// that process. Test-only; the program itself loads no extension.
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

namespace {

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  WebKitUserMessage* message = webkit_user_message_new(
      "kavren-test-pid", g_variant_new_int64(static_cast<gint64>(getpid())));
  webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
