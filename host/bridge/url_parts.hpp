#pragma once

#include <string>
#include <string_view>

namespace tillora::bridge {

// "scheme://host[:port]" of an absolute URL, lower-cased; empty when the URL has no authority.
std::string origin_of(std::string_view url);

// What follows the origin: path, query and fragment ("/" when nothing follows).
std::string target_of(std::string_view url);

}  // namespace tillora::bridge
