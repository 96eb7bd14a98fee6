#include "bridge/json_input.hpp"

#include <cstring>
#include <utility>

#include "bridge/json_reader.hpp"
#include "bridge/json_text.hpp"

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

namespace {

// Checked before parsing: writing out a value nested this deep again would exhaust the stack.
void refuse_deep_nesting(std::string_view text) {
  if (nests_deeper_than(text, kMaxJsonDepth)) {
    throw JsonInputError("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  }
}

// The statement list of a batch stays as its text: the SQL service binds its values from there.
constexpr std::string_view kStatementList = "statements";

Json parse_value(JsonCursor& cursor) { return Json::parse(cursor.skip()); }

// Where the statement list's text goes: copied into the arguments, or, when the message's own
// buffer can hold it, only noted for the caller to move that buffer in (`noted` is then where in
// the message the list is; empty when there is none).
struct StatementListText {
  bool copied = true;
  std::string_view noted;
};

Json read_arguments(JsonCursor& cursor, StatementListText& list) {
  Json args = Json::object();
  std::string storage;
  list.noted = {};
  cursor.enter();
  while (cursor.more()) {
    std::string name(cursor.key(storage));
    // A repeated name keeps its first place and takes the last value, as the library's parse does.
    if (name != kStatementList) {
      args[name] = parse_value(cursor);
    } else if (cursor.peek() != '[') {
      list.noted = {};
      args[name] = parse_value(cursor);
    } else if (list.copied) {
      args[name] = argument_text(cursor.skip());
    } else {
      list.noted = cursor.skip();
      args[name] = nullptr;
    }
  }
  return args;
}

// The message as the library would parse it, with the statement list kept as text.
Json read_message(std::string_view text, StatementListText& list) {
  JsonCursor cursor(text);
  if (cursor.peek() != '{') {
    return parse_value(cursor);
  }
  Json message = Json::object();
  std::string storage;
  cursor.enter();
  while (cursor.more()) {
    std::string name(cursor.key(storage));
    if (name != "args") {
      message[name] = parse_value(cursor);
    } else if (cursor.peek() == '{') {
      message[name] = read_arguments(cursor, list);
    } else {
      list.noted = {};
      message[name] = parse_value(cursor);
    }
  }
  return message;
}

CommandRequest read_request(std::string_view text, StatementListText& list) {
  try {
    // In JSON that the check reads to its end, brackets nest no deeper than the check allows;
    // otherwise the nesting is counted over the whole text, as before any parse.
    const bool valid = check_json(text, kMaxJsonDepth);
    if (!valid || text.find('\0') != std::string_view::npos) {
      refuse_deep_nesting(text);
    }
    if (!valid) {
      throw JsonInputError("not valid JSON");
    }
  } catch (const JsonInputError& error) {
    throw JsonInputError(std::string("invalid command request: ") + error.what());
  }
  // Checked, so reading it cannot fail.
  Json message = read_message(text, list);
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

}  // namespace

Json parse_json_input(std::string_view text) {
  refuse_deep_nesting(text);
  auto parsed = Json::parse(text, nullptr, false);
  if (parsed.is_discarded()) {
    throw JsonInputError("not valid JSON");
  }
  return parsed;
}

CommandRequest parse_command_request(std::string_view text) {
  StatementListText list;
  return read_request(text, list);
}

CommandRequest parse_command_request(std::vector<std::uint8_t> message) {
  StatementListText list{.copied = false, .noted = {}};
  auto request = read_request(
      std::string_view(reinterpret_cast<const char*>(message.data()), message.size()), list);
  if (!list.noted.empty()) {
    // The list's text becomes the whole buffer, which then moves into the arguments: a
    // catalogue's worth of it is not copied again.
    const auto size = list.noted.size();
    std::memmove(message.data(), list.noted.data(), size);
    message.resize(size);
    request.args[std::string(kStatementList)] =
        Json::binary(std::move(message), kArgumentTextSubtype);
  }
  return request;
}

}  // namespace tillora::bridge
