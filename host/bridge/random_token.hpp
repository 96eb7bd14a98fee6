#pragma once

#include <cstddef>
#include <string>

namespace tillora::bridge {

// `bytes` bytes from the kernel's random source as lowercase hex; throws when none can be read.
std::string random_token(std::size_t bytes = 32);

// Compares two tokens in time that does not depend on where they differ.
bool same_token(const std::string& expected, const std::string& given);

}  // namespace tillora::bridge
