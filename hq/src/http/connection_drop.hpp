#pragma once

#include <httplib.h>

namespace hq {

// Shuts the request's connection down so the caller gets no answer at all, as when a network
// fails mid-request. cpp-httplib does not hand the socket to handlers, so it is found among the
// process's descriptors by its two addresses (Linux only). Throws when it cannot be found.
void drop_connection(const httplib::Request& req);

}  // namespace hq
