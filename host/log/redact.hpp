#pragma once

#include <string>
#include <string_view>

namespace tillora::log {

// A log line with what must never reach a log hidden: bearer tokens, the value after a key that
// names a secret (token, password, secret, pin, authorization), the user part of an address,
// and long runs of letters and digits such as session tokens. Line breaks become spaces, so one
// event stays one line.
std::string redact(std::string_view text);

}  // namespace tillora::log
