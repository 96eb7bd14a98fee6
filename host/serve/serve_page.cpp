/*
 * Builds the script that serve mode puts into HTML pages and inserts it. serve_bridge_script
 * serializes the session settings as JSON, escapes them for a script element, and appends the
 * fixed bridge code. That code defines window.__TILLORA__, whose invoke posts each command with
 * the secret header and unwraps the ok/value/error reply. inject_script places the result after
 * the first <head>.
 */
#include "serve/serve_page.hpp"

#include <nlohmann/json.hpp>

namespace tillora::serve {
namespace {

// Defines the page's bridge object on top of the session object assigned just before it.
constexpr std::string_view kBridge = R"JS((() => {
  const session = window.__TILLORA_SERVE__;
  const invoke = async (command, args = {}) => {
    const reply = await fetch(session.endpoint, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Tillora-Secret': session.secret },
      body: JSON.stringify({ command, args }),
    });
    if (!reply.ok) throw new Error(`Command ${command} answered HTTP ${reply.status}`);
    const answer = await reply.json();
    if (!answer.ok) throw new Error(answer.error);
    return answer.value;
  };
  Object.defineProperty(window, '__TILLORA__', {
    value: Object.freeze({
      serverUrl: session.serverUrl,
      testReferenceDraw: session.testReferenceDraw,
      invoke,
    }),
    enumerable: true,
  });
})();
)JS";

// JSON placed inside a <script> element must not be able to close it.
std::string script_safe(const std::string& json) {
  std::string out;
  out.reserve(json.size());
  for (const char c : json) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string serve_bridge_script(const std::string& secret, const std::string& server_url,
                                std::optional<int> test_reference_draw) {
  nlohmann::json session = {
      {"endpoint", kInvokePath}, {"secret", secret}, {"serverUrl", server_url}};
  // The key is left out when no draw is given, so the page sees undefined rather than null.
  if (test_reference_draw) {
    session["testReferenceDraw"] = *test_reference_draw;
  }
  return "\nwindow.__TILLORA_SERVE__ = " + script_safe(session.dump()) + ";\n" +
         std::string(kBridge);
}

std::string inject_script(std::string html, std::string_view script) {
  std::string element = "<script>";
  element += script;
  element += "</script>";
  constexpr std::string_view kHead = "<head>";
  // Only the first literal "<head>" matches, so a head tag with attributes or different case is
  // missed and the script goes at offset 0.
  const auto head = html.find(kHead);
  html.insert(head == std::string::npos ? 0 : head + kHead.size(), element);
  return html;
}

}  // namespace tillora::serve
