/*
 * Serves the interface build from a sorted table of Brotli-compressed files. A request path is cut
 * to its path part and decoded, then tried under a few fallback keys by binary search. The file
 * found is decompressed and typed by its extension. Any path the table cannot answer falls back to
 * /index.html, so lookup fails only when that key is absent.
 */
#include "assets/asset_lookup.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "assets/brotli_decode.hpp"

namespace tillora::assets {
namespace {

std::optional<int> hex_value(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return std::nullopt;
}

// A "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Needs two characters after the percent: "%2F" gives 2 and 15, so the byte 0x2F, and i skips
    // past both digits.
    if (text[i] == '%' && i + 2 < text.size()) {
      const auto high = hex_value(text[i + 1]);
      const auto low = hex_value(text[i + 2]);
      if (high && low) {
        out += static_cast<char>((*high << 4) | *low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

const CompressedFile* find(AssetTable table, std::string_view key) {
  // Binary search by key, so the table must be sorted; a hit must also match exactly.
  const auto found = std::ranges::lower_bound(table, key, {}, &CompressedFile::key);
  return found != table.end() && found->key == key ? &*found : nullptr;
}

const CompressedFile* find_for(AssetTable table, const std::string& path) {
  // For "/shop" this tries "/shop", "/shop.html", "/shop/index.html", then the start page.
  for (const std::string& candidate :
       {path, path + ".html", path + "/index.html", std::string("/index.html")}) {
    if (const auto* file = find(table, candidate)) {
      return file;
    }
  }
  return nullptr;
}

}  // namespace

std::string normalise_path(std::string_view request_path) {
  // Cuts at the first "?" or "#" before decoding, so an escaped "%3F" stays part of the path:
  // "/shop/?x=1" becomes "/shop".
  std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
  if (path.ends_with('/')) {
    path.remove_suffix(1);
  }
  return percent_decode(path);
}

std::string_view content_type_for(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes = {{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".txt", "text/plain"},
  }};
  const auto slash = key.rfind('/');
  const auto dot = key.rfind('.');
  // A dot before the last slash belongs to a folder, not an extension: "/v1.2/readme" gets the
  // default type.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    const std::string_view extension = key.substr(dot);
    for (const auto& [known, type] : kTypes) {
      if (known == extension) {
        return type;
      }
    }
  }
  return "application/octet-stream";
}

const CompressedFile* find_asset(AssetTable table, std::string_view request_path) {
  const std::string path = normalise_path(request_path);
  // The root "/" normalises to an empty path and so asks for the start page directly.
  return find_for(table, path.empty() ? std::string("/index.html") : path);
}

AssetAnswer lookup_asset(AssetTable table, std::string_view request_path) {
  const auto* file = find_asset(table, request_path);
  if (file == nullptr) {
    return {.status = 500,
            .content_type = "text/plain",
            .body = "asset not found: " + normalise_path(request_path)};
  }
  return {.status = 200,
          .content_type = std::string(content_type_for(file->key)),
          .body = brotli_decode(file->brotli)};
}

}  // namespace tillora::assets
