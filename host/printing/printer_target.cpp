/*
 * Turns the page's JSON printer target into a PrinterTarget. A tcp host must pass a character and
 * length check, and a device path must be one of four prefixes followed by one to three digits.
 * Each failure throws CommandError with a message meant for the cashier, and name() gives the
 * label those messages use.
 */
#include "printing/printer_target.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "bridge/command_error.hpp"

namespace tillora::printing {
namespace {

// A missing field or one that is not text reads as an empty string, so callers only need to check
// for emptiness.
std::string text_of(const nlohmann::json& value, const char* name) {
  const auto found = value.find(name);
  return found != value.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool is_host_name(const std::string& host) {
  // 253 is the longest a DNS name may be. The colon is allowed, so a bare IPv6 literal also
  // passes.
  return !host.empty() && host.size() <= 253 && std::ranges::all_of(host, [](char each) {
    return std::isalnum(static_cast<unsigned char>(each)) != 0 || each == '.' || each == '-' ||
           each == ':' || each == '_';
  });
}

}  // namespace

std::string PrinterTarget::name() const {
  return kind == Kind::tcp ? host + ":" + std::to_string(port) : path;
}

bool is_printer_device_path(const std::string& path) {
  constexpr std::array<std::string_view, 4> prefixes = {"/dev/usb/lp", "/dev/ttyUSB", "/dev/ttyACM",
                                                        "/dev/ttyS"};
  return std::ranges::any_of(prefixes, [&path](std::string_view prefix) {
    // The suffix must be one to three characters long: "/dev/usb/lp0" passes, while "/dev/ttyS"
    // alone and "/dev/ttyS1234" are refused.
    if (!path.starts_with(prefix) || path.size() == prefix.size() ||
        path.size() > prefix.size() + 3) {
      return false;
    }
    return std::all_of(path.begin() + static_cast<std::ptrdiff_t>(prefix.size()), path.end(),
                       [](char each) { return std::isdigit(static_cast<unsigned char>(each)); });
  });
}

PrinterTarget parse_target(const nlohmann::json& value) {
  if (!value.is_object()) {
    throw CommandError("The printer target must be an object");
  }
  const std::string kind = text_of(value, "kind");
  PrinterTarget target;
  // Kind defaults to tcp in PrinterTarget, so only the device branch sets it.
  if (kind == "tcp") {
    target.host = text_of(value, "host");
    if (!is_host_name(target.host)) {
      throw CommandError("The printer's host name is not valid");
    }
    const auto port = value.find("port");
    // A missing or null port keeps the struct's default of 9100.
    if (port != value.end() && !port->is_null()) {
      // The integer check runs first, so get<int> is never reached for a float or a string.
      if (!port->is_number_integer() || port->get<int>() < 1 || port->get<int>() > 65535) {
        throw CommandError("The printer's port must be 1 to 65535");
      }
      target.port = port->get<int>();
    }
    return target;
  }
  if (kind == "device") {
    target.kind = PrinterTarget::Kind::device;
    target.path = text_of(value, "path");
    if (!is_printer_device_path(target.path)) {
      throw CommandError("Not a printer device: " + target.path +
                         " (only /dev/usb/lp*, /dev/ttyUSB*, /dev/ttyACM*, /dev/ttyS*)");
    }
    return target;
  }
  throw CommandError("The printer target's kind must be tcp or device");
}

}  // namespace tillora::printing
