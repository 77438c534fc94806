// The kavren:// scheme: built-in pages answered from the asset store.
#include <gio/gio.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "platform/linux/gtk_app_impl.h"
#include "platform/linux/gtk_object.h"
#include "shell/assets.h"
#include "shell/origins.h"

namespace kavren::gtk {
namespace {

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<App::Impl*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  AssetResponse answer = serve_asset(uri ? uri : "", *app->context.assets);

  // The memory stream takes its own reference to the bytes, so ours is dropped right after.
  GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
  ObjectRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  // The body's length is given up front; ObjectRef releases this function's references to the
  // stream and response when it returns.
  ObjectRef<WebKitURISchemeResponse> owned_response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(answer.body.size())));
  WebKitURISchemeResponse* response = owned_response.get();
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
}

}  // namespace

void register_asset_scheme(App::Impl& app) {
  const std::string scheme(LOCAL_SCHEME);
  // The App::Impl goes in as user data with no destroy function, so it must outlive every request
  // this handler answers.
  webkit_web_context_register_uri_scheme(app.web_context.get(), scheme.c_str(), on_request, &app,
                                         nullptr);
}

}  // namespace kavren::gtk
