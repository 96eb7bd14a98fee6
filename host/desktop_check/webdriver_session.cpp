/*
 * Shared steps for driving the till through WebKitWebDriver: a free loopback port for the driver,
 * a session whose browser is the till binary, and polling helpers that wait for the page or an
 * element.
 */
#include "webdriver_session.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <thread>

namespace tillora::desktop_check {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(200);

}  // namespace

std::string required_environment(const char* name) {
  const char* value = std::getenv(name);
  // An empty value counts as unset.
  if (value == nullptr || *value == '\0') {
    throw std::runtime_error(std::string(name) + " is not set");
  }
  return value;
}

int free_port() {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  if (probe < 0) {
    throw std::runtime_error("cannot open a socket");
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // Binding to port 0 makes the kernel pick a free port, which getsockname reads back; the socket
  // is closed before returning so the driver can bind that port itself.
  const bool bound = ::bind(probe, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                     ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0;
  ::close(probe);
  if (!bound) {
    throw std::runtime_error("no free port on 127.0.0.1");
  }
  return ntohs(address.sin_port);
}

void eventually(const std::function<bool()>& ready, std::chrono::milliseconds limit,
                const std::string& what) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // ready is called before the deadline is checked, so it runs at least once even with a zero
  // limit; with a 60 s limit it is polled every 200 ms, at most about 300 times.
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("gave up waiting for " + what);
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

// port_ is declared before process_, so free_port runs before the driver is started with that
// port.
WebDriverProcess::WebDriverProcess(const std::filesystem::path& log_file)
    : port_(free_port()),
      process_({"WebKitWebDriver", "--port=" + std::to_string(port_)}, log_file) {}

void start_till_session(WebDriverClient& browser, const TillLaunch& launch,
                        std::chrono::seconds limit) {
  browser.wait_until_ready(limit);
  std::vector<std::string> args{"--automation"};
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  nlohmann::json always = launch.capabilities;
  // --automation goes before the caller's args, and these browser options overwrite any key of the
  // same name in the caller's capabilities.
  always["webkitgtk:browserOptions"] = {{"binary", launch.binary}, {"args", args}};
  browser.start_session({{"alwaysMatch", always}});
  eventually(
      [&browser] {
        return browser.execute(
                   "return document.readyState === 'complete' && "
                   "location.href.startsWith('tillora://localhost/') && "
                   "!!window.__TILLORA__;") == true;
      },
      limit, "the till's start page");
}

std::string wait_for_element(WebDriverClient& browser, const std::string& css,
                             std::chrono::seconds limit) {
  std::optional<std::string> found;
  // The lambda keeps the last find result, so once eventually returns, found holds a value.
  eventually([&] { return (found = browser.find(css)).has_value(); }, limit, css);
  return *found;
}

}  // namespace tillora::desktop_check
