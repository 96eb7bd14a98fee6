#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "printing/printer_queue.hpp"

namespace tillora::printing {

struct PrinterServiceOptions {
  // How long a printer may take to connect, take bytes or answer a status query.
  std::chrono::milliseconds answer_limit{std::chrono::seconds(10)};
  // How long a device file is given to answer before it counts as one-way.
  std::chrono::milliseconds device_answer{150};
  // The run's --printer choice handed to the page ("" when none was given).
  std::string run_option;
  std::filesystem::path devices = "/dev/usb";
  std::filesystem::path sysfs = "/sys/class/usbmisc";
};

// The bridge's printer.* commands. Each fails with CommandError in words a cashier can read.
class PrinterService {
 public:
  explicit PrinterService(PrinterServiceOptions options = {});

  // {target, profile, document, job_id, copy_label?} -> {printed: true, status}
  nlohmann::json print(const nlohmann::json& args);
  // {target} -> {online, paper, cover_open, drawer_open, error}
  nlohmann::json status(const nlohmann::json& args);
  // {target, pin?, on_ms?, off_ms?} -> true
  nlohmann::json drawer(const nlohmann::json& args);
  // {} -> [{path, maker, model, escpos}]
  [[nodiscard]] nlohmann::json devices() const;
  // {} -> the run's --printer URI, or null
  [[nodiscard]] nlohmann::json run_option() const;

 private:
  [[nodiscard]] bool already_printed(const std::string& job_id);
  void mark_printed(const std::string& job_id);

  PrinterServiceOptions options_;
  PrinterQueue queue_;
  std::mutex printed_mutex_;
  std::set<std::string, std::less<>> printed_;
};

}  // namespace tillora::printing
