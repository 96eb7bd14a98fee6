#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "assets/asset_table.hpp"

namespace tillora::platform::gtk {

// The interface origin: a custom scheme, the same on every run so local storage stays.
inline constexpr const char* kScheme = "tillora";
inline constexpr const char* kOrigin = "tillora://localhost";
inline constexpr const char* kStartPage = "tillora://localhost/";
// Paths under this prefix belong to the page bridge, not to the interface's files.
inline constexpr const char* kBridgePath = "/__tillora__/";

// Takes a request under kBridgePath and finishes it, now or later on the main thread.
using BridgeRequests = std::function<void(WebKitURISchemeRequest* request)>;

// Serves the interface origin from the embedded table and marks the scheme secure, so the page
// keeps local storage and may fetch the back-office server; bridge paths go to `bridge`.
// `assets` must outlive the context.
void register_asset_scheme(WebKitWebContext* context, const assets::AssetTable* assets,
                           BridgeRequests bridge);

// Finishes `request` with `body` (taken over, not copied) as an answer of the interface origin.
void respond(WebKitURISchemeRequest* request, int status, std::string body,
             const std::string& content_type);

// The same for a body that is already in a GBytes; takes the caller's reference.
void respond(WebKitURISchemeRequest* request, int status, GBytes* body,
             const std::string& content_type);

// The interface's pages refuse to be framed. Their answers say so (frame-ancestors 'none',
// X-Frame-Options: DENY), but WebKit applies those only to answers from the network, not from a
// custom scheme, so a script at document start of every framed page of the interface origin stops
// it and empties the frame.
void refuse_framing(WebKitUserContentManager* content);

}  // namespace tillora::platform::gtk
