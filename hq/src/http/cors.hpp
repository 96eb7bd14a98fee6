#pragma once

#include <httplib.h>

#include <set>
#include <string>
#include <vector>

namespace hq {

// Grants cross-origin access to the till's own origin and to each origin named at start, never
// to anyone else and never with a wildcard.
class CorsPolicy {
 public:
  explicit CorsPolicy(const std::vector<std::string>& extra_origins);

  // Adds the grant to an answer for an allowed origin; others get no CORS headers.
  void apply(const httplib::Request& req, httplib::Response& res) const;
  // Answers a preflight (204); the grant is in it only for an allowed origin.
  void answer_preflight(const httplib::Request& req, httplib::Response& res) const;
  // True for the till's own origin and the ones named at start.
  [[nodiscard]] bool knows(const std::string& origin) const { return origins_.contains(origin); }

 private:
  std::set<std::string> origins_;
};

}  // namespace hq
