#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tillora::serve {

// Where pages send commands in serve mode.
inline constexpr std::string_view kInvokePath = "/__tillora__/invoke";
inline constexpr std::string_view kSecretHeader = "X-Tillora-Secret";

// The inline script that serve mode puts into every HTML page: the first line assigns the
// session object (endpoint, secret, server address, and a test's fixed reference number when
// given), the rest defines window.__TILLORA__ on it.
std::string serve_bridge_script(const std::string& secret, const std::string& server_url,
                                std::optional<int> test_reference_draw = std::nullopt);

// The page with `script` as an inline script right after its <head> (or at the very start when
// it has none).
std::string inject_script(std::string html, std::string_view script);

}  // namespace tillora::serve
