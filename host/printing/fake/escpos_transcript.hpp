#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "printing/bitmap.hpp"

namespace tillora::printing {

// The length of the command or character at `at`, or 0 when the bytes end inside it.
std::size_t command_length(std::string_view bytes, std::size_t at);

// Printer bytes made readable: one entry per printed text line ("<centre bold wide tall> text",
// the style part only when set) and per command ("[INIT]", "[CODEPAGE CP437]", "[RASTER 576×48]",
// "[QR text]", "[FEED 3]", "[CUT partial]", "[DRAWER pin2 100/100]", "[STATUS 1]"); the raster
// pictures in order.
struct Transcript {
  std::vector<std::string> lines;
  std::vector<Bitmap> rasters;

  [[nodiscard]] std::string text() const;
};

Transcript read_transcript(std::string_view bytes);

// The picture as a PNG file (black dots on white), for a person to look at.
void write_png(const Bitmap& picture, const std::filesystem::path& file);

}  // namespace tillora::printing
