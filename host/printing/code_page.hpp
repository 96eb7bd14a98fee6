#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printing/receipt_document.hpp"

namespace tillora::printing {

// The text's characters (code points) from UTF-8; a broken sequence becomes U+FFFD, and control
// characters become spaces so that no text can carry a printer command.
std::u32string decode_utf8(std::string_view text);
std::string encode_utf8(std::u32string_view text);

// The printer's bytes for the text, or nothing when a character is outside the code page.
std::optional<std::string> to_code_page(std::u32string_view text, CodePage page);

// The character a code page byte stands for (the decoder's way back).
char32_t from_code_page(unsigned char byte, CodePage page);

// ESC t's number for the code page on Epson-compatible printers.
unsigned char code_page_number(CodePage page);
std::string code_page_name(CodePage page);

}  // namespace tillora::printing
