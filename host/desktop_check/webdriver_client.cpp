/*
 * Speaks the W3C WebDriver protocol over HTTP. Every command goes through call, which sends the
 * request and either unwraps the reply's value or throws. Session commands build their paths from
 * the id that start_session stores and end_session clears.
 */
#include "webdriver_client.hpp"

#include <httplib.h>

#include <stdexcept>
#include <thread>

namespace tillora::desktop_check {

namespace {

using nlohmann::json;

// The key under which a W3C driver names an element.
constexpr const char* kElementKey = "element-6066-11e4-a52e-4f735466cecf";
// Starting the browser of a new session can take long on a loaded machine.
constexpr auto kCommandTimeout = std::chrono::seconds(120);

}  // namespace

WebDriverClient::WebDriverClient(int port)
    : http_(std::make_unique<httplib::Client>("127.0.0.1", port)) {
  http_->set_read_timeout(kCommandTimeout);
  http_->set_write_timeout(kCommandTimeout);
}

WebDriverClient::~WebDriverClient() {
  if (!session_.empty()) {
    try {
      end_session();
    } catch (const std::exception&) {
      // The driver is stopped right after; it closes the browser then.
      session_.clear();
    }
  }
}

json WebDriverClient::call(const std::string& method, const std::string& path, const json& body) {
  // GET and DELETE carry no body; any other method is sent as POST with the JSON body, which is an
  // empty object by default.
  httplib::Result result = method == "GET" ? http_->Get(path)
                           : method == "DELETE"
                               ? http_->Delete(path)
                               : http_->Post(path, body.dump(), "application/json");
  if (!result) {
    throw std::runtime_error("WebDriver " + method + " " + path + ": " +
                             httplib::to_string(result.error()));
  }
  // Parsing without exceptions lets a non-JSON body be reported with its status and raw text.
  json answer = json::parse(result->body, nullptr, false);
  if (answer.is_discarded() || !answer.contains("value")) {
    throw std::runtime_error("WebDriver " + method + " " + path + " answered " +
                             std::to_string(result->status) + ": " + result->body);
  }
  // On a non-200 status, the W3C error object under value supplies the error code and message.
  if (result->status != 200) {
    const json& value = answer["value"];
    throw std::runtime_error("WebDriver " + method + " " + path + ": " +
                             value.value("error", "error") + ": " + value.value("message", ""));
  }
  return answer["value"];
}

std::string WebDriverClient::session_path(const std::string& rest) const {
  return "/session/" + session_ + rest;
}

void WebDriverClient::wait_until_ready(std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    try {
      if (call("GET", "/status").value("ready", false)) {
        return;
      }
    } catch (const std::runtime_error&) {
      // Errors are tolerated until the deadline, since the driver may not be listening yet; after
      // the deadline the last error is rethrown. Between tries it waits 200 ms.
      if (std::chrono::steady_clock::now() > deadline) {
        throw;
      }
    }
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("WebDriver never said it was ready");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

void WebDriverClient::start_session(const json& capabilities) {
  const json value = call("POST", "/session", {{"capabilities", capabilities}});
  session_ = value.at("sessionId").get<std::string>();
}

void WebDriverClient::end_session() {
  const std::string path = session_path("");
  // The id is cleared before the DELETE is sent, so if the DELETE throws, the destructor does not
  // try to end the session again.
  session_.clear();
  call("DELETE", path);
}

std::optional<std::string> WebDriverClient::find(const std::string& css) {
  // The plural /elements answers an empty array when nothing matches, so absence gives nullopt
  // rather than an error.
  const json found =
      call("POST", session_path("/elements"), {{"using", "css selector"}, {"value", css}});
  if (found.empty()) {
    return std::nullopt;
  }
  // The first match's reference sits under the W3C element key.
  return found.at(0).at(kElementKey).get<std::string>();
}

void WebDriverClient::type(const std::string& element, const std::string& text) {
  call("POST", session_path("/element/" + element + "/value"), {{"text", text}});
}

void WebDriverClient::click(const std::string& element) {
  call("POST", session_path("/element/" + element + "/click"));
}

std::string WebDriverClient::text(const std::string& element) {
  return call("GET", session_path("/element/" + element + "/text")).get<std::string>();
}

json WebDriverClient::execute(const std::string& script) {
  // Runs the script synchronously with no arguments; the answer is the script's return value as
  // JSON.
  return call("POST", session_path("/execute/sync"), {{"script", script}, {"args", json::array()}});
}

}  // namespace tillora::desktop_check
