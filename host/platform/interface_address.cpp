#include "platform/interface_address.hpp"

namespace tillora::platform {

bool stays_in_interface(std::string_view uri, std::string_view origin) {
  // An empty frame the page makes stays in the page.
  if (uri == "about:blank" || uri == "about:srcdoc") {
    return true;
  }
  if (uri.starts_with("blob:")) {
    uri.remove_prefix(5);
  }
  if (!uri.starts_with(origin)) {
    return false;
  }
  // "tillora://localhost.example" or "tillora://localhost:1@…" is not the origin.
  const auto rest = uri.substr(origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace tillora::platform
