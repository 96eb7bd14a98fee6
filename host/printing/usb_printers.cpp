/*
 * Reads IEEE 1284 device ids and lists the printer nodes the usblp driver exposes.
 * find_usb_printers walks the devices folder and keeps names of the form lp plus a number. For
 * each one it reads the id text from the matching sysfs folder, parses it with parse_device_id,
 * and finally sorts the list by that number. The small helpers are shared by the parser and the
 * finder.
 */
#include "printing/usb_printers.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tillora::printing {
namespace {

// Text that is empty or all whitespace has no first non-space, which gives npos and so an empty
// result.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  const auto last = text.find_last_not_of(" \t\r\n");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Uppercases ASCII letters only; every other byte, UTF-8 included, passes through unchanged,
// whatever the locale.
std::string upper(std::string text) {
  std::ranges::transform(text, text.begin(), [](char each) {
    return each >= 'a' && each <= 'z' ? static_cast<char>(each - 'a' + 'A') : each;
  });
  return text;
}

// Reads the number after the two-letter prefix; "lp" alone, a non-digit tail or a number too large
// for int all give -1.
int number_of(const std::string& name) {
  try {
    return std::stoi(name.substr(2));
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace

DeviceId parse_device_id(const std::string& text) {
  DeviceId id;
  std::size_t start = 0;
  // Fields are split on ';', and the last field may lack its ';'. Setting start past the end stops
  // the loop.
  while (start < text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    const std::string field = text.substr(start, end - start);
    start = end + 1;
    const auto colon = field.find(':');
    // A field with no colon has no key and is skipped.
    if (colon == std::string::npos) {
      continue;
    }
    // Keys match case-insensitively after trimming, and values keep their case. A key that repeats
    // overwrites the earlier value.
    const std::string key = upper(trimmed(field.substr(0, colon)));
    const std::string value = trimmed(field.substr(colon + 1));
    if (key == "MFG" || key == "MANUFACTURER") {
      id.maker = value;
    } else if (key == "MDL" || key == "MODEL") {
      id.model = value;
    } else if (key == "CMD" || key == "COMMAND SET") {
      // Matched case-insensitively: "ESC/POS" gives true, while "PJL,PCL,PCLXL" gives false.
      id.escpos = upper(value).find("ESC/POS") != std::string::npos ||
                  upper(value).find("ESCPOS") != std::string::npos;
    }
  }
  return id;
}

std::vector<UsbPrinter> find_usb_printers(const std::filesystem::path& devices,
                                          const std::filesystem::path& sysfs) {
  std::vector<UsbPrinter> found;
  std::error_code error;
  // With an error_code, a missing or unreadable folder leaves the loop empty instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(devices, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("lp") || number_of(name) < 0) {
      continue;
    }
    // When the id file is missing, the stream reads nothing and the printer keeps a default, empty
    // id.
    std::ifstream file(sysfs / name / "device" / "ieee1284_id");
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    found.push_back({.path = entry.path().string(), .id = parse_device_id(text)});
  }
  // Sorts by number, not by name, so lp2 comes before lp10.
  std::ranges::sort(found, [](const UsbPrinter& left, const UsbPrinter& right) {
    return number_of(std::filesystem::path(left.path).filename().string()) <
           number_of(std::filesystem::path(right.path).filename().string());
  });
  return found;
}

}  // namespace tillora::printing
