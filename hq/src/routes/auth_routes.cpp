/*
 * Registers sign-in and sign-out. Sign-in caps and parses a small JSON body, then asks the login
 * throttle before any password check. It compares the password against the stored hash, or a decoy
 * hash when no account has that e-mail, so both refusals do the same work. A success is reported
 * to the throttle and answered with a new bearer token and the user's details. Sign-out closes the
 * token the session gate has already accepted.
 */
#include "auth/secrets.hpp"
#include "http/http_error.hpp"
#include "http/json_io.hpp"
#include "routes/routes.hpp"

namespace hq {
namespace {

// A sign-in body is two short texts; anything larger is refused before it is parsed.
constexpr std::size_t kMaxSignInBody = 4096;
// The longest address a mail server accepts.
constexpr std::size_t kMaxEmailLength = 254;

// A field that is missing, empty or not a string gets a 422; a number is refused, not converted.
std::string required_text(const nlohmann::json& body, const char* field) {
  const auto found = body.find(field);
  if (found == body.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
    throw HttpError(422, std::string("The ") + field + " field is required.");
  }
  return found->get<std::string>();
}

// Checked against when the e-mail is unknown, so both refusals take the same time.
const std::string& decoy_hash() {
  static const std::string hash = hash_password("not a password of anyone");
  return hash;
}

nlohmann::json user_json(const User& user) {
  return {{"id", user.id},
          {"name", user.name},
          {"email", user.email},
          {"warehouse_id", user.warehouse.id},
          {"warehouse", {{"id", user.warehouse.id}, {"name", user.warehouse.name}}}};
}

}  // namespace

void add_auth_routes(Routes& routes, Services& services) {
  // Forces the decoy hash to be computed at registration, not inside the first sign-in that names
  // an unknown e-mail.
  decoy_hash();

  routes.post(
      "/api/v1/auth/login", Access::anyone,
      [&services](const httplib::Request& req, httplib::Response& res, const Caller&) {
        // Checked on the raw text before parsing, so an oversized body is refused without building
        // any JSON.
        if (req.body.size() > kMaxSignInBody) {
          throw HttpError(413, "The request body is too large.");
        }
        const nlohmann::json body = object_body(req);
        const std::string email = required_text(body, "email");
        if (email.size() > kMaxEmailLength) {
          throw HttpError(422, "The email field must be a text of at most 254 characters.");
        }
        if (email.find('@') == std::string::npos) {
          throw HttpError(422, "The email field must be a valid email address.");
        }
        const std::string password = required_text(body, "password");

        // The throttle is asked before the account lookup. A throttled e-mail therefore gets 429
        // even with the right password, and no hash comparison runs.
        const auto now = LoginThrottle::Clock::now();
        if (const auto wait = services.throttle.admit(email, now)) {
          throw HttpError(429, "Too many sign-in attempts. Try again in " +
                                   std::to_string(wait->count()) + " seconds.");
        }
        const auto user = services.accounts.find_by_email(email);
        // The comparison runs whether or not the account exists. The result counts only when an
        // account was found.
        const bool matches = password_matches(user ? user->password_hash : decoy_hash(), password);
        if (!user || !matches) {
          throw HttpError(401, "Invalid credentials");
        }
        // Reached only when both the account and the password matched.
        services.throttle.record_success(email);

        const std::string token = services.accounts.open_session(user->id);
        send_json(
            res, 200,
            {{"data", {{"token", token}, {"token_type", "Bearer"}, {"user", user_json(*user)}}}});
      });

  routes.post("/api/v1/auth/logout", Access::session,
              [&services](const httplib::Request& req, httplib::Response& res, const Caller&) {
                // The session gate has already required a live bearer token, so the optional holds
                // a value here.
                services.accounts.close_session(*bearer_token(req));
                send_json(res, 200, {{"data", {{"revoked", true}}}});
              });
}

}  // namespace hq
