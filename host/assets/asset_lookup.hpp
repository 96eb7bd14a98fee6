#pragma once

#include <string>
#include <string_view>

#include "assets/asset_table.hpp"

namespace tillora::assets {

struct AssetAnswer {
  int status = 200;
  std::string content_type;
  std::string body;
};

// The file of the table that answers a request path (query and fragment included, as sent):
// paths that name no file get the start page. Null only when the table has no start page.
const CompressedFile* find_asset(AssetTable table, std::string_view request_path);

// Answers a request path (query and fragment included, as sent) from the table, whatever the
// method: paths that name no file get the start page, so client-side routes load the interface.
AssetAnswer lookup_asset(AssetTable table, std::string_view request_path);

// The request path as looked up: no query or fragment, one trailing "/" dropped, escapes decoded.
std::string normalise_path(std::string_view request_path);

// Content type by the key's extension.
std::string_view content_type_for(std::string_view key);

}  // namespace tillora::assets
