#pragma once

#include <httplib.h>

#include <string>

namespace hq {

// One line per request on standard error: method, path, status. Never bodies or headers, so no
// password or token reaches the log.
void log_request(const httplib::Request& req, const httplib::Response& res);
void log_line(const std::string& line);

}  // namespace hq
