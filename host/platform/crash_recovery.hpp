#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace tillora::platform {

// What the window does when its web process dies.
enum class AfterCrash {
  reload,        // load the interface again; it comes back signed in, with a notice
  restart_page,  // a second crash soon after the first: a plain page with "Restart", no loop
};

// Remembers the last crash of the web process and decides each next one.
class CrashRecovery {
 public:
  static constexpr std::chrono::seconds kSoon{10};

  AfterCrash on_crash(std::chrono::steady_clock::time_point now);

 private:
  std::optional<std::chrono::steady_clock::time_point> last_;
};

// The start page as loaded after a crash: the interface shows "The screen was restarted after a
// fault" once it is up, and drops the marker from its address.
std::string restarted_start_page(const std::string& start_page);

// The plain page shown after a second crash; its "Restart" button loads `restart_address`.
std::string restart_page_html(const std::string& restart_address);

}  // namespace tillora::platform
