#pragma once

#include <httplib.h>

#include <string_view>

#include "http/cors.hpp"

namespace hq {

// True when the Host header names this server (127.0.0.1 or localhost on its port). Anything
// else was meant for another name, as in a DNS rebinding attack from a web page.
bool host_allowed(std::string_view host, int port);

// True for a request that changes something (any method but GET, HEAD and OPTIONS) and that a
// browser sent from a page of an origin hq does not know. Requests without an Origin header
// (curl, scripts, the tests) are no browser's cross-site writes.
bool cross_site_write(const httplib::Request& req, const CorsPolicy& cors);

// True when the caller is on this machine.
bool from_loopback(const httplib::Request& req);

}  // namespace hq
