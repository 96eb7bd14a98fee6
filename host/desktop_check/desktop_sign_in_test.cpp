#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>

#include "child_process.hpp"
#include "screen_picture.hpp"
#include "secrets/file_secret_store.hpp"
#include "secrets/libsecret_store.hpp"
#include "temp_folder.hpp"
#include "webdriver_client.hpp"
#include "webdriver_session.hpp"

// The real till window under Xvfb, driven through WebKitGTK's WebDriver: it signs in against a
// running hq, keeps the token in the secret store and not in the page's storage, and shows the
// dashboard, whose picture is kept with the test results.
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tillora::desktop_check::ChildProcess;
using tillora::desktop_check::eventually;
using tillora::desktop_check::required_environment;
using tillora::desktop_check::take_screen_picture;
using tillora::desktop_check::TempFolder;
using tillora::desktop_check::WebDriverClient;
using tillora::desktop_check::WebDriverProcess;
using namespace std::chrono_literals;

constexpr const char* kEmail = "cashier@tillora.test";
constexpr const char* kPassword = "desktop-check-5512";
// Limits only for a run that has gone wrong; a healthy one is far quicker.
constexpr auto kStartLimit = 90s;
constexpr auto kScreenLimit = 60s;

std::string element(WebDriverClient& browser, const std::string& css) {
  return tillora::desktop_check::wait_for_element(browser, css, kScreenLimit);
}

// The user record hq answers for the cashier: what the dashboard must greet.
json hq_user(const std::string& hq_url) {
  httplib::Client hq(hq_url);
  const json body = {{"email", kEmail}, {"password", kPassword}};
  auto reply = hq.Post("/api/v1/auth/login", body.dump(), "application/json");
  if (!reply || reply->status != 200) {
    throw std::runtime_error("hq refused the cashier's sign-in");
  }
  return json::parse(reply->body).at("data").at("user");
}

// The token as the till stored it: in the Secret Service when the session has one, else in
// the private file of the data folder.
std::optional<std::string> stored_token(const fs::path& data_dir) {
  if (std::getenv("TILLORA_NO_KEYRING") != nullptr) {
    return tillora::secrets::FileSecretStore(data_dir / "secrets.json").get("auth_token");
  }
  std::string why_not;
  auto keyring = tillora::secrets::LibsecretStore::connect(why_not);
  if (!keyring) {
    throw std::runtime_error("the test's Secret Service is gone: " + why_not);
  }
  EXPECT_FALSE(fs::exists(data_dir / "secrets.json")) << "the token must not also be in a file";
  return keyring->get("auth_token");
}

TEST(DesktopWindow, SignsInWithTheTokenInTheSecretStoreAndShowsTheDashboard) {
  const std::string till_binary = required_environment("TILLORA_POS_BINARY");
  const fs::path results = required_environment("TILLORA_TEST_RESULTS");
  const fs::path logs = results / "desktop";
  const TempFolder data("tillora-desktop");

  ChildProcess hq({required_environment("TILLORA_HQ_BINARY"), "--port", "0", "--seed", "demo",
                   "--demo-email", kEmail, "--demo-password", kPassword},
                  logs / "hq.log");
  const std::string hq_url = hq.wait_for_output(
      std::regex(R"(tillora-hq listening on (http://127\.0\.0\.1:\d+))"), kStartLimit);
  const json user = hq_user(hq_url);

  const WebDriverProcess driver(logs / "webdriver.log");
  WebDriverClient browser(driver.port());
  tillora::desktop_check::start_till_session(
      browser, {till_binary, {"--server", hq_url, "--data-dir", data.path().string()}},
      kStartLimit);

  browser.type(element(browser, "#login-email"), kEmail);
  browser.type(element(browser, "#login-password"), kPassword);
  browser.click(element(browser, "button.submit"));

  const std::string name = user.at("name").get<std::string>();
  const std::string greeting = element(browser, "h1 .highlight");
  eventually([&] { return browser.text(greeting) == name; }, kScreenLimit, "the greeting");
  EXPECT_EQ(browser.text(element(browser, ".bar .warehouse")),
            user.at("warehouse").at("name").get<std::string>());

  const std::optional<std::string> token = stored_token(data.path());
  ASSERT_TRUE(token.has_value()) << "no token in the secret store";
  EXPECT_TRUE(std::regex_match(*token, std::regex("[0-9a-f]{64}"))) << *token;
  httplib::Client hq_client(hq_url);
  auto check = hq_client.Get("/api/v1/customers?type=customer&limit=1",
                             {{"Authorization", "Bearer " + *token}});
  ASSERT_TRUE(check);
  EXPECT_EQ(check->status, 200) << "the stored token is the live session's";

  const json stored = browser.execute("return Object.entries(window.localStorage);");
  bool has_user = false;
  for (const json& entry : stored) {
    const auto key = entry.at(0).get<std::string>();
    has_user = has_user || key == "auth_user";
    EXPECT_NE(key, "auth_token");
    EXPECT_EQ(entry.at(1).get<std::string>().find(*token), std::string::npos) << key;
  }
  EXPECT_TRUE(has_user) << "the page's storage holds the signed-in user: " << stored.dump();

  // The picture is kept once the product download has filled the counts.
  eventually(
      [&] {
        return browser.execute("return document.body.innerText;")
                   .get<std::string>()
                   .find("products available") != std::string::npos;
      },
      kScreenLimit, "the product count");
  const auto picture = take_screen_picture();
  EXPECT_FALSE(picture.blank) << "the window drew nothing on the screen";
  std::ofstream(results / "desktop-dashboard.png", std::ios::binary) << picture.png;
}

}  // namespace
