/*
 * Writes whole lines to standard error under one process-wide mutex, so lines from concurrent
 * request threads never interleave; log_request builds its line from method, path and status.
 */
#include "http/request_log.hpp"

#include <iostream>
#include <mutex>

namespace hq {
namespace {

std::mutex& log_mutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

void log_line(const std::string& line) {
  const std::scoped_lock lock(log_mutex());
  std::cerr << line << '\n';
}

void log_request(const httplib::Request& req, const httplib::Response& res) {
  log_line(req.method + " " + req.path + " " + std::to_string(res.status));
}

}  // namespace hq
