/*
 * Reads the page's receipt JSON into typed blocks, and the profile JSON into a PrinterProfile.
 * parse_document checks the top level and the number of blocks, then passes each block with its
 * index to parse_block. Errors name blocks counting from 1, and text and row strings pass through
 * clean_text. parse_profile fills in defaults, checks dots and columns against fixed sets, and
 * maps code page and cut names to their enums.
 */
#include "printing/receipt_document.hpp"

#include <string>

#include "bridge/command_error.hpp"
#include "printing/code_page.hpp"

namespace tillora::printing {
namespace {

using nlohmann::json;

// The longest a receipt may be: a few hundred lines is a very long bill.
constexpr std::size_t kMaxBlocks = 2000;
// Feed requests above 20 lines are lowered to 20, and negative ones are raised to 0.
constexpr int kMaxFeed = 20;

// A missing or null field is empty text; any other non-string is refused. For example, a number in
// the first block's "text" gives "Receipt block 1: text must be text".
std::string text_field(const json& block, const char* name, std::size_t index) {
  const auto found = block.find(name);
  if (found == block.end() || found->is_null()) {
    return {};
  }
  if (!found->is_string()) {
    throw CommandError("Receipt block " + std::to_string(index + 1) + ": " + name +
                       " must be text");
  }
  return found->get<std::string>();
}

// Valid UTF-8 without control characters, so that no text can carry a printer command; a text
// block keeps its line breaks.
std::string clean_text(const std::string& text, bool keep_lines) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    // Without keep_lines, the whole string is a single piece. With it, each line is cleaned
    // separately and its '\n' is put back, so "a\nb" is cleaned as "a" and "b". When end is npos,
    // end − start wraps around, so substr takes the rest of the string.
    const std::size_t end = keep_lines ? text.find('\n', start) : std::string::npos;
    out += encode_utf8(decode_utf8(std::string_view(text).substr(start, end - start)));
    if (end == std::string::npos) {
      return out;
    }
    out += '\n';
    start = end + 1;
  }
}

// Only a JSON true counts; a string "true" or the number 1 reads as false.
bool flag(const json& block, const char* name) {
  const auto found = block.find(name);
  return found != block.end() && found->is_boolean() && found->get<bool>();
}

// A missing align means left, and both spellings of centre are accepted.
Align align_of(const std::string& name, std::size_t index) {
  if (name.empty() || name == "left") {
    return Align::left;
  }
  if (name == "center" || name == "centre") {
    return Align::centre;
  }
  if (name == "right") {
    return Align::right;
  }
  throw CommandError("Receipt block " + std::to_string(index + 1) + ": unknown align " + name);
}

Block parse_block(const json& block, std::size_t index) {
  if (!block.is_object()) {
    throw CommandError("Receipt block " + std::to_string(index + 1) + " must be an object");
  }
  const std::string type = text_field(block, "type", index);
  if (type == "text") {
    return TextBlock{.text = clean_text(text_field(block, "text", index), true),
                     .align = align_of(text_field(block, "align", index), index),
                     .bold = flag(block, "bold"),
                     .double_width = flag(block, "double_width"),
                     .double_height = flag(block, "double_height")};
  }
  if (type == "row") {
    return RowBlock{.left = clean_text(text_field(block, "left", index), false),
                    .right = clean_text(text_field(block, "right", index), false),
                    .bold = flag(block, "bold")};
  }
  if (type == "rule") {
    return RuleBlock{};
  }
  if (type == "qr") {
    // QR text skips clean_text and is encoded exactly as sent.
    return QrBlock{.text = text_field(block, "text", index)};
  }
  if (type == "feed") {
    const auto lines = block.find("lines");
    // A missing or non-integer lines field means a feed of one line.
    const int count = lines != block.end() && lines->is_number_integer() ? lines->get<int>() : 1;
    return FeedBlock{.lines = count < 0 ? 0 : (count > kMaxFeed ? kMaxFeed : count)};
  }
  if (type == "cut") {
    return CutBlock{};
  }
  throw CommandError("Receipt block " + std::to_string(index + 1) + ": unknown type " + type);
}

CodePage code_page_of(const std::string& name) {
  if (name.empty() || name == "CP437") {
    return CodePage::cp437;
  }
  if (name == "CP858") {
    return CodePage::cp858;
  }
  if (name == "CP1252") {
    return CodePage::cp1252;
  }
  throw CommandError("Unknown code page " + name + " (CP437, CP858 or CP1252)");
}

CutKind cut_of(const std::string& name) {
  if (name.empty() || name == "partial") {
    return CutKind::partial;
  }
  if (name == "full") {
    return CutKind::full;
  }
  if (name == "none") {
    return CutKind::none;
  }
  throw CommandError("Unknown cut " + name + " (partial, full or none)");
}

std::string profile_text(const json& value, const char* name) {
  const auto found = value.find(name);
  return found != value.end() && found->is_string() ? found->get<std::string>() : std::string();
}

int profile_number(const json& value, const char* name, int fallback) {
  const auto found = value.find(name);
  return found != value.end() && found->is_number_integer() ? found->get<int>() : fallback;
}

}  // namespace

ReceiptDocument parse_document(const json& value) {
  // contains is checked before operator[], because the const operator[] requires the key to exist.
  if (!value.is_object() || !value.contains("blocks") || !value["blocks"].is_array()) {
    throw CommandError("The receipt document must be an object with a list of blocks");
  }
  const json& blocks = value["blocks"];
  // The count is checked before reserve, so an oversized list allocates nothing.
  if (blocks.size() > kMaxBlocks) {
    throw CommandError("The receipt document has more than " + std::to_string(kMaxBlocks) +
                       " blocks");
  }
  ReceiptDocument document;
  document.blocks.reserve(blocks.size());
  for (std::size_t index = 0; index < blocks.size(); ++index) {
    // The first bad block throws and no partial document is returned.
    document.blocks.push_back(parse_block(blocks[index], index));
  }
  return document;
}

PrinterProfile parse_profile(const json& value) {
  PrinterProfile profile;
  // A null profile keeps every default: 576 dots, 48 columns, CP437, partial cut and native QR.
  if (value.is_null()) {
    return profile;
  }
  if (!value.is_object()) {
    throw CommandError("The printer profile must be an object");
  }
  profile.dots = profile_number(value, "dots", 576);
  if (profile.dots != 384 && profile.dots != 576 && profile.dots != 546) {
    throw CommandError("Dots per line must be 384, 546 or 576");
  }
  // The default depends on dots: 384 gives 32, while 546 or 576 give 48. A value given explicitly
  // must still be 32, 42 or 48.
  profile.columns = profile_number(value, "columns", profile.dots == 384 ? 32 : 48);
  if (profile.columns != 32 && profile.columns != 42 && profile.columns != 48) {
    throw CommandError("Characters per line must be 32, 42 or 48");
  }
  profile.code_page = code_page_of(profile_text(value, "code_page"));
  profile.cut = cut_of(profile_text(value, "cut"));
  const auto native = value.find("native_qr");
  // Native QR stays on unless the field is exactly the boolean false.
  profile.native_qr = native == value.end() || !native->is_boolean() || native->get<bool>();
  return profile;
}

}  // namespace tillora::printing
