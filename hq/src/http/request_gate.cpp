/*
 * Three checks on a request: its Host header, cross-site writes judged by the CORS origins, and a
 * loopback caller judged by the text of the peer's address.
 */
#include "http/request_gate.hpp"

#include <string>

namespace hq {

bool host_allowed(std::string_view host, int port) {
  const std::string suffix = ":" + std::to_string(port);
  for (const std::string_view name : {"127.0.0.1", "localhost"}) {
    if (host == std::string(name) + suffix || (port == 80 && host == name)) {
      return true;
    }
  }
  return false;
}

bool cross_site_write(const httplib::Request& req, const CorsPolicy& cors) {
  if (req.method == "GET" || req.method == "HEAD" || req.method == "OPTIONS" ||
      !req.has_header("Origin")) {
    return false;
  }
  return !cors.knows(req.get_header_value("Origin"));
}

bool from_loopback(const httplib::Request& req) {
  const std::string& peer = req.remote_addr;
  return peer.starts_with("127.") || peer == "::1" || peer.starts_with("::ffff:127.");
}

}  // namespace hq
