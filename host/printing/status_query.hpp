#pragma once

#include <chrono>

#include "printing/printer_connection.hpp"
#include "printing/printer_status.hpp"

namespace tillora::printing {

// Asks DLE EOT 1 to 4 over the connection. Bytes that are no status answer (what a printer
// pushes on its own) are skipped. A printer that leaves DLE EOT 1 unanswered within `limit`
// gives an empty reply set: the caller decides what silence means.
StatusReplies query_status(PrinterConnection& connection, std::chrono::milliseconds limit);

}  // namespace tillora::printing
