#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tillora::bridge {

// Command JSON keeps object keys in the order they were sent: an object bound as a value is
// stored as its JSON text, and that text must be the caller's, not one with sorted keys.
using Json = nlohmann::ordered_json;

// Deeper than anything the interface sends (a command's arguments holding a sale's lines are a
// handful of levels), and shallow enough that no recursive walk of a value can run out of stack.
inline constexpr std::size_t kMaxJsonDepth = 64;

// JSON from outside the host that cannot be taken; the message says why.
class JsonInputError : public std::runtime_error {
 public:
  explicit JsonInputError(const std::string& message) : std::runtime_error(message) {}
};

// Whether objects and arrays in `text` nest more than `limit` levels; brackets inside strings do
// not count. Answers before any of the text is parsed.
bool nests_deeper_than(std::string_view text, std::size_t limit);

// The text as JSON; throws JsonInputError when it is not JSON or nests deeper than kMaxJsonDepth.
Json parse_json_input(std::string_view text);

// A page's command message: {"command": "<name>", "args": {…}} with what else the transport sends.
struct CommandRequest {
  std::string command;
  Json args;
  // The rest of the message (its args moved out), for what a transport carries beside the
  // command: the window's nonce.
  Json message;
};

// Both transports read a command message here; throws JsonInputError with the text the caller
// gets back. Missing or null args become an empty object. A `statements` list among the args is
// checked but kept as its text (argument_text_of in json_text.hpp): a batch binds its values from
// there, and a tree of a catalogue's worth of them cost more than the inserts.
CommandRequest parse_command_request(std::string_view text);

// The same for a message whose buffer the caller gives up (a posted command's body): the
// statement list's text is kept in that buffer rather than in a copy.
CommandRequest parse_command_request(std::vector<std::uint8_t> message);

}  // namespace tillora::bridge
