/*
 * Reads named fields out of an already parsed JSON object body. Every reader goes through
 * present(), which treats null like an absent field. A bad value is refused with HttpError 422,
 * and the message names the field.
 */
#include "http/body_fields.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "http/http_error.hpp"
#include "http/json_io.hpp"

namespace hq {
namespace {

constexpr std::size_t kMaxReferenceLength = 64;
constexpr double kLargest = 1e10;

const nlohmann::json* present(const nlohmann::json& body, const std::string& field) {
  const auto found = body.find(field);
  return found == body.end() || found->is_null() ? nullptr : &*found;
}

// "10000000000", not "1e10": the bound as the caller would type it.
std::string plain(double value) { return std::to_string(std::llround(value)); }

}  // namespace

std::string reference_field(const nlohmann::json& body, const std::string& field) {
  const nlohmann::json* value = present(body, field);
  // An empty string counts as missing, so it gets the "required" message rather than the length
  // one.
  if (value == nullptr || (value->is_string() && value->get_ref<const std::string&>().empty())) {
    throw HttpError(422, "The " + field + " field is required.");
  }
  if (!value->is_string() || value->get_ref<const std::string&>().size() > kMaxReferenceLength) {
    throw HttpError(422, "The " + field + " field must be a text of at most 64 characters.");
  }
  return value->get<std::string>();
}

std::string text_field(const nlohmann::json& body, const std::string& field) {
  const nlohmann::json* value = present(body, field);
  // A value that is not a string also gets the "required" message here.
  if (value == nullptr || !value->is_string() || value->get_ref<const std::string&>().empty()) {
    throw HttpError(422, "The " + field + " field is required.");
  }
  return value->get<std::string>();
}

std::optional<std::string> optional_text_field(const nlohmann::json& body,
                                               const std::string& field) {
  const nlohmann::json* value = present(body, field);
  if (value == nullptr) {
    return std::nullopt;
  }
  // Unlike text_field, an empty string is accepted and returned as is.
  if (!value->is_string()) {
    throw HttpError(422, "The " + field + " field must be a text.");
  }
  return value->get<std::string>();
}

std::int64_t whole_field(const nlohmann::json& body, const std::string& field) {
  const nlohmann::json* value = present(body, field);
  // Null and absent fall through to the same message as a value that is not whole.
  const auto number = value == nullptr ? std::nullopt : whole_number(*value);
  if (!number) {
    throw HttpError(422, "The " + field + " field must be a whole number.");
  }
  return *number;
}

double number_field(const nlohmann::json& body, const std::string& field, double low,
                    std::optional<double> fallback) {
  const nlohmann::json* value = present(body, field);
  // Without a fallback, an absent field is refused like a bad one.
  if (value == nullptr && fallback) {
    return *fallback;
  }
  const bool finite = value != nullptr && value->is_number() && std::isfinite(value->get<double>());
  // Both bounds are inclusive: with low 0, the values 0 and 10000000000 pass, while -1 and
  // 10000000001 are refused with "must be a number from 0 to 10000000000."
  if (!finite || value->get<double>() < low || value->get<double>() > kLargest) {
    throw HttpError(422, "The " + field + " field must be a number from " + plain(low) + " to " +
                             plain(kLargest) + ".");
  }
  return value->get<double>();
}

}  // namespace hq
