#include "log/log.hpp"

#include <array>
#include <ctime>
#include <iostream>
#include <mutex>
#include <optional>

#include "log/journal.hpp"
#include "log/log_file.hpp"
#include "log/redact.hpp"

namespace tillora::log {
namespace {

struct Sinks {
  std::mutex lock;
  bool journal = false;
  std::string journal_socket;
  std::optional<LogFile> file;
  bool file_failed = false;
};

Sinks& sinks() {
  static Sinks instance;
  return instance;
}

std::string_view name_of(Priority priority) {
  switch (priority) {
    case Priority::error:
      return "error";
    case Priority::warning:
      return "warning";
    case Priority::notice:
      return "notice";
    case Priority::info:
      return "info";
    case Priority::debug:
      return "debug";
  }
  return "info";
}

}  // namespace

std::string format_line(std::chrono::system_clock::time_point when, Priority priority,
                        std::string_view component, std::string_view message) {
  const auto seconds = std::chrono::system_clock::to_time_t(when);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  std::array<char, 32> stamp{};
  const auto length = std::strftime(stamp.data(), stamp.size(), "%Y-%m-%dT%H:%M:%S", &utc);
  std::array<char, 8> fraction{};
  std::snprintf(fraction.data(), fraction.size(), ".%03dZ", static_cast<int>(millis));
  std::string line(stamp.data(), length);
  line.append(fraction.data()).append(" ").append(name_of(priority)).append(" ");
  line.append(component).append(": ").append(message);
  return line;
}

void start(const Setup& setup) {
  Sinks& all = sinks();
  const std::scoped_lock guard(all.lock);
  all.journal = stderr_is_journal(setup.journal_stream);
  all.journal_socket = setup.journal_socket;
  all.file.reset();
  all.file_failed = false;
  if (!setup.folder.empty()) {
    all.file.emplace(setup.folder);
  }
}

void write(Priority priority, std::string_view component, std::string_view message) {
  const std::string text = redact(message);
  const std::string line = format_line(std::chrono::system_clock::now(), priority, component, text);
  Sinks& all = sinks();
  const std::scoped_lock guard(all.lock);
  if (!all.journal || !send_to_journal(all.journal_socket, journal_entry(static_cast<int>(priority),
                                                                         component, text))) {
    std::cerr << line << '\n' << std::flush;
  }
  if (all.file && !all.file_failed) {
    try {
      all.file->append(line);
    } catch (const std::exception& failure) {
      // Said once; the run goes on logging to standard error.
      all.file_failed = true;
      std::cerr << format_line(std::chrono::system_clock::now(), Priority::warning, "log",
                               redact(failure.what()))
                << '\n';
    }
  }
}

}  // namespace tillora::log
