#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace hq {

// An optional value as JSON: null when absent.
template <class T>
nlohmann::json nullable(const std::optional<T>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

void send_json(httplib::Response& res, int status, const nlohmann::json& body);
void send_message(httplib::Response& res, int status, const std::string& message);

// The body as a JSON object, or HttpError 422 when it is not one.
nlohmann::json object_body(const httplib::Request& req);

// The token of an "Authorization: Bearer <token>" header.
std::optional<std::string> bearer_token(const httplib::Request& req);

}  // namespace hq
