#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace tillora::desktop_check {

// A program the check starts and always stops: its output goes to a log file, which is also
// where the check reads the line that says the program is ready.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, std::filesystem::path log_file);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ChildProcess(ChildProcess&&) = delete;
  ChildProcess& operator=(ChildProcess&&) = delete;
  // Asks the program to stop (SIGTERM) and waits for it; SIGKILL if it will not.
  ~ChildProcess();

  // The first group of the first match of `pattern` in the output; throws when the program ends
  // first or `limit` passes.
  std::string wait_for_output(const std::regex& pattern, std::chrono::seconds limit);

  [[nodiscard]] std::string output() const;

  [[nodiscard]] pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::filesystem::path log_file_;
};

}  // namespace tillora::desktop_check
