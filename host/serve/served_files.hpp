#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "assets/asset_table.hpp"

namespace tillora::serve {

// Whether an Accept-Encoding header lets an answer travel Brotli-compressed: "br" listed, or "*"
// with br not named, and a quality above zero.
bool accepts_brotli(std::string_view accept_encoding);

// What serve mode sends for a request path. The bytes stay valid for the life of the ServedFiles.
struct ServedFile {
  int status = 200;
  std::string_view content_type;
  std::string_view bytes;
  // The bytes are the embedded Brotli stream, to go out with Content-Encoding: br.
  bool brotli = false;
};

// The interface's files as serve mode sends them: the embedded bytes as they are to a client that
// takes Brotli, otherwise decoded once and kept for the run, so no request compresses or decodes.
// Pages are always decoded, with the session script placed in them.
class ServedFiles {
 public:
  ServedFiles(assets::AssetTable table, std::string page_script);

  ServedFile find(std::string_view request_path, bool brotli_accepted);

 private:
  const std::string& decoded(const assets::CompressedFile& file, bool page);

  assets::AssetTable table_;
  std::string page_script_;
  std::mutex mutex_;
  // Keyed by the table's own keys; entries are never removed, so references to them stay valid.
  std::map<std::string_view, std::string> decoded_;
};

}  // namespace tillora::serve
