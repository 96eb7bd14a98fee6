#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

namespace tillora::printing {

enum class Align : std::uint8_t { left, centre, right };

// A line (or a paragraph wrapped to the paper) in one style.
struct TextBlock {
  std::string text;
  Align align = Align::left;
  bool bold = false;
  bool double_width = false;
  bool double_height = false;
};

// "2 × ₹45.00" on the left, "₹90.00" on the right of one line.
struct RowBlock {
  std::string left;
  std::string right;
  bool bold = false;
};

struct RuleBlock {};

struct QrBlock {
  std::string text;
};

struct FeedBlock {
  int lines = 1;
};

struct CutBlock {};

using Block = std::variant<TextBlock, RowBlock, RuleBlock, QrBlock, FeedBlock, CutBlock>;

// What the page asks to print, free of any printer's language.
struct ReceiptDocument {
  std::vector<Block> blocks;
};

enum class CodePage : std::uint8_t { cp437, cp858, cp1252 };
enum class CutKind : std::uint8_t { partial, full, none };

// What the printer can do and how wide its paper is.
struct PrinterProfile {
  int columns = 48;
  int dots = 576;
  CodePage code_page = CodePage::cp437;
  CutKind cut = CutKind::partial;
  bool native_qr = true;
};

// The document as the page sends it: {"blocks": [{"type": "text", "text": …, "align": …}, …]}.
// Throws CommandError naming the block that cannot be read.
ReceiptDocument parse_document(const nlohmann::json& value);

// {columns?, dots?, code_page?, cut?, native_qr?}; a missing field takes the 80 mm default, and
// 58 mm paper (384 dots) defaults to 32 columns.
PrinterProfile parse_profile(const nlohmann::json& value);

}  // namespace tillora::printing
