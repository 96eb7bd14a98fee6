#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tillora::bridge {

// An answer that its command has already written as JSON text (a large result streamed straight
// from its source). The transports send the text on as it is instead of serialising a tree. It
// travels as binary with a subtype of its own, which no other answer uses.
inline constexpr std::uint64_t kJsonTextSubtype = 0x4a53;

inline nlohmann::ordered_json json_text_answer(std::vector<std::uint8_t> text) {
  return nlohmann::ordered_json::binary(std::move(text), kJsonTextSubtype);
}

// The text a binary value of this subtype carries; empty for any other value.
inline std::string_view text_of_subtype(const nlohmann::ordered_json& value,
                                        std::uint64_t subtype) {
  if (!value.is_binary() || !value.get_binary().has_subtype() ||
      value.get_binary().subtype() != subtype) {
    return {};
  }
  const auto& bytes = value.get_binary();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The text of such an answer; empty for any other.
inline std::string_view json_text_of(const nlohmann::ordered_json& value) {
  return text_of_subtype(value, kJsonTextSubtype);
}

// The other way round: an argument that the command reads from its JSON text itself, not from
// a tree (a batch's statement list). The text has been checked as JSON; it travels as binary
// with a subtype of its own, which JSON from a page cannot produce.
inline constexpr std::uint64_t kArgumentTextSubtype = 0x4a41;

inline nlohmann::ordered_json argument_text(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  return nlohmann::ordered_json::binary(std::vector<std::uint8_t>(bytes, bytes + text.size()),
                                        kArgumentTextSubtype);
}

// The text of such an argument; empty for any other value.
inline std::string_view argument_text_of(const nlohmann::ordered_json& value) {
  return text_of_subtype(value, kArgumentTextSubtype);
}

// Any answer as compact JSON text: its own text when it has one (no copy), otherwise serialised
// into `storage`, invalid UTF-8 replaced rather than thrown.
inline std::string_view json_text(const nlohmann::ordered_json& value, std::string& storage) {
  const auto written = json_text_of(value);
  if (!written.empty()) {
    return written;
  }
  storage = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return storage;
}

}  // namespace tillora::bridge
