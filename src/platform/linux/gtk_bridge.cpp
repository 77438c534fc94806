// Bridge messages from WebKit's script-message handler into the portable
// bridge entry, and its replies back to the page.
#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "core/json_string.h"
#include "main/bridge_entry.h"
#include "platform/linux/gtk_app_impl.h"
#include "platform/linux/gtk_object.h"
#include "shell/scripts.h"

namespace kavren::gtk {
namespace {

constexpr const char* HANDLER = "kavren";

// One page call waiting for its answer. Main thread only.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  ObjectRef<JSCContext> js;

  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), js(share_object(c)) {}
  ~PendingReply() { webkit_script_message_reply_unref(reply); }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  // Made from bytes, a text that is all ASCII (a screenshot's half megabyte
  // of Base64) is copied as it is; made from a C string, it was widened to
  // UTF-16 first, ~1.5 ms on the main thread.
  void send(std::string envelope) {
    auto* text = new std::string(std::move(envelope));
    GBytes* bytes = g_bytes_new_with_free_func(
        text->data(), text->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
        text);
    ObjectRef<JSCValue> value(jsc_value_new_string_from_bytes(js.get(), bytes));
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_value(reply, value.get());
  }
};

std::optional<std::string> string_property(JSCValue* object, const char* name) {
  if (!jsc_value_object_has_property(object, name)) return std::nullopt;
  ObjectRef<JSCValue> value(jsc_value_object_get_property(object, name));
  std::optional<std::string> text;
  if (jsc_value_is_string(value.get())) {
    gchar* chars = jsc_value_to_string(value.get());
    text = chars ? chars : "";
    g_free(chars);
  }
  return text;
}

// The command's name exactly as the page wrote it. WebKit's text of a string
// stops at U+0000 and cuts or replaces a lone surrogate; its JSON has both as
// escapes, which the program reads itself.
std::optional<std::string> name_property(JSCValue* object, const char* name) {
  if (!jsc_value_object_has_property(object, name)) return std::nullopt;
  ObjectRef<JSCValue> value(jsc_value_object_get_property(object, name));
  if (!jsc_value_is_string(value.get())) return std::nullopt;
  gchar* json = jsc_value_to_json(value.get(), 0);
  std::optional<std::string> text = json ? read_json_string(json) : std::nullopt;
  g_free(json);
  return text;
}

BridgeMessage read_message(JSCValue* value) {
  BridgeMessage message;
  if (!jsc_value_is_object(value) || jsc_value_is_array(value) || jsc_value_is_function(value)) {
    return message;
  }
  message.is_object = true;
  message.key = string_property(value, "key");
  message.command = name_property(value, "command");
  message.args = string_property(value, "args");
  message.bytes = string_property(value, "bytes");
  return message;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto* record = static_cast<WindowRecord*>(data);
  App::Impl& app = *record->app;
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  // The reference moves into the posted delivery, so the reply and its script
  // context are released on the main thread once it has run, never on the
  // worker that answered.
  BridgeAnswer answer = [owner = app.owner, pending](std::string text) mutable {
    (void)owner->post([pending = std::move(pending), text = std::move(text)]() mutable {
      pending->send(std::move(text));
    });
  };
  const BridgeEndpoint endpoint{app.key, app.context, app.options.dispatch};
  // Judged by the page the window shows now, not the one that set up the call.
  receive_bridge_message(endpoint, read_message(value), record->label, caller_address(*record),
                         std::move(answer));
  return TRUE;
}

void add_top_frame_script(WebKitUserContentManager* content, const std::string& source) {
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace

std::string caller_address(const WindowRecord& record) {
  if (record.provisional) return record.committed_uri;
  const char* uri = record.view ? webkit_web_view_get_uri(record.view) : nullptr;
  return uri ? uri : "";
}

void install_bridge(WindowRecord& record) {
  webkit_user_content_manager_register_script_message_handler_with_reply(record.content.get(),
                                                                         HANDLER, nullptr);
  g_signal_connect(record.content.get(), "script-message-with-reply-received::kavren",
                   G_CALLBACK(on_message), &record);
  add_top_frame_script(record.content.get(), bridge_script(record.app->key));
  add_top_frame_script(record.content.get(), std::string(LINK_CLICK_JS));
}

}  // namespace kavren::gtk
