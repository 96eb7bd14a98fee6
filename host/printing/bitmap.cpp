#include "printing/bitmap.hpp"

#include <algorithm>

namespace tillora::printing {

// Some printers buffer a raster command whole; a band past 255 rows overflows the smaller ones.
constexpr int kBandRows = 255;

std::string raster_bands(const Bitmap& picture) {
  const int row_bytes = picture.width / 8;
  std::string out;
  for (int top = 0; top < picture.height; top += kBandRows) {
    const int rows = std::min(kBandRows, picture.height - top);
    out += "\x1D\x76\x30";
    out.push_back('\0');
    out.push_back(static_cast<char>(row_bytes & 0xFF));
    out.push_back(static_cast<char>((row_bytes >> 8) & 0xFF));
    out.push_back(static_cast<char>(rows & 0xFF));
    out.push_back(static_cast<char>((rows >> 8) & 0xFF));
    const auto begin = picture.bits.begin() + static_cast<std::ptrdiff_t>(top) * row_bytes;
    out.append(begin, begin + static_cast<std::ptrdiff_t>(rows) * row_bytes);
  }
  return out;
}

}  // namespace tillora::printing
