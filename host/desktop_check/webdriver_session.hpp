#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "webdriver_client.hpp"

// What every program that drives the till's window through WebKitWebDriver does the same way:
// a driver on a free port, a session that starts the till, and waiting for the page.
namespace tillora::desktop_check {

// The value of an environment variable the check cannot run without; throws when it is unset.
std::string required_environment(const char* name);

// A TCP port on 127.0.0.1 that nothing listens on at the time of asking.
int free_port();

// Polls `ready` until it answers true; throws naming `what` once `limit` has passed.
void eventually(const std::function<bool()>& ready, std::chrono::milliseconds limit,
                const std::string& what);

// WebKitWebDriver on a free loopback port, its output in `log_file`; stopped with the object.
class WebDriverProcess {
 public:
  explicit WebDriverProcess(const std::filesystem::path& log_file);

  [[nodiscard]] int port() const { return port_; }
  // The driver's process: the till it starts, and the till's own helpers, run under it.
  [[nodiscard]] pid_t pid() const { return process_.pid(); }

 private:
  int port_;
  ChildProcess process_;
};

// How the driver starts the till for one session.
struct TillLaunch {
  std::string binary;
  std::vector<std::string> args;  // after --automation
  // Merged into the session's alwaysMatch, e.g. {"timeouts": {"script": 600000}}.
  nlohmann::json capabilities = nlohmann::json::object();
};

// Waits for the driver, starts a session in which it runs the till, and waits until the
// interface's start page has loaded with its bridge. Throws after `limit`.
void start_till_session(WebDriverClient& browser, const TillLaunch& launch,
                        std::chrono::seconds limit);

// The element id of the first match of `css`, once there is one; throws after `limit`.
std::string wait_for_element(WebDriverClient& browser, const std::string& css,
                             std::chrono::seconds limit);

}  // namespace tillora::desktop_check
