/*
 * Reads ESC/POS bytes back into a text transcript: one line for each printed text line, prefixed
 * by its style, and a bracketed line for each command. Raster pictures are kept as bitmaps, and
 * write_png turns one into an image file. command_length and escape_length cut the stream into
 * whole commands. Reader takes them in order, keeping the printer's code page, alignment, bold,
 * size and stored QR text, plus the pending line's bytes. Style and code page apply when a line is
 * flushed, not when its text arrives.
 */
#include "printing/fake/escpos_transcript.hpp"

#include <cairo.h>

#include <memory>
#include <stdexcept>

#include "printing/code_page.hpp"

namespace tillora::printing {
namespace {

unsigned at_byte(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

// The length of an ESC or GS command whose first two bytes are there; 0 while incomplete.
std::size_t escape_length(std::string_view bytes, std::size_t at) {
  // The caller ensures two bytes at `at`. ESC p carries a pin and two times, ESC @ carries
  // nothing, and every other ESC has one argument byte. GS commands without a case here count as
  // two bytes.
  const std::size_t left = bytes.size() - at;
  const unsigned lead = at_byte(bytes, at);
  const unsigned name = at_byte(bytes, at + 1);
  std::size_t length = 2;
  if (lead == 0x1B) {
    if (name == 'p') {
      length = 5;
    } else if (name != '@') {
      length = 3;
    }
  } else if (name == 'V') {
    // GS V is four bytes when its mode is 'A' or 'B', which carry a feed count, else three.
    length =
        left >= 3 && (at_byte(bytes, at + 2) == 0x41 || at_byte(bytes, at + 2) == 0x42) ? 4 : 3;
  } else if (name == 'v') {
    if (left < 8) {
      return 0;
    }
    const std::size_t row_bytes = at_byte(bytes, at + 4) | (at_byte(bytes, at + 5) << 8U);
    const std::size_t rows = at_byte(bytes, at + 6) | (at_byte(bytes, at + 7) << 8U);
    // The eight header bytes must be present before the size can be read: 48 bytes a row by 255
    // rows gives 8 + 12240 = 12248.
    length = 8 + row_bytes * rows;
  } else if (name == '(') {
    if (left < 5) {
      return 0;
    }
    // pL and pH count what follows them, so 1D 28 6B 03 00 31 43 06 is 5 + 3 = 8 bytes.
    length = 5 + (at_byte(bytes, at + 3) | (at_byte(bytes, at + 4) << 8U));
  } else if (name == '!' || name == 'a') {
    length = 3;
  }
  // A command longer than what is left counts as incomplete, and nothing is read past the end.
  return length <= left ? length : 0;
}

class Reader {
 public:
  Transcript read(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      const std::size_t length = command_length(bytes, at);
      if (length == 0) {
        command("[INCOMPLETE " + std::to_string(bytes.size() - at) + " bytes]");
        break;
      }
      take(bytes.substr(at, length));
      at += length;
    }
    flush();
    return std::move(out_);
  }

 private:
  void take(std::string_view each) {
    const unsigned lead = at_byte(each, 0);
    if (each.size() == 1) {
      // A newline flushes even an empty line, so blank receipt lines show as empty transcript
      // lines.
      if (lead == '\n') {
        line_ended_ = true;
        flush();
      } else {
        pending_ += static_cast<char>(lead);
      }
      return;
    }
    const unsigned name = at_byte(each, 1);
    if (lead == 0x1B) {
      escape(name, each);
    } else if (lead == 0x1D) {
      group(name, each);
    } else {
      command("[STATUS " + std::to_string(at_byte(each, 2)) + "]");
    }
  }

  void escape(unsigned name, std::string_view each) {
    const unsigned value = each.size() > 2 ? at_byte(each, 2) : 0;
    switch (name) {
      case '@':
        command("[INIT]");
        break;
      case 't':
        page_ = value == 19 ? CodePage::cp858 : (value == 16 ? CodePage::cp1252 : CodePage::cp437);
        command("[CODEPAGE " + code_page_name(page_) + "]");
        break;
      case 'a':
        align_ = value;
        break;
      case 'E':
        bold_ = value != 0;
        break;
      case 'd':
        command("[FEED " + std::to_string(value) + "]");
        break;
      case 'p':
        // Times are shown back in milliseconds, two per step, so steps 50 and 255 read as 100/510.
        command("[DRAWER pin" + std::string(value == 1 ? "5" : "2") + " " +
                std::to_string(at_byte(each, 3) * 2) + "/" + std::to_string(at_byte(each, 4) * 2) +
                "]");
        break;
      default:
        command("[ESC " + std::string(1, static_cast<char>(name)) + "]");
    }
  }

  void group(unsigned name, std::string_view each) {
    if (name == '!') {
      size_ = at_byte(each, 2);
    } else if (name == 'V') {
      const unsigned mode = at_byte(each, 2);
      command(std::string("[CUT ") + (mode == 0x41 || mode == 1 ? "partial" : "full") + "]");
    } else if (name == 'v') {
      Bitmap picture{.width = static_cast<int>(at_byte(each, 4) | (at_byte(each, 5) << 8U)) * 8,
                     .height = static_cast<int>(at_byte(each, 6) | (at_byte(each, 7) << 8U)),
                     .bits = {each.begin() + 8, each.end()}};
      command("[RASTER " + std::to_string(picture.width) + "×" + std::to_string(picture.height) +
              "]");
      out_.rasters.push_back(std::move(picture));
    } else if (name == '(' && each.size() > 7) {
      const unsigned function = at_byte(each, 6);
      if (function == 0x50) {
        qr_ = std::string(each.substr(8));
      } else if (function == 0x51) {
        command("[QR " + qr_ + "]");
      }
    } else {
      command("[GS " + std::string(1, static_cast<char>(name)) + "]");
    }
  }

  void command(const std::string& line) {
    flush();
    out_.lines.push_back(line);
  }

  void flush() {
    // With nothing pending and no newline seen, a run of commands adds no empty lines.
    if (pending_.empty() && !line_ended_) {
      return;
    }
    std::u32string text;
    for (const char each : pending_) {
      // Bytes are read through the code page in force at flush time.
      text.push_back(from_code_page(static_cast<unsigned char>(each), page_));
    }
    std::string style;
    const auto add = [&style](const char* word) {
      style += style.empty() ? word : std::string(" ") + word;
    };
    if (align_ == 1) {
      add("centre");
    } else if (align_ == 2) {
      add("right");
    }
    if (bold_) {
      add("bold");
    }
    if ((size_ & 0xF0U) != 0) {
      add("wide");
    }
    if ((size_ & 0x0FU) != 0) {
      add("tall");
    }
    // An empty line gets no prefix. A centred, bold, double-size label reads "<centre bold wide
    // tall> DUPLICATE".
    out_.lines.push_back((style.empty() || text.empty() ? "" : "<" + style + "> ") +
                         encode_utf8(text));
    pending_.clear();
    line_ended_ = false;
  }

  Transcript out_;
  std::string pending_;
  bool line_ended_ = false;
  CodePage page_ = CodePage::cp437;
  unsigned align_ = 0;
  bool bold_ = false;
  unsigned size_ = 0;
  std::string qr_;
};

}  // namespace

// Requires at < bytes.size(). A 0x10 command is three bytes, and ESC or GS need two bytes before
// their length can be worked out. Any other byte is a one-byte command of its own.
std::size_t command_length(std::string_view bytes, std::size_t at) {
  const unsigned lead = at_byte(bytes, at);
  if (lead == 0x10) {
    return bytes.size() - at >= 3 ? 3 : 0;
  }
  if (lead == 0x1B || lead == 0x1D) {
    return bytes.size() - at >= 2 ? escape_length(bytes, at) : 0;
  }
  return 1;
}

std::string Transcript::text() const {
  std::string out;
  for (const std::string& line : lines) {
    out += line + "\n";
  }
  return out;
}

Transcript read_transcript(std::string_view bytes) { return Reader().read(bytes); }

// The RGB24 surface holds one 32-bit word per pixel, in rows `stride` bytes apart. flush comes
// before writing into its memory and mark_dirty after. A set bit, read from the top bit down,
// becomes black. The surface is freed on every path, including the throw.
void write_png(const Bitmap& picture, const std::filesystem::path& file) {
  const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height),
      &cairo_surface_destroy);
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  const int row_bytes = picture.width / 8;
  for (int y = 0; y < picture.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < picture.width; ++x) {
      const unsigned byte =
          picture.bits[(static_cast<std::size_t>(y) * static_cast<std::size_t>(row_bytes)) +
                       static_cast<std::size_t>(x / 8)];
      row[x] = ((byte >> (7U - static_cast<unsigned>(x % 8))) & 1U) != 0 ? 0x000000U : 0xFFFFFFU;
    }
  }
  cairo_surface_mark_dirty(surface.get());
  if (cairo_surface_write_to_png(surface.get(), file.c_str()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("Cannot write " + file.string());
  }
}

}  // namespace tillora::printing
