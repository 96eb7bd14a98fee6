/*
 * Sends the real-time status requests DLE EOT 1 to 4 in turn, all sharing one deadline, and keeps
 * the answer byte for each.
 */
#include "printing/status_query.hpp"

#include <string>

namespace tillora::printing {
namespace {

std::optional<std::uint8_t> ask(PrinterConnection& connection, unsigned char which,
                                std::chrono::steady_clock::time_point deadline) {
  // The three bytes 0x10 0x04 n ask for status n.
  connection.write_all(std::string{'\x10', '\x04', static_cast<char>(which)});
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || connection.closed()) {
      return std::nullopt;
    }
    const auto reply = connection.read_byte(left);
    // Bytes that is_status_byte rejects are dropped, and reading goes on until the deadline.
    if (reply && is_status_byte(*reply)) {
      return reply;
    }
  }
}

}  // namespace

StatusReplies query_status(PrinterConnection& connection, std::chrono::milliseconds limit) {
  StatusReplies replies;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Stops at the first unanswered request, so the remaining replies stay empty.
  for (unsigned char which = 1; which <= 4; ++which) {
    replies.at(which - 1U) = ask(connection, which, deadline);
    if (!replies.at(which - 1U)) {
      break;
    }
  }
  return replies;
}

}  // namespace tillora::printing
