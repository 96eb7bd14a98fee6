#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tillora::printing {

enum class Paper : std::uint8_t { ok, near_end, out };

// What the printer said about itself. `online` is empty when it could not answer at all.
struct PrinterStatus {
  std::optional<bool> online;
  Paper paper = Paper::ok;
  bool cover_open = false;
  bool drawer_open = false;
  std::string error;  // empty: no error
};

// The answers to DLE EOT 1, 2, 3 and 4, in that order; a missing answer is empty.
using StatusReplies = std::array<std::optional<std::uint8_t>, 4>;

// Whether the byte can be a status answer at all: bits 1 and 4 set, bits 0 and 7 clear.
bool is_status_byte(std::uint8_t reply);

// The printer's state from its answers; an answer without the fixed bits counts as none, and
// no answer to DLE EOT 1 means the printer could not be asked.
PrinterStatus decode_status(const StatusReplies& replies);

// The cashier's text for a status that stops printing, or empty when it may print.
std::string stopping_cause(const PrinterStatus& status);

// {online, paper, cover_open, drawer_open, error} as printer.status answers it.
nlohmann::json status_json(const PrinterStatus& status);

}  // namespace tillora::printing
