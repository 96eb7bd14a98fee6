#pragma once

#include <string>
#include <vector>

#include "printing/receipt_document.hpp"

namespace tillora::printing {

// The printer's bytes for the document: ESC @ and the code page first, text in the code page,
// any line holding a character outside it as a raster picture, and a cut at the end. A copy
// label ("DUPLICATE") goes at the top, large. Throws CommandError for a QR text too long.
std::string encode_receipt(const ReceiptDocument& document, const PrinterProfile& profile,
                           const std::string& copy_label);

// ESC p: a pulse on the drawer connector's pin 2 or 5; times in milliseconds, in steps of 2 ms.
std::string drawer_pulse(int pin, int on_ms, int off_ms);

// Text wrapped at spaces to lines of at most `width` characters; a longer word is split.
std::vector<std::u32string> wrap_text(std::u32string_view text, std::size_t width);

// A two-column row: the left text wrapped to what the right text leaves, the right text at the
// end of its first line.
std::vector<std::u32string> row_lines(std::u32string_view left, std::u32string_view right,
                                      std::size_t width);

}  // namespace tillora::printing
