#pragma once

#include <httplib.h>

#include <cstdint>
#include <functional>
#include <string>

#include "http/cors.hpp"
#include "routes/services.hpp"

namespace hq {

// Who may call a route.
enum class Access {
  anyone,        // sign-in, product pictures
  session,       // a live bearer token
  this_machine,  // the test controls: loopback peers only
};

// The caller as the gate found it: the signed-in user on a session route, else 0.
struct Caller {
  std::int64_t user_id = 0;
};

using RouteHandler =
    std::function<void(const httplib::Request&, httplib::Response&, const Caller&)>;

// Adds routes behind the one gate every request meets, in this order: the Host header names this
// server, a write comes from no browser page or from a known origin, the route's access holds.
// The gate runs when cpp-httplib has read the body, so a refusal never leaves a body behind to
// be misread as the next request of a kept-open connection.
class Routes {
 public:
  Routes(httplib::Server& server, Services& services, const CorsPolicy& cors)
      : server_(server), services_(services), cors_(cors) {}

  Routes& get(const std::string& pattern, Access access, RouteHandler handler);
  Routes& post(const std::string& pattern, Access access, RouteHandler handler);

 private:
  httplib::Server::Handler gated(Access access, RouteHandler handler);

  httplib::Server& server_;
  Services& services_;
  const CorsPolicy& cors_;
};

}  // namespace hq
