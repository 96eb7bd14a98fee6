/*
 * Checks the Host and Origin headers against the two loopback spellings for the port, using exact,
 * case-sensitive matches.
 */
#include "serve/request_guard.hpp"

namespace tillora::serve {

bool host_allowed(std::string_view host, int port) {
  const std::string suffix = ":" + std::to_string(port);
  return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

bool origin_allowed(std::string_view origin, int port) {
  return origin == serve_origin(port) || origin == localhost_origin(port);
}

std::string serve_origin(int port) { return "http://127.0.0.1:" + std::to_string(port); }

std::string localhost_origin(int port) { return "http://localhost:" + std::to_string(port); }

}  // namespace tillora::serve
