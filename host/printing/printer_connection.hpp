#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "printing/printer_target.hpp"

namespace tillora::printing {

// One job's connection to a printer, held only while the job runs (most network printers take
// one connection at a time). Failures throw CommandError with the cashier's text.
class PrinterConnection {
 public:
  // Connects or opens within `limit`; "Printer not reachable at …" when it cannot.
  PrinterConnection(const PrinterTarget& target, std::chrono::milliseconds limit);
  ~PrinterConnection();
  PrinterConnection(const PrinterConnection&) = delete;
  PrinterConnection& operator=(const PrinterConnection&) = delete;

  // Every byte, or "Printer connection lost after N of M bytes" / "Printer did not answer
  // within 10 s" when the printer stops taking them.
  void write_all(std::string_view bytes);

  // The next byte the printer sends within `limit`, or nothing.
  std::optional<std::uint8_t> read_byte(std::chrono::milliseconds limit);

  // Whether the printer closed the connection (a read found its end or a write was refused).
  [[nodiscard]] bool closed() const { return closed_; }

  // "Printer did not answer within 10 s" for this connection's time limit.
  [[nodiscard]] std::string no_answer() const;

 private:
  int descriptor_ = -1;
  bool socket_ = false;
  bool closed_ = false;
  std::chrono::milliseconds limit_;
};

}  // namespace tillora::printing
