#pragma once

#include <httplib.h>

namespace hq {

// Shown in the request log for a call whose caller got no answer.
constexpr int kNoAnswer = 444;

// Shuts the request's connection down so the caller gets no answer at all, as when a network
// fails mid-request. cpp-httplib does not hand the socket to handlers, so it is found among the
// process's descriptors by its two addresses (Linux only). Throws when it cannot be found.
void drop_connection(const httplib::Request& req);

// True when the caller has closed the request's connection (Linux only, as above).
bool caller_left(const httplib::Request& req);

}  // namespace hq
