#include "platform/gtk/page_bridge.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/json_text.hpp"
#include "bridge/permission_set.hpp"
#include "bridge/random_token.hpp"
#include "bridge/url_parts.hpp"
#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace tillora::platform::gtk {
namespace {

constexpr const char* kHandler = "tillora";
constexpr const char* kJson = "application/json";
// From this size on, a command goes as a POST through the scheme: below it, the message
// handler's round trip is cheaper than a fetch.
constexpr std::size_t kLargeCommand = std::size_t{64} * 1024;
// What the script says a posted body's length is: its message's length in UTF-16 code units,
// which its UTF-8 bytes are never fewer than. Only room is made from it, up to a bound; the
// body is read to its end whatever it says.
constexpr const char* kLengthHeader = "X-Tillora-Length";
constexpr std::size_t kMostRoomAnnounced = std::size_t{256} * 1024 * 1024;

std::string invoke_path() { return std::string(kBridgePath) + "invoke"; }

// The nonce stays in this closure: page code sees invoke() but never the value it sends. The
// message goes as one JSON string: large arguments (a catalogue batch) cross to the host far
// faster as text than as a structured object. fetch is taken before any page code runs.
std::string page_script(const std::string& nonce, const std::string& server_url) {
  return "(() => {\n"
         "  const nonce = " +
         nlohmann::json(nonce).dump() +
         ";\n"
         "  const handler = window.webkit.messageHandlers." +
         kHandler +
         ";\n"
         "  const post = handler.postMessage.bind(handler);\n"
         "  const send = window.fetch.bind(window);\n"
         "  const invokeUrl = " +
         nlohmann::json(std::string(kOrigin) + invoke_path()).dump() +
         ";\n"
         "  const large = " +
         std::to_string(kLargeCommand) +
         ";\n"
         "  const failed = (error) => {\n"
         "    throw error instanceof Error ? error : new Error(String(error));\n"
         "  };\n"
         "  const body = (response) =>\n"
         "    response.ok ? response.text() : response.text().then((text) => failed(text));\n"
         "  const opened = (envelope) => {\n"
         "    if (envelope.ok) return envelope.value;\n"
         "    throw new Error(envelope.error);\n"
         "  };\n"
         "  const invoke = (command, args = {}) => {\n"
         "    const message = JSON.stringify({ nonce, command, args });\n"
         "    if (message.length >= large) {\n"
         "      const headers = { " +
         nlohmann::json(kLengthHeader).dump() +
         ": String(message.length) };\n"
         "      return send(invokeUrl, { method: 'POST', body: message, headers, cache: 'no-store' "
         "})\n"
         "        .then(body)\n"
         "        .then((text) => opened(JSON.parse(text)), failed);\n"
         "    }\n"
         "    return post(message).then((answer) => JSON.parse(answer), failed);\n"
         "  };\n"
         "  Object.defineProperty(window, '__TILLORA__', {\n"
         "    value: Object.freeze({ serverUrl: " +
         nlohmann::json(server_url).dump() +
         ", invoke }),\n"
         "    enumerable: true,\n"
         "  });\n"
         "})();\n";
}

// A command posted through the scheme and finished on the main thread with its envelope.
struct PostedCommand {
  WebKitURISchemeRequest* request;
  bridge::Outcome outcome;
};

gboolean finish_posted(gpointer data) {
  const std::unique_ptr<PostedCommand> posted(static_cast<PostedCommand*>(data));
  respond(posted->request, 200, posted->outcome.to_text(), kJson);
  g_object_unref(posted->request);
  return G_SOURCE_REMOVE;
}

std::size_t announced_length(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* value =
      headers != nullptr ? soup_message_headers_get_one(headers, kLengthHeader) : nullptr;
  if (value == nullptr) {
    return 0;
  }
  const std::string_view text(value);
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  if (error != std::errc() || end != text.data() + text.size()) {
    return 0;
  }
  return std::min(length, kMostRoomAnnounced);
}

// The whole body of a posted request. Read into room made once for the length announced: a
// buffer grown as the chunks came copied a catalogue's megabytes again at every step.
std::vector<std::uint8_t> body_of(WebKitURISchemeRequest* request) {
  std::vector<std::uint8_t> body;
  const GObjectPtr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
  if (!stream) {
    return body;
  }
  // A byte over, so that the read which finds the end needs no more room.
  body.resize(std::max(announced_length(request) + 1, kLargeCommand));
  std::size_t filled = 0;
  for (;;) {
    if (filled == body.size()) {
      body.resize(body.size() * 2);
    }
    const gssize read = g_input_stream_read(stream.get(), body.data() + filled,
                                            body.size() - filled, nullptr, nullptr);
    if (read <= 0) {
      body.resize(filled);
      return body;
    }
    filled += static_cast<std::size_t>(read);
  }
}

std::string error_envelope(const std::string& error) {
  return bridge::Outcome{.ok = false, .value = {}, .error = error}.to_text();
}

}  // namespace

// An answer on its way from a worker back to the page, handed over on the main thread.
struct PageBridge::PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  bridge::Outcome outcome;
};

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

bridge::Caller PageBridge::caller_of(const bridge::Json& message) const {
  const auto nonce = message.value("nonce", bridge::Json());
  const char* page = webkit_web_view_get_uri(view_);
  return {.window = std::string(bridge::kMainWindow),
          .origin = bridge::origin_of(page != nullptr ? page : ""),
          .top_frame = nonce.is_string() && bridge::same_token(nonce_, nonce.get<std::string>())};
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
  auto* pending = new PendingReply{webkit_script_message_reply_ref(reply),
                                   JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))),
                                   {}};
  router_->dispatch(caller_of(request.message), std::move(request.command), std::move(request.args),
                    [pending](bridge::Outcome outcome) {
                      pending->outcome = std::move(outcome);
                      // Ahead of redraws: the page is waiting on this answer.
                      g_idle_add_full(G_PRIORITY_DEFAULT, deliver, pending, nullptr);
                    });
}

gboolean PageBridge::deliver(gpointer data) {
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

void PageBridge::answer(WebKitURISchemeRequest* request) {
  const char* asked = webkit_uri_scheme_request_get_http_method(request);
  const std::string method = asked != nullptr ? asked : "GET";
  const auto target = bridge::target_of(webkit_uri_scheme_request_get_uri(request));
  // Only the window whose page holds the script talks to the bridge; secondary windows share
  // the scheme but not the bridge.
  if (webkit_uri_scheme_request_get_web_view(request) != view_) {
    respond(request, 403, std::string("not this window's bridge"), "text/plain");
  } else if (target == invoke_path() && method == "POST") {
    take_posted_command(request);
  } else {
    respond(request, 404, std::string("no such bridge path"), "text/plain");
  }
}

void PageBridge::take_posted_command(WebKitURISchemeRequest* request) {
  bridge::CommandRequest command;
  try {
    command = bridge::parse_command_request(body_of(request));
  } catch (const bridge::JsonInputError& error) {
    respond(request, 200, error_envelope(error.what()), kJson);
    return;
  }
  auto* posted = new PostedCommand{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), {}};
  router_->dispatch(caller_of(command.message), std::move(command.command), std::move(command.args),
                    [posted](bridge::Outcome outcome) {
                      posted->outcome = std::move(outcome);
                      g_idle_add_full(G_PRIORITY_DEFAULT, finish_posted, posted, nullptr);
                    });
}

}  // namespace tillora::platform::gtk
