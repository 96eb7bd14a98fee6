#include "http/json_io.hpp"

#include "http/http_error.hpp"

namespace hq {

void send_json(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

void send_message(httplib::Response& res, int status, const std::string& message) {
  send_json(res, status, {{"message", message}});
}

nlohmann::json object_body(const httplib::Request& req) {
  auto body = nlohmann::json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    throw HttpError(422, "The request body must be a JSON object.");
  }
  return body;
}

std::optional<std::string> bearer_token(const httplib::Request& req) {
  constexpr std::string_view kScheme = "Bearer ";
  const std::string header = req.get_header_value("Authorization");
  if (header.size() <= kScheme.size() || header.compare(0, kScheme.size(), kScheme) != 0) {
    return std::nullopt;
  }
  return header.substr(kScheme.size());
}

}  // namespace hq
