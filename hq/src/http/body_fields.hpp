#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace hq {

// Fields of a JSON object body, each read or refused with HttpError 422 and a message that names
// the field, as the till stores it.

// A text of 1 to 64 characters: a till's own reference for what it sends.
std::string reference_field(const nlohmann::json& body, const std::string& field);

// A text that is not empty.
std::string text_field(const nlohmann::json& body, const std::string& field);

// A text, or nothing when absent or null.
std::optional<std::string> optional_text_field(const nlohmann::json& body,
                                               const std::string& field);

// A whole number that fits 64 bits.
std::int64_t whole_field(const nlohmann::json& body, const std::string& field);

// A number from `low` to 10,000,000,000; an absent or null one is `fallback` when given.
double number_field(const nlohmann::json& body, const std::string& field, double low,
                    std::optional<double> fallback = std::nullopt);

}  // namespace hq
