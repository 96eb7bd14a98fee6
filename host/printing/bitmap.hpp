#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tillora::printing {

// One bit per dot, rows of `width / 8` bytes, the leftmost dot in the highest bit; 1 is black.
struct Bitmap {
  int width = 0;  // a multiple of 8
  int height = 0;
  std::vector<std::uint8_t> bits;
};

// GS v 0 commands for the picture, in bands of at most 255 rows.
std::string raster_bands(const Bitmap& picture);

}  // namespace tillora::printing
