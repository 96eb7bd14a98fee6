/*
 * Keeps a set of allowed origins, the extra ones plus one fixed built-in origin. A request's own
 * origin is echoed back only when it is in the set.
 */
#include "http/cors.hpp"

namespace hq {

CorsPolicy::CorsPolicy(const std::vector<std::string>& extra_origins)
    : origins_(extra_origins.begin(), extra_origins.end()) {
  origins_.insert("tillora://localhost");
}

void CorsPolicy::apply(const httplib::Request& req, httplib::Response& res) const {
  // Set on every answer, granted or not, so caches keep answers for different origins apart.
  res.set_header("Vary", "Origin");
  const std::string origin = req.get_header_value("Origin");
  if (knows(origin)) {
    res.set_header("Access-Control-Allow-Origin", origin);
  }
}

void CorsPolicy::answer_preflight(const httplib::Request& req, httplib::Response& res) const {
  apply(req, res);
  if (res.has_header("Access-Control-Allow-Origin")) {
    res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type, Accept");
    res.set_header("Access-Control-Max-Age", "600");
  }
  res.status = 204;
}

}  // namespace hq
