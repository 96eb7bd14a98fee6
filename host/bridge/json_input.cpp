#include "bridge/json_input.hpp"

#include <utility>

namespace tillora::bridge {

bool nests_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (in_string) {
      if (c == '\\') {
        ++at;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > limit) {
        return true;
      }
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
  return false;
}

Json parse_json_input(std::string_view text) {
  // Checked before parsing: writing out a value nested this deep again would exhaust the stack.
  if (nests_deeper_than(text, kMaxJsonDepth)) {
    throw JsonInputError("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  }
  auto parsed = Json::parse(text, nullptr, false);
  if (parsed.is_discarded()) {
    throw JsonInputError("not valid JSON");
  }
  return parsed;
}

CommandRequest parse_command_request(std::string_view text) {
  Json message;
  try {
    message = parse_json_input(text);
  } catch (const JsonInputError& error) {
    throw JsonInputError(std::string("invalid command request: ") + error.what());
  }
  if (!message.is_object() || !message.contains("command") || !message["command"].is_string()) {
    throw JsonInputError("invalid command request");
  }
  // The arguments move out of the message: a catalogue replacement is megabytes of them.
  Json args = Json::object();
  if (const auto found = message.find("args"); found != message.end() && !found->is_null()) {
    args = std::move(*found);
  }
  CommandRequest request{
      .command = message["command"].get<std::string>(), .args = std::move(args), .message = {}};
  request.message = std::move(message);
  return request;
}

}  // namespace tillora::bridge
