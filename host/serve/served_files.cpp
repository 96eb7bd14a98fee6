/*
 * Decides from an Accept-Encoding header whether Brotli may be sent, and turns a request path into
 * the bytes to send. find looks the path up in the asset table. A file that is not a page goes out
 * as its embedded Brotli stream when the client allows it. Anything else goes through decoded,
 * which decodes the file once under the mutex, places the session script into HTML pages, and
 * keeps the result for later requests.
 */
#include "serve/served_files.hpp"

#include <optional>
#include <utility>

#include "assets/asset_lookup.hpp"
#include "assets/brotli_decode.hpp"
#include "serve/serve_page.hpp"

namespace tillora::serve {
namespace {

// Strips spaces and tabs from both ends; text that is all blanks gives an empty view.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// ASCII-only case-insensitive comparison: adding 32 maps 'A'..'Z' onto 'a'..'z', and every other
// byte must match exactly.
bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) {
      return false;
    }
  }
  return true;
}

// A quality of zero ("q=0", "q=0.000") refuses the coding; anything else, or none, allows it.
bool quality_allows(std::string_view parameters) {
  // Only the first parameter named q decides. For example, in "level=1; q=0.5" the level parameter
  // is skipped and "0.5" allows the coding.
  while (!parameters.empty()) {
    const auto end = parameters.find(';');
    const auto parameter = trimmed(parameters.substr(0, end));
    parameters = end == std::string_view::npos ? std::string_view{} : parameters.substr(end + 1);
    const auto equals = parameter.find('=');
    if (equals == std::string_view::npos ||
        !same_letters(trimmed(parameter.substr(0, equals)), "q")) {
      continue;
    }
    const auto value = trimmed(parameter.substr(equals + 1));
    // A value made only of '0' and '.' counts as zero, so "0" and "0.0" refuse while "0.001"
    // allows. An empty value after "q=" also refuses, because find_first_not_of finds nothing in
    // it.
    return value.find_first_not_of("0.") != std::string_view::npos;
  }
  return true;
}

}  // namespace

bool accepts_brotli(std::string_view accept_encoding) {
  // Each br entry overwrites named, so the last one listed wins; wildcard behaves the same way for
  // "*" entries.
  std::optional<bool> named;
  bool wildcard = false;
  while (!accept_encoding.empty()) {
    const auto end = accept_encoding.find(',');
    const auto entry = accept_encoding.substr(0, end);
    accept_encoding =
        end == std::string_view::npos ? std::string_view{} : accept_encoding.substr(end + 1);
    const auto semicolon = entry.find(';');
    const auto coding = trimmed(entry.substr(0, semicolon));
    const auto parameters =
        semicolon == std::string_view::npos ? std::string_view{} : entry.substr(semicolon + 1);
    if (same_letters(coding, "br")) {
      named = quality_allows(parameters);
    } else if (coding == "*") {
      wildcard = quality_allows(parameters);
    }
  }
  // A br entry overrides the wildcard, so "br;q=0, *" refuses. An empty header, or one that names
  // neither, gives false.
  return named.value_or(wildcard);
}

ServedFiles::ServedFiles(assets::AssetTable table, std::string page_script)
    : table_(table), page_script_(std::move(page_script)) {}

ServedFile ServedFiles::find(std::string_view request_path, bool brotli_accepted) {
  const auto* file = assets::find_asset(table_, request_path);
  // A path with no asset answers status 500 with a fixed plain-text message.
  if (file == nullptr) {
    return {
        .status = 500, .content_type = "text/plain", .bytes = "asset not found", .brotli = false};
  }
  const auto type = assets::content_type_for(file->key);
  const bool page = type == "text/html";
  // HTML pages are never sent compressed, because the script has to be placed into their decoded
  // text.
  if (brotli_accepted && !page) {
    return {.status = 200,
            .content_type = type,
            .bytes = {reinterpret_cast<const char*>(file->brotli.data()), file->brotli.size()},
            .brotli = true};
  }
  return {.status = 200, .content_type = type, .bytes = decoded(*file, page), .brotli = false};
}

const std::string& ServedFiles::decoded(const assets::CompressedFile& file, bool page) {
  // One lock covers lookup, decoding and insertion, so two requests for the same file decode it
  // only once; decoding of different files is serialized as well.
  const std::scoped_lock lock(mutex_);
  auto found = decoded_.find(file.key);
  if (found == decoded_.end()) {
    std::string bytes = assets::brotli_decode(file.brotli);
    if (page) {
      bytes = inject_script(std::move(bytes), page_script_);
    }
    // The key is file.key, a view into the table. std::map nodes never move, so the reference
    // returned stays valid.
    found = decoded_.emplace(file.key, std::move(bytes)).first;
  }
  return found->second;
}

}  // namespace tillora::serve
