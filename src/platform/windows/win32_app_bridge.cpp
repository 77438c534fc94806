// Bridge messages from WebView2's web-message event into the portable bridge
// entry, and its replies back to the page as web messages.
#include <nlohmann/json.hpp>

#include "core/json_string.h"
#include "main/bridge_entry.h"
#include "platform/windows/win32_app_impl.h"
#include "platform/windows/win32_text.h"
#include "shell/scripts.h"

namespace kavren::win32 {
namespace {

std::optional<std::string> string_field(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The command's name, which the bridge script sends as JSON text of its own.
std::optional<std::string> name_field(const nlohmann::json& object) {
  const auto literal = string_field(object, "command");
  return literal ? read_json_string(*literal) : std::nullopt;
}

// The page's message as WebView2 hands it over: the posted value as JSON.
// The call's number comes back with the answer; only a whole number serves.
BridgeMessage read_message(const std::string& text, nlohmann::json& id) {
  BridgeMessage message;
  const auto value = nlohmann::json::parse(text, nullptr, false);
  if (!value.is_object()) return message;
  message.is_object = true;
  message.key = string_field(value, "key");
  message.command = name_field(value);
  message.args = string_field(value, "args");
  message.bytes = string_field(value, "bytes");
  if (const auto it = value.find("id"); it != value.end() && it->is_number_integer()) id = *it;
  return message;
}

void on_message(WindowRecord& record, ICoreWebView2WebMessageReceivedEventArgs* args,
                std::uint64_t document) {
  App::Impl& app = *record.app;
  LPWSTR source = nullptr;
  LPWSTR json = nullptr;
  if (FAILED(args->get_Source(&source))) source = nullptr;
  if (FAILED(args->get_WebMessageAsJson(&json))) json = nullptr;
  // The address of the top-level document that sent the message.
  const std::string address = take_co_text(source);
  nlohmann::json id;
  BridgeMessage message = read_message(take_co_text(json), id);

  // The answer goes only to the document that asked: one that replaced it in
  // the meantime gets nothing.
  BridgeAnswer answer = [&app, window = record.id, document, id](std::string reply) {
    (void)app.owner->post([&app, window, document, id, reply = std::move(reply)] {
      WindowRecord* target = app.find(window);
      if (!target || !target->view || target->document != document) return;
      const nlohmann::json envelope = {{"id", id}, {"reply", reply}};
      const auto text =
          to_utf16(envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
      if (text) target->view->PostWebMessageAsJson(text->c_str());
    });
  };
  const BridgeEndpoint endpoint{app.key, app.context, app.options.dispatch};
  receive_bridge_message(endpoint, std::move(message), record.label, address, std::move(answer));
}

}  // namespace

void install_bridge(WindowRecord& record) {
  App::Impl& app = *record.app;
  add_document_script(record, bridge_script(app.key, WEBVIEW2_BRIDGE_JS));
  add_document_script(record, std::string(LINK_CLICK_JS));
  // Only the top-level document's messages arrive here; a sub-frame's go to
  // its own frame object, which the host never listens to. A call is taken
  // up outside the event, as posted work: a command may open something with
  // ShellExecuteExW, whose modal loop the runtime does not support inside
  // its events. The answer goes to the document that asked.
  ComPtr<ICoreWebView2WebMessageReceivedEventHandler> handler(WebMessageReceivedHandler::make(
      [&app, id = record.id, view_id = record.view_id](
          ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        const InWebViewEvent event(app);
        WindowRecord* target = app.find(id);
        if (!target || !target->view || target->view_id != view_id) return S_OK;
        if (target->cut && take_drawn_message(*target, args)) return S_OK;
        auto kept = std::make_shared<ComPtr<ICoreWebView2WebMessageReceivedEventArgs>>(
            ComPtr<ICoreWebView2WebMessageReceivedEventArgs>::share(args));
        (void)app.owner->post([&app, id, view_id, document = target->document, kept] {
          WindowRecord* target = app.find(id);
          if (target && target->view && target->view_id == view_id)
            on_message(*target, kept->get(), document);
        });
        return S_OK;
      }));
  EventRegistrationToken token{};
  record.view->add_WebMessageReceived(handler.get(), &token);
}

}  // namespace kavren::win32
