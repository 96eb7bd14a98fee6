#pragma once

#include <string>

#include "printing/bitmap.hpp"
#include "printing/receipt_document.hpp"

namespace tillora::printing {

// Lines the printer's code page cannot hold, drawn with Pango at the paper's width in a font
// the size of the printer's own (one column of `dots / columns` dots, a line of about 24 dots).
struct LineWidth {
  int dots = 576;
  int columns = 48;
};

// The block's text, wrapped to the paper, in its alignment and style.
Bitmap draw_text(const TextBlock& block, LineWidth width);

// The left text (wrapped to what the right leaves) and the right text on one band.
Bitmap draw_row(const RowBlock& row, LineWidth width);

// The QR code of the text (model 2, error level M) in the middle of the paper. Throws
// CommandError when the text is too long for a QR code.
Bitmap draw_qr(const std::string& text, int dots);

}  // namespace tillora::printing
