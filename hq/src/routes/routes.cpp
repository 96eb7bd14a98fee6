/*
 * Routes registers each GET or POST handler wrapped by gated. The wrapper runs the same checks in
 * a fixed order before the handler: a possible silent hold, the Host check, the cross-site write
 * check, then the route's access level. Refusals are thrown as HttpError. The handler receives a
 * Caller that carries the user id on session routes.
 */
#include "routes/routes.hpp"

#include "faults/silent_hold.hpp"
#include "http/http_error.hpp"
#include "http/json_io.hpp"
#include "http/request_gate.hpp"
#include "http/request_log.hpp"

namespace hq {
namespace {

// A missing token and an unknown token both end in the same 401, so the answer does not reveal
// which case occurred.
std::int64_t session_user(Services& services, const httplib::Request& req) {
  const auto token = bearer_token(req);
  const auto user = token ? services.accounts.session_user(*token) : std::nullopt;
  if (!user) {
    throw HttpError(401, "Unauthenticated.");
  }
  return *user;
}

}  // namespace

// Returns the Routes itself so registrations can be chained.
Routes& Routes::get(const std::string& pattern, Access access, RouteHandler handler) {
  server_.Get(pattern, gated(access, std::move(handler)));
  return *this;
}

Routes& Routes::post(const std::string& pattern, Access access, RouteHandler handler) {
  server_.Post(pattern, gated(access, std::move(handler)));
  return *this;
}

httplib::Server::Handler Routes::gated(Access access, RouteHandler handler) {
  // The handler outlives this object: it holds the server's parts, not the Routes.
  return [&services = services_, &cors = cors_, access, handler = std::move(handler)](
             const httplib::Request& req, httplib::Response& res) {
    // When stay_silent reports true, nothing else runs: no Host check, origin check or handler.
    if (stay_silent(services.faults, req, res, SilentStage::arrival)) {
      return;
    }
    if (!host_allowed(req.get_header_value("Host"), services.port)) {
      throw HttpError(403, "This server does not answer to that host name.");
    }
    if (cross_site_write(req, cors)) {
      log_line("refused: " + req.method + " " + req.path + " from the origin " +
               req.get_header_value("Origin"));
      throw HttpError(403, "Requests from this origin are not allowed.");
    }
    // On anyone and this_machine routes the user id stays 0.
    Caller caller;
    if (access == Access::session) {
      caller.user_id = session_user(services, req);
    } else if (access == Access::this_machine && !from_loopback(req)) {
      throw HttpError(403, "Test controls answer only to this machine.");
    }
    handler(req, res, caller);
  };
}

}  // namespace hq
