#pragma once

#include <webkit2/webkit2.h>

#include "assets/asset_table.hpp"

namespace tillora::platform::gtk {

// The interface origin: a custom scheme, the same on every run so local storage stays.
inline constexpr const char* kScheme = "tillora";
inline constexpr const char* kOrigin = "tillora://localhost";
inline constexpr const char* kStartPage = "tillora://localhost/";

// Serves the interface origin from the embedded table and marks the scheme secure, so the page
// keeps local storage and may fetch the back-office server. `assets` must outlive the context.
void register_asset_scheme(WebKitWebContext* context, const assets::AssetTable* assets);

// The interface's pages refuse to be framed. Their answers say so (frame-ancestors 'none',
// X-Frame-Options: DENY), but WebKit applies those only to answers from the network, not from a
// custom scheme, so a script at document start of every framed page of the interface origin stops
// it and empties the frame.
void refuse_framing(WebKitUserContentManager* content);

}  // namespace tillora::platform::gtk
