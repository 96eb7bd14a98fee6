#pragma once

#include <string_view>

namespace tillora::platform {

// Whether a kiosk's web view may go to `uri`: a page of the interface's own origin, or a blob:
// address of that origin (a file the page offers for download). Everything else would leave
// the interface.
bool stays_in_interface(std::string_view uri, std::string_view origin);

}  // namespace tillora::platform
