// The single entry point of bridge messages: key, shape, caller address and
// access are checked here before any command runs.
#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "main/call_json.h"
#include "platform/linux/gtk_app_impl.h"
#include "shell/access.h"
#include "shell/bridge_message.h"
#include "shell/scripts.h"

namespace kavren::gtk {
namespace {

constexpr const char* HANDLER = "kavren";

// One page call waiting for its answer. Main thread only.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* js;

  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), js(JSC_CONTEXT(g_object_ref(c))) {}
  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void send(const std::string& envelope) {
    JSCValue* value = jsc_value_new_string(js, envelope.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  }
};

std::string envelope(const Result<nlohmann::json>& outcome) {
  nlohmann::json answer = nlohmann::json::object();
  if (outcome) {
    answer["value"] = outcome.value();
  } else {
    answer["error"] = outcome.error();
  }
  return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Answers exactly once, from any thread, always by posting to the main thread;
// a call dropped without an answer is rejected rather than left hanging.
class ReplyGuard {
 public:
  ReplyGuard(App& app, std::unique_ptr<PendingReply> pending)
      : app_(app), pending_(std::move(pending)) {}
  ~ReplyGuard() {
    if (pending_) send(error("the command ended without an answer"));
  }
  ReplyGuard(const ReplyGuard&) = delete;
  ReplyGuard& operator=(const ReplyGuard&) = delete;

  void send(Result<nlohmann::json> outcome) {
    if (!pending_) return;
    // The posted work holds the only reference, so the reply and its context
    // are released on the main thread once it has run, never on the caller's.
    std::shared_ptr<PendingReply> pending(std::move(pending_));
    (void)app_.post(
        [pending = std::move(pending), text = envelope(outcome)] { pending->send(text); });
  }

 private:
  App& app_;
  std::unique_ptr<PendingReply> pending_;
};

std::optional<std::string> string_property(JSCValue* object, const char* name) {
  if (!jsc_value_object_has_property(object, name)) return std::nullopt;
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::optional<std::string> text;
  if (jsc_value_is_string(value)) {
    gchar* chars = jsc_value_to_string(value);
    text = chars ? chars : "";
    g_free(chars);
  }
  g_object_unref(value);
  return text;
}

BridgeMessage read_message(JSCValue* value) {
  BridgeMessage message;
  if (!jsc_value_is_object(value) || jsc_value_is_array(value) || jsc_value_is_function(value)) {
    return message;
  }
  message.is_object = true;
  message.key = string_property(value, "key");
  message.command = string_property(value, "command");
  message.args = string_property(value, "args");
  message.bytes = string_property(value, "bytes");
  return message;
}

std::optional<Result<nlohmann::json>> framework_command(const App::Impl& app,
                                                        std::string_view command) {
  if (command == APP_NAME_COMMAND) return nlohmann::json(app.context.identity.product_name);
  if (command == APP_VERSION_COMMAND)
    return nlohmann::json(version_text(app.context.identity.version));
  if (command == APP_IDENTIFIER_COMMAND) return nlohmann::json(app.context.config.identifier);
  return std::nullopt;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto* record = static_cast<WindowRecord*>(data);
  App::Impl& app = *record->app;
  auto guard = std::make_shared<ReplyGuard>(
      *app.owner, std::make_unique<PendingReply>(reply, jsc_value_get_context(value)));

  auto request = read_bridge_message(read_message(value), app.key);
  if (!request) {
    guard->send(error(request.error()));
    return TRUE;
  }
  // Judged by the page the window shows now, not the one that set up the call.
  const std::string address = caller_address(*record);
  const std::string& command = request->command;
  if (auto allowed =
          check_access(app.context.access, command, record->label, record->label, address);
      !allowed) {
    guard->send(error(allowed.error()));
    return TRUE;
  }
  if (auto answer = framework_command(app, command)) {
    guard->send(std::move(*answer));
    return TRUE;
  }
  if (!app.options.handler) {
    guard->send(error("Command " + command + " not found"));
    return TRUE;
  }

  Call call;
  call.name = command;
  if (auto* bytes = std::get_if<std::vector<std::uint8_t>>(&request->payload)) {
    call.arguments = Bytes{std::move(*bytes)};
  } else {
    // Unreadable text reaches the command, whose first key read reports it.
    call.arguments = parse_call_arguments(std::get<std::string>(request->payload));
  }
  call.responder =
      Responder([guard](Result<nlohmann::json> outcome) { guard->send(std::move(outcome)); });
  app.options.handler(std::move(call));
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
  webkit_user_content_manager_register_script_message_handler_with_reply(record.content, HANDLER,
                                                                         nullptr);
  g_signal_connect(record.content, "script-message-with-reply-received::kavren",
                   G_CALLBACK(on_message), &record);
  add_top_frame_script(record.content, bridge_script(record.app->key));
  add_top_frame_script(record.content, std::string(LINK_CLICK_JS));
}

}  // namespace kavren::gtk
