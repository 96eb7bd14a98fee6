/*
 * Builds a signed-in till for one test. hq starts with demo data and the cashier's credentials,
 * the driver launches the till against it, and the login form is filled in. The other methods poll
 * the page or the till's log for up to kScreenLimit.
 */
#include "signed_in_till.hpp"

#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>

namespace tillora::desktop_check {
namespace {

constexpr const char* kEmail = "cashier@tillora.test";
constexpr const char* kPassword = "desktop-check-7731";

}  // namespace

// Members initialise in declaration order, so logs_ is set before the driver logs into it.
// Destruction runs backwards: the browser session and the driver end before hq stops and the data
// folder is removed.
SignedInTill::SignedInTill(const std::string& logs_name, const std::vector<std::string>& till_args)
    : logs_(std::filesystem::path(required_environment("TILLORA_TEST_RESULTS")) / logs_name),
      driver_(logs_ / "webdriver.log"),
      browser_(driver_.port()) {
  hq_.emplace(
      std::vector<std::string>{required_environment("TILLORA_HQ_BINARY"), "--port", "0", "--seed",
                               "demo", "--demo-email", kEmail, "--demo-password", kPassword},
      logs_ / "hq.log");
  // hq is given port 0, and the address it prints once it is listening becomes the till's
  // --server.
  const std::string hq_url = hq_->wait_for_output(
      std::regex(R"(tillora-hq listening on (http://127\.0\.0\.1:\d+))"), kStartLimit);
  std::vector<std::string> args{"--server", hq_url, "--data-dir", data_.path().string()};
  args.insert(args.end(), till_args.begin(), till_args.end());
  start_till_session(browser_, {required_environment("TILLORA_POS_BINARY"), args}, kStartLimit);
  browser_.type(element("#login-email"), kEmail);
  browser_.type(element("#login-password"), kPassword);
  browser_.click(element("button.submit"));
  // Returns only once the dashboard's greeting exists, that is, once sign-in has gone through.
  element("h1 .highlight");
}

std::string SignedInTill::element(const std::string& css) {
  return wait_for_element(browser_, css, kScreenLimit);
}

void SignedInTill::click_on(const std::string& css, const std::string& text) {
  using nlohmann::json;
  // The mark is derived from css and text so the found element can be selected again by attribute;
  // the json dumps turn the strings into quoted script literals.
  const std::string mark = "check-" + std::to_string(std::hash<std::string>{}(css + text));
  const std::string script = "const found = [...document.querySelectorAll(" + json(css).dump() +
                             ")].find((e) => e.textContent.includes(" + json(text).dump() +
                             ")); if (found) found.setAttribute('data-check', " +
                             json(mark).dump() + "); return !!found;";
  eventually([&] { return browser_.execute(script) == true; }, kScreenLimit, text);
  browser_.click(element("[data-check='" + mark + "']"));
}

void SignedInTill::wait_for_text(const std::string& text) {
  const std::string script =
      "return document.body.textContent.includes(" + nlohmann::json(text).dump() + ");";
  eventually([&] { return browser_.execute(script) == true; }, kScreenLimit, "\"" + text + "\"");
}

std::string SignedInTill::log() const {
  // A log not yet written reads as empty, so wait_for_log keeps polling.
  std::ifstream file(data_.path() / "log" / "tillora-pos.log");
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void SignedInTill::wait_for_log(const std::string& line) const {
  eventually([&] { return log().find(line) != std::string::npos; }, kScreenLimit,
             "the log line \"" + line + "\"");
}

}  // namespace tillora::desktop_check
