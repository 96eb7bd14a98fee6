#pragma once

#include <span>
#include <string_view>

namespace tillora::assets {

// One file of the interface build, Brotli-compressed, under its absolute path ("/index.html").
struct CompressedFile {
  std::string_view key;
  std::span<const unsigned char> brotli;
};

// A table of files sorted by key.
using AssetTable = std::span<const CompressedFile>;

// The interface build linked into the executable (generated at build time).
AssetTable embedded_assets();

}  // namespace tillora::assets
