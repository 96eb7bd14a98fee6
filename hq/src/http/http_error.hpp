#pragma once

#include <stdexcept>
#include <string>

namespace hq {

// A refusal with the status and the message the caller gets; the one exception handler turns it
// into `{"message": ...}`.
class HttpError : public std::runtime_error {
 public:
  HttpError(int status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  [[nodiscard]] int status() const { return status_; }

 private:
  int status_;
};

}  // namespace hq
