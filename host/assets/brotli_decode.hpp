#pragma once

#include <span>
#include <string>

namespace tillora::assets {

// Decompresses a whole Brotli stream; throws std::runtime_error on corrupt input.
std::string brotli_decode(std::span<const unsigned char> compressed);

}  // namespace tillora::assets
