#include "platform/gtk/page_bridge.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "bridge/json_input.hpp"
#include "bridge/json_text.hpp"
#include "bridge/permission_set.hpp"
#include "bridge/random_token.hpp"
#include "bridge/url_parts.hpp"
#include "platform/gtk/asset_scheme.hpp"

namespace tillora::platform::gtk {
namespace {

constexpr const char* kHandler = "tillora";

// The nonce stays in this closure: page code sees invoke() but never the value it sends. The
// message goes as one JSON string: large arguments (a catalogue batch) cross to the host far
// faster as text than as a structured object.
std::string page_script(const std::string& nonce, const std::string& server_url) {
  return "(() => {\n"
         "  const nonce = " +
         nlohmann::json(nonce).dump() +
         ";\n"
         "  const handler = window.webkit.messageHandlers." +
         kHandler +
         ";\n"
         "  const post = handler.postMessage.bind(handler);\n"
         "  const invoke = (command, args = {}) =>\n"
         "    post(JSON.stringify({ nonce, command, args })).then(\n"
         "      (answer) => JSON.parse(answer),\n"
         "      (error) => {\n"
         "        throw error instanceof Error ? error : new Error(String(error));\n"
         "      },\n"
         "    );\n"
         "  Object.defineProperty(window, '__TILLORA__', {\n"
         "    value: Object.freeze({ serverUrl: " +
         nlohmann::json(server_url).dump() +
         ", invoke }),\n"
         "    enumerable: true,\n"
         "  });\n"
         "})();\n";
}

// An answer on its way from a worker back to the page, handed over on the main thread.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  bridge::Outcome outcome;
};

gboolean deliver(gpointer data) {
  const std::unique_ptr<PendingReply> pending(static_cast<PendingReply*>(data));
  if (pending->outcome.ok) {
    // An answer already written as JSON text goes to the page without another copy here.
    std::string storage;
    const auto text = bridge::json_text(pending->outcome.value, storage);
    GBytes* bytes = g_bytes_new_static(text.data(), text.size());
    JSCValue* value = jsc_value_new_string_from_bytes(pending->context, bytes);
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_value(pending->reply, value);
    g_object_unref(value);
  } else {
    webkit_script_message_reply_return_error_message(pending->reply,
                                                     pending->outcome.error.c_str());
  }
  webkit_script_message_reply_unref(pending->reply);
  g_object_unref(pending->context);
  return G_SOURCE_REMOVE;
}

}  // namespace

PageBridge::PageBridge(std::unique_ptr<bridge::Router> router, const std::string& server_url)
    : nonce_(bridge::random_token()),
      script_(page_script(nonce_, server_url)),
      router_(std::move(router)) {}

PageBridge::~PageBridge() = default;

void PageBridge::attach(WebKitUserContentManager* content, WebKitWebView* view) {
  view_ = view;
  const std::string allowed = std::string(kOrigin) + "/*";
  const char* allow_list[] = {allowed.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(script_.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandler,
                                                                         nullptr);
  const std::string signal = std::string("script-message-with-reply-received::") + kHandler;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), this);
}

gboolean PageBridge::on_message(WebKitUserContentManager* /*content*/, JSCValue* message,
                                WebKitScriptMessageReply* reply, gpointer self) {
  static_cast<PageBridge*>(self)->handle(message, reply);
  return TRUE;
}

void PageBridge::handle(JSCValue* message, WebKitScriptMessageReply* reply) {
  // Our script sends text; anything else posting to the handler is read as it comes, and is
  // refused below for want of the nonce.
  gchar* text = jsc_value_is_string(message) != FALSE ? jsc_value_to_string(message)
                                                      : jsc_value_to_json(message, 0);
  bridge::CommandRequest request;
  try {
    request = bridge::parse_command_request(text != nullptr ? text : "");
  } catch (const bridge::JsonInputError& error) {
    g_free(text);
    webkit_script_message_reply_return_error_message(reply, error.what());
    return;
  }
  g_free(text);
  const auto nonce = request.message.value("nonce", bridge::Json());
  const char* page = webkit_web_view_get_uri(view_);
  const bridge::Caller caller{
      .window = std::string(bridge::kMainWindow),
      .origin = bridge::origin_of(page != nullptr ? page : ""),
      .top_frame = nonce.is_string() && bridge::same_token(nonce_, nonce.get<std::string>())};

  auto* pending = new PendingReply{webkit_script_message_reply_ref(reply),
                                   JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))),
                                   {}};
  router_->dispatch(caller, std::move(request.command), std::move(request.args),
                    [pending](bridge::Outcome outcome) {
                      pending->outcome = std::move(outcome);
                      g_idle_add(deliver, pending);
                    });
}

}  // namespace tillora::platform::gtk
