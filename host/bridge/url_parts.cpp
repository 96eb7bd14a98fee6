/*
 * Splits an absolute URL at the end of its authority into its parts. The end is the first '/', '?'
 * or '#' after "://". Before it is the lower-cased origin; from it on is the request target.
 */
#include "bridge/url_parts.hpp"

#include <algorithm>
#include <cctype>

namespace tillora::bridge {
namespace {

// Where the authority ends, or npos when the URL has none.
std::size_t authority_end(std::string_view url) {
  const auto separator = url.find("://");
  // A URL without "://", or one that starts with it, has no authority.
  if (separator == std::string_view::npos || separator == 0) {
    return std::string_view::npos;
  }
  const auto end = url.find_first_of("/?#", separator + 3);
  return end == std::string_view::npos ? url.size() : end;
}

}  // namespace

std::string origin_of(std::string_view url) {
  const auto end = authority_end(url);
  if (end == std::string_view::npos || end == url.find("://") + 3) {
    return {};
  }
  std::string origin(url.substr(0, end));
  std::ranges::transform(origin, origin.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return origin;
}

std::string target_of(std::string_view url) {
  const auto end = authority_end(url);
  if (end == std::string_view::npos || end == url.size()) {
    return "/";
  }
  std::string target(url.substr(end));
  return target.front() == '/' ? target : "/" + target;
}

}  // namespace tillora::bridge
