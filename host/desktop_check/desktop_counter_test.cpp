#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <stdexcept>
#include <string>

#include "child_process.hpp"
#include "process_tree.hpp"
#include "screen_picture.hpp"
#include "temp_folder.hpp"
#include "webdriver_client.hpp"
#include "webdriver_session.hpp"

// The till at the counter: the window loads its interface again after its web process dies, and on
// the commonest till screen (1366 × 768) the billing screen's action bar is on the screen.
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tillora::desktop_check::ChildProcess;
using tillora::desktop_check::descendants_named;
using tillora::desktop_check::eventually;
using tillora::desktop_check::required_environment;
using tillora::desktop_check::take_screen_picture;
using tillora::desktop_check::TempFolder;
using tillora::desktop_check::WebDriverClient;
using tillora::desktop_check::WebDriverProcess;
using namespace std::chrono_literals;

constexpr const char* kEmail = "cashier@tillora.test";
constexpr const char* kPassword = "desktop-check-7731";
// Limits only for a run that has gone wrong; a healthy one is far quicker.
constexpr auto kStartLimit = 90s;
constexpr auto kScreenLimit = 60s;

// hq, the driver and a till signed in on its dashboard, for one test.
class SignedInTill {
 public:
  explicit SignedInTill(const std::string& logs_name)
      : logs_(fs::path(required_environment("TILLORA_TEST_RESULTS")) / logs_name),
        hq_({required_environment("TILLORA_HQ_BINARY"), "--port", "0", "--seed", "demo",
             "--demo-email", kEmail, "--demo-password", kPassword},
            logs_ / "hq.log"),
        driver_(logs_ / "webdriver.log"),
        browser_(driver_.port()) {
    const std::string hq_url = hq_.wait_for_output(
        std::regex(R"(tillora-hq listening on (http://127\.0\.0\.1:\d+))"), kStartLimit);
    tillora::desktop_check::start_till_session(
        browser_,
        {required_environment("TILLORA_POS_BINARY"),
         {"--server", hq_url, "--data-dir", data_.path().string()}},
        kStartLimit);
    browser_.type(element("#login-email"), kEmail);
    browser_.type(element("#login-password"), kPassword);
    browser_.click(element("button.submit"));
    element("h1 .highlight");
  }

  std::string element(const std::string& css) {
    return tillora::desktop_check::wait_for_element(browser_, css, kScreenLimit);
  }

  WebDriverClient& browser() { return browser_; }
  [[nodiscard]] pid_t driver_pid() const { return driver_.pid(); }
  [[nodiscard]] const fs::path& data() const { return data_.path(); }

 private:
  fs::path logs_;
  TempFolder data_{"tillora-counter"};
  ChildProcess hq_;
  WebDriverProcess driver_;
  WebDriverClient browser_;
};

// WebKit ends a WebDriver session with the web process it drove, so the check sees the window's
// recovery from outside: the till lives on, a new web process starts under it and the log says
// the interface was loaded again. What the reloaded page shows (signed in, the notice) is the
// dashboard's own test.
TEST(DesktopCounter, LoadsTheInterfaceAgainAfterTheWebProcessDies) {
  SignedInTill till("desktop-crash");
  const auto killed = descendants_named(till.driver_pid(), "WebKitWebProces");
  ASSERT_FALSE(killed.empty()) << "no web process under the driver";
  for (const pid_t pid : killed) {
    ASSERT_EQ(::kill(pid, SIGKILL), 0) << pid;
  }
  const auto log_file = till.data() / "log" / "tillora-pos.log";
  std::string logged;
  eventually(
      [&] {
        std::ifstream log(log_file);
        logged.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
        return logged.find(
                   "warning window: the web process crashed; loading the interface "
                   "again") != std::string::npos;
      },
      kScreenLimit, "the log line of the reload");
  eventually(
      [&] {
        for (const pid_t pid : descendants_named(till.driver_pid(), "WebKitWebProces")) {
          if (std::find(killed.begin(), killed.end(), pid) == killed.end()) {
            return true;
          }
        }
        return false;
      },
      kScreenLimit, "a new web process");
  EXPECT_FALSE(descendants_named(till.driver_pid(), "tillora-pos").empty())
      << "the till ended with its page";
  EXPECT_EQ(logged.find("Restart page"), std::string::npos) << logged;
}

TEST(DesktopCounter, ShowsTheBillingActionBarWhole) {
  SignedInTill till("desktop-small-screen");
  till.browser().click(till.element("button.card.primary"));
  till.element(".actions .pay-card");
  const json seen = till.browser().execute(R"(
    const box = (el) => el.getBoundingClientRect();
    const bar = box(document.querySelector('.actions'));
    const pay = [...document.querySelectorAll('.actions .action')]
      .filter((b) => /Pay Cash|Pay by Card/.test(b.textContent))
      .map((b) => box(b));
    return {
      screen: [screen.width, screen.height],
      window: [window.screenX, window.screenY, window.outerWidth, window.outerHeight],
      view: [window.innerWidth, window.innerHeight],
      bar: [bar.left, bar.top, bar.right, bar.bottom],
      pay: pay.map((b) => [b.left, b.top, b.right, b.bottom]),
    };
  )");
  const auto& screen = seen.at("screen");
  const auto& window = seen.at("window");
  const auto& view = seen.at("view");
  const std::string what = seen.dump();
  // The window is on the screen whole, and the bar and both pay buttons are in its view.
  EXPECT_LE(window.at(1).get<int>() + window.at(3).get<int>(), screen.at(1).get<int>()) << what;
  EXPECT_LE(window.at(0).get<int>() + window.at(2).get<int>(), screen.at(0).get<int>()) << what;
  EXPECT_LE(seen.at("bar").at(3).get<double>(), view.at(1).get<double>()) << what;
  ASSERT_EQ(seen.at("pay").size(), 2U) << what;
  for (const auto& button : seen.at("pay")) {
    EXPECT_GE(button.at(0).get<double>(), 0.0) << what;
    EXPECT_LE(button.at(2).get<double>(), view.at(0).get<double>()) << what;
    EXPECT_LE(button.at(3).get<double>(), view.at(1).get<double>()) << what;
  }
  const auto picture = take_screen_picture();
  EXPECT_FALSE(picture.blank);
  std::ofstream(
      fs::path(required_environment("TILLORA_TEST_RESULTS")) / "desktop-billing-1366x768.png",
      std::ios::binary)
      << picture.png;
}

}  // namespace
