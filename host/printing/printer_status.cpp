/*
 * Turns the one-byte answers to DLE EOT 1 to 4 into a PrinterStatus, the cashier's refusal text
 * and the JSON status reply. Each answer is first checked for the fixed bits, and a failing or
 * missing answer counts as none.
 */
#include "printing/printer_status.hpp"

namespace tillora::printing {
namespace {

bool bit(std::uint8_t reply, unsigned index) { return ((reply >> index) & 1U) != 0; }

std::optional<std::uint8_t> valid(const std::optional<std::uint8_t>& reply) {
  return reply && is_status_byte(*reply) ? reply : std::nullopt;
}

// Checked in order, so a byte with several bits set names the first: bit 3 wins over 5 and 6.
std::string error_cause(std::uint8_t reply) {
  if (bit(reply, 3)) {
    return "auto-cutter error";
  }
  if (bit(reply, 5)) {
    return "unrecoverable error";
  }
  if (bit(reply, 6)) {
    return "auto-recoverable error";
  }
  return "error";
}

}  // namespace

bool is_status_byte(std::uint8_t reply) { return (reply & 0x93U) == 0x12U; }

PrinterStatus decode_status(const StatusReplies& replies) {
  PrinterStatus status;
  // Without a valid DLE EOT 1 answer, online stays empty and every other field keeps its default.
  const auto printer = valid(replies[0]);
  if (!printer) {
    return status;
  }
  status.online = !bit(*printer, 3);
  status.drawer_open = bit(*printer, 2);
  if (const auto offline = valid(replies[1])) {
    status.cover_open = bit(*offline, 2);
    if (bit(*offline, 5)) {
      status.paper = Paper::out;
    }
    if (bit(*offline, 6)) {
      // A set error bit with no valid DLE EOT 3 answer still reports the plain "error".
      const auto cause = valid(replies[2]);
      status.error = cause ? error_cause(*cause) : "error";
    }
  }
  if (const auto paper = valid(replies[3])) {
    // DLE EOT 4 can mark paper out by itself, but near_end never overrides out from DLE EOT 2. For
    // example, 0x1E (bits 2 and 3) gives near_end unless DLE EOT 2 had bit 5.
    if (bit(*paper, 5) || bit(*paper, 6)) {
      status.paper = Paper::out;
    } else if (status.paper != Paper::out && (bit(*paper, 2) || bit(*paper, 3))) {
      status.paper = Paper::near_end;
    }
  }
  return status;
}

std::string stopping_cause(const PrinterStatus& status) {
  // Order decides which cause the cashier sees when several hold: paper, cover, error, then
  // offline.
  if (status.paper == Paper::out) {
    return "Printer out of paper";
  }
  if (status.cover_open) {
    return "Printer cover open";
  }
  if (!status.error.empty()) {
    return "Printer error: " + status.error;
  }
  // An unknown online compares unequal to false, so a printer that could not answer passes.
  if (status.online == false) {
    return "Printer offline";
  }
  return {};
}

nlohmann::json status_json(const PrinterStatus& status) {
  const char* paper = status.paper == Paper::out        ? "out"
                      : status.paper == Paper::near_end ? "near_end"
                                                        : "ok";
  // A printer that never answered has told nothing about its paper.
  const nlohmann::json unknown(nullptr);
  // Paper is null as well as online when DLE EOT 1 got no answer.
  return {{"online", status.online ? nlohmann::json(*status.online) : unknown},
          {"paper", status.online ? nlohmann::json(paper) : unknown},
          {"cover_open", status.cover_open},
          {"drawer_open", status.drawer_open},
          {"error", status.error.empty() ? nlohmann::json(nullptr) : nlohmann::json(status.error)}};
}

}  // namespace tillora::printing
