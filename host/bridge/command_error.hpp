#pragma once

#include <stdexcept>
#include <string>

namespace tillora {

// A command that fails answers the page with this text; the bridge never adds to it.
class CommandError : public std::runtime_error {
 public:
  explicit CommandError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tillora
