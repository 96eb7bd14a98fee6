#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tillora::serve {

// Who may use serve mode: whoever opened the address the till printed, which carries a token
// for the run. Opening it sets a session cookie; every other request needs that cookie.

// The query parameter of the printed address.
inline constexpr std::string_view kTokenParameter = "token";

// The request target without its token parameter, where opening the printed address leads:
// "/?token=x" → "/", "/pos?a=1&token=x" → "/pos?a=1".
std::string without_token(std::string_view target);

// One name per port: browsers share cookies between the ports of one host.
std::string session_cookie_name(int port);

// The value of cookie `name` in a Cookie request header, if it is there.
std::optional<std::string> cookie_value(std::string_view cookie_header, std::string_view name);

// The Set-Cookie value: for this run only, never readable by the page's scripts, never sent
// along with a request another site starts.
std::string session_cookie(std::string_view name, std::string_view value);

// What a browser or program without the session gets instead of the interface.
std::string no_session_page(int port);

}  // namespace tillora::serve
