#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace tillora::printing {

// Where a printer is: a network printer's host and port, or a device file.
struct PrinterTarget {
  enum class Kind : std::uint8_t { tcp, device };
  Kind kind = Kind::tcp;
  std::string host;
  int port = 9100;
  std::string path;

  // "192.168.1.50:9100" or "/dev/usb/lp0", as the cashier's messages name it.
  [[nodiscard]] std::string name() const;
};

// {kind: "tcp", host, port?} or {kind: "device", path}; a device must be a USB printer or a
// serial port (/dev/usb/lp*, /dev/ttyUSB*, /dev/ttyACM*, /dev/ttyS*). Throws CommandError.
PrinterTarget parse_target(const nlohmann::json& value);

bool is_printer_device_path(const std::string& path);

}  // namespace tillora::printing
