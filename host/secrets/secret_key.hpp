#pragma once

#include <string_view>

namespace tillora::secrets {

// A key is 1 to 64 characters of A-Z, a-z, 0-9, '_', '-' and '.', not starting with '.':
// enough for setting names, never a path separator or anything a store would interpret.
bool is_valid_secret_key(std::string_view key);

}  // namespace tillora::secrets
