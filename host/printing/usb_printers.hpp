#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tillora::printing {

// A printer's IEEE 1284 device id, read: who made it, which model, whether it speaks ESC/POS.
struct DeviceId {
  std::string maker;
  std::string model;
  bool escpos = false;
};

// "MFG:EPSON;MDL:TM-T20II;CMD:ESC/POS;…" (long key names too: MANUFACTURER, MODEL, COMMAND SET).
DeviceId parse_device_id(const std::string& text);

struct UsbPrinter {
  std::string path;
  DeviceId id;
};

// The USB printers the kernel's usblp driver shows as <devices>/lpN, each with its id from
// <sysfs>/lpN/device/ieee1284_id (empty when unreadable), in order of their number.
std::vector<UsbPrinter> find_usb_printers(const std::filesystem::path& devices,
                                          const std::filesystem::path& sysfs);

}  // namespace tillora::printing
