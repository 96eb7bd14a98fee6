/*
 * Access helpers for serve mode: they strip the token parameter from a request target, name and
 * read the per-port session cookie, and build its Set-Cookie value. They also build the page shown
 * when there is no session. Queries and Cookie headers are split by hand on string_views.
 */
#include "serve/serve_access.hpp"

namespace tillora::serve {
namespace {

std::string_view trimmed(std::string_view text) {
  // Only leading spaces are stripped; trailing spaces stay part of the pair.
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

}  // namespace

std::string without_token(std::string_view target) {
  const auto question = target.find('?');
  if (question == std::string_view::npos) {
    return std::string(target);
  }
  std::string kept(target.substr(0, question));
  std::string_view query = target.substr(question + 1);
  char separator = '?';
  while (!query.empty()) {
    const auto end = query.find('&');
    const auto parameter = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
    const auto name = parameter.substr(0, parameter.find('='));
    // Drops every token parameter, even repeated ones, and the empty pieces left by doubled '&'.
    // For example, "/?token=x&&a=1" becomes "/?a=1".
    if (name == kTokenParameter || parameter.empty()) {
      continue;
    }
    kept += separator;
    kept += parameter;
    separator = '&';
  }
  return kept;
}

std::string session_cookie_name(int port) { return "tillora_session_" + std::to_string(port); }

std::optional<std::string> cookie_value(std::string_view cookie_header, std::string_view name) {
  while (!cookie_header.empty()) {
    const auto end = cookie_header.find(';');
    const auto pair = trimmed(cookie_header.substr(0, end));
    cookie_header =
        end == std::string_view::npos ? std::string_view{} : cookie_header.substr(end + 1);
    const auto equals = pair.find('=');
    // The first pair with an exact name match wins, and a pair without '=' is skipped.
    if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
      return std::string(pair.substr(equals + 1));
    }
  }
  return std::nullopt;
}

std::string session_cookie(std::string_view name, std::string_view value) {
  return std::string(name) + "=" + std::string(value) + "; Path=/; HttpOnly; SameSite=Strict";
}

std::string no_session_page(int port) {
  // The address shown ends at "?token=" with no value, so the page never contains the token.
  const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/?token=";
  return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<title>Tillora POS</title></head>\n<body><h1>Tillora POS</h1>\n"
         "<p>Open the address the till printed when it started: the line that begins with "
         "<code>Tillora POS serving at " +
         address + "</code>.</p>\n</body></html>\n";
}

}  // namespace tillora::serve
