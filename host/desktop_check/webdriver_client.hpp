#pragma once

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace httplib {
class Client;
}

namespace tillora::desktop_check {

// The few WebDriver commands the check needs, spoken over HTTP to a local driver.
class WebDriverClient {
 public:
  explicit WebDriverClient(int port);
  WebDriverClient(const WebDriverClient&) = delete;
  WebDriverClient& operator=(const WebDriverClient&) = delete;
  WebDriverClient(WebDriverClient&&) = delete;
  WebDriverClient& operator=(WebDriverClient&&) = delete;
  // Ends the session, which closes the browser the driver started.
  ~WebDriverClient();

  // Polls the driver's status until it says it is ready for a new session.
  void wait_until_ready(std::chrono::seconds limit);
  void start_session(const nlohmann::json& capabilities);
  void end_session();

  // The element id of the first match of `css`, if there is one now.
  std::optional<std::string> find(const std::string& css);
  void type(const std::string& element, const std::string& text);
  void click(const std::string& element);
  std::string text(const std::string& element);
  nlohmann::json execute(const std::string& script);

 private:
  nlohmann::json call(const std::string& method, const std::string& path,
                      const nlohmann::json& body = nlohmann::json::object());
  [[nodiscard]] std::string session_path(const std::string& rest) const;

  std::unique_ptr<httplib::Client> http_;
  std::string session_;
};

}  // namespace tillora::desktop_check
