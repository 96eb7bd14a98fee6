/*
 * Turns a receipt document into one ESC/POS byte string, and builds the drawer pulse command.
 * encode_receipt passes each block to an Encoder, which starts with ESC @ and ESC t and appends
 * each block's commands to one buffer. Text and row blocks are wrapped to the profile's columns
 * and encoded in its code page. If any line cannot be encoded, they go out as a raster picture
 * through raster_bands instead.
 */
#include "printing/escpos_encoder.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "printing/bitmap.hpp"
#include "printing/code_page.hpp"
#include "printing/rasteriser.hpp"

namespace tillora::printing {
namespace {

// Lines fed after a cut command's own feed to the cutter; a tear bar needs more.
constexpr int kCutFeed = 3;
constexpr int kTearFeed = 4;

std::string command(std::initializer_list<unsigned char> bytes) {
  return {bytes.begin(), bytes.end()};
}

unsigned char byte_of(int value) { return static_cast<unsigned char>(value & 0xFF); }

unsigned char align_number(Align align) {
  switch (align) {
    case Align::centre:
      return 1;
    case Align::right:
      return 2;
    case Align::left:
      break;
  }
  return 0;
}

// Splits at every newline and keeps empty pieces: "a\n\nb\n" gives "a", "", "b", "". Each empty
// piece later prints as a blank line.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

class Encoder {
 public:
  explicit Encoder(const PrinterProfile& profile) : profile_(profile) {
    out_ = command({0x1B, 0x40, 0x1B, 0x74, code_page_number(profile.code_page)});
  }

  void add(const TextBlock& block) {
    std::vector<std::u32string> lines;
    // Double-width characters take two columns, so 48 columns hold 24 of them per line.
    const std::size_t width =
        static_cast<std::size_t>(profile_.columns) / (block.double_width ? 2U : 1U);
    // Lines are gathered here before anything reaches out_. A block that falls back to a picture
    // therefore leaves no half-printed text behind.
    std::string bytes;
    for (const std::string& paragraph : split_lines(block.text)) {
      for (const std::u32string& line : wrap_text(decode_utf8(paragraph), width)) {
        const auto encoded = to_code_page(line, profile_.code_page);
        if (!encoded) {
          // One unencodable line sends the whole block, not just that line, to draw_text as a
          // picture, which is printed after ESC a 0.
          add_picture(draw_text(block, line_width()));
          return;
        }
        bytes += *encoded + "\n";
      }
    }
    // GS ! takes the width factor in the high nibble and the height in the low one, so both
    // doubled gives 0x11.
    const unsigned size = (block.double_width ? 0x10U : 0U) | (block.double_height ? 0x01U : 0U);
    out_ += command({0x1B, 0x61, align_number(block.align), 0x1B, 0x45,
                     static_cast<unsigned char>(block.bold ? 1 : 0), 0x1D, 0x21,
                     static_cast<unsigned char>(size)});
    out_ += bytes;
    out_ += command({0x1B, 0x61, 0, 0x1B, 0x45, 0, 0x1D, 0x21, 0});
  }

  void add(const RowBlock& row) {
    std::string bytes;
    for (const std::u32string& line :
         row_lines(decode_utf8(row.left), decode_utf8(row.right), columns())) {
      const auto encoded = to_code_page(line, profile_.code_page);
      if (!encoded) {
        add_picture(draw_row(row, line_width()));
        return;
      }
      bytes += *encoded + "\n";
    }
    if (row.bold) {
      out_ += command({0x1B, 0x45, 1});
    }
    out_ += bytes;
    if (row.bold) {
      out_ += command({0x1B, 0x45, 0});
    }
  }

  void add(const RuleBlock& /*rule*/) { out_ += std::string(columns(), '-') + "\n"; }

  void add(const QrBlock& qr) {
    if (!profile_.native_qr) {
      add_picture(draw_qr(qr.text, profile_.dots));
      return;
    }
    // GS ( k counts the bytes after its two length bytes: cn, fn and m come before the text, hence
    // the 3. A 20-byte text gives 23, sent as 23 and 0.
    const std::size_t stored = qr.text.size() + 3;
    out_ += command({0x1B, 0x61, 1});
    // Model 2, module size 6, error level M, store the text, print it.
    out_ += command({0x1D, 0x28, 0x6B, 4, 0, 0x31, 0x41, 0x32, 0});
    out_ += command({0x1D, 0x28, 0x6B, 3, 0, 0x31, 0x43, 6});
    out_ += command({0x1D, 0x28, 0x6B, 3, 0, 0x31, 0x45, 0x31});
    out_ += command({0x1D, 0x28, 0x6B, byte_of(static_cast<int>(stored & 0xFFU)),
                     byte_of(static_cast<int>(stored >> 8U)), 0x31, 0x50, 0x30});
    out_ += qr.text;
    out_ += command({0x1D, 0x28, 0x6B, 3, 0, 0x31, 0x51, 0x30});
    out_ += command({0x0A, 0x1B, 0x61, 0});
  }

  void add(const FeedBlock& feed) {
    // Zero or negative counts send nothing.
    if (feed.lines > 0) {
      out_ += command({0x1B, 0x64, byte_of(feed.lines)});
    }
  }

  void add(const CutBlock& /*cut*/) {
    switch (profile_.cut) {
      case CutKind::partial:
        out_ += command({0x1D, 0x56, 0x41, kCutFeed});
        break;
      case CutKind::full:
        out_ += command({0x1D, 0x56, 0x42, kCutFeed});
        break;
      case CutKind::none:
        out_ += command({0x1B, 0x64, kTearFeed});
        break;
    }
  }

  std::string take() { return std::move(out_); }

 private:
  [[nodiscard]] std::size_t columns() const { return static_cast<std::size_t>(profile_.columns); }
  [[nodiscard]] LineWidth line_width() const {
    return {.dots = profile_.dots, .columns = profile_.columns};
  }
  void add_picture(const Bitmap& picture) {
    out_ += command({0x1B, 0x61, 0});
    out_ += raster_bands(picture);
  }

  const PrinterProfile& profile_;
  std::string out_;
};

}  // namespace

std::vector<std::u32string> wrap_text(std::u32string_view text, std::size_t width) {
  // A line that fits keeps its spacing as the page wrote it.
  if (text.size() <= width) {
    return {std::u32string(text)};
  }
  // Words are the runs between spaces, and the empty words from repeated spaces are skipped. For
  // "pay now please" at width 7, "pay" starts a line and "now" joins it as "pay now" (7). "please"
  // does not fit, so the result is "pay now" and "please".
  std::vector<std::u32string> lines;
  std::u32string current;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(U' ', start);
    if (end == std::u32string_view::npos) {
      end = text.size();
    }
    std::u32string_view word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) {
      continue;
    }
    // A word longer than the line is cut into width-sized pieces, each on its own line, after any
    // line in progress is closed. The remainder then goes on as a normal word.
    while (word.size() > width) {
      if (!current.empty()) {
        lines.push_back(std::move(current));
        current.clear();
      }
      lines.emplace_back(word.substr(0, width));
      word.remove_prefix(width);
    }
    if (current.empty()) {
      current = word;
    } else if (current.size() + 1 + word.size() <= width) {
      current += U' ';
      current += word;
    } else {
      lines.push_back(std::move(current));
      current = word;
    }
  }
  if (!current.empty() || lines.empty()) {
    lines.push_back(std::move(current));
  }
  return lines;
}

std::vector<std::u32string> row_lines(std::u32string_view left, std::u32string_view right,
                                      std::size_t width) {
  // When both texts fit with a space between them, the gap takes the rest: "Tea" and "2.50" at
  // width 12 give "Tea", five spaces, then "2.50".
  if (left.size() + 1 + right.size() <= width) {
    std::u32string line(left);
    line.append(width - left.size() - right.size(), U' ');
    line += right;
    return {line};
  }
  // When the right text leaves no room beside it, both texts are wrapped to the full width. The
  // right text's lines are right-aligned below the left text's lines.
  if (right.size() + 1 >= width) {
    std::vector<std::u32string> lines = wrap_text(left, width);
    for (std::u32string& line : wrap_text(right, width)) {
      lines.push_back(std::u32string(width - line.size(), U' ') + line);
    }
    return lines;
  }
  // Otherwise the left text is wrapped to the width less the right text and one space. wrap_text
  // always returns at least one line, so front() exists to take the right text at its end.
  std::vector<std::u32string> lines = wrap_text(left, width - right.size() - 1);
  lines.front().append(width - lines.front().size() - right.size(), U' ');
  lines.front() += right;
  return lines;
}

std::string encode_receipt(const ReceiptDocument& document, const PrinterProfile& profile,
                           const std::string& copy_label) {
  Encoder encoder(profile);
  if (!copy_label.empty()) {
    encoder.add(TextBlock{.text = copy_label,
                          .align = Align::centre,
                          .bold = true,
                          .double_width = true,
                          .double_height = true});
  }
  for (const Block& block : document.blocks) {
    std::visit([&encoder](const auto& each) { encoder.add(each); }, block);
  }
  // A job never ends uncut: the next receipt would print onto this one's paper.
  if (document.blocks.empty() || !std::holds_alternative<CutBlock>(document.blocks.back())) {
    encoder.add(CutBlock{});
  }
  return encoder.take();
}

std::string drawer_pulse(int pin, int on_ms, int off_ms) {
  // Times become 2 ms steps clamped to 1–255: 100 ms gives 50, 600 ms gives 255 and 1 ms gives 1.
  // Any pin other than 5 selects pin 2.
  const auto steps = [](int ms) { return byte_of(std::clamp(ms / 2, 1, 255)); };
  return command(
      {0x1B, 0x70, static_cast<unsigned char>(pin == 5 ? 1 : 0), steps(on_ms), steps(off_ms)});
}

}  // namespace tillora::printing
