#pragma once

#include <string>
#include <string_view>

namespace tillora::serve {

// The addresses under which this server may be reached; anything else is a rebinding attempt or
// a foreign page.
bool host_allowed(std::string_view host, int port);
bool origin_allowed(std::string_view origin, int port);

// The serve origin as the permission set names it.
std::string serve_origin(int port);
std::string localhost_origin(int port);

}  // namespace tillora::serve
