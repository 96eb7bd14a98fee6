#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

// The till's diagnostic log: one line per event. Every line goes to standard error, or to the
// journal with its fields when standard error is the journal's stream, and to the till's own log
// file when one is set. Every line is passed through `redact` first.
namespace tillora::log {

// The journal's priorities.
enum class Priority : int { error = 3, warning = 4, notice = 5, info = 6, debug = 7 };

struct Setup {
  std::filesystem::path folder;          // the log file's folder; empty for none
  const char* journal_stream = nullptr;  // $JOURNAL_STREAM
  std::string journal_socket;            // where journald listens
};

// Chooses where lines go from now on. Before it, lines go to standard error only.
void start(const Setup& setup);

void write(Priority priority, std::string_view component, std::string_view message);

inline void error(std::string_view component, std::string_view message) {
  write(Priority::error, component, message);
}
inline void warning(std::string_view component, std::string_view message) {
  write(Priority::warning, component, message);
}
inline void info(std::string_view component, std::string_view message) {
  write(Priority::info, component, message);
}

// "2026-12-17T08:30:00.123Z warning window: the web process ended", as standard error and the
// file get it.
std::string format_line(std::chrono::system_clock::time_point when, Priority priority,
                        std::string_view component, std::string_view message);

}  // namespace tillora::log
