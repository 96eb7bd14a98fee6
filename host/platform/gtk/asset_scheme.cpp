/*
 * Serves the custom scheme. register_asset_scheme gives WebKit the answer function with a heap
 * Scheme, which WebKit deletes through the destroy notify. answer sends each request either to the
 * bridge callback or to the embedded asset table. Both respond overloads finish a request with
 * headers that refuse framing, and refuse_framing adds the document-start script that enforces it.
 */
#include "platform/gtk/asset_scheme.hpp"

#include <string>
#include <utility>

#include "assets/asset_lookup.hpp"
#include "bridge/url_parts.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace tillora::platform::gtk {
namespace {

// The data each request needs, owned by the web context from registration on.
struct Scheme {
  const assets::AssetTable* assets;
  BridgeRequests bridge;
};

void answer(WebKitURISchemeRequest* request, gpointer data) {
  const auto* scheme = static_cast<const Scheme*>(data);
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  // Any other host under the scheme fails as not found, so only kOrigin is served.
  if (bridge::origin_of(uri) != kOrigin) {
    GError* error =
        g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such origin: %s", uri.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const auto target = bridge::target_of(uri);
  // The bridge callback finishes these requests itself, now or later, so answer does not respond
  // to them.
  if (target.starts_with(kBridgePath)) {
    scheme->bridge(request);
    return;
  }
  auto found = assets::lookup_asset(*scheme->assets, target);
  respond(request, found.status, std::move(found.body), found.content_type);
}

}  // namespace

void respond(WebKitURISchemeRequest* request, int status, std::string body,
             const std::string& content_type) {
  // The string is moved to the heap so GBytes can point at its bytes without a copy. The free
  // function deletes it when the last reference goes.
  auto* text = new std::string(std::move(body));
  respond(request, status,
          g_bytes_new_with_free_func(
              text->data(), text->size(),
              [](gpointer owned) { delete static_cast<std::string*>(owned); }, text),
          content_type);
}

void respond(WebKitURISchemeRequest* request, int status, GBytes* body,
             const std::string& content_type) {
  const auto size = static_cast<gint64>(g_bytes_get_size(body));
  const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body));
  // The stream holds its own reference to the bytes, so dropping the caller's reference here keeps
  // the body alive until the response has been read.
  g_bytes_unref(body);
  const GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  // No other page may frame the till's pages (clickjacking); the interface never frames itself.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", "frame-ancestors 'none'");
  soup_message_headers_append(headers, "X-Frame-Options", "DENY");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void refuse_framing(WebKitUserContentManager* content) {
  // This pattern matches every page of the interface origin, so the script runs only there.
  const std::string pages = std::string(kOrigin) + "/*";
  // WebKit takes the allow list as a null-terminated array of patterns.
  const char* allow_list[] = {pages.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(
      "if (window.top !== window) { window.stop(); location.replace('about:blank'); }",
      WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      allow_list, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

void register_asset_scheme(WebKitWebContext* context, const assets::AssetTable* assets,
                           BridgeRequests bridge) {
  webkit_web_context_register_uri_scheme(
      context, kScheme, answer, new Scheme{assets, std::move(bridge)},
      [](gpointer scheme) { delete static_cast<Scheme*>(scheme); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

}  // namespace tillora::platform::gtk
