#pragma once

#include <httplib.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace hq {

// Deeper JSON is refused on input: writing it out again recurses once per level.
constexpr std::size_t kMaxJsonDepth = 64;

// An optional value as JSON: null when absent.
template <class T>
nlohmann::json nullable(const std::optional<T>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

void send_json(httplib::Response& res, int status, const nlohmann::json& body);
void send_message(httplib::Response& res, int status, const std::string& message);

// The text as JSON, or nothing when it is not JSON or nests deeper than kMaxJsonDepth.
std::optional<nlohmann::json> parse_json(std::string_view text);

// The body as a JSON object, or HttpError 422 when it is not one.
nlohmann::json object_body(const httplib::Request& req);

// The value as a whole number that fits 64 bits: a JSON integer, or a number with no fraction
// small enough that a double holds it exactly. Nothing for anything else.
std::optional<std::int64_t> whole_number(const nlohmann::json& value);

// The token of an "Authorization: Bearer <token>" header.
std::optional<std::string> bearer_token(const httplib::Request& req);

}  // namespace hq
